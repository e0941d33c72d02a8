// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/JsonOutput.h"

#include "../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;

// Calls cli::documentToJson and cli::infoToJson directly on fixture documents. The first test pins
// the dump shape: header fields, electrodes with converted comment text, profiles, and 70-column
// rows in which non-finite values become null. The second checks that the info summary counts rows
// per family, keyed by the family number as text.
TEST(JsonOutput, DumpShapeAndNoValue)
{
    Document doc = test::lineDocument(3, 5.0);
    // documentToJson must turn these 1251 bytes into the UTF-8 text checked below.
    doc.cableSet[1].comment = "\xEB\xE5\xE2\xFB\xE9"; // 1251 text
    doc.ipWindows = {{20, 30}};
    doc.measurements = {test::row(0, 1, 2, -1)};
    doc.measurements[0][col::K] = INFINITY;
    nlohmann::json j = cli::documentToJson(doc);
    EXPECT_EQ(j["switchingType"], 2);
    EXPECT_EQ(j["topoSubHeader"], "n");
    EXPECT_EQ(j["ipWindows"][0][1], 30.0);
    ASSERT_EQ(j["electrodes"].size(), 3u);
    // Worked: with 5 m spacing, electrode index 2 sits at x = 10.
    EXPECT_EQ(j["electrodes"][2]["x"], 10.0);
    EXPECT_EQ(j["electrodes"][1]["comment"], "левый");
    EXPECT_EQ(j["electrodes"][0]["aux"].size(), 6u);
    EXPECT_EQ(j["profiles"][0]["electrodes"], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(j["profiles"][0]["length"], 10.0);
    ASSERT_EQ(j["rows"][0].size(), 70u);
    EXPECT_EQ(j["rows"][0][0], 123456789.0);
    EXPECT_EQ(j["rows"][0][col::N], -1.0);
    EXPECT_TRUE(j["rows"][0][col::K].is_null()) << "non-finite values are not valid JSON numbers";
}

TEST(JsonOutput, InfoCountsFamilies)
{
    Document doc = test::lineDocument(4);
    // The family values 3, 3 and 5 must give counts 2 and 1.
    doc.measurements = {test::row(0, 1, 2, 3), test::row(0, 1, 2, 3), test::row(0, 3, 1, 2)};
    doc.measurements[0][col::Family] = 3;
    doc.measurements[1][col::Family] = 3;
    doc.measurements[2][col::Family] = 5;
    nlohmann::json j = cli::infoToJson(doc);
    EXPECT_EQ(j["electrodes"], 4);
    EXPECT_EQ(j["rows"], 3);
    EXPECT_EQ(j["families"]["3"], 2);
    EXPECT_EQ(j["families"]["5"], 1);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {
const std::string kTesk = TESK_CLI;
}

TEST(PlanVerb, DumpsCableSetAndProfile)
{
    // Twenty-four cable electrodes plus two extra on each side give 28 entries; with spacing 5,
    // ind -2 sits at x = -10 and ind 25 at x = 125, so x is ind times the spacing.
    auto run = runProcess(kTesk + " plan --electrodes 24 --spacing 5 --ext 2 --switching 0 --dump-json");
    ASSERT_EQ(run.code, 0) << run.out;
    auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["switchingType"], 0);
    // The spacing comes back as the string "5", not as a number.
    EXPECT_EQ(j["spacing"], "5");
    const auto& e = j["electrodes"];
    ASSERT_EQ(e.size(), 28u);
    EXPECT_EQ(e[0]["x"], -10.0);
    EXPECT_EQ(e[0]["ind"], -2.0);
    // Only the added electrodes carry ext 1: e[2] is ind 0, the first cable electrode, and has ext
    // 0.
    EXPECT_EQ(e[0]["ext"], 1);
    EXPECT_EQ(e[2]["ext"], 0);
    EXPECT_EQ(e[27]["x"], 125.0);
    EXPECT_EQ(e[27]["ind"], 25.0);
    ASSERT_EQ(j["profiles"].size(), 1u);
    EXPECT_EQ(j["profiles"][0]["electrodes"].size(), 28u);
    // The one profile runs from x = -10 to x = 125, hence a length of 135.
    EXPECT_EQ(j["profiles"][0]["length"], 135.0);
}

TEST(PlanVerb, RejectsOutOfRangeParameters)
{
    // Each argument set must be a usage error, exit code 2: too few electrodes, spacing 600, a
    // non-numeric spacing, ext 11, switching 4, and no electrode count at all.
    for (const char* args : {"--electrodes 3 --spacing 5", "--electrodes 24 --spacing 600", "--electrodes 24 --spacing x",
                             "--electrodes 24 --spacing 5 --ext 11", "--electrodes 24 --spacing 5 --switching 4",
                             "--spacing 5"})
        EXPECT_EQ(runProcess(kTesk + " plan " + args).code, 2) << args;
    // A spacing written with a comma is accepted, and the text output names the file 4_0_3.txt.
    auto text = runProcess(kTesk + " plan --electrodes 4 --spacing 2,5");
    EXPECT_EQ(text.code, 0);
    EXPECT_NE(text.out.find("4_0_3.txt"), std::string::npos) << text.out;
}

TEST(PlanVerb, ArrayProtocolMatchesTheGeneratorAndIsWrittenToTheProject)
{
    // The arrays verb gives the row count the generator produces for type 2; the plan for the same
    // line must produce exactly that many rows.
    auto arrays = runProcess(kTesk + " arrays --electrodes 24 --spacing 5 --type 2 --json");
    ASSERT_EQ(arrays.code, 0) << arrays.out;
    const int generated = nlohmann::json::parse(arrays.out)["generated"];
    ASSERT_GT(generated, 0);

    const std::string out = ::testing::TempDir() + "plan_protocol.qpx";
    auto run = runProcess(kTesk + " plan --electrodes 24 --spacing 5 --array 2 --dump-json -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    // Columns read below: 1 to 4 are A, B, M, N, 6 is K and 18 the selection flag.
    const auto rows = nlohmann::json::parse(run.out)["rows"];
    ASSERT_EQ(static_cast<int>(rows.size()), generated);
    for (const auto& r : rows) {
        EXPECT_LT(r[1].get<double>(), r[2].get<double>()); // A < B
        EXPECT_LT(r[3].get<double>(), r[4].get<double>()); // M < N
        EXPECT_EQ(r[18], 1.0);                             // selected
        EXPECT_NE(r[6], 123456789.0);                      // K placed
    }
    // Protocol order: A never decreases along the protocol.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1][1].get<double>(), rows[i][1].get<double>());

    auto dumped = runProcess(kTesk + " dump --json " + out);
    ASSERT_EQ(dumped.code, 0) << dumped.out;
    // Reading the written project back through dump gives the same number of rows.
    EXPECT_EQ(nlohmann::json::parse(dumped.out)["rows"].size(), rows.size());

    auto reciprocal = runProcess(kTesk + " plan --electrodes 24 --spacing 5 --array 2 --reciprocals --dump-json");
    ASSERT_EQ(reciprocal.code, 0);
    // With --reciprocals the row count doubles.
    EXPECT_EQ(nlohmann::json::parse(reciprocal.out)["rows"].size(), 2 * rows.size());

    // All four combinations exit with 2, including --reciprocals with no array.
    for (const char* args : {"--array 6", "--array 4 --subtype 1", "--reciprocals", "--array 1 --subtype 3"})
        EXPECT_EQ(runProcess(kTesk + " plan --electrodes 24 --spacing 5 " + args).code, 2) << args;
}

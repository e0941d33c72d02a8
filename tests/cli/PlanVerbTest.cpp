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
    auto run = runProcess(kTesk + " plan --electrodes 24 --spacing 5 --ext 2 --switching 0 --dump-json");
    ASSERT_EQ(run.code, 0) << run.out;
    auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["switchingType"], 0);
    EXPECT_EQ(j["spacing"], "5");
    const auto& e = j["electrodes"];
    ASSERT_EQ(e.size(), 28u);
    EXPECT_EQ(e[0]["x"], -10.0);
    EXPECT_EQ(e[0]["ind"], -2.0);
    EXPECT_EQ(e[0]["ext"], 1);
    EXPECT_EQ(e[2]["ext"], 0);
    EXPECT_EQ(e[27]["x"], 125.0);
    EXPECT_EQ(e[27]["ind"], 25.0);
    ASSERT_EQ(j["profiles"].size(), 1u);
    EXPECT_EQ(j["profiles"][0]["electrodes"].size(), 28u);
    EXPECT_EQ(j["profiles"][0]["length"], 135.0);
}

TEST(PlanVerb, RejectsOutOfRangeParameters)
{
    for (const char* args : {"--electrodes 3 --spacing 5", "--electrodes 24 --spacing 600", "--electrodes 24 --spacing x",
                             "--electrodes 24 --spacing 5 --ext 11", "--electrodes 24 --spacing 5 --switching 4",
                             "--spacing 5"})
        EXPECT_EQ(runProcess(kTesk + " plan " + args).code, 2) << args;
    auto text = runProcess(kTesk + " plan --electrodes 4 --spacing 2,5");
    EXPECT_EQ(text.code, 0);
    EXPECT_NE(text.out.find("4_0_3.txt"), std::string::npos) << text.out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using tesk::test::runProcess;

namespace {
const std::string kTesk = TESK_CLI;
constexpr double Pi = 3.14159265358979323846;
} // namespace

TEST(ArraysVerb, JsonShapeAndValues)
{
    auto r = runProcess(kTesk + " arrays --electrodes 24 --spacing 2 --type 1 --json");
    ASSERT_EQ(r.code, 0);
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["levels"].size(), 22u);
    const auto& first = j["levels"][0];
    EXPECT_DOUBLE_EQ(first["value"].get<double>(), 1.5);
    ASSERT_EQ(first["cells"].size(), 5u);
    const auto& cell = first["cells"][0];
    EXPECT_TRUE(cell["present"].get<bool>());
    EXPECT_TRUE(cell["checked"].get<bool>());
    EXPECT_EQ(cell["step"].get<int>(), 1);
    EXPECT_NEAR(cell["K"].get<double>(), 4 * Pi * 2, 1e-9);
    // Default current index 1 of the start-up table is 1 mA; 500 ohm m.
    EXPECT_NEAR(cell["syntheticVoltage"].get<double>(), 0.001 * 500 * 1000 / (8 * Pi), 1e-9);
    EXPECT_EQ(cell["count"].get<int>(), 22);
    EXPECT_FALSE(first["cells"][1]["present"].get<bool>());

    int counted = 0;
    for (const auto& level : j["levels"])
        for (const auto& c : level["cells"])
            counted += c["count"].get<int>();
    EXPECT_EQ(j["generated"].get<int>(), counted);
    ASSERT_EQ(j["quadruples"].size(), static_cast<size_t>(counted));
    EXPECT_EQ(j["quadruples"][0], nlohmann::json({0.0, -1.0, 1.0, 2.0, 0.0, 0.0}));
}

TEST(ArraysVerb, TextListingAndUsageErrors)
{
    auto r = runProcess(kTesk + " arrays --electrodes 6 --spacing 1 --type 0 --subtype 2 --quadruples");
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("generated:  30"), std::string::npos) << r.out; // 2 * (5 + 4 + 3 + 2 + 1)
    EXPECT_NE(r.out.find("\n0 -1 1 -1 0 0\n"), std::string::npos) << "forward quadruple first";
    EXPECT_NE(r.out.find("\n5 -1 4 -1 0 0\n"), std::string::npos) << "then the reverse block";

    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 24 --spacing 5 --type 4 --subtype 1").code, 2);
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 300 --spacing 5 --type 1").code, 2);
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 24 --spacing 5 --type 6").code, 2);
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 24 --spacing 5").code, 2) << "type missing";
}

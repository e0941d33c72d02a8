// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {

// Plans a 24-electrode dipole-dipole protocol and runs the measure verb in simulation. Results are
// read back per row: |apparent resistivity| in column 10, current index in 5, pseudo-depth in 17,
// quality in 20, summed grounding in 24 and chargeability in 25. The tests cover a homogeneous
// earth, a layered earth, device options with a seeded noise repeat, and argument or file errors
// with their exit codes.
const std::string kTesk = TESK_CLI;

std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "measure_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + name;
}

// A planned dipole-dipole protocol on 24 electrodes 5 m apart; its rows come selected.
std::string plannedProtocol()
{
    const std::string path = temp("plan.qpx");
    // This plan yields 150 rows, as the counts below expect.
    const auto run = runProcess(kTesk + " plan --electrodes 24 --spacing 5 --array 2 -o " + path);
    EXPECT_EQ(run.code, 0) << run.out;
    return path;
}

nlohmann::json rows(const std::string& project)
{
    const auto run = runProcess(kTesk + " dump --json " + project);
    EXPECT_EQ(run.code, 0);
    return nlohmann::json::parse(run.out)["rows"];
}

} // namespace

TEST(MeasureVerb, HomogeneousEarthOverAPlannedProtocol)
{
    const std::string plan = plannedProtocol();
    const std::string out = temp("out.qpx");
    auto run = runProcess(kTesk + " measure " + plan + " --simulate -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    // Without --rho the simulated earth is 100 Ω·m.
    EXPECT_NE(run.out.find("rows measured: 150\nmedian apparent resistivity: 100\n"), std::string::npos) << run.out;
    const nlohmann::json measured = rows(out);
    ASSERT_EQ(measured.size(), 150u);
    for (const auto& r : measured) {
        // K of the whole chain (plan, project file, placement) against the simulated earth.
        EXPECT_NEAR(std::fabs(r[10].get<double>()), 100.0, 1e-7);
        EXPECT_EQ(r[18], 0);
        EXPECT_EQ(r[5], 4) << "20 mA in the KELx64 table";
        // No grounding file is given, so the sum is 500 for each of the two source electrodes, as
        // the options test also assumes.
        EXPECT_EQ(r[24], 1000);
        // Without noise the quality column reads 1; with noise it is 1 - |error|.
        EXPECT_EQ(r[20], 1);
    }

    // The written rows are no longer selected: a second run measures nothing unless all are selected.
    run = runProcess(kTesk + " measure " + out + " --simulate -o " + temp("again.qpx"));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("rows measured: 0\nmedian apparent resistivity: *\n"), std::string::npos) << run.out;
    run = runProcess(kTesk + " measure " + out + " --simulate --select-all --rho 30 -o " + temp("again.qpx"));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("rows measured: 150\nmedian apparent resistivity: 30\n"), std::string::npos) << run.out;
}

TEST(MeasureVerb, TwoLayerEarthFallsWithPseudoDepth)
{
    const std::string out = temp("layers.qpx");
    const auto run = runProcess(kTesk + " measure " + plannedProtocol() + " --simulate --layers 100,5,10 -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    nlohmann::json measured = rows(out);
    std::vector<std::pair<double, double>> byDepth; // pseudo-depth, |rho a|
    for (const auto& r : measured)
        byDepth.emplace_back(r[17].get<double>(), std::fabs(r[10].get<double>()));
    std::sort(byDepth.begin(), byDepth.end());
    // Worked: the shallowest reading stays above 85, near the first layer value. The deepest lies
    // between 10 and 15, approaching the last value from above.
    EXPECT_GT(byDepth.front().second, 85.0);
    EXPECT_LT(byDepth.back().second, 15.0);
    EXPECT_GT(byDepth.back().second, 10.0);
    // Sorted by depth, then value: every row of a deeper level reads less than all rows above it.
    for (std::size_t i = 1; i < byDepth.size(); ++i)
        if (byDepth[i].first > byDepth[i - 1].first) {
            EXPECT_LT(byDepth[i].second, byDepth[i - 1].second) << byDepth[i].first;
        }
}

TEST(MeasureVerb, DeviceOptions)
{
    const std::string plan = plannedProtocol();
    const std::string grounding = temp("grounding.txt");
    // The comment and blank lines are skipped; ind 1 gets 2000 Ω and ind 24 gets 100 Ω, and the
    // others keep 500.
    std::ofstream(grounding) << "# ind ohms\n1 2000\n\n24 100\n";
    const std::string out = temp("options.qpx");
    const std::string command = kTesk + " measure " + plan +
                                " --simulate --rho 50 --noise 2 --seed 9 --pause --chargeability 3.5 --current 2"
                                " --stacks 10 --grounding " + grounding + " -o " + out;
    auto run = runProcess(command);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json first = rows(out);
    for (const auto& r : first) {
        const double error = std::fabs(r[10].get<double>()) / 50 - 1;
        // With --noise 2 every reading stays within 8 % of 50.
        EXPECT_LT(std::fabs(error), 0.08);
        EXPECT_NEAR(r[20].get<double>(), 1 - std::fabs(error), 5.1e-5) << "the project keeps four decimals";
        EXPECT_EQ(r[25], 3.5);
        EXPECT_EQ(r[5], 3) << "10 mA";
        // Electrode A (cable index 0) carries ind 1; the plan's last electrode ind 24.
        const double expected = (r[1] == 0 ? 2000 : 500) + (r[2] == 23 ? 100 : 500);
        EXPECT_EQ(r[24], expected);
    }
    // The same seed repeats the noise.
    run = runProcess(command);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json second = rows(out);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i][10], second[i][10]) << i;
}

TEST(MeasureVerb, Errors)
{
    const std::string plan = plannedProtocol();
    const std::string badGrounding = temp("bad.txt");
    std::ofstream(badGrounding) << "1 2000 7\n";
    const std::string unknownInd = temp("unknown.txt");
    std::ofstream(unknownInd) << "99 2000\n";
    const std::string out = " -o " + temp("out.qpx");
    struct Case {
        std::string args;
        int code;
        const char* message;
    };
    // Exit 2 marks missing, malformed or conflicting options. Exit 1 marks files that are missing
    // or whose contents are refused.
    const Case cases[] = {
        {plan + out, 2, "needs --simulate"},
        {plan + " --simulate", 2, "--output"},
        {plan + " --simulate --layers 100,5" + out, 2, "--layers needs three positive numbers"},
        {plan + " --simulate --layers 100,0,10" + out, 2, "--layers"},
        {plan + " --simulate --rho 50 --layers 100,5,10" + out, 2, "excludes"},
        {plan + " --simulate --rho -1" + out, 2, "--rho"},
        {plan + " --simulate --stacks 7" + out, 2, "--stacks"},
        {plan + " --simulate --current 17" + out, 2, "--current"},
        {temp("missing.qpx") + " --simulate" + out, 1, "missing.qpx"},
        {plan + " --simulate --grounding " + temp("none.txt") + out, 1, "none.txt"},
        {plan + " --simulate --grounding " + badGrounding + out, 1, "line 1: expected a switch number"},
        {plan + " --simulate --grounding " + unknownInd + out, 1, "no cable electrode has the switch number 99"},
    };
    for (const Case& c : cases) {
        const auto run = runProcess(kTesk + " measure " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

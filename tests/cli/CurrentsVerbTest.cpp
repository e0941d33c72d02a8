// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using tesk::test::runProcess;

namespace {

// Runs the tool's currents verb on a freshly planned 12-electrode protocol and reads each result
// back through dump --json. The first test sets the current of one source pair and checks that
// only rows with that unordered A,B pair change. The second steps every row down twice to show the
// index stops at entry 0. The last feeds a table of bad arguments and checks the exit code and the
// message. Exit 2 marks arguments that do not parse; exit 1 marks arguments that parse but that
// the data refuses.
const std::string kTesk = TESK_CLI;

// A planned dipole-dipole protocol on 12 electrodes, every row at 1 mA (index
// 1); one file per test, since ctest runs the tests side by side.
std::string plannedProject()
{
    // The file name carries the test name, so tests running side by side never write the same
    // project.
    const std::string path =
        ::testing::TempDir() + "currents_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".qpx";
    const auto run = runProcess(kTesk + " plan --electrodes 12 --spacing 5 --array 2 -o " + path);
    EXPECT_EQ(run.code, 0) << run.out;
    return path;
}

nlohmann::json dumped(const std::string& path)
{
    const auto run = runProcess(kTesk + " dump --json " + path);
    EXPECT_EQ(run.code, 0) << run.out;
    return nlohmann::json::parse(run.out);
}

std::string number(const nlohmann::json& doc, double electrode)
{
    // Rows hold 0-based electrode indices, while --set expects the electrode's ind. The row value
    // is cast to an index into the electrodes array, and that entry's ind is returned as
    // whole-number text.
    return std::to_string(static_cast<int>(doc["electrodes"][static_cast<size_t>(electrode)]["ind"].get<double>()));
}

} // namespace

TEST(CurrentsVerb, SetsTheCurrentOfOneSourcePair)
{
    const std::string planned = plannedProject();
    const nlohmann::json in = dumped(planned);
    const auto& first = in["rows"][0];
    // Pins the starting index at 1 (1 mA), so any row still reading 1.0 afterwards is known to be
    // untouched.
    ASSERT_EQ(first[5], 1.0);
    const double a = first[1], b = first[2];
    // Electrode numbers in the order B,A; 20 mA is entry 4 of the table.
    const std::string out = ::testing::TempDir() + "currents_set.qpx";
    const auto run =
        runProcess(kTesk + " currents " + planned + " --set " + number(in, b) + "," + number(in, a) + "=20 -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;

    const nlohmann::json rows = dumped(out)["rows"];
    ASSERT_EQ(rows.size(), in["rows"].size());
    int changed = 0;
    for (const auto& r : rows) {
        // The pair is compared unordered because --set was given as B,A; rows holding the
        // electrodes in either order must change.
        const bool pair = std::min(r[1], r[2]) == std::min(a, b) && std::max(r[1], r[2]) == std::max(a, b);
        EXPECT_EQ(r[5], pair ? 4.0 : 1.0);
        changed += pair;
    }
    EXPECT_GT(changed, 0);
    // The count printed by the verb must equal the number of rows the dump shows as changed.
    EXPECT_NE(run.out.find("rows changed: " + std::to_string(changed)), std::string::npos) << run.out;
}

TEST(CurrentsVerb, StepsEveryRowAndStopsAtTheFirstEntry)
{
    const std::string once = ::testing::TempDir() + "currents_step1.qpx";
    const std::string twice = ::testing::TempDir() + "currents_step2.qpx";
    // The first step of -1 takes every row from index 1 to 0. The second run starts from 0, so it
    // can go no lower: it must report 0 rows changed and leave every row at 0.
    ASSERT_EQ(runProcess(kTesk + " currents " + plannedProject() + " --step -1 -o " + once).code, 0);
    const auto run = runProcess(kTesk + " currents " + once + " --step -1 --selected -o " + twice);
    ASSERT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("rows changed: 0"), std::string::npos) << run.out;
    for (const auto& r : dumped(twice)["rows"])
        EXPECT_EQ(r[5], 0.0);
}

TEST(CurrentsVerb, BadInput)
{
    struct Case {
        const char* args;
        int code;
        const char* message; ///< part of stderr
    };
    // Exit 1 cases name a current or a pair that the protocol lacks; exit 2 cases are malformed or
    // conflicting options.
    const Case cases[] = {
        {"--set 1,2=7", 1, "7 mA is not in the current table"},
        {"--set 1,12=5", 1, "no row has the current electrodes 1,12"},
        {"--set 1-2=5", 2, "--set takes A,B=I"},
        {"", 2, "needs --set A,B=I or --step N"},
        {"--step 0", 2, "--step must not be 0"},
        {"--set 1,2=5 --step 1", 2, "excludes"},
    };
    const std::string planned = plannedProject();
    const std::string out = ::testing::TempDir() + "currents_bad.qpx";
    for (const Case& c : cases) {
        const auto run = runProcess(kTesk + " currents " + planned + " " + c.args + " -o " + out, true);
        EXPECT_EQ(run.code, c.code) << c.args;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

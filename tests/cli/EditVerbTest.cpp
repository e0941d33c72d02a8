// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {

// Drives the edit and histogram verbs on .ohm files written inline, and checks results through the
// JSON summary and a dump of the written project. One test removes the rows an electrode takes
// part in, by role. One merges a shifted pair of readings with --reduce-shifts. One checks
// histogram bars and the exit codes of refused requests. Every helper path carries the test name,
// so parallel tests keep apart.
const std::string kTesk = TESK_CLI;

std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "edit_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           name;
}

// Six sensors on a line; electrode 3 is a source of three rows and a receiver of one.
// The reader puts the rows in protocol order: 1 2 3 4, 1 3 5 6, 3 4 1 2, 3 4 5 6.
std::string sixSensors()
{
    const std::string path = temp("six.ohm");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << "6# Number of sensors\n#x z\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n"
                                             "4# Number of data\n#a b m n r\n"
                                             "3 4 1 2 10\n3 4 6 5 12\n1 2 3 4 5\n3 1 5 6 6\n";
    return path;
}

nlohmann::json dump(const std::string& project)
{
    const auto run = runProcess(kTesk + " dump --json " + project);
    EXPECT_EQ(run.code, 0) << run.out;
    return nlohmann::json::parse(run.out);
}

// One dipole-dipole array read at two places one electrode apart: equal K, but 10 and 12.
std::string shiftedPair()
{
    const std::string path = temp("shifted.ohm");
    std::ofstream(path, std::ios::binary) << "6# Number of sensors\n#x z\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n"
                                             "2# Number of data\n#a b m n r\n"
                                             "1 2 3 4 10\n2 3 4 5 12\n";
    return path;
}

} // namespace

TEST(EditVerb, SelectsAnElectrodesRowsByRoleAndRemovesThem)
{
    // Worked against the row order 1 2 3 4, 1 3 5 6, 3 4 1 2, 3 4 5 6. Electrode 3 is in all four
    // rows, so "any" leaves none. It is A or B in the last three, so "source" leaves 1 2 3 4, with
    // A = 0. It is M only in the first, so "receiver" leaves rows with A = 1, 3, 3, written
    // 0-based as 0, 2, 2.
    const struct {
        const char* role;
        int selected;
        std::vector<double> firstA; ///< column A (0-based electrodes) of the rows left
    } cases[] = {
        {"any", 4, {}},
        {"source", 3, {0}},
        {"receiver", 1, {0, 2, 2}},
    };
    for (const auto& c : cases) {
        const std::string out = temp(std::string(c.role) + ".qpx");
        // Each case reads a fresh .ohm, since sixSensors rewrites the same path every time.
        const auto run = runProcess(kTesk + " edit " + sixSensors() + " --select-electrode 3 --role " + c.role +
                                    " --remove-selected --json -o " + out);
        ASSERT_EQ(run.code, 0) << run.out;
        const nlohmann::json j = nlohmann::json::parse(run.out);
        EXPECT_EQ(j["selected"], c.selected) << c.role;
        EXPECT_EQ(j["removed"], c.selected) << c.role;
        std::vector<double> a;
        const nlohmann::json written = dump(out);
        // Column 1 is electrode A of each remaining row.
        for (const auto& r : written["rows"])
            a.push_back(r[1]);
        EXPECT_EQ(a, c.firstA) << c.role;
    }
}

TEST(EditVerb, ReduceShiftsBringsAShiftedPairTogether)
{
    const std::string out = temp("reduced.qpx");
    const auto run = runProcess(kTesk + " edit " + shiftedPair() + " --reduce-shifts --json -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    // The two rows form one link.
    EXPECT_EQ(j["reduceShifts"]["links"].get<int>(), 1);
    const nlohmann::json rows = dump(out)["rows"];
    // Column 23 is U/I, compared by magnitude because its sign can depend on electrode order.
    const double first = std::fabs(rows[0][23].get<double>()), second = std::fabs(rows[1][23].get<double>());
    // The two readings move toward each other: 10 rises, 12 falls, and they end less than 2 apart.
    EXPECT_GT(first, 10.0);
    EXPECT_LT(second, 12.0);
    EXPECT_LT(std::fabs(second - first), 2.0);
    for (const auto& r : rows)
        EXPECT_EQ(r[9], 123456789) << "the voltage is cleared";
}

TEST(EditVerb, HistogramAndErrors)
{
    const auto run = runProcess(kTesk + " histogram " + sixSensors() + " --parameter 2 --json");
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_TRUE(j["logAxis"].get<bool>());
    // The histogram uses 40 bars.
    ASSERT_EQ(j["bars"].size(), 40u);
    int total = 0;
    for (const auto& b : j["bars"])
        total += b["count"].get<int>();
    // Each of the four rows is either counted in a bar or reported as skipped.
    EXPECT_EQ(total + j["skipped"].get<int>(), 4);
    EXPECT_EQ(j["values"].get<int>() + j["skipped"].get<int>(), 4);

    // With no edit option the verb refuses with exit 2.
    EXPECT_EQ(runProcess(kTesk + " edit " + sixSensors()).code, 2) << "no edit asked";
    const auto beyond = runProcess(kTesk + " edit " + sixSensors() + " --select-electrode 7", true);
    EXPECT_EQ(beyond.code, 1);
    EXPECT_NE(beyond.out.find("electrode 7"), std::string::npos) << beyond.out;
    // Parameter 9 is refused as an argument (2). Parameter 4 parses but is refused because the
    // .ohm rows carry no chargeability (1).
    EXPECT_EQ(runProcess(kTesk + " histogram " + sixSensors() + " --parameter 9").code, 2);
    EXPECT_EQ(runProcess(kTesk + " histogram " + sixSensors() + " --parameter 4").code, 1) << "no chargeability";
}

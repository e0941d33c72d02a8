// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {

// Plans a 12-electrode protocol, then runs import-table with typed --column mappings and checks
// the merged values through dump --json. It also checks that bad column specifications and tables
// without numbers are refused. Finally it checks that U/I is computed from each row's own measured
// current, and that it survives an export and re-read through the convert verb.
const std::string kTesk = TESK_CLI;

std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "import_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           name;
}

std::string plannedProtocol()
{
    const std::string path = temp("plan.qpx");
    // Twelve electrodes 2 m apart, dipole-dipole.
    const auto run = runProcess(kTesk + " plan --electrodes 12 --spacing 2 --array 2 -o " + path, true);
    EXPECT_EQ(run.code, 0) << run.out;
    return path;
}

} // namespace

TEST(ImportTableVerb, MergesTypedColumnsIntoTheRows)
{
    const std::string table = temp("field.txt");
    // Worked: --start 2 skips the header line. "1,2.5,500,10" goes to ind 1 as 2.5 V → 2500 in
    // column 9, 500 µA → 0.5 mA in column 39, and 10 mV/V → 1 in column 25. Commas and spaces both
    // separate fields. The closing word fills no row, since exactly 2 rows are filled.
    std::ofstream(table) << "nr voltage current ip\n1,2.5,500,10\n3 1.2 1000 20\nend\n";
    const std::string out = temp("out.qpx");
    const auto run = runProcess(kTesk + " import-table " + plannedProtocol() + " " + table +
                                    " --column 1=Ind --column 2=A1-V:V --column 3=I:uA --column 4=IP:mV/V --start 2 -o " +
                                    out,
                                true);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("rows filled: 2"), std::string::npos) << run.out;
    const auto dump = runProcess(kTesk + " dump --json " + out);
    ASSERT_EQ(dump.code, 0);
    const nlohmann::json doc = nlohmann::json::parse(dump.out);
    EXPECT_EQ(doc["rows"][0][9], 2500);
    EXPECT_EQ(doc["rows"][0][39], 0.5);
    EXPECT_EQ(doc["rows"][0][25], 1);
    // Ind 3 lands in row index 2.
    EXPECT_EQ(doc["rows"][2][9], 1200);
    EXPECT_EQ(doc["rows"][1][9], 123456789) << "row 2 named by no line";
}

TEST(ImportTableVerb, RefusesBadColumnsAndTables)
{
    const std::string protocol = plannedProtocol();
    const std::string table = temp("t.txt");
    std::ofstream(table) << "1 2\n";
    const struct {
        std::string args;
        int code;
    } cases[] = {
        {"--column 1=Ind --column 2=Volts", 2},
        {"--column 1=Ind --column 2=A1-V:kV", 2},
        {"--column 5=Ind --column 2=A1-V", 2},
        {"--column 1=Ind --column 2=I:mA", 2}, // no voltage or U/I column
    };
    // Each spec is refused while the arguments are read (exit 2): an unknown type, an unknown
    // unit, a mapping past the table, and a set with neither a voltage nor a U/I column.
    for (const auto& c : cases)
        EXPECT_EQ(runProcess(kTesk + " import-table " + protocol + " " + table + " " + c.args + " -o " +
                             temp("x.qpx"))
                      .code,
                  c.code)
            << c.args;
    const std::string words = temp("words.txt");
    std::ofstream(words) << "no numbers\n";
    // A table whose only line holds no number parses as arguments but yields nothing to import, so
    // the exit code is 1.
    EXPECT_EQ(runProcess(kTesk + " import-table " + protocol + " " + words + " --column 1=Ind -o " + temp("y.qpx")).code,
              1);
}

// U/I of an imported row is its voltage over its own measured current, in the
// document and in the Res2dInv export read back: 106.1 mV at 100 mA is 1.061 Ω,
// never 106.1 mV over the current setting.
TEST(ImportTableVerb, ResistanceUsesTheRowsMeasuredCurrent)
{
    const std::string table = temp("field.txt");
    // Tab-separated: ind 1, 0.10610 V, 100 mA.
    std::ofstream(table) << "1\t0.10610\t100\n";
    const std::string out = temp("out.qpx");
    const auto run = runProcess(kTesk + " import-table " + plannedProtocol() + " " + table +
                                    " --column 1=Ind --column 2=A1-V:V --column 3=I:mA -o " + out,
                                true);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json doc = nlohmann::json::parse(runProcess(kTesk + " dump --json " + out).out);
    const nlohmann::json& row = doc["rows"][0];
    // Worked: 0.1061 V / 0.100 A = 1.061 Ω.
    EXPECT_NEAR(row[23].get<double>(), 0.1061 / 0.100, 1e-12);

    const std::string dat = temp("out.dat");
    ASSERT_EQ(runProcess(kTesk + " convert " + out + " " + dat).code, 0);
    const nlohmann::json back = nlohmann::json::parse(runProcess(kTesk + " dump --json " + dat).out);
    ASSERT_FALSE(back["rows"].empty());
    // The export may write the pair in the other order; the magnitude is the row's U/I.
    EXPECT_NEAR(std::fabs(back["rows"][0][23].get<double>()), 1.061, 1e-9);
    // If the export swaps the pair, U/I and column 6 change together, so their ratio must match
    // the document's.
    EXPECT_NEAR(back["rows"][0][23].get<double>() / back["rows"][0][6].get<double>(),
                row[23].get<double>() / row[6].get<double>(), 1e-9)
        << "the same apparent resistivity";
}

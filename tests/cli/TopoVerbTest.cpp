// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

using tesk::test::runProcess;

namespace {

// Runs the command-line program's topo verb on a four-electrode project made by its plan verb and
// on small coordinate text files, then reads the electrodes back through the dump verb's JSON. The
// tests cover three things: matching coordinate rows to electrodes by one column, replacing
// positions row by row when the counts are equal, and usage and input errors with their exit codes
// and messages. As these tests use them, --match, --nx and --alt are column numbers starting at 1,
// and --match 0 selects matching by row order.
const std::string kTesk = TESK_CLI;

// Paths are prefixed "topo_" plus the running test's name, so the "coords.txt" of one test does
// not overwrite another's.
std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "topo_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           name;
}

std::string writeText(const std::string& name, const std::string& text)
{
    const std::string path = temp(name);
    // The file is opened in binary mode so "\n" is written as given, with no platform line-end
    // translation.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Four electrodes at x = 0, 5, 10, 15, all at elevation 0.
std::string plannedProject()
{
    const std::string path = temp("plan.qpx");
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // returns a value; a failed plan then shows up in the callers' checks.
    const auto run = runProcess(kTesk + " plan --electrodes 4 --spacing 5 --switching 0 -o " + path);
    EXPECT_EQ(run.code, 0) << run.out;
    return path;
}

std::vector<double> electrodeField(const std::string& project, const char* field)
{
    const auto run = runProcess(kTesk + " dump --json " + project);
    EXPECT_EQ(run.code, 0) << run.out;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    std::vector<double> v;
    // Values come in the order of the "electrodes" array; each field must be numeric for the
    // conversion to double.
    for (const auto& e : doc["electrodes"])
        v.push_back(e[field]);
    return v;
}

} // namespace

TEST(TopoVerb, MatchedElevationsAreWritten)
{
    const std::string project = plannedProject();
    // Checks the planned layout first, so the elevation checks below rely on known positions.
    ASSERT_EQ(electrodeField(project, "x"), (std::vector<double>{0, 5, 10, 15}));
    // A header, a comma line, a single number (skipped) and a point without an electrode.
    const std::string coords = writeText("coords.txt", "x elev\n0 100.5\n5,101,1\n7\n10 102.25\n30 120\n");
    const std::string out = temp("out.qpx");
    // Column 1 (x) is matched against electrode positions, and column 2 supplies the elevation.
    const auto run = runProcess(kTesk + " topo " + project + " " + coords + " --match 1 --alt 2 -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    // The lines "0", "5,101,1", "10" and "30" count as read. 30 m matches no electrode, which
    // leaves 3 matched, and the electrode at 15 keeps elevation 0.
    EXPECT_NE(run.out.find("rows read: 4, rows matched: 3, electrodes changed: 3"), std::string::npos) << run.out;
    EXPECT_EQ(electrodeField(out, "elev"), (std::vector<double>{100.5, 101, 102.25, 0}));
    // Matching changes only elevations; positions stay as planned.
    EXPECT_EQ(electrodeField(out, "x"), (std::vector<double>{0, 5, 10, 15}));
}

TEST(TopoVerb, EqualCountsGiveNewPositionsAndElevations)
{
    const std::string project = plannedProject();
    const std::string coords = writeText("coords.txt", "1 0 200\n2 5.5 201\n3 10 202\n4 16 203\n");
    const std::string out = temp("out.qpx");
    // With --match 0, row i goes to electrode i. Column 2 gives the new x and column 3 the
    // elevation, so x = 5.5 and 16 replace 5 and 15.
    const auto run = runProcess(kTesk + " topo " + project + " " + coords + " --match 0 --nx 2 --alt 3 -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("electrodes changed: 4"), std::string::npos) << run.out;
    EXPECT_EQ(electrodeField(out, "x"), (std::vector<double>{0, 5.5, 10, 16}));
    EXPECT_EQ(electrodeField(out, "elev"), (std::vector<double>{200, 201, 202, 203}));

    // One row short of the four positions: nothing applied.
    const std::string shortCoords = writeText("short.txt", "1 0 200\n2 5.5 201\n3 10 202\n");
    // No --match is given here. Three rows for four electrodes change nothing, yet the command
    // still succeeds and overwrites out with the unchanged plan, so the elevations read back are
    // zeros again.
    const auto none = runProcess(kTesk + " topo " + project + " " + shortCoords + " --nx 2 --alt 3 -o " + out);
    ASSERT_EQ(none.code, 0) << none.out;
    EXPECT_NE(none.out.find("electrodes changed: 0"), std::string::npos) << none.out;
    EXPECT_EQ(electrodeField(out, "elev"), (std::vector<double>{0, 0, 0, 0}));
}

TEST(TopoVerb, Errors)
{
    const std::string project = plannedProject();
    // Three data columns, which is what the "--alt 4" case exceeds.
    const std::string coords = writeText("coords.txt", "0 100 1\n5 101 1\n");
    // The header and the lone number are both skipped, leaving no data line; this is an input
    // failure (exit 1), not a usage error.
    const std::string empty = writeText("empty.txt", "x elev\n7\n");
    const std::string out = " -o " + temp("out.qpx");
    struct Case {
        std::string args;
        int code;
        const char* message; ///< part of the output
    };
    // Exit 2 marks bad arguments: a missing or zero --alt, a negative --match, the same column
    // named twice, a column beyond the data, or no --output. Exit 1 marks files that cannot be
    // read or hold no data, and the message names the file.
    const Case cases[] = {
        {project + " " + coords + " --match 1" + out, 2, "--alt is required"},
        {project + " " + coords + " --alt 0" + out, 2, "--alt"},
        {project + " " + coords + " --match -1 --alt 2" + out, 2, "--match"},
        {project + " " + coords + " --match 2 --alt 2" + out, 2, "need different columns"},
        {project + " " + coords + " --alt 2 --nx 2" + out, 2, "need different columns"},
        {project + " " + coords + " --match 1 --alt 4" + out, 2, "--alt 4 is beyond the 3 data columns"},
        {project + " " + coords + " --match 1 --alt 2", 2, "--output"},
        {project + " " + empty + " --alt 2" + out, 1, "no data lines"},
        {project + " " + temp("missing.txt") + " --alt 2" + out, 1, "missing.txt"},
        {temp("missing.qpx") + " " + coords + " --alt 2" + out, 1, "missing.qpx"},
    };
    for (const Case& c : cases) {
        const auto run = runProcess(kTesk + " topo " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include <algorithm>

using tesk::test::runProcess;

namespace {

// Turns a receiver sequence fixture into a project with the convert verb, then runs the merge verb
// with listing, Mery24 and SIBGEOF data. It checks the merged voltages, read from dump --json
// column 9 and sorted so that row order does not matter. It also checks the stdout count and
// warning lines, and the exit code and message for bad readers, sets and currents.
const std::string kTesk = TESK_CLI;
const std::string kDir = TESK_TESTDATA_DIR "/receiver/";

std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "merge_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// The protocol of the sequence fixture (rows 1 2 3 4, 2 3 5 4, 255 1 2 3) as a project.
std::string protocolProject()
{
    const std::string path = temp("protocol.qpx");
    // The reader is named explicitly, since the fixture is a plain .txt.
    const auto run = runProcess(kTesk + " convert " + kDir + "sequence.txt " + path + " --reader vyr-sequence", true);
    EXPECT_EQ(run.code, 0) << run.out;
    return path;
}

std::vector<double> voltages(const std::string& project)
{
    const auto run = runProcess(kTesk + " dump --json " + project);
    EXPECT_EQ(run.code, 0);
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    std::vector<double> v;
    for (const auto& r : doc["rows"])
        v.push_back(r[9]);
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(MergeVerb, MergesAListingSetByElectrodeNumbers)
{
    const std::string out = temp("out.qpx");
    const auto run = runProcess(kTesk + " merge " + protocolProject() + " " + kDir + "listing.txt --reader vyr-listing -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("rows merged: 3 of 3 measurements"), std::string::npos) << run.out;
    // Two rows take the listing's voltages; the third keeps its earlier value, which sorts last.
    EXPECT_EQ(voltages(out), (std::vector<double>{55.25, 120.5, 123456789}));
}

TEST(MergeVerb, MergesAMery24SetAndWarnsOfTheCount)
{
    const std::string out = temp("out.qpx");
    const auto run = runProcess(kTesk + " merge " + protocolProject() + " " + kDir + "mery24.txt --set 2 -o " + out, true);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("rows merged: 1 of 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("warning: the set holds 1 measurements"), std::string::npos) << run.out;
    const std::vector<double> v = voltages(out);
    EXPECT_EQ(std::count(v.begin(), v.end(), 30.0), 1);
}

TEST(MergeVerb, BadInput)
{
    struct Case {
        std::string args;
        int code;
        const char* message; ///< part of stderr
    };
    const std::string protocol = protocolProject();
    const std::string listing = kDir + "listing.txt";
    const Case cases[] = {
        {protocol + " " + listing + " --set 3", 1, "\"set\" must be a whole number from 1 to 2"},
        {protocol + " " + listing + " --current 3", 1, "3 mA is not in the current table"},
        {protocol + " " + listing + " --reader column", 1, "are not merged into a protocol"},
        {protocol + " " + listing + " --reader nosuch", 1, "unknown reader \"nosuch\""},
        {protocol + " " + kDir + "sequence.txt", 1, "are not merged into a protocol"},
        {protocol + " " + listing + " --set 0", 2, "--set"},
        {protocol, 2, "DATA"},
    };
    for (const Case& c : cases) {
        const auto run = runProcess(kTesk + " merge " + c.args + " -o " + temp("bad.qpx"), true);
        EXPECT_EQ(run.code, c.code) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

TEST(MergeVerb, MergesSibgeofDataByRowNumber)
{
    const std::string data = temp("sibgeof.txt");
    // CRLF lines: a first line naming the format, three header lines, then one data line.
    std::ofstream(data, std::ios::binary) << "SIBGEOF receiver\r\nheader\r\nheader\r\nheader\r\n"
                                             "1 2 3 4 5 0.25 7 8 -1 10 2 12\r\n";
    const std::string out = temp("out.qpx");
    const auto run = runProcess(kTesk + " merge " + protocolProject() + " " + data + " --reader sibgeof -o " + out, true);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::vector<double> v = voltages(out);
    EXPECT_EQ(std::count(v.begin(), v.end(), 250.0), 1) << "0.25 V into row 2";
}

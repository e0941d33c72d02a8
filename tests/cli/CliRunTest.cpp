// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {
const std::string kTesk = TESK_CLI;
}

TEST(CliRun, VersionHelpAndExitCodes)
{
    auto version = runProcess(kTesk + " --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("tesk "), std::string::npos);

    auto help = runProcess(kTesk + " --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("dump"), std::string::npos);
    EXPECT_NE(help.out.find("info"), std::string::npos);

    // Usage errors exit with code 2, while a file that cannot be read exits with 1 and prints a
    // message naming the path.
    EXPECT_EQ(runProcess(kTesk + " --no-such-option").code, 2);
    EXPECT_EQ(runProcess(kTesk + " dump").code, 2) << "FILE missing";

    auto missing = runProcess(kTesk + " dump /nonexistent/file.qpx", true);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("/nonexistent/file.qpx"), std::string::npos);
    EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1) << "one line on stderr";
}

TEST(CliRun, InfoAndDumpOfAProject)
{
    // A small project with three electrodes and a single row.
    const std::string file = TESK_TESTDATA_DIR "/project/three_electrodes.qpx";
    auto info = runProcess(kTesk + " info --json " + file);
    ASSERT_EQ(info.code, 0);
    auto j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["electrodes"], 3);
    EXPECT_EQ(j["rows"], 1);
    EXPECT_EQ(j["families"]["1"], 1);

    auto dump = runProcess(kTesk + " dump --json " + file);
    ASSERT_EQ(dump.code, 0);
    auto d = nlohmann::json::parse(dump.out);
    EXPECT_EQ(d["electrodes"][0]["comment"], "left end");
    // A dumped row has 70 columns, and column 0 holds 123456789.
    EXPECT_EQ(d["rows"][0].size(), 70u);
    EXPECT_EQ(d["rows"][0][0], 123456789.0);

    // An unknown --reader is a run-time error with code 1, not a usage error.
    auto bad = runProcess(kTesk + " dump --reader nosuch " + file, true);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("unknown reader"), std::string::npos);
}

TEST(CliRun, ConvertRes2dInvToProjectAndBack)
{
    const std::string in = TESK_REALDATA_DIR "/res2dinv/resipy_res2dinv-dd.dat";
    // Skipped when the real-data file is absent, so the suite still passes without it.
    if (!std::ifstream(in))
        GTEST_SKIP() << "real data absent";
    const std::string out = testing::TempDir() + "/converted.qpx";
    auto run = runProcess(kTesk + " convert " + in + " " + out);
    ASSERT_EQ(run.code, 0);
    auto info = runProcess(kTesk + " info --json " + out);
    ASSERT_EQ(info.code, 0);
    auto j = nlohmann::json::parse(info.out);
    // All 591 rows fall in family 3 after the conversion.
    EXPECT_EQ(j["rows"], 591);
    EXPECT_EQ(j["electrodes"], 61);
    EXPECT_EQ(j["families"]["3"], 591) << "dipole-dipole rows keep their family";
    // An unknown output extension exits with 1.
    EXPECT_EQ(runProcess(kTesk + " convert " + in + " x.unknown").code, 1);
}

TEST(CliRun, PlanWritesAProjectThatReadsBack)
{
    const std::string out = testing::TempDir() + "/plan.txt";
    // The plan is written with -o plan.txt, yet the project is read back from plan.qpx in the same
    // directory.
    ASSERT_EQ(runProcess(kTesk + " plan --electrodes 24 --spacing 5 --ext 2 --switching 0 -o " + out).code, 0);
    auto dump = runProcess(kTesk + " dump --json " + testing::TempDir() + "/plan.qpx");
    ASSERT_EQ(dump.code, 0);
    auto d = nlohmann::json::parse(dump.out);
    // With 24 electrodes and --ext 2 the dump holds 28 electrodes; the first sits at x = −10, two
    // spacings of 5 left of zero, with index −2 and ext set.
    ASSERT_EQ(d["electrodes"].size(), 28u);
    EXPECT_EQ(d["switchingType"], 0);
    EXPECT_EQ(d["electrodes"][0]["x"], -10.0);
    EXPECT_EQ(d["electrodes"][0]["ind"], -2.0);
    EXPECT_EQ(d["electrodes"][0]["ext"], 1);
    EXPECT_EQ(d["profiles"].size(), 1u);
}

TEST(CliRun, RenderDrawsAPseudoSectionOfRealData)
{
    const std::string in = TESK_REALDATA_DIR "/res2dinv/geoelectrics_p2_Wenner_SSW-NNE.dat";
    if (!std::ifstream(in))
        GTEST_SKIP() << "real data absent";
    const std::string out = testing::TempDir() + "/wenner.svg";
    ASSERT_EQ(runProcess(kTesk + " render " + in + " --parameter 1 -o " + out).code, 0);
    std::ifstream svg(out);
    std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("Apparent resistivity pseudosection"), std::string::npos);
    EXPECT_NE(text.find("<path"), std::string::npos) << "filled bands";
    // --profile 2 fails with 1 because the file has only one profile, --parameter 9 is out of
    // range and gives 2, and --parameter 3 gives 1 because the file has no QF values.
    EXPECT_EQ(runProcess(kTesk + " render " + in + " --profile 2 -o " + out).code, 1) << "one profile only";
    EXPECT_EQ(runProcess(kTesk + " render " + in + " --parameter 9 -o " + out).code, 2);
    EXPECT_EQ(runProcess(kTesk + " render " + in + " --parameter 3 -o " + out).code, 1) << "no QF in the file";
}

TEST(CliRun, FormatsListsTheRegistry)
{
    auto run = runProcess(kTesk + " formats --json");
    ASSERT_EQ(run.code, 0);
    auto j = nlohmann::json::parse(run.out);
    // Entries are keyed by their name so that each format can be looked up directly.
    std::map<std::string, nlohmann::json> byName;
    for (const auto& f : j)
        byName[f["name"]] = f;
    ASSERT_TRUE(byName.count("project") && byName.count("column") && byName.count("res2dinv"));
    EXPECT_EQ(byName["column"]["extensions"], nlohmann::json::array({".t2d", ".t3d", ".cht"}));
    EXPECT_TRUE(byName["res2dinv"]["read"]);
    EXPECT_TRUE(byName["res2dinv"]["write"]);
    EXPECT_TRUE(byName["kelx64"]["read"]);
    EXPECT_TRUE(byName["kelx64"]["write"]);
    // volar can be written but not read, unlike the other formats checked here.
    EXPECT_FALSE(byName["volar"]["read"]) << "a sequence only written";

    // The same registry answers for files: a format that is only written says so.
    const std::string tmg = testing::TempDir() + "/seq.tmg";
    // A one-line sequence file; reading it with the volar reader must fail with code 1 and name
    // VOLAR in the message.
    std::ofstream(tmg) << "WS 1 3 4 2 1 \n";
    auto writeOnly = runProcess(kTesk + " info --reader volar " + tmg, true);
    EXPECT_EQ(writeOnly.code, 1);
    EXPECT_NE(writeOnly.out.find("VOLAR"), std::string::npos) << writeOnly.out;
}

TEST(CliRun, SettingsFileGivesTheErrorCriteria)
{
    const std::string data = testing::TempDir() + "/criteria.t2d";
    // Two rows in a column file with CRLF line ends.
    std::ofstream(data) << "C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n5 20 10 15 2.6\r\n";
    auto rejected = [&](const std::string& options) {
        auto dump = runProcess(kTesk + " dump --json " + data + options);
        EXPECT_EQ(dump.code, 0) << options;
        auto j = nlohmann::json::parse(dump.out);
        // Column 22 of the first row is returned; the checks below expect 0 under the default
        // bounds and 1 under the settings file.
        return j["rows"][0][22].get<double>();
    };
    EXPECT_EQ(rejected(""), 0) << "default bounds take a resistivity near 100 ohm m";
    const std::string ini = testing::TempDir() + "/teskprotocol.in";
    std::ofstream(ini) << "[params]\ncommon11=10\n";
    EXPECT_EQ(rejected(" --settings " + ini), 1) << "the upper bound of the settings file rejects it";
    // A settings path that does not exist is a run-time error with code 1.
    EXPECT_EQ(runProcess(kTesk + " dump " + data + " --settings /nonexistent.in", true).code, 1);
}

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

const std::string kTesk = TESK_CLI;

std::string temp(const std::string& name)
{
    // Putting the running test's name into the file name keeps files of different tests apart in
    // the shared temporary directory.
    return ::testing::TempDir() + "qc_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// Six sensors; rows 1-2 a reciprocal pair (U/I 10 and 12.1), rows 3-4 a repeat (5 and 6).
std::string pairedData()
{
    const std::string path = temp("paired.ohm");
    // Binary mode writes the newlines exactly as given.
    std::ofstream(path, std::ios::binary) << "6# Number of sensors\n#x z\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n"
                                             "4# Number of data\n#a b m n r\n"
                                             "1 2 3 4 10\n3 4 1 2 12.1\n1 2 4 5 5\n1 2 4 5 6\n";
    return path;
}

std::vector<double> column(const std::string& project, int c)
{
    // Runs dump --json on the project and collects column c of every row; a failed dump is
    // reported through EXPECT_EQ, but parsing is still attempted.
    const auto run = runProcess(kTesk + " dump --json " + project);
    EXPECT_EQ(run.code, 0);
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    std::vector<double> v;
    for (const auto& r : doc["rows"])
        v.push_back(r[c]);
    return v;
}

std::vector<double> observedUI(const std::string& project)
{
    // Column 23 holds the observed U/I read back from a project.
    return column(project, 23);
}

} // namespace

TEST(QcVerb, AveragesReciprocalsThenRepeatsAndWritesTheProject)
{
    const std::string out = temp("out.qpx");
    // Reciprocals are averaged first, then repeats; -o writes the resulting project.
    const auto run =
        runProcess(kTesk + " qc " + pairedData() + " --average-reciprocals --average-repeats --json -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["averageReciprocals"]["pairs"], 1);
    // 17.4 is the pair's difference 2.1 as a percentage of 12.1, the same measure that gives the
    // repeat pair (6 - 5) / 6, i.e. 100/6 per cent, as its mean difference.
    EXPECT_EQ(j["averageReciprocals"]["message"], "Average error,% 17.4");
    EXPECT_EQ(j["averageRepeats"]["pairs"], 1);
    EXPECT_EQ(j["averageRepeats"]["removedRows"], 1);
    EXPECT_NEAR(j["averageRepeats"]["meanDifference"].get<double>(), 100.0 / 6, 1e-9);
    // Four rows less the one repeat row removed leave three.
    EXPECT_EQ(j["rows"], 3);

    // The reader may order the rows: compare the values sorted.
    std::vector<double> ui = observedUI(out);
    std::sort(ui.begin(), ui.end());
    ASSERT_EQ(ui.size(), 3u);
    // Geometric means: the reciprocal rows each become sqrt(10 * 12.1) = 11 and the repeat pair
    // one row of sqrt(5 * 6) = sqrt(30), about 5.48, so sorted the values are sqrt(30), 11, 11.
    EXPECT_NEAR(ui[0], std::sqrt(30.0), 1e-9);
    EXPECT_NEAR(ui[1], 11.0, 1e-9);
    EXPECT_NEAR(ui[2], 11.0, 1e-9);
}

TEST(QcVerb, TextOutputAndErrors)
{
    const std::string data = pairedData();
    // --lang ru gives the message in Russian; 16.7 is 100/6 rounded to one decimal, and only the
    // repeat pair is averaged, so three rows remain.
    auto run = runProcess(kTesk + " qc " + data + " --average-repeats --lang ru");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("average repeats: Средняя ошибка,% 16.7\npairs averaged: 1, skipped: 0, rows removed: 1"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("rows: 3"), std::string::npos) << run.out;

    struct Case {
        std::string args;
        int code;
        const char* message; ///< part of the output
    };
    const std::string repeatsOnly = temp("repeats.ohm");
    // Two identical ABMN rows and no reciprocal pair, so statistics on reciprocity have nothing to
    // work with.
    std::ofstream(repeatsOnly, std::ios::binary) << "4# Number of sensors\n#x z\n0 0\n1 0\n2 0\n3 0\n"
                                                    "2# Number of data\n#a b m n r\n1 2 3 4 5\n1 2 3 4 6\n";
    // Usage mistakes exit with 2, failures of the data or the file with 1; the message need only
    // appear somewhere in the output.
    const Case cases[] = {
        {data, 2, "qc needs --average-reciprocals, --average-repeats, --stats or --electrodes"},
        {data + " --select-above 0.1", 2, "--select-above needs --stats"},
        {data + " --stats depth", 2, "--stats"},
        {repeatsOnly + " --stats electrode", 1, "No reciprocity measurements"},
        {repeatsOnly + " --stats measurement --select-above 0 -o " + temp("none.qpx"), 1, "No reciprocity"},
        {temp("missing.ohm") + " --average-repeats", 1, "missing.ohm"},
        {data + " --average-repeats --lang de", 2, "--lang"},
    };
    for (const Case& c : cases) {
        run = runProcess(kTesk + " qc " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

TEST(QcVerb, StatisticsBarsTitleAndSelection)
{
    const std::string data = pairedData();
    // One reciprocal set, |ln(12.1 / 10)| = ln 1.21 for each of its four electrodes (ind 1..4).
    auto run = runProcess(kTesk + " qc " + data + " --stats electrode --json");
    ASSERT_EQ(run.code, 0) << run.out;
    nlohmann::json j = nlohmann::json::parse(run.out);
    const nlohmann::json& stats = j["stats"];
    ASSERT_EQ(stats["bars"].size(), 4u) << run.out;
    for (std::size_t k = 0; k < 4; ++k) {
        // Bars stand at the electrode ind, 1 to 4, and each lists the two rows of the reciprocal
        // pair.
        EXPECT_EQ(stats["bars"][k]["x"], k + 1.0);
        EXPECT_NEAR(stats["bars"][k]["value"].get<double>(), std::log(1.21), 1e-12);
        EXPECT_EQ(stats["bars"][k]["rows"].size(), 2u);
    }
    // overall is the square root of ln 1.21; the title prints ln 1.21 as 0.1906 and counts 1
    // record.
    EXPECT_NEAR(stats["overall"].get<double>(), std::sqrt(std::log(1.21)), 1e-12);
    EXPECT_EQ(stats["title"], "Average error in log(U/I) by 1 records  0.1906, 0/4");

    run = runProcess(kTesk + " qc " + data + " --stats weights");
    ASSERT_EQ(run.code, 0) << run.out;
    // rfind(text, 0) == 0 checks that the output begins with this text; for weights the error is
    // 0, and the table's first two lines read 1 0 and 2 0.
    EXPECT_EQ(run.out.rfind("Average error,%  0, 0/4\n1 0\n2 0\n", 0), 0u) << run.out;

    // Measurement bars: (ln 1.21)^2 for both rows of the set, above 0.01; the project keeps the selection.
    const std::string out = temp("selected.qpx");
    // (ln 1.21)^2 is about 0.0363, so a threshold of 0.01 selects both rows of the pair.
    run = runProcess(kTesk + " qc " + data + " --stats measurement --select-above 0.01 -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("selected: 2\n"), std::string::npos) << run.out;
    // Exactly the two reciprocal rows carry a selection flag of 1 in the written project.
    const std::vector<double> flags = column(out, 18);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1.0), 2) << run.out;
    // At 0.05 the threshold lies above 0.0363, so no row is selected.
    run = runProcess(kTesk + " qc " + data + " --stats measurement --select-above 0.05 --json");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(nlohmann::json::parse(run.out)["selected"], 0);
}

TEST(QcVerb, ElectrodeHealthTable)
{
    const std::string data = pairedData();
    auto run = runProcess(kTesk + " qc " + data + " --electrodes --json");
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json h = nlohmann::json::parse(run.out)["electrodeHealth"];
    // The reader keeps the five sensors the data use. Reciprocal pair on electrodes 1-4, repeat (5 and 6: 1/6)
    // on electrodes 1, 2, 4, 5.
    ASSERT_EQ(h["electrodes"].size(), 5u);
    // Electrode 5 is in no reciprocal row and electrode 3 in no repeat row; for those entries, and
    // for groundRes of every electrode, the JSON holds 123456789.
    const double reciprocal[] = {std::log(1.21), std::log(1.21), std::log(1.21), std::log(1.21), 123456789};
    const double repeat[] = {100.0 / 6, 100.0 / 6, 123456789, 100.0 / 6, 100.0 / 6};
    for (std::size_t k = 0; k < 5; ++k) {
        const nlohmann::json& e = h["electrodes"][k];
        EXPECT_EQ(e["ind"], k + 1.0);
        EXPECT_NEAR(e["reciprocalError"].get<double>(), reciprocal[k], 1e-9) << k;
        EXPECT_NEAR(e["repeatError"].get<double>(), repeat[k], 1e-9) << k;
        EXPECT_EQ(e["groundRes"], 123456789) << k;
    }
    // Equal reciprocal errors rank by repeat error, then cable order.
    ASSERT_EQ(h["worst"].size(), 5u);
    // worst holds zero-based positions: ind 1, 2 and 4 have equal errors and keep cable order, ind
    // 3, with no repeat row, follows them, and ind 5, with no reciprocal row, comes last.
    const int worst[] = {0, 1, 3, 2, 4};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(h["worst"][k]["electrode"], worst[k]) << k;
    // Every electrode's errors equal the others', so each ratio to the line's median is 1.0; 0.191
    // is ln 1.21 rounded.
    EXPECT_EQ(h["worst"][0]["reason"],
              "electrode 1: reciprocal error 0.191, 1.0 times the line's median; repeat error 16.7 %, 1.0 times the "
              "line's median");

    run = runProcess(kTesk + " qc " + data + " --electrodes");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("ind x reciprocal_error repeat_error_% ground_res_ohm\n"), std::string::npos) << run.out;
    // In the text table the entries that are 123456789 in JSON print as *, the repeat error prints
    // at full precision, and ind 5 sits at x 4.
    EXPECT_NE(run.out.find("\n5 4 * 16.666666666666664 *\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("worst electrodes:\n  electrode 1: reciprocal error 0.191"), std::string::npos) << run.out;
}

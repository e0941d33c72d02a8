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
    return ::testing::TempDir() + "qc_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// Six sensors; rows 1-2 a reciprocal pair (U/I 10 and 12.1), rows 3-4 a repeat (5 and 6).
std::string pairedData()
{
    const std::string path = temp("paired.ohm");
    std::ofstream(path, std::ios::binary) << "6# Number of sensors\n#x z\n0 0\n1 0\n2 0\n3 0\n4 0\n5 0\n"
                                             "4# Number of data\n#a b m n r\n"
                                             "1 2 3 4 10\n3 4 1 2 12.1\n1 2 4 5 5\n1 2 4 5 6\n";
    return path;
}

std::vector<double> observedUI(const std::string& project)
{
    const auto run = runProcess(kTesk + " dump --json " + project);
    EXPECT_EQ(run.code, 0);
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    std::vector<double> v;
    for (const auto& r : doc["rows"])
        v.push_back(r[23]);
    return v;
}

} // namespace

TEST(QcVerb, AveragesReciprocalsThenRepeatsAndWritesTheProject)
{
    const std::string out = temp("out.qpx");
    const auto run =
        runProcess(kTesk + " qc " + pairedData() + " --average-reciprocals --average-repeats --json -o " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["averageReciprocals"]["pairs"], 1);
    EXPECT_EQ(j["averageReciprocals"]["message"], "Average error,% 17.4");
    EXPECT_EQ(j["averageRepeats"]["pairs"], 1);
    EXPECT_EQ(j["averageRepeats"]["removedRows"], 1);
    EXPECT_NEAR(j["averageRepeats"]["meanDifference"].get<double>(), 100.0 / 6, 1e-9);
    EXPECT_EQ(j["rows"], 3);

    // The reader may order the rows: compare the values sorted.
    std::vector<double> ui = observedUI(out);
    std::sort(ui.begin(), ui.end());
    ASSERT_EQ(ui.size(), 3u);
    EXPECT_NEAR(ui[0], std::sqrt(30.0), 1e-9);
    EXPECT_NEAR(ui[1], 11.0, 1e-9);
    EXPECT_NEAR(ui[2], 11.0, 1e-9);
}

TEST(QcVerb, TextOutputAndErrors)
{
    const std::string data = pairedData();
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
    const Case cases[] = {
        {data, 2, "qc needs --average-reciprocals or --average-repeats"},
        {temp("missing.ohm") + " --average-repeats", 1, "missing.ohm"},
        {data + " --average-repeats --lang de", 2, "--lang"},
    };
    for (const Case& c : cases) {
        run = runProcess(kTesk + " qc " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

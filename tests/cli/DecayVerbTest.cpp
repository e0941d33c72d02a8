// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/DocumentFixtures.h"
#include "../support/RunProcess.h"

#include "core/formats/FormatRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using tesk::test::runProcess;

namespace {

// Builds small projects in memory or through the plan verb, then drives the decay verb: it shows
// one row's IP decay as JSON or text, and removes the offset of one row or of every row. Results
// are checked against the windows written here and against dump --json. Window columns 40 to 45
// and chargeability column 25 are read directly by index. Bad arguments are checked for exit code
// and message.
const std::string kTesk = TESK_CLI;

// Windows 1 ... 6 at 0.05 ... 0.8 s (each twice the last); a decay falling from
// 5.6 to a level of 5 %. Rows: that decay with a chargeability, the same without
// U/I, and the same without chargeability.
std::string decayProject()
{
    using namespace tesk;
    // Eight electrodes 5 m apart.
    Document doc = test::lineDocument(8, 5.0);
    for (int k = 0; k < 6; ++k) {
        // Window centres come out as 0.05, 0.1, 0.2, 0.4, 0.8 and 1.6 s.
        const double centre = 0.05 * std::pow(2.0, k);
        doc.ipWindows.push_back({centre / 2, centre});
    }
    for (int i = 0; i < 3; ++i) {
        MeasurementRow r = test::row(i, i + 1, i + 2, i + 3);
        // Row index 1 gets no U/I, so the offset removal has a row to discard. The others get 10,
        // which the volt view scales by 10 / 100.
        r[col::ObservedUI] = i == 1 ? NoValue : 10;
        for (int k = 1; k <= 6; ++k)
            r[col::ipWindow(k)] = 5 + std::exp(-doc.ipWindows[static_cast<size_t>(k - 1)].centre / 0.05);
        // Row index 2 has no chargeability. The others take the value computed from their windows,
        // which the JSON output must match.
        r[col::Chargeability] = i == 2 ? NoValue : WindowChargeability(doc, r);
        doc.measurements.push_back(r);
    }
    const std::string path =
        ::testing::TempDir() + "decay_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".qpx";
    saveDocument(*findFormat("project"), doc, path);
    return path;
}

nlohmann::json rowsOf(const std::string& path)
{
    const auto run = runProcess(kTesk + " dump --json " + path);
    EXPECT_EQ(run.code, 0) << run.out;
    return nlohmann::json::parse(run.out)["rows"];
}

TEST(DecayVerb, ShowsTheDecayOfARow)
{
    const std::string project = decayProject();
    const auto json = runProcess(kTesk + " decay " + project + " --row 1 --json");
    ASSERT_EQ(json.code, 0) << json.out;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["caption"], "IP decay, record 1");
    // rfind with position 0 only matches at the start, so this is a prefix check; the slope value
    // after it is left unchecked.
    EXPECT_EQ(j["label"].get<std::string>().rfind("R= 10  Decay slope= ", 0), 0u) << j["label"];
    ASSERT_EQ(j["points"].size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        const double t = 0.05 * std::pow(2.0, static_cast<double>(k));
        EXPECT_NEAR(j["points"][k][0].get<double>(), t, 1e-12);
        EXPECT_NEAR(j["points"][k][1].get<double>(), 5 + std::exp(-t / 0.05), 1e-12);
    }
    // Record 1 is row index 0; column 25 holds the chargeability.
    EXPECT_EQ(j["chargeability"], rowsOf(project)[0][25]);

    // Text: caption, label, one "time value" line per point, the chargeability; the volt unit scales by U/I / 100.
    const auto text = runProcess(kTesk + " decay " + project + " --row 1 --volts");
    ASSERT_EQ(text.code, 0) << text.out;
    EXPECT_EQ(text.out.rfind("IP decay, record 1\nR= 10  Decay slope= ", 0), 0u) << text.out;
    // Worked: at 0.8 s the value ≈ 5.0000001 times U/I 10 over 100 prints as 0.5000.
    EXPECT_NE(text.out.find("\n0.8 0.5000"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nchargeability "), std::string::npos) << text.out;
}

TEST(DecayVerb, RemovesTheOffsetOfOneRowOrOfEvery)
{
    const std::string project = decayProject();
    const nlohmann::json before = rowsOf(project);

    const std::string one = ::testing::TempDir() + "decay_one.qpx";
    const auto run = runProcess(kTesk + " decay " + project + " --row 1 --remove-offset --json -o " + one);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["outcome"], "applied");
    const nlohmann::json after = rowsOf(one);
    // Columns 40 to 45 are windows 1 to 6, so point c - 40 of the JSON matches column c.
    for (int c = 40; c < 46; ++c) {
        const double lowered = before[0][c].get<double>() - after[0][c].get<double>();
        // The offset taken off lies between 4.5 and 5. Every window started at 5 or more, so each
        // stays positive.
        EXPECT_GT(lowered, 4.5) << "column " << c;
        EXPECT_LT(lowered, 5) << "column " << c;
        EXPECT_NEAR(j["points"][c - 40][1].get<double>(), after[0][c].get<double>(), 1e-9);
        // Row index 1 was not named by --row and must keep its windows.
        EXPECT_EQ(after[1][c], before[1][c]);
    }
    EXPECT_NEAR(j["chargeability"].get<double>(), after[0][25].get<double>(), 1e-9);

    const std::string all = ::testing::TempDir() + "decay_all.qpx";
    const auto every = runProcess(kTesk + " decay " + project + " --remove-offset --all -o " + all);
    ASSERT_EQ(every.code, 0) << every.out;
    // Each of the three rows lands in exactly one of the three counts.
    EXPECT_NE(every.out.find("applied: 1 (windows changed in 1), discarded: 1, nothing to fit: 1"), std::string::npos)
        << every.out;
    const nlohmann::json rows = rowsOf(all);
    // Under --all, row 0 must end exactly as it did when named alone.
    EXPECT_EQ(rows[0], after[0]);
    EXPECT_EQ(rows[1], before[1]);
    for (int c = 40; c < 46; ++c)
        EXPECT_EQ(rows[2][c], before[2][c]);
    EXPECT_NE(rows[2][25], 123456789.0) << "the row without chargeability gets that of its windows";
}

TEST(DecayVerb, BadInput)
{
    struct Case {
        const char* args;
        int code;
        const char* message; ///< part of stderr
    };
    // Rows count from 1, so --row 0 is refused while the arguments are parsed (exit 2). Row 4
    // parses but exceeds the three rows (exit 1).
    const Case cases[] = {
        {"--row 4", 1, "row 4 is beyond the last row (3)"},
        {"", 2, "decay needs --row R"},
        {"--row 0", 2, "--row"},
        {"--row 1 --all", 2, "--all requires --remove-offset"},
    };
    const std::string project = decayProject();
    for (const Case& c : cases) {
        const auto run = runProcess(kTesk + " decay " + project + " " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
}

} // namespace

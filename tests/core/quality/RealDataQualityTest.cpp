// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Quality control over real field files with reciprocal measurements.
#include "core/app/FileDispatch.h"
#include "core/model/MeasurementRow.h"
#include "core/numeric/NoValue.h"
#include "core/quality/Averaging.h"
#include "core/quality/ErrorStatistics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>

using namespace tesk;

namespace {

// A file and whether it holds reciprocal pairs. The two gradient files are one half of their
// surveys (the "RECIP" file holds the reciprocal configurations only), so nothing pairs in them.
struct RealFile {
    const char* path;
    bool reciprocals;
};

class RealDataQuality : public ::testing::TestWithParam<RealFile> {};

} // namespace

TEST_P(RealDataQuality, AveragedAndStatisticsDrawn)
{
    const RealFile file = GetParam();
    const std::filesystem::path path = std::filesystem::path(TESK_REALDATA_DIR) / file.path;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no real data file " << path;
    Document doc = openDocument(path.string());
    ASSERT_GT(doc.measurements.size(), 100u);
    if (!file.reciprocals) {
        // Said so, and nothing changes.
        Document copy = doc;
        const ErrorStatistics s = ReciprocalErrors(copy, ErrorStatisticMode::Spacings, Language::English);
        EXPECT_FALSE(s.found);
        EXPECT_EQ(s.message, "No reciprocity measurements");
        const AveragingResult r = AverageReciprocals(copy, Language::English);
        EXPECT_EQ(r.pairs, 0);
        EXPECT_EQ(copy.measurements, doc.measurements);
        return;
    }

    // Every statistic of the error window has bars with finite heights.
    double measurementError = 0;
    for (const ErrorStatisticMode mode :
         {ErrorStatisticMode::Spacings, ErrorStatisticMode::Electrodes, ErrorStatisticMode::Measurements}) {
        Document copy = doc;
        const ErrorStatistics s = ReciprocalErrors(copy, mode, Language::English);
        ASSERT_TRUE(s.found) << file.path << ": the file holds reciprocals";
        ASSERT_FALSE(s.bars.empty());
        for (const ErrorBar& b : s.bars)
            EXPECT_TRUE(std::isfinite(b.value) && b.value >= 0) << file.path;
        EXPECT_TRUE(std::isfinite(s.overall));
        if (mode == ErrorStatisticMode::Measurements)
            measurementError = meanOfNonZeroBars(s);
    }
    ASSERT_GT(measurementError, 0.0);

    // Averaging the reciprocals keeps every row and gives no value that is not a number.
    const size_t rows = doc.measurements.size();
    const AveragingResult r = AverageReciprocals(doc, Language::English);
    EXPECT_TRUE(r.ran);
    EXPECT_GT(r.pairs, 0);
    EXPECT_EQ(doc.measurements.size(), rows);
    for (const MeasurementRow& row : doc.measurements)
        EXPECT_FALSE(std::isnan(row[col::ObservedUI]));
    // After averaging the pairs agree, so the measurement statistic falls.
    const ErrorStatistics after = ReciprocalErrors(doc, ErrorStatisticMode::Measurements, Language::English);
    if (after.found) {
        EXPECT_LT(meanOfNonZeroBars(after), measurementError) << file.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RealDataQuality,
                         ::testing::Values(RealFile{"bert/gimli_reciprocal.ohm", true},
                                           RealFile{"res2dinv/PROSPGEOP_B52_Gradient7.dat", false},
                                           RealFile{"abem_ls/Project2_G7_RECIP_1.txt", false}),
                         [](const ::testing::TestParamInfo<RealFile>& info) {
                             // The file's path with every character a test name cannot hold as "_".
                             std::string name = info.param.path;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

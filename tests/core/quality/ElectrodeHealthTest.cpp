// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/ElectrodeHealth.h"

#include "core/app/FileDispatch.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace tesk;
using tesk::test::lineDocument;

namespace {

// Builds a row through test::row with the given U/I. The pseudo-depth is fixed at 1.0, so every
// row in these tests shares one depth.
MeasurementRow measured(int A, int B, int M, int N, double ui)
{
    MeasurementRow r = test::row(A, B, M, N);
    r[col::ObservedUI] = ui;
    r[col::PseudoDepth] = 1.0;
    return r;
}

// A measurement and its reciprocal (source and receiver swapped), U/I differing by ratio.
void addReciprocalPair(Document& doc, int A, int B, int M, int N, double ratio)
{
    // The first row reads 10 and its partner reads 10 * ratio, so each reciprocal pair has a
    // log-ratio of ln(ratio). For example, ratio 2 gives ln 2 ≈ 0.693 and ratio 1.01 gives about
    // 0.00995.
    doc.measurements.push_back(measured(A, B, M, N, 10.0));
    doc.measurements.push_back(measured(M, N, A, B, 10.0 * ratio));
}

} // namespace

// Electrode index 4 appears only in (0,4,2,3) and (4,5,6,7), so each set it belongs to carries ln
// 2. Every other electrode takes part in at least one 1 % pair, which pulls its value lower.
TEST(ElectrodeHealth, ElectrodeWhoseReciprocalsDisagreeComesOutWorst)
{
    Document doc = lineDocument(8);
    // Electrode 4 (ind 5) takes part only in pairs that disagree by a factor 2; the others by 1 %.
    addReciprocalPair(doc, 0, 1, 2, 3, 1.01);
    addReciprocalPair(doc, 0, 1, 6, 7, 1.01);
    addReciprocalPair(doc, 2, 3, 5, 6, 1.01);
    addReciprocalPair(doc, 5, 7, 1, 2, 1.01);
    addReciprocalPair(doc, 0, 4, 2, 3, 2.0);
    addReciprocalPair(doc, 4, 5, 6, 7, 2.0);

    const ElectrodeHealth h = electrodeHealth(doc);
    // Every pair here swaps source and receiver, so reciprocals exist. No configuration occurs
    // twice, which is why no electrode gets a repeat error.
    ASSERT_TRUE(h.reciprocalsFound);
    ASSERT_EQ(h.electrodes.size(), 8u);
    for (std::size_t k = 0; k < h.electrodes.size(); ++k) {
        // Entries come back one per cable-set electrode, in cable-set order, carrying that
        // electrode's ind and x.
        EXPECT_EQ(h.electrodes[k].electrode, static_cast<int>(k));
        EXPECT_EQ(h.electrodes[k].ind, doc.cableSet[k].ind);
        EXPECT_EQ(h.electrodes[k].x, doc.cableSet[k].x);
        EXPECT_TRUE(hasValue(h.electrodes[k].reciprocalError)) << k;
        EXPECT_FALSE(hasValue(h.electrodes[k].repeatError)) << k; // no repeats here
    }
    // Its bar is the geometric mean of |ln 2| over its sets.
    EXPECT_NEAR(h.electrodes[4].reciprocalError, std::log(2.0), 1e-12);
    // Electrodes 0 and 1 share only 1 % pairs besides electrode 0's one bad pair.
    EXPECT_NEAR(h.electrodes[1].reciprocalError, std::log(1.01), 1e-12);

    // Eight electrodes hold a reciprocal error here, so the worst list is filled to its cap.
    ASSERT_EQ(h.worst.size(), static_cast<std::size_t>(WorstCount));
    EXPECT_EQ(h.worst[0].electrode, 4);
    // The reason names the electrode by its ind (5 for index 4) and prints ln 2 to three decimals.
    EXPECT_EQ(h.worst[0].reason.rfind("electrode 5: reciprocal error 0.693, ", 0), 0u) << h.worst[0].reason;
    EXPECT_NE(h.worst[0].reason.find("times the line's median"), std::string::npos) << h.worst[0].reason;
    EXPECT_LT(h.medianReciprocalError, h.electrodes[4].reciprocalError);
    // Worst entries are ordered so that no later one has a larger reciprocal error than the one
    // before it.
    for (std::size_t k = 1; k < h.worst.size(); ++k)
        EXPECT_GE(h.electrodes[static_cast<std::size_t>(h.worst[k - 1].electrode)].reciprocalError,
                  h.electrodes[static_cast<std::size_t>(h.worst[k].electrode)].reciprocalError);
}

TEST(ElectrodeHealth, RepeatsGiveTheRepeatError)
{
    Document doc = lineDocument(6);
    // One configuration three times (once with both pairs swapped, so U/I changes sign): the
    // differences 10 -> 12 (2/12) and 12 -> 15 (3/15) of the magnitudes.
    doc.measurements.push_back(measured(0, 1, 2, 3, 10.0));
    doc.measurements.push_back(measured(1, 0, 3, 2, -12.0));
    doc.measurements.push_back(measured(0, 1, 4, 5, 7.0));
    // The (0,1,4,5) configuration occurs twice, but this copy has no U/I, so it forms no repeat
    // pair with row 2.
    MeasurementRow unmeasured = measured(0, 1, 4, 5, 9.0);
    unmeasured[col::ObservedUI] = NoValue;
    doc.measurements.push_back(unmeasured);
    doc.measurements.push_back(measured(0, 1, 2, 3, 15.0));

    const ElectrodeHealth h = electrodeHealth(doc);
    EXPECT_FALSE(h.reciprocalsFound);
    // The mean of the two relative steps is (16.67 % + 20 %) / 2 ≈ 18.33 %. Every electrode of
    // (0,1,2,3) receives that mean, even 0 and 1, which also sit in the unpaired (0,1,4,5) rows.
    const double expected = (200.0 / 12.0 + 20.0) / 2.0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(h.electrodes[static_cast<std::size_t>(k)].repeatError, expected, 1e-9) << k;
        EXPECT_EQ(h.electrodes[static_cast<std::size_t>(k)].repeatPairs, 2) << k;
        EXPECT_FALSE(hasValue(h.electrodes[static_cast<std::size_t>(k)].reciprocalError)) << k;
    }
    // A row without U/I pairs with nothing.
    for (int k = 4; k < 6; ++k) {
        EXPECT_FALSE(hasValue(h.electrodes[static_cast<std::size_t>(k)].repeatError)) << k;
        EXPECT_EQ(h.electrodes[static_cast<std::size_t>(k)].repeatPairs, 0) << k;
    }
    EXPECT_NEAR(h.medianRepeatError, expected, 1e-9);
    // Only the four electrodes with a repeat error enter the list. Their values are equal, so
    // index 0 comes first and its ratio to the median is 1.0; the reason prints one decimal with a
    // percent sign.
    ASSERT_EQ(h.worst.size(), 4u);
    EXPECT_EQ(h.worst[0].electrode, 0);
    EXPECT_EQ(h.worst[0].reason, "electrode 1: repeat error 18.3 %, 1.0 times the line's median");
}

TEST(ElectrodeHealth, GroundingResistancePassesThroughWhenItHasAValue)
{
    Document doc = lineDocument(4);
    // Index 2 keeps the default 0, which comes out as NoValue, as does the explicit NoValue at
    // index 1; other values pass through unchanged.
    doc.cableSet[0].groundRes = 1500.0;
    doc.cableSet[1].groundRes = NoValue;
    doc.cableSet[3].groundRes = 2.5;
    const ElectrodeHealth h = electrodeHealth(doc);
    ASSERT_EQ(h.electrodes.size(), 4u);
    const double expected[] = {1500.0, NoValue, NoValue, 2.5}; // 0 (the default) means none
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(h.electrodes[k].groundRes, expected[k]) << k;
    EXPECT_TRUE(h.worst.empty()); // no measurements, nothing to blame
}

TEST(ElectrodeHealth, RealReciprocalSurvey)
{
    // Depends on the real-data directory; the test is skipped, not failed, when the file is
    // absent.
    const std::filesystem::path path = std::filesystem::path(TESK_REALDATA_DIR) / "bert/gimli_reciprocal.ohm";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "real data file absent: " << path;
    const Document doc = openDocument(path.string());
    const ElectrodeHealth h = electrodeHealth(doc);
    ASSERT_TRUE(h.reciprocalsFound);
    ASSERT_EQ(h.electrodes.size(), doc.cableSet.size());
    int withError = 0;
    for (std::size_t k = 0; k < h.electrodes.size(); ++k) {
        const ElectrodeHealthEntry& e = h.electrodes[k];
        EXPECT_EQ(e.electrode, static_cast<int>(k));
        EXPECT_EQ(e.ind, doc.cableSet[k].ind);
        // Any error that is present, reciprocal or repeat, must be finite and non-negative.
        for (double v : {e.reciprocalError, e.repeatError})
            if (hasValue(v)) {
                EXPECT_TRUE(std::isfinite(v)) << k;
                EXPECT_GE(v, 0.0) << k;
            }
        withError += hasValue(e.reciprocalError);
    }
    EXPECT_GT(withError, 0);
    EXPECT_TRUE(std::isfinite(h.medianReciprocalError));
    ASSERT_FALSE(h.worst.empty());
    EXPECT_LE(h.worst.size(), static_cast<std::size_t>(WorstCount));
    // The first worst entry must carry the largest reciprocal error. Exact equality holds because
    // both sides read the same stored entry.
    double highest = 0.0;
    for (const ElectrodeHealthEntry& e : h.electrodes)
        if (hasValue(e.reciprocalError))
            highest = std::max(highest, e.reciprocalError);
    EXPECT_EQ(h.electrodes[static_cast<std::size_t>(h.worst[0].electrode)].reciprocalError, highest);
}

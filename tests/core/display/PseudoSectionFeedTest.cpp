// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/PseudoSectionFeed.h"

#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tesk;

namespace {

// Two coincident dipole-dipole rows and one elsewhere, placed, with family codes.
Document coincident()
{
    // Twelve electrodes at spacing 1.
    Document doc = test::lineDocument(12, 1.0);
    doc.measurements = {test::row(0, 1, 2, 3), test::row(0, 1, 2, 3), test::row(4, 5, 6, 7)};
    // Rows 0 and 1 merge: resistivities 100 and 400 combine to the geometric mean 200.
    const double res[] = {100, 400, 50};
    // The Weight column carries the QF values that parameter 3 averages arithmetically: 0.2 and
    // 0.6 give 0.4.
    const double qf[] = {0.2, 0.6, 1};
    for (int i = 0; i < 3; ++i) {
        doc.measurements[i][col::AppRes] = res[i];
        doc.measurements[i][col::Weight] = qf[i];
        doc.measurements[i][col::Family] = 3;
        PlaceMeasurement(doc, i);
    }
    return doc;
}

} // namespace

TEST(PseudoSectionFeed, CoincidentRowsShareAPoint)
{
    Document doc = coincident();
    auto rho = pseudoSectionFeed(doc, 1, 0, FamilyFilter{});
    ASSERT_EQ(rho.size(), 2u);
    EXPECT_NEAR(rho[0].value, 200, 1e-9) << "geometric mean of 100 and 400";
    // Each row's PlotPoint gets the index of the point it feeds: row 1 shares point 0 and row 2
    // has point 1.
    EXPECT_EQ(doc.measurements[1][col::PlotPoint], 0);
    EXPECT_EQ(doc.measurements[2][col::PlotPoint], 1);
    auto qf = pseudoSectionFeed(doc, 3, 0, FamilyFilter{});
    EXPECT_NEAR(qf[0].value, 0.4, 1e-12) << "arithmetic mean for QF";
}

TEST(PseudoSectionFeed, FamilyAndProfileFilters)
{
    Document doc = coincident();
    FamilyFilter none;
    // An all-false filter hides family 3 here.
    none.shown.fill(false);
    doc.measurements[0][col::Family] = 10;
    doc.measurements[1][col::Family] = 7;
    doc.measurements[2][col::Family] = 3;
    auto points = pseudoSectionFeed(doc, 1, 0, none);
    ASSERT_EQ(points.size(), 1u) << "family 10 is always drawn";
    EXPECT_NEAR(points[0].value, 100, 1e-9);
    EXPECT_EQ(doc.measurements[1][col::PlotPoint], -1) << "family 7 never is";
    EXPECT_EQ(pseudoSectionFeed(doc, 1, 0, FamilyFilter{}).size(), 2u);
    // With profile 1 active no row of profile 0 is drawn, and row 0's PlotPoint goes back to -1.
    doc.activeProfile = 1;
    EXPECT_TRUE(pseudoSectionFeed(doc, 1, 0, FamilyFilter{}).empty()) << "rows of other profiles are not drawn";
    EXPECT_EQ(doc.measurements[0][col::PlotPoint], -1);
}

// The bucketed search gives the first-added match, as the plain search over all points does.
TEST(PseudoSectionFeed, MergingMatchesPlainSearch)
{
    // A fixed seed keeps the case reproducible.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> grid(0, 40);
    std::uniform_real_distribution<double> jitter(-0.9e-5, 0.9e-5), value(1, 1000);
    Document doc;
    apr p;
    doc.profiles.push_back(p);
    for (int i = 0; i < 3000; ++i) {
        MeasurementRow r;
        r[col::Profile] = 0;
        r[col::Family] = 3;
        // Grid steps of 1.5e-5 with jitter up to 0.9e-5 let points from neighbouring cells come
        // within the 1e-5 merge distance, so matches across bucket borders occur.
        r[col::PlotX] = grid(rng) * 1e-5 * 1.5 + jitter(rng);
        r[col::PseudoDepth] = grid(rng) * 1e-5 * 1.5 + jitter(rng);
        r[col::AppRes] = value(rng);
        doc.measurements.push_back(r);
    }
    auto fast = pseudoSectionFeed(doc, 1, 0, FamilyFilter{});
    std::vector<FeedPoint> plain;
    for (const MeasurementRow& r : doc.measurements) {
        // The plain search takes the first earlier point within 1e-5 in both coordinates.
        size_t k = 0;
        while (k < plain.size() &&
               !(std::fabs(plain[k].x - r[col::PlotX]) < 1e-5 && std::fabs(plain[k].depth - r[col::PseudoDepth]) < 1e-5))
            ++k;
        // A new point is added when none matched. Otherwise the running value and the new row's
        // value are combined by geometric mean, pair by pair, so with three rows the last weighs
        // one half. The fast feed must give the same doubles.
        if (k == plain.size())
            plain.push_back({r[col::PlotX], r[col::PseudoDepth], r[col::AppRes]});
        else
            plain[k].value = std::exp((std::log(plain[k].value) + std::log(r[col::AppRes])) / 2);
    }
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k)
        EXPECT_DOUBLE_EQ(fast[k].value, plain[k].value) << k;
}

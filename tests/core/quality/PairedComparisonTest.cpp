// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/PairedComparison.h"

#include "core/model/DisplayState.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// A row placed by hand: family, plot x, pseudo-depth and a value in the column of parameter p.
MeasurementRow placed(int family, double x, double depth, int parameter, double value)
{
    // Built on the fixture row for electrodes 0 1 2 3. Both paired result columns start at -7, so
    // a test can tell which rows a comparison wrote to and which it left alone. PlotX and GraphX
    // get the same x.
    MeasurementRow r = row(0, 1, 2, 3);
    r[col::Family] = family;
    r[col::PlotX] = x;
    r[col::GraphX] = x;
    r[col::PseudoDepth] = depth;
    r[col::PairedResult1] = -7;
    r[col::PairedResult2] = -7;
    // Parameter 1 puts the value in AppRes, parameter 3 in Weight, and any other parameter in
    // ObservedUI, so each test chooses the column through the parameter number.
    const int column = parameter == 1 ? col::AppRes : parameter == 3 ? col::Weight : col::ObservedUI;
    r[column] = value;
    return r;
}

Document sections(std::vector<MeasurementRow> rows)
{
    // The fixture's cable of 8 electrodes stays as it is; only its rows are replaced.
    Document doc = lineDocument(8);
    doc.measurements = std::move(rows);
    return doc;
}

TEST(CompareFamilyPair, DifferencePanelHoldsPercentAtCoincidentNodes)
{
    struct Case {
        double amn, mna, difference;
    };
    // The two cases swap the values. The percent difference is 100·(a−b)/max(|a|,|b|,1e-10):
    // 100·20/100 = 20 for the first case and 100·(−20)/100 = −20 for the second. The divisor is
    // the larger magnitude, so swapping the values flips only the sign.
    for (const Case& k : {Case{100, 80, 20}, Case{80, 100, -20}}) {
        Document doc = sections({placed(1, 4.5, 2.0, 1, k.amn), placed(2, 4.5, 2.0, 1, k.mna)});
        const PairedComparison c = CompareFamilyPair(doc, 1, 2, 1, 0, 20);
        EXPECT_EQ(c.caption, "AMN&MNA");
        EXPECT_EQ(c.panels[2].title, "AMN-MNA,%");
        ASSERT_EQ(c.panels[0].points.size(), 1u);
        ASSERT_EQ(c.panels[1].points.size(), 1u);
        ASSERT_EQ(c.panels[2].points.size(), 1u);
        EXPECT_DOUBLE_EQ(c.panels[0].points[0].value, k.amn);
        EXPECT_DOUBLE_EQ(c.panels[1].points[0].value, k.mna);
        EXPECT_NEAR(c.panels[2].points[0].value, k.difference, 1e-12);
        // Both panels share one colour scale; panel 3 keeps its own.
        EXPECT_TRUE(c.panels[0].sharedLimits && c.panels[1].sharedLimits);
        EXPECT_FALSE(c.panels[2].sharedLimits);
        // The user limits cover the values of both value panels, 80 to 100, whichever family holds
        // the larger one.
        EXPECT_DOUBLE_EQ(c.userMin, 80);
        EXPECT_DOUBLE_EQ(c.userMax, 100);
        EXPECT_TRUE(c.panels[0].logScale);
        EXPECT_FALSE(c.panels[2].logScale);
        EXPECT_FALSE(c.hideIsolinesAndGrid);
        // PairedResult2 records the panel a row fed (1 or 2). PairedResult1 records the 1-based
        // index of the row's node in that panel.
        EXPECT_EQ(doc.measurements[0][col::PairedResult2], 1);
        EXPECT_EQ(doc.measurements[1][col::PairedResult2], 2);
        EXPECT_EQ(doc.measurements[1][col::PairedResult1], 1);
    }
}

TEST(CompareFamilyPair, CoincidentRowsMergeByParameterMean)
{
    struct Case {
        int parameter;
        double a, b, mean;
    };
    // Parameter 1 gives the geometric mean sqrt(50·200) = 100. Parameter 3 gives the arithmetic
    // mean (0.2+0.6)/2 = 0.4. Parameter 2 would be geometric, but a non-positive value falls back
    // to the arithmetic mean (−2+4)/2 = 1.
    for (const Case& k : {Case{1, 50, 200, 100}, Case{3, 0.2, 0.6, 0.4}, Case{2, -2, 4, 1}}) {
        // Rows 0 and 2 share x = 3 and depth 1, so they merge into the first node. Row 1, at x =
        // 5, becomes the second node.
        Document doc = sections(
            {placed(1, 3, 1, k.parameter, k.a), placed(1, 5, 1, k.parameter, 9), placed(1, 3, 1, k.parameter, k.b)});
        // Family 2 has no rows, so the second panel and the difference panel get nothing.
        const PairedComparison c = CompareFamilyPair(doc, 1, 2, k.parameter, 0, 3);
        ASSERT_EQ(c.panels[0].points.size(), 2u) << k.parameter;
        EXPECT_NEAR(c.panels[0].points[0].value, k.mean, 1e-12) << k.parameter;
        EXPECT_EQ(c.panels[0].logScale, k.parameter != 3);
        EXPECT_TRUE(c.hideIsolinesAndGrid);
        // Nodes counted from 1 in the order they were added.
        EXPECT_EQ(doc.measurements[0][col::PairedResult1], 1);
        EXPECT_EQ(doc.measurements[1][col::PairedResult1], 2);
        EXPECT_EQ(doc.measurements[2][col::PairedResult1], 1);
        EXPECT_TRUE(c.panels[1].points.empty());
        EXPECT_TRUE(c.panels[2].points.empty());
    }
}

TEST(CompareFamilyPair, PositionsAreMatchedExactly)
{
    // The positions differ by only 1e-9, and nodes match on exact equality. Row 1 therefore
    // becomes a separate node of panel 1, and family 4's node matches no node of panel 1, which
    // leaves the difference panel empty.
    Document doc = sections({placed(3, 2, 1, 1, 10), placed(3, 2 + 1e-9, 1, 1, 40), placed(4, 2, 1 + 1e-9, 1, 20)});
    const PairedComparison c = CompareFamilyPair(doc, 3, 4, 1, 0, 20);
    EXPECT_EQ(c.caption, "ABMN&MNAB");
    EXPECT_EQ(c.panels[0].points.size(), 2u);
    EXPECT_EQ(c.panels[1].points.size(), 1u);
    EXPECT_TRUE(c.panels[2].points.empty());
    EXPECT_EQ(doc.measurements[1][col::PairedResult1], 2);
    // The axis ranges cover the nodes of panels 1 and 2.
    EXPECT_DOUBLE_EQ(c.xMin, 2);
    // xMax comes from row 1 in panel 1. yMax comes from the single node of family 4 in panel 2.
    EXPECT_DOUBLE_EQ(c.xMax, 2 + 1e-9);
    EXPECT_DOUBLE_EQ(c.yMax, 1 + 1e-9);
}

TEST(CompareFamilyPair, OtherProfilesFamiliesAndMissingValuesKeepTheirColumns)
{
    // None of these rows reaches a panel: the first is on profile 1, the second belongs to family
    // 5, and the third has no value. The comparison must leave the -7 marks of all three
    // untouched.
    MeasurementRow otherProfile = placed(1, 1, 1, 1, 10);
    otherProfile[col::Profile] = 1;
    MeasurementRow missing = placed(1, 1, 1, 1, NoValue);
    Document doc = sections({otherProfile, placed(5, 1, 1, 1, 10), missing});
    const PairedComparison c = CompareFamilyPair(doc, 1, 2, 1, 0, 20);
    for (const ComparisonPanel& p : c.panels)
        EXPECT_TRUE(p.points.empty());
    // With no points at all, the panels do not share limits and the x range stays NoValue.
    EXPECT_FALSE(c.panels[0].sharedLimits);
    EXPECT_TRUE(isNoValue(c.xMin));
    for (const MeasurementRow& r : doc.measurements) {
        EXPECT_EQ(r[col::PairedResult1], -7);
        EXPECT_EQ(r[col::PairedResult2], -7);
    }
}

TEST(CompareDataSets, ParametersWithoutSecondValueLeaveLowerPanelsEmpty)
{
    // The row is filled in every column a second value might come from. For these parameters only
    // the first panel still receives a point.
    for (int parameter : {0, 3, 7}) {
        MeasurementRow r = placed(0, 1, 1, 2, 5);
        r[col::SyntheticUI] = 5;
        r[col::Weight] = 1;
        r[col::Voltage] = 5;
        r[col::SecondUI] = 4;
        r[col::K] = 1;
        Document doc = sections({r});
        const PairedComparison c = CompareDataSets(doc, parameter, 0, 20);
        EXPECT_EQ(c.caption, "SET1&SET2");
        EXPECT_EQ(c.panels[0].points.size(), 1u) << parameter;
        EXPECT_TRUE(c.panels[1].points.empty()) << parameter;
        EXPECT_TRUE(c.panels[2].points.empty()) << parameter;
    }
    // With a second value a row feeds both panels and keeps panel 2's node.
    MeasurementRow r = placed(6, 1, 1, 2, 5);
    r[col::SecondUI] = 4;
    Document doc = sections({r});
    const PairedComparison c = CompareDataSets(doc, 2, 0, 20);
    ASSERT_EQ(c.panels[2].points.size(), 1u);
    EXPECT_NEAR(c.panels[2].points[0].value, 20, 1e-12);
    // Each row is scanned for panel 1 first and panel 2 second, so the second pass writes the
    // value that remains in PairedResult2.
    EXPECT_EQ(doc.measurements[0][col::PairedResult2], 2);
}

// A pole row: only the electrodes, U/I, GraphX and depth are set. PairedResult2 is set to -7 to
// show that CombineOppositePoles never writes to it.
MeasurementRow pole(int a, int b, int m, int n, double ui, double x, double depth)
{
    MeasurementRow r = row(a, b, m, n);
    r[col::ObservedUI] = ui;
    r[col::GraphX] = x;
    r[col::PseudoDepth] = depth;
    r[col::PairedResult2] = -7;
    return r;
}

TEST(CombineOppositePoles, PartnersArePolesOnEitherSideOneElectrodeApart)
{
    Document doc = lineDocument(12);
    // Every row has A = −1, so the source pole is B: 3, 8, 2 and 9. The receivers are 5 and 6, in
    // either order.
    doc.measurements = {pole(-1, 3, 5, 6, 1.0, 5.5, 1.0), pole(-1, 8, 5, 6, 0.3, 5.5, 1.0),
                        pole(-1, 2, 6, 5, 0.3, 5.5, 1.0), pole(-1, 9, 6, 5, 0.2, 5.5, 2.0)};
    const PairedComparison c = CombineOppositePoles(doc, 20);
    EXPECT_EQ(c.caption, "AMNB&AMNA");
    EXPECT_EQ(c.panels[2].title, "");
    EXPECT_EQ(c.panels[2].xCaption, "");
    // Rows 0 and 3 (d = 2 and 3), and rows 2 and 3 are partners (d = 4 and 3); rows 0 and 1
    // (d = 2 and 2) and rows 0 and 2 (one side) are not.
    ASSERT_EQ(c.panels[0].points.size(), 2u);
    ASSERT_EQ(c.panels[1].points.size(), 2u);
    // AM 2, AN 3, BM 4, BN 3.
    const double g1 = 0.5 - 1.0 / 3 - 0.25 + 1.0 / 3, g2 = 0.5 - 1.0 / 3 + 0.25 - 1.0 / 3;
    // Points follow the order of the first row of each pair, so point 0 comes from row 0. Its
    // depth is the mean of the two depths, (1+2)/2 = 1.5.
    EXPECT_DOUBLE_EQ(c.panels[0].points[0].x, 5.5);
    EXPECT_DOUBLE_EQ(c.panels[0].points[0].depth, 1.5);
    // The sum of the two U/I values, 1.0 + 0.2, times 2π over g1. The next check uses their
    // difference, 0.8, over g2.
    EXPECT_NEAR(c.panels[0].points[0].value, 1.2 * 6.283185307179586 / g1, 1e-9);
    EXPECT_NEAR(c.panels[1].points[0].value, 0.8 * 6.283185307179586 / g2, 1e-9);
    EXPECT_FALSE(c.panels[2].applyRange);
    EXPECT_TRUE(c.panels[0].applyRange);
    EXPECT_FALSE(c.panels[0].setLogScale);
    EXPECT_EQ(c.skipped, 0);
    for (const MeasurementRow& r : doc.measurements)
        EXPECT_EQ(r[col::PairedResult2], -7);
}

TEST(CombineOppositePoles, PairsWithoutUIOrWithZeroDenominatorAreSkipped)
{
    Document doc = lineDocument(12);
    // Row 0 has no U/I, so the one qualifying pair is dropped and counted as skipped.
    doc.measurements = {pole(-1, 3, 5, 6, NoValue, 5.5, 1.0), pole(-1, 9, 5, 6, 0.2, 5.5, 2.0)};
    PairedComparison c = CombineOppositePoles(doc, 20);
    EXPECT_EQ(c.skipped, 1);
    EXPECT_TRUE(c.panels[0].points.empty());
    // Poles 3 and 9 mirrored across the line make AM = BM and AN = BN: the AMNB denominator is 0.
    doc.cableSet[3].x = 4;
    doc.cableSet[3].y = 3;
    doc.cableSet[9].x = 4;
    doc.cableSet[9].y = -3;
    doc.measurements[0][col::ObservedUI] = 1;
    // Row 0 now has a U/I, yet the pair is still skipped because of its zero denominator. No panel
    // holds a non-finite value.
    c = CombineOppositePoles(doc, 20);
    EXPECT_EQ(c.skipped, 1);
    for (const ComparisonPanel& p : c.panels)
        for (const FeedPoint& q : p.points)
            EXPECT_TRUE(std::isfinite(q.value));
}

// Straightforward reading of the rules: every later row per row, nodes scanned from the first.
struct Literal {
    static double mean(double a, double v, bool geometric)
    {
        if (geometric && a > 0 && v > 0)
            return std::exp((std::log(a) + std::log(v)) / 2);
        return (a + v) / 2;
    }
    static int merge(std::vector<FeedPoint>& nodes, double x, double y, double v, bool geometric)
    {
        for (size_t k = 0; k < nodes.size(); ++k)
            if (nodes[k].x == x && nodes[k].depth == y) {
                nodes[k].value = mean(nodes[k].value, v, geometric);
                return static_cast<int>(k);
            }
        nodes.push_back({x, y, v});
        return static_cast<int>(nodes.size()) - 1;
    }
    static std::array<std::vector<FeedPoint>, 3> sections(Document& doc, int f1, int f2, int p, bool sets)
    {
        std::array<std::vector<FeedPoint>, 3> out;
        // Parameters below 3, and parameter 8, use geometric means.
        const bool geometric = p < 3 || p == 8;
        // All rows are scanned for panel 0 before any is scanned for panel 1. In data-set mode a
        // row that feeds both panels therefore keeps its panel-1 values in the result columns.
        for (int panel = 0; panel < 2; ++panel)
            for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i) {
                MeasurementRow& r = doc.measurements[static_cast<size_t>(i)];
                if (r[col::Profile] != doc.activeProfile)
                    continue;
                if (!sets && r[col::Family] != (panel == 0 ? f1 : f2))
                    continue;
                // In data-set mode the second panel reads SecondValue and the first reads
                // DisplayValue. A row without a value is skipped and its result columns are not
                // touched.
                const double v = sets && panel == 1 ? SecondValue(doc, i, p, 0) : DisplayValue(doc, i, p, 0);
                if (isNoValue(v))
                    continue;
                r[col::PairedResult1] =
                    merge(out[static_cast<size_t>(panel)], r[col::PlotX], r[col::PseudoDepth], v, geometric) + 1;
                r[col::PairedResult2] = panel + 1;
            }
        // Each node of the first panel pairs with the first node of the second panel at the same
        // position. The 1e-10 floor keeps the division finite when both values are 0.
        for (const FeedPoint& a : out[0])
            for (const FeedPoint& b : out[1])
                if (a.x == b.x && a.depth == b.depth) {
                    out[2].push_back(
                        {a.x, a.depth,
                         100 * (a.value - b.value) / std::max({std::fabs(a.value), std::fabs(b.value), 1e-10})});
                    break;
                }
        return out;
    }
    static std::array<std::vector<FeedPoint>, 2> poles(const Document& doc)
    {
        std::array<std::vector<FeedPoint>, 2> out;
        const auto& rows = doc.measurements;
        // The straight-line distance in three dimensions between two electrodes, using x, y and
        // elevation.
        auto dist = [&](long i, long j) {
            const elecrec &p = doc.cableSet[static_cast<size_t>(i)], &q = doc.cableSet[static_cast<size_t>(j)];
            return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                             (p.elev - q.elev) * (p.elev - q.elev));
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // Only pole-source rows count, where the smaller of A and B is −1. The pole is the
            // larger one.
            if (std::min(r[col::A], r[col::B]) != -1)
                continue;
            const long pi = std::lround(std::max(r[col::A], r[col::B]));
            const long m = std::lround(std::min(r[col::M], r[col::N])), n = std::lround(std::max(r[col::M], r[col::N]));
            for (size_t j = i + 1; j < rows.size(); ++j) {
                const auto& q = rows[j];
                const long pj = std::lround(std::max(q[col::A], q[col::B]));
                if (std::lround(std::min(q[col::M], q[col::N])) != m ||
                    std::lround(std::max(q[col::M], q[col::N])) != n)
                    continue;
                // For each row, di and dj measure how many electrodes separate its pole from the
                // nearer receiver. Partners differ by exactly one electrode and lie on opposite
                // sides: M is above the lower pole and N below the higher.
                const long di = std::min(std::labs(m - pi), std::labs(n - pi));
                const long dj = std::min(std::labs(m - pj), std::labs(n - pj));
                if (std::labs(di - dj) != 1 || !(m > std::min(pi, pj) && n < std::max(pi, pj)))
                    continue;
                // Pairs with a negative pole or M index are passed over before any electrode
                // lookup.
                if (pi < 0 || pj < 0 || m < 0)
                    continue;
                const double am = dist(pi, m), an = dist(pi, n), bm = dist(pj, m), bn = dist(pj, n);
                // Pairs where AM and BN differ by less than 0.001 are skipped.
                if (std::fabs(am - bn) < 0.001)
                    continue;
                const double g1 = 1 / am - 1 / an - 1 / bm + 1 / bn, g2 = 1 / am - 1 / an + 1 / bm - 1 / bn;
                if (isNoValue(r[col::ObservedUI]) || isNoValue(q[col::ObservedUI]) || g1 == 0 || g2 == 0)
                    continue;
                // The node sits at the first row's GraphX and at the mean magnitude of the two
                // depths.
                const double y = std::fabs(r[col::PseudoDepth] + q[col::PseudoDepth]) / 2;
                const double ri = r[col::ObservedUI], rj = q[col::ObservedUI];
                // 6.283185307179586 is 2π. Both magnitudes merge into their nodes with geometric
                // means.
                merge(out[0], r[col::GraphX], y, std::fabs((ri + rj) * 6.283185307179586 / g1), true);
                merge(out[1], r[col::GraphX], y, std::fabs((ri - rj) * 6.283185307179586 / g2), true);
            }
        }
        return out;
    }
};

// Values must match exactly, with no tolerance, so the implementation has to compute them the same
// way as the literal rules.
void expectSamePoints(const std::vector<FeedPoint>& a, const std::vector<FeedPoint>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].x, b[k].x) << k;
        EXPECT_EQ(a[k].depth, b[k].depth) << k;
        EXPECT_EQ(a[k].value, b[k].value) << k;
    }
}

TEST(PairedComparison, MatchesLiteralRulesOnRandomData)
{
    // A fixed seed makes every run repeat the same 20 random documents.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> small(0, 6), electrode(0, 19), coin(0, 9);
    std::lognormal_distribution<double> value(0.0, 1.0);
    for (int round = 0; round < 20; ++round) {
        Document doc = lineDocument(20, 1.5);
        for (elecrec& e : doc.cableSet)
            e.elev = small(rng) * 0.1;
        for (int k = 0; k < 400; ++k) {
            MeasurementRow r;
            const int c = coin(rng);
            // With c from 0 to 9, A is −1 for c < 4 and B is −1 for c < 2. Rows with both at −1
            // have a pole of −1, which the pole rule rejects.
            r[col::A] = c < 4 ? -1 : electrode(rng);
            r[col::B] = c < 2 ? -1 : electrode(rng);
            // M runs from 6 to 10 and N is M ± 1, so receiver pairs repeat often enough for
            // partners to form.
            r[col::M] = electrode(rng) / 4 + 6;
            r[col::N] = r[col::M] + (coin(rng) < 5 ? 1 : -1);
            r[col::Profile] = coin(rng) < 8 ? 0 : 1;
            r[col::Family] = small(rng);
            // Seven x values and seven depths make coincident nodes common.
            r[col::PlotX] = small(rng) * 0.5;
            r[col::GraphX] = r[col::PlotX];
            r[col::PseudoDepth] = small(rng) * 0.25;
            r[col::AppRes] = coin(rng) == 0 ? NoValue : value(rng);
            // About a fifth of the U/I values are negative, which exercises the arithmetic
            // fallback of the geometric mean.
            r[col::ObservedUI] = coin(rng) == 0 ? NoValue : (coin(rng) < 2 ? -1 : 1) * value(rng);
            r[col::Weight] = value(rng);
            r[col::SecondUI] = coin(rng) == 0 ? NoValue : value(rng);
            r[col::K] = 1 + small(rng);
            doc.measurements.push_back(r);
        }
        for (int p : {1, 2, 3}) {
            // Separate copies let both routines write their result columns from the same starting
            // state.
            Document mine = doc, literal = doc;
            const PairedComparison c = CompareFamilyPair(mine, 1, 2, p, 0, 20);
            const auto expected = Literal::sections(literal, 1, 2, p, false);
            for (size_t k = 0; k < 3; ++k)
                expectSamePoints(c.panels[k].points, expected[k]);
            Document mineSets = doc, literalSets = doc;
            const PairedComparison s = CompareDataSets(mineSets, p, 0, 20);
            // Families are ignored in data-set mode, so 0 and 0 are passed as placeholders.
            const auto expectedSets = Literal::sections(literalSets, 0, 0, p, true);
            for (size_t k = 0; k < 3; ++k)
                expectSamePoints(s.panels[k].points, expectedSets[k]);
            for (size_t i = 0; i < doc.measurements.size(); ++i) {
                EXPECT_EQ(mine.measurements[i][col::PairedResult1], literal.measurements[i][col::PairedResult1]);
                EXPECT_EQ(mine.measurements[i][col::PairedResult2], literal.measurements[i][col::PairedResult2]);
                EXPECT_EQ(mineSets.measurements[i][col::PairedResult1],
                          literalSets.measurements[i][col::PairedResult1]);
            }
        }
        const PairedComparison c = CombineOppositePoles(doc, 20);
        const auto expected = Literal::poles(doc);
        expectSamePoints(c.panels[0].points, expected[0]);
        expectSamePoints(c.panels[1].points, expected[1]);
        // The first round must contain pole pairs; otherwise the pole comparison would check
        // nothing.
        if (round == 0) {
            EXPECT_FALSE(expected[0].empty()) << "the random data has no pole pairs";
        }
    }
}

} // namespace

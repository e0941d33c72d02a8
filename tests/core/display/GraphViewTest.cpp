// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/GraphView.h"

#include "core/model/Classification.h"
#include "core/model/Placement.h"
#include "core/numeric/Statistics.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tesk;

namespace {

// Twelve electrodes 2 m apart. Rows 0-3: source (5, 6) with receivers left, then right of it;
// row 4 pole-dipole; row 5 on another profile; row 6 of family 7; row 7 without a value.
Document graphDocument()
{
    // Twelve fixture electrodes. refX 100 is copied into the plan's labelOffset.
    Document doc = test::lineDocument(12, 2.0);
    doc.profiles[0].refX = 100.0;
    doc.measurements = {test::row(5, 6, 1, 2),  test::row(5, 6, 2, 3), test::row(5, 6, 8, 9), test::row(5, 6, 9, 10),
                        test::row(-1, 0, 1, 2), test::row(0, 1, 2, 3), test::row(0, 1, 2, 3), test::row(1, 2, 3, 4)};
    for (int i = 0; i < 8; ++i) {
        MeasurementRow& r = doc.measurements[static_cast<size_t>(i)];
        r[col::Family] = 3;
        // Rows 0-6 get values 10, 20, ..., 70, and row 7 stays without one. Only rows 0-3 get a
        // second value (1 to 4), which feeds the twin curves.
        if (i < 7)
            r[col::ObservedUI] = 10.0 * (i + 1);
        if (i < 4)
            r[col::SecondUI] = 1.0 * (i + 1);
        // Every row is placed before the family and profile edits below, and classifyMeasurements
        // runs once at the end. It builds the source, receiver and level groupings that the tests
        // index.
        PlaceMeasurement(doc, i);
    }
    doc.measurements[4][col::Family] = 1;
    doc.measurements[6][col::Family] = 7;
    doc.measurements[5][col::Profile] = 1;
    classifyMeasurements(doc);
    return doc;
}

// Calls prepareGraphView with no family filter and English text. type chooses the graph kind, and
// norm and rebuild are passed through unchanged.
GraphPlan plan(Document& doc, DisplayState& display, int type, bool norm = false, bool rebuild = false)
{
    return prepareGraphView(doc, display, FamilyFilter{}, type, norm, rebuild, Language::English);
}

std::vector<int> rowsOf(const GraphCurve& c)
{
    std::vector<int> rows;
    for (const GraphPoint& p : c.points)
        rows.push_back(p.row);
    return rows;
}

// The literal rule: repeated passes of neighbour exchanges until a pass exchanges nothing.
void neighbourExchange(const Document& doc, std::vector<GraphPoint>& pts)
{
    auto fam = [&](const GraphPoint& p) { return doc.measurements[static_cast<size_t>(p.row)][col::Family]; };
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            if (fam(pts[k]) > fam(pts[k + 1]) || (fam(pts[k]) == fam(pts[k + 1]) && pts[k].x > pts[k + 1].x)) {
                std::swap(pts[k], pts[k + 1]);
                exchanged = true;
            }
    }
}

// The literal receiver rule with full matrices.
std::vector<double> denseReceiverCoefficients(const Document& doc)
{
    const size_t classes = doc.spacingClasses.size(), pairs = doc.receiverPairs.size();
    std::vector<std::vector<double>> L(classes, std::vector<double>(pairs, NoValue));
    for (const MeasurementRow& r : doc.measurements)
        if (!isNoValue(r[col::ObservedUI]))
            L[static_cast<size_t>(r[col::SpacingClass])][static_cast<size_t>(r[col::ReceiverGroup])] =
                std::log(std::fabs(r[col::ObservedUI]));
    std::vector<double> ref(classes, NoValue);
    for (size_t k = 0; k < classes; ++k)
        if (double m = medianOf(L[k]); !isNoValue(m))
            ref[k] = std::exp(m);
    std::vector<std::vector<double>> R(pairs, std::vector<double>(classes, NoValue));
    for (const MeasurementRow& r : doc.measurements) {
        const size_t k = static_cast<size_t>(r[col::SpacingClass]);
        if (!isNoValue(r[col::ObservedUI]) && !isNoValue(ref[k]))
            R[static_cast<size_t>(r[col::ReceiverGroup])][k] = ref[k] / std::fabs(r[col::ObservedUI]);
    }
    std::vector<double> out(pairs, 1.0);
    for (size_t p = 0; p < pairs; ++p)
        if (double m = medianOf(R[p]); !isNoValue(m))
            out[p] = m;
    return out;
}

// A row set directly in the columns the graph view reads.
MeasurementRow graphRow(int curveColumn, int curve, double x, double value, double family = 3, double spacing = 1)
{
    MeasurementRow r;
    r[col::Profile] = 0;
    r[col::Family] = family;
    r[curveColumn] = curve;
    r[col::GraphX] = x;
    r[col::ObservedUI] = value;
    r[col::Spacing] = spacing;
    return r;
}

} // namespace

// Type 1 draws one curve per source pair, with x from GraphX and tick labels offset by refX 100.
// xMax is 22, the far end of twelve electrodes 2 m apart starting at 0. With parameter 2 no
// normalisation coefficients are produced.
TEST(GraphView, CurvesOfSourcePairsBrokenAcrossTheSource)
{
    Document doc = graphDocument();
    DisplayState display;
    display.parameter = parameterAt(2);
    const GraphPlan p = plan(doc, display, 1);
    ASSERT_TRUE(p.draw);
    EXPECT_EQ(p.title, "U/I data graphics");
    EXPECT_EQ(p.yCaption, "U/Io");
    EXPECT_EQ(p.xCaption, "X,m");
    EXPECT_DOUBLE_EQ(p.labelOffset, 100.0);
    EXPECT_TRUE(p.fixedX);
    EXPECT_DOUBLE_EQ(p.xMax, 22.0);
    EXPECT_TRUE(p.marksShown);
    EXPECT_TRUE(p.normCoefficients.empty());

    // Pairs ordered by their lower electrode, the pole first: (-, 1), (1, 2), (2, 3), (6, 7).
    ASSERT_EQ(p.main.size(), 4u);
    ASSERT_EQ(p.twin.size(), 4u);
    const std::vector<std::string> titles = {"1", "1 2", "2 3", "6 7"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.main[i].title, titles[i]);
    // Titles are one-based electrode numbers, and the pole pair shows only "1". The "1 2" curve is
    // empty because its two rows are on profile 1 or of family 7. "2 3" is empty because its only
    // row has no value. Empty curves are left out of the legend.
    EXPECT_EQ(rowsOf(p.main[0]), std::vector<int>{4});
    EXPECT_TRUE(p.main[1].points.empty()) << "other profile and family 7";
    EXPECT_FALSE(p.main[1].inLegend);
    EXPECT_TRUE(p.main[2].points.empty()) << "no value";
    EXPECT_TRUE(p.main[0].inLegend && p.main[3].inLegend);

    // Receivers left of the source, then right: the line breaks once, between rows 1 and 2.
    const GraphCurve& c = p.main[3];
    // Rows 0 and 1 have receivers left of source 6-7 and rows 2 and 3 right of it, so breakAfter
    // marks index 1. Point 2's y is row 2's observed value, 30.
    EXPECT_EQ(rowsOf(c), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(c.breakAfter, (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(c.points[0].x, doc.measurements[0][col::GraphX]);
    EXPECT_DOUBLE_EQ(c.points[2].y, 30.0);
    // The twin has as many points: broken at the same place, never listed.
    EXPECT_EQ(p.twin[3].breakAfter, c.breakAfter);
    // The twin's y comes from the second value, so row 1 gives 2.0.
    EXPECT_DOUBLE_EQ(p.twin[3].points[1].y, 2.0);
    EXPECT_FALSE(p.twin[3].inLegend);

    // One second value fewer: the twin is not broken.
    doc.measurements[3][col::SecondUI] = NoValue;
    // With row 3's second value gone, the twin has three points and no break. This holds even
    // though row 2 is still right of the source and rows 0 and 1 are left of it.
    const GraphPlan q = plan(doc, display, 1);
    EXPECT_EQ(q.twin[3].points.size(), 3u);
    EXPECT_EQ(q.twin[3].breakAfter, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(GraphView, TitlesAxesAndPointColumnsOfEachType)
{
    Document doc = graphDocument();
    // Setting B to -1 on the last source pair gives the title "6 " with a trailing blank.
    doc.sourcePairs[3] = {5, -1}; // a pair without B keeps the blank after A
    DisplayState display;
    display.parameter = parameterAt(2);
    struct Case {
        int type;
        size_t curves;
        int xColumn;
        double labelOffset;
        const char* xCaption;
        const char* lastTitle;
    };
    // Type 0 draws one curve per level, types 1 and 2 one per source pair, and types 3 and 4 one
    // per receiver pair. Types 2 and 4 use Spacing as x with label offset 0. Combined types hide
    // the marks and fit the x range to the data; the others keep a fixed range. Level curves are
    // titled by their one-based number, so the last one is the level count.
    const Case cases[] = {
        {0, doc.levels.size(), col::GraphX, 100.0, "X,m", nullptr},
        {1, doc.sourcePairs.size(), col::GraphX, 100.0, "X,m", "6 "},
        {2, doc.sourcePairs.size(), col::Spacing, 0.0, "sp,m", "6 "},
        {3, doc.receiverPairs.size(), col::SourceMid, 100.0, "X,m", "10 11"},
        {4, doc.receiverPairs.size(), col::Spacing, 0.0, "sp,m", "10 11"},
    };
    for (const Case& c : cases) {
        const GraphPlan p = plan(doc, display, c.type);
        ASSERT_EQ(p.main.size(), c.curves) << c.type;
        EXPECT_DOUBLE_EQ(p.labelOffset, c.labelOffset) << c.type;
        EXPECT_EQ(p.xCaption, c.xCaption) << c.type;
        EXPECT_EQ(p.marksShown, !isCombinedGraph(c.type)) << c.type;
        EXPECT_EQ(p.fixedX, !isCombinedGraph(c.type)) << c.type;
        EXPECT_EQ(p.main.back().title, c.lastTitle ? c.lastTitle : std::to_string(c.curves)) << c.type;
        double lo = 1e300, hi = -1e300;
        for (const GraphCurve& curve : p.main)
            for (const GraphPoint& pt : curve.points) {
                EXPECT_DOUBLE_EQ(pt.x, doc.measurements[static_cast<size_t>(pt.row)][c.xColumn]) << c.type;
                lo = std::min(lo, pt.x);
                hi = std::max(hi, pt.x);
            }
        // Only a fitted range is compared with the smallest and largest x drawn. A fixed range
        // comes from the cable instead.
        if (!p.fixedX) {
            EXPECT_DOUBLE_EQ(p.xMin, lo) << "fitted to the data";
            EXPECT_DOUBLE_EQ(p.xMax, hi);
        }
    }
    // The value axis is logarithmic for every parameter index except 3 and 4.
    for (int parameter = 0; parameter < ParameterCount; ++parameter) {
        display.parameter = parameterAt(parameter);
        EXPECT_EQ(plan(doc, display, 1).logValueAxis, parameter != 3 && parameter != 4) << parameter;
    }
    display.parameter = parameterAt(1);
    EXPECT_EQ(plan(doc, display, 1).yCaption, "ρa");
    EXPECT_EQ(prepareGraphView(doc, display, FamilyFilter{}, 1, false, false, Language::Russian).title,
              "Графики кажущихся сопротивлений");
}

TEST(GraphView, RedrawDecisionsFollowParameterTypeAndView)
{
    Document doc = graphDocument();
    DisplayState display;
    display.parameter = parameterAt(2);
    struct Step {
        const char* what;
        int type;
        int parameter;
        bool rebuildAsked;
        bool rebuild, resetVisibility, resetValueAxis, resetXAxis;
    };
    // Each step follows on from the display state left by the previous one. A first drawing or a
    // change in curve count forces a rebuild. A parameter change resets visibility and the value
    // axis. A type change with the same count resets visibility and the x axis. An explicit
    // rebuild request rebuilds and resets nothing. Every call records view 2 and the type it drew.
    const Step steps[] = {
        {"first drawing", 1, 2, false, true, false, true, true},
        {"nothing changed", 1, 2, false, false, false, false, false},
        {"parameter", 1, 1, false, false, true, true, false},
        {"same count, other type", 2, 1, false, false, true, false, true},
        {"rebuild asked", 2, 1, true, true, false, false, false},
        {"other count", 3, 1, false, true, false, false, true},
    };
    for (const Step& s : steps) {
        display.parameter = parameterAt(s.parameter);
        const GraphPlan p = plan(doc, display, s.type, false, s.rebuildAsked);
        EXPECT_EQ(p.rebuild, s.rebuild) << s.what;
        EXPECT_EQ(p.resetVisibility, s.resetVisibility) << s.what;
        EXPECT_EQ(p.resetValueAxis, s.resetValueAxis) << s.what;
        EXPECT_EQ(p.resetXAxis, s.resetXAxis) << s.what;
        EXPECT_EQ(display.lastView, 2);
        EXPECT_EQ(display.lastGraphType, s.type);
    }
    // Another view in between resets both axes and the visibility.
    display.lastView = 1;
    const GraphPlan back = plan(doc, display, 3);
    EXPECT_TRUE(back.resetValueAxis && back.resetXAxis && back.resetVisibility);
    EXPECT_FALSE(back.rebuild);

    // A document without measurements, or with measurements but no electrodes, returns a plan with
    // draw false.
    Document empty = test::lineDocument(4);
    EXPECT_FALSE(plan(empty, display, 1).draw);
    Document noCable = graphDocument();
    noCable.cableSet.clear();
    EXPECT_FALSE(plan(noCable, display, 1).draw);
}

TEST(GraphView, LevelCurvesOrderedByFamilyThenX)
{
    Document doc = test::lineDocument(4);
    doc.levels = {0.5};
    // A level holding forward (1) and reverse (2) arrays.
    for (auto [family, x] : {std::pair{2, 1.0}, std::pair{1, 5.0}, std::pair{1, 3.0}, std::pair{2, 0.0}})
        doc.measurements.push_back(graphRow(col::Level, 0, x, 7.0, family));
    DisplayState display;
    display.parameter = parameterAt(2);
    // Rows are sorted by family, then x. Family 1 at x 3 (row 2) and x 5 (row 1) come first, then
    // family 2 at x 0 (row 3) and x 1 (row 0).
    EXPECT_EQ(rowsOf(plan(doc, display, 0).main[0]), (std::vector<int>{2, 1, 3, 0}));
}

// Two hundred seeded random rows are spread over three levels and seven families, with spacing -1
// or 2 and every 17th row lacking a value. Each level curve must match the reference: rows with a
// value, ordered by neighbourExchange. A break goes after point k wherever the spacings of k and k
// + 1 have opposite signs.
TEST(GraphView, LevelOrderAndBreaksMatchTheLiteralRulesOnRandomRows)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 20; ++trial) {
        Document doc = test::lineDocument(4);
        doc.levels = {1, 2, 3};
        std::uniform_int_distribution<int> level(0, 2), x(0, 9), family(0, 6), sign(0, 2);
        const double families[] = {1, 2, 3, 4, 5, 6, 10};
        for (int i = 0; i < 200; ++i) {
            MeasurementRow r =
                graphRow(col::Level, level(rng), x(rng), 1.0 + i, families[family(rng)], sign(rng) == 0 ? -1.0 : 2.0);
            if (i % 17 == 0)
                r[col::ObservedUI] = NoValue;
            doc.measurements.push_back(r);
        }
        DisplayState display;
        display.parameter = parameterAt(2);
        const GraphPlan p = plan(doc, display, 0);
        for (size_t c = 0; c < 3; ++c) {
            std::vector<GraphPoint> expected;
            for (size_t i = 0; i < doc.measurements.size(); ++i) {
                const MeasurementRow& r = doc.measurements[i];
                if (r[col::Level] == static_cast<double>(c) && !isNoValue(r[col::ObservedUI]))
                    expected.push_back({r[col::GraphX], r[col::ObservedUI], static_cast<int>(i)});
            }
            neighbourExchange(doc, expected);
            std::vector<int> expectedRows;
            std::vector<std::uint8_t> expectedBreaks(expected.size(), 0);
            for (size_t k = 0; k < expected.size(); ++k) {
                expectedRows.push_back(expected[k].row);
                if (k + 1 < expected.size() &&
                    doc.measurements[static_cast<size_t>(expected[k].row)][col::Spacing] *
                            doc.measurements[static_cast<size_t>(expected[k + 1].row)][col::Spacing] <
                        0)
                    expectedBreaks[k] = 1;
            }
            EXPECT_EQ(rowsOf(p.main[c]), expectedRows) << trial << " level " << c;
            EXPECT_EQ(p.main[c].breakAfter, expectedBreaks) << trial << " level " << c;
        }
    }
}

// Source normalisation ignores the profile and family columns but skips rows without U/I. Per the
// medians noted here, pair 0 gets exp(5 - 2) = exp(3) and pair 1 gets 1. Pair 2 has a single row,
// so it gets 1. Graph type 1 produces no coefficients at all.
TEST(GraphView, SourceNormalisation)
{
    Document doc = test::lineDocument(4);
    doc.sourcePairs = {{0, 1}, {1, 2}, {2, 3}};
    // ln |U/I|: pair 0 {1, 2, 3} (median 2), pair 1 {4, 5} (median 5), pair 2 one row (none).
    const std::pair<int, double> rows[] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {2, 9}};
    for (auto [pair, lnValue] : rows)
        doc.measurements.push_back(graphRow(col::SourceGroup, pair, pair * 10.0, -std::exp(lnValue)));
    // No profile or family filter; rows without U/I do not count.
    doc.measurements[1][col::Profile] = 1;
    doc.measurements[1][col::Family] = 7;
    doc.measurements.push_back(graphRow(col::SourceGroup, 1, 0, NoValue));

    const std::vector<double> k = normCoefficients(doc, 2);
    ASSERT_EQ(k.size(), 3u);
    EXPECT_NEAR(k[0], std::exp(3.0), 1e-9) << "exp(5) / exp(2)";
    EXPECT_DOUBLE_EQ(k[1], 1.0) << "the median pair";
    EXPECT_DOUBLE_EQ(k[2], 1.0) << "a single row has no median";
    EXPECT_TRUE(normCoefficients(doc, 1).empty());

    // Values drawn times the coefficient only with "Norm"; U/I by its magnitude, as on the log axis.
    DisplayState display;
    display.parameter = parameterAt(2);
    const GraphPlan normed = plan(doc, display, 2, true);
    EXPECT_EQ(normed.normCoefficients, k);
    // Row 0's magnitude e is multiplied by pair 0's coefficient exp(3) only when norm is on.
    EXPECT_NEAR(normed.main[0].points[0].y, std::exp(1.0) * std::exp(3.0), 1e-9);
    EXPECT_DOUBLE_EQ(plan(doc, display, 2, false).main[0].points[0].y, std::exp(1.0));
    // QF keeps its sign.
    doc.measurements[0][col::Weight] = -0.5;
    display.parameter = parameterAt(3);
    EXPECT_DOUBLE_EQ(plan(doc, display, 1, false).main[0].points[0].y, -0.5);

    // Only one pair with a median: no common level, every coefficient 1.
    doc.measurements.resize(4);
    EXPECT_EQ(normCoefficients(doc, 2), std::vector<double>(3, 1.0));
}

// Thirty seeded trials vary the class count (1-5) and pair count (1-7) and add 0 to 40 random
// rows, every ninth without a value. normCoefficients for type 4 must equal the dense reference to
// within the tolerance of EXPECT_DOUBLE_EQ.
TEST(GraphView, ReceiverNormalisationMatchesTheFullMatrices)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 30; ++trial) {
        Document doc = test::lineDocument(4);
        const int classes = 1 + trial % 5, pairs = 1 + trial % 7;
        doc.spacingClasses.assign(static_cast<size_t>(classes), 1.0);
        doc.receiverPairs.assign(static_cast<size_t>(pairs), {0, 1});
        std::uniform_int_distribution<int> k(0, classes - 1), p(0, pairs - 1), rows(0, 40);
        std::uniform_real_distribution<double> u(-50, 50);
        for (int i = rows(rng); i > 0; --i) {
            MeasurementRow r = graphRow(col::ReceiverGroup, p(rng), 0, i % 9 == 0 ? NoValue : u(rng));
            r[col::SpacingClass] = k(rng);
            doc.measurements.push_back(r);
        }
        const std::vector<double> expected = denseReceiverCoefficients(doc);
        const std::vector<double> got = normCoefficients(doc, 4);
        ASSERT_EQ(got.size(), expected.size()) << trial;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], expected[i]) << trial << " pair " << i;
    }
}

TEST(GraphView, LegendWheelMovesTheVisibleRun)
{
    using V = std::vector<bool>;
    const bool T = true, F = false;
    struct Case {
        V before;
        bool down;
        V after;
    };
    // Every visible flag shifts one step in the wheel direction, so gaps such as T F T keep their
    // shape. The run stays put when it already touches the end it would move past. All-false and
    // empty inputs come back unchanged.
    const Case cases[] = {
        {{T, T, F, F, F}, true, {F, T, T, F, F}},
        {{F, T, T, F, F}, false, {T, T, F, F, F}},
        {{F, F, F, T, T}, false, {F, F, T, T, F}},
        {{T, F, T, F, F}, true, {F, T, F, T, F}},
        {{F, F, F, T, T}, true, {F, F, F, T, T}},  // already at the end
        {{T, F, F, F, F}, false, {T, F, F, F, F}}, // already at the start
        {{F, F, F}, true, {F, F, F}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(legendWheel(c.before, c.down), c.after);
    // Curves out of the legend keep their visibility and are skipped.
    // Listed curves 0, 2, 3, 4 hold T F T F and move to F T F T; curve 1 keeps T.
    EXPECT_EQ(legendWheelOverCurves({T, T, F, T, F}, {T, F, T, T, T}, true), (V{F, T, T, F, T}));
}

TEST(GraphView, PointTipNamesTheElectrodes)
{
    const Document doc = graphDocument();
    // The tip names electrodes one-based and leaves out A for the pole-dipole row 4. Values print
    // as 12.25 and 50, while 0.5 prints as 0.50.
    EXPECT_EQ(graphPointTip(doc, {7.0, 12.25, 0}), " A 6 B 7 M 2 N 3, 12.25");
    EXPECT_EQ(graphPointTip(doc, {7.0, 50.0, 4}), " B 1 M 2 N 3, 50");
    EXPECT_EQ(graphPointTip(doc, {7.0, 0.5, 0}), " A 6 B 7 M 2 N 3, 0.50");
}

TEST(GraphView, SelectionFromThePlot)
{
    Document doc = graphDocument();
    DisplayState display;
    display.parameter = parameterAt(2);
    const GraphPlan p = plan(doc, display, 1);
    // Curve 3: rows 0-3 at x 7, 8, 14, 15 and values 10, 20, 30, 40.
    ASSERT_EQ(rowsOf(p.main[3]), (std::vector<int>{0, 1, 2, 3}));
    // hidden switches off curve 3, which holds rows 0-3 at x 7, 8, 14 and 15.
    const std::vector<bool> all(4, true), hidden = {true, true, true, false};

    // With curve 3 hidden, only the pole-dipole row in the "1" curve lies inside the rectangle.
    EXPECT_EQ(selectGraphPointsInRectangle(doc, p, hidden, 0, 0, 30, 100), 1) << "the pole-dipole row only";
    // Corners may come in either order: (8.5, 25) to (6.5, 5) still picks rows 0 and 1 at (7, 10)
    // and (8, 20). The return value counts only rows newly selected.
    EXPECT_EQ(selectGraphPointsInRectangle(doc, p, all, 8.5, 25, 6.5, 5), 2);
    EXPECT_EQ(doc.measurements[0][col::Selected], 1);
    EXPECT_EQ(selectGraphPointsInRectangle(doc, p, all, 6.5, 5, 8.5, 25), 0) << "already selected";
    // Row 2 sits at x 14, exactly on the left edge, so it is not taken. Only row 3 at x 15 is
    // selected.
    EXPECT_EQ(selectGraphPointsInRectangle(doc, p, all, 14, 0, 16, 100), 1) << "the edge is outside";
    EXPECT_TRUE(isNoValue(doc.measurements[2][col::Selected]));

    // With an identity mapping, pixel distances equal graph distances, so the radii below are in
    // data units.
    const GraphToPixel identity = [](double x, double y, double& px, double& py) {
        px = x;
        py = y;
    };
    // The pixel (14.2, 30.5) is about 0.54 from row 2's point (14, 30), inside the radius 1.0.
    // With curve 3 hidden, nothing is hit.
    const GraphHit hit = graphPointAtPixel(p, all, identity, 14.2, 30.5, 1.0);
    EXPECT_EQ(hit.curve, 3);
    EXPECT_EQ(hit.point, 2);
    EXPECT_EQ(graphPointAtPixel(p, hidden, identity, 14.2, 30.5, 1.0).curve, -1);

    // Both (14, 30) and (15, 40) are sqrt(0.5² + 5²) ≈ 5.02 from (14.5, 35), inside radius 5.1.
    // Row 3 was already selected, so only row 2 counts.
    EXPECT_EQ(brushGraphPoints(doc, p, all, identity, 14.5, 35, 5.1, true), 1) << "row 3 was selected";
    EXPECT_EQ(doc.measurements[2][col::Selected], 1);
    // Brushing with false clears rows 0 and 1, both 5.02 from (7.5, 15). A second pass finds
    // nothing left to change.
    EXPECT_EQ(brushGraphPoints(doc, p, all, identity, 7.5, 15, 5.1, false), 2);
    EXPECT_EQ(doc.measurements[0][col::Selected], 0);
    EXPECT_EQ(brushGraphPoints(doc, p, all, identity, 7.5, 15, 5.1, false), 0);

    // A selected row's point carries the flag for its thick outline.
    EXPECT_TRUE(plan(doc, display, 1).main[3].points[2].selected);
    EXPECT_FALSE(plan(doc, display, 1).main[3].points[0].selected);
}

// sourcePairRows returns every row sharing the source group of the given row, in row order. A row
// index past the end, or a row whose group is NoValue, gives an empty list.
TEST(GraphView, SourcePairRowsAreTheRowsOfTheEditedRowsPair)
{
    Document doc = test::lineDocument(6);
    const int pairs[] = {0, 1, 0, 2, 0};
    for (int p : pairs)
        doc.measurements.push_back(graphRow(col::SourceGroup, p, 1.0, 1.0));
    EXPECT_EQ(sourcePairRows(doc, 2), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(sourcePairRows(doc, 3), (std::vector<int>{3}));
    EXPECT_TRUE(sourcePairRows(doc, 9).empty());
    doc.measurements[1][col::SourceGroup] = NoValue;
    EXPECT_TRUE(sourcePairRows(doc, 1).empty());
}

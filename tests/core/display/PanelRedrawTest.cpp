// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/PanelRedraw.h"

#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Two coincident dipole-dipole rows, one elsewhere, one on another profile; all placed.
Document panelDocument()
{
    // Twelve electrodes at spacing 2 span x 0 … 22, the range the plans report as xMin and xMax.
    Document doc = test::lineDocument(12, 2.0);
    // The profile's refX comes back as each plan's labelOffset.
    doc.profiles[0].refX = 100.0;
    // Rows 0 and 1 use the same electrodes, so they are placed at one point; row 2 lies elsewhere.
    doc.measurements = {test::row(0, 1, 2, 3), test::row(0, 1, 2, 3), test::row(4, 5, 6, 7), test::row(6, 7, 8, 9)};
    for (int i = 0; i < 4; ++i) {
        doc.measurements[i][col::AppRes] = 100.0 * (i + 1);
        doc.measurements[i][col::Weight] = 0.5;
        // Family 3 passes the default FamilyFilter.
        doc.measurements[i][col::Family] = 3;
        PlaceMeasurement(doc, i);
    }
    // Set after PlaceMeasurement, so row 3 has a placed position but belongs to profile 1, which
    // none of the plans here draw.
    doc.measurements[3][col::Profile] = 1;
    return doc;
}

} // namespace

TEST(PanelRedraw, PseudoSectionDecisionsFollowParameterViewAndDirtyFlag)
{
    Document doc = panelDocument();
    DisplayState display;
    // Index 1 is a log-scale parameter, as the table in LogScaleByParameter shows.
    display.parameter = parameterAt(1);

    // A fresh DisplayState holds no earlier view or point count, so the first plan both
    // retriangulates and sets the log flag.
    auto first = preparePseudoSection(doc, display, FamilyFilter{}, Language::English);
    ASSERT_TRUE(first.draw);
    EXPECT_EQ(first.points.size(), 2u) << "coincident rows merged, other profile skipped";
    EXPECT_TRUE(first.retriangulate);
    EXPECT_TRUE(first.setLogScale);
    EXPECT_TRUE(first.logScale);
    EXPECT_EQ(first.title, "Apparent resistivity pseudosection");
    EXPECT_EQ(first.xCaption, "X,m");
    EXPECT_EQ(first.yCaption, "sp,m");
    EXPECT_DOUBLE_EQ(first.labelOffset, 100.0);
    EXPECT_DOUBLE_EQ(first.xMin, 0.0);
    EXPECT_DOUBLE_EQ(first.xMax, 22.0);
    // A drawn pseudo-section clears the dirty flag, so later calls retriangulate only when
    // something else changes.
    EXPECT_FALSE(display.dirty);

    // Nothing changed: same triangles, the user's log flag is left alone.
    auto again = preparePseudoSection(doc, display, FamilyFilter{}, Language::English);
    EXPECT_FALSE(again.retriangulate);
    EXPECT_FALSE(again.setLogScale);

    // Resistivity to QF: log flag set, to linear.
    display.parameter = parameterAt(3);
    // Index 1 to index 3 goes from a log to a linear parameter; the title follows the requested
    // language.
    auto qf = preparePseudoSection(doc, display, FamilyFilter{}, Language::Russian);
    EXPECT_TRUE(qf.setLogScale);
    EXPECT_FALSE(qf.logScale);
    EXPECT_FALSE(qf.retriangulate) << "same points";
    EXPECT_EQ(qf.title, "Псевдоразрез значений QF");

    // A scheme drawing in between counts as a view change.
    prepareScheme(doc, display, Language::English);
    // The scheme in between changes the view held in the display state, so this plan sets the log
    // flag again although the parameter is the same; the points are the same, so there is no
    // retriangulation.
    auto back = preparePseudoSection(doc, display, FamilyFilter{}, Language::English);
    EXPECT_TRUE(back.setLogScale);
    EXPECT_FALSE(back.retriangulate);

    // Dirty display or a changed point count retriangulates.
    display.dirty = true;
    // The points are unchanged; only the dirty flag set just before forces retriangulation.
    EXPECT_TRUE(preparePseudoSection(doc, display, FamilyFilter{}, Language::English).retriangulate);
    // Family 7 is never drawn, which leaves one point, the merged rows 0 and 1.
    doc.measurements[2][col::Family] = 7;
    auto fewer = preparePseudoSection(doc, display, FamilyFilter{}, Language::English);
    EXPECT_TRUE(fewer.retriangulate);
    EXPECT_EQ(fewer.points.size(), 1u);
}

TEST(PanelRedraw, LogScaleByParameter)
{
    // Expected log flag for each parameter index, in parameterAt order.
    const bool logs[ParameterCount] = {true, true, true, false, false, false, false, true, true};
    for (int p = 0; p < ParameterCount; ++p) {
        // A fresh document and display each round make every plan a first plan.
        Document doc = panelDocument();
        DisplayState display;
        display.parameter = parameterAt(p);
        auto plan = preparePseudoSection(doc, display, FamilyFilter{}, Language::English);
        EXPECT_EQ(plan.logScale, logs[p]) << p;
        // Titles are consecutive message ids from TitlePseudoFirst, one per parameter index.
        EXPECT_EQ(plan.title, message(static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + p),
                                      Language::English));
    }
}

TEST(PanelRedraw, NothingDrawnWithoutCableOrRows)
{
    DisplayState display;
    // A line document without measurements gives neither view anything to draw.
    Document noRows = test::lineDocument(6);
    EXPECT_FALSE(preparePseudoSection(noRows, display, FamilyFilter{}, Language::English).draw);
    EXPECT_FALSE(prepareScheme(noRows, display, Language::English).draw);
    EXPECT_TRUE(display.dirty) << "nothing drawn, nothing cleared";
    Document noCable = panelDocument();
    // With rows present but no cable set the pseudo-section is still not drawn.
    noCable.cableSet.clear();
    EXPECT_FALSE(preparePseudoSection(noCable, display, FamilyFilter{}, Language::English).draw);
}

TEST(PanelRedraw, SchemePointsOfTheActiveProfile)
{
    Document doc = panelDocument();
    // MnClass holds an index into mnClasses, and the rank found there sets the marker size.
    doc.mnClasses = {1, 9, 3};
    doc.measurements[0][col::MnClass] = 0; // rank 1: size 2
    doc.measurements[1][col::MnClass] = 1; // rank 9: capped at 7
    doc.measurements[1][col::Selected] = 1;
    doc.measurements[2][col::Family] = 7;  // no family filter in this view
    DisplayState display;
    // The scheme takes every row of the active profile, without merging coincident rows and
    // without a family filter.
    auto plan = prepareScheme(doc, display, Language::English);
    ASSERT_TRUE(plan.draw);
    EXPECT_EQ(plan.title, "Data survey");
    EXPECT_DOUBLE_EQ(plan.labelOffset, 100.0);
    EXPECT_DOUBLE_EQ(plan.xMax, 22.0);
    ASSERT_EQ(plan.points.size(), 3u) << "one per row, coincident ones too";
    EXPECT_EQ(plan.points[0].size, 2);
    EXPECT_FALSE(plan.points[0].selected) << "a fresh row is not selected";
    EXPECT_EQ(plan.points[1].size, 7);
    EXPECT_TRUE(plan.points[1].selected);
    EXPECT_EQ(plan.points[2].size, 0) << "no class: default marker";
    EXPECT_DOUBLE_EQ(plan.points[2].x, doc.measurements[2][col::PlotX]);
    EXPECT_DOUBLE_EQ(plan.points[2].depth, doc.measurements[2][col::PseudoDepth]);
    // The scheme writes each row's point index into PlotPoint, -1 for rows it does not draw;
    // selectByClick and selectInRectangle search only rows with a point.
    EXPECT_EQ(doc.measurements[1][col::PlotPoint], 1);
    EXPECT_EQ(doc.measurements[3][col::PlotPoint], -1) << "other profile";
    EXPECT_TRUE(display.dirty) << "the scheme leaves the flag for the next pseudo-section";
}

TEST(PanelRedraw, ClickCyclesThroughCoincidentRowsAndRightClickToggles)
{
    Document doc = panelDocument();
    DisplayState display;
    prepareScheme(doc, display, Language::English);
    // Rows 0 and 1 share this position.
    const double x = doc.measurements[0][col::PlotX], d = doc.measurements[0][col::PseudoDepth];

    // The search starts after the current row and wraps. From row 0 the next match is row 1. From
    // row 2, row 3 is not drawn, so the search wraps to row 0.
    EXPECT_EQ(selectByClick(doc, x, d, 0, false).row, 1) << "next match after the current row";
    EXPECT_EQ(selectByClick(doc, x, d, 1, false).row, 0) << "wraps to the start";
    EXPECT_EQ(selectByClick(doc, x, d, 2, false).row, 0);
    // Both coordinates are compared with a tolerance: 5e-5 off still matches, 2e-4 off does not.
    EXPECT_EQ(selectByClick(doc, x + 5e-5, d, 2, false).row, 0) << "within 1e-4";
    EXPECT_EQ(selectByClick(doc, x + 2e-4, d, 2, false).row, -1);

    // A right click flips Selected on the row it finds, so a second click restores the value.
    auto right = selectByClick(doc, x, d, 1, true);
    EXPECT_EQ(right.row, 1) << "right click takes the current row when it matches";
    EXPECT_TRUE(right.toggled);
    EXPECT_EQ(doc.measurements[1][col::Selected], 1);
    selectByClick(doc, x, d, 1, true);
    EXPECT_EQ(doc.measurements[1][col::Selected], 0);
    EXPECT_FALSE(selectByClick(doc, x + 1, d, 1, true).toggled);

    // Rows not drawn are never found.
    doc.measurements[1][col::PlotPoint] = -1;
    EXPECT_EQ(selectByClick(doc, x, d, 0, false).row, -1) << "the only other match is not drawn";
}

TEST(PanelRedraw, RectangleSelectsDrawnPointsStrictlyInside)
{
    Document doc = panelDocument();
    DisplayState display;
    prepareScheme(doc, display, Language::English);
    const MeasurementRow& r0 = doc.measurements[0];
    const double x = r0[col::PlotX], d = r0[col::PseudoDepth];
    // x lies on the rectangle's left edge, so neither coincident row counts; the result is the
    // number of newly selected rows.
    EXPECT_EQ(selectInRectangle(doc, x, d - 1, x + 1, d + 1), 0) << "a point on the edge is outside";
    // Swapped corners still enclose rows 0 and 1, and both are selected; row 2 lies outside.
    EXPECT_EQ(selectInRectangle(doc, x + 1, d + 1, x - 1, d - 1), 2) << "corners in any order";
    EXPECT_EQ(doc.measurements[1][col::Selected], 1);
    EXPECT_NE(doc.measurements[2][col::Selected], 1);
    // The huge rectangle holds every drawn row. Rows 0 and 1 are already selected, so row 2 is the
    // only one counted.
    EXPECT_EQ(selectInRectangle(doc, -1e9, -1e9, 1e9, 1e9), 1) << "already selected rows are not counted";
    EXPECT_NE(doc.measurements[3][col::Selected], 1) << "the row of another profile is not drawn";
}

TEST(PanelRedraw, ElectrodeMarksOfARow)
{
    Document doc = panelDocument();
    // The ind of cable entry 5 becomes the label of the mark at electrode 5.
    doc.cableSet[5].ind = 17;
    // This row gets index 4; A is -1, so only B, M and N get marks.
    doc.measurements.push_back(test::row(-1, 5, 6, 7)); // pole-dipole: A absent
    const auto marks = electrodeMarks(doc, 4);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].role, 'B');
    // B is a source electrode; N, the last mark, is not.
    EXPECT_TRUE(marks[0].source());
    EXPECT_DOUBLE_EQ(marks[0].x, 10.0) << "electrode 5 at spacing 2";
    EXPECT_EQ(marks[0].label, "17");
    EXPECT_EQ(marks[2].role, 'N');
    EXPECT_FALSE(marks[2].source());
    // Index 5 is past the last row and -1 is no row, so both give no marks.
    EXPECT_TRUE(electrodeMarks(doc, 5).empty());
    EXPECT_TRUE(electrodeMarks(doc, -1).empty());
}

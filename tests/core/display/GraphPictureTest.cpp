// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/GraphPicture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>

using namespace tesk;

namespace {

using Kind = PictureItem::Kind;

// Two curves: the first with four points broken after the second and one selected point,
// the second empty (out of the legend); the first has a twin of four points.
GraphPlan twoCurves()
{
    // The plan has drawing switched on and fixed captions and range. The labelOffset of 1000 keeps
    // x tick labels apart from value labels such as "10" and "20", so hasText cannot confuse them.
    GraphPlan plan;
    plan.draw = true;
    plan.title = "U/I data graphics";
    plan.xCaption = "X,m";
    plan.yCaption = "U/Io";
    plan.xMax = 20.0;
    plan.labelOffset = 1000.0; // x labels 1000 ... 1020, apart from the value labels
    GraphCurve c;
    c.title = "6 7";
    // Each point lists x, value and row, plus an optional selected flag. The third point, at x 12,
    // is the selected one.
    c.points = {{2, 10, 0}, {4, 20, 1}, {12, 30, 2, true}, {14, 40, 3}};
    // A 1 at index 1 breaks the line after the second point, so the line splits into runs of
    // points 0-1 and 2-3.
    c.breakAfter = {0, 1, 0, 0};
    c.inLegend = true;
    GraphCurve empty;
    empty.title = "8 9";
    plan.main = {c, empty};
    GraphCurve twin = c;
    twin.inLegend = false;
    // Halving the twin's values keeps it apart from the main curve on the value axis.
    for (GraphPoint& p : twin.points)
        p.y /= 2;
    // The empty second twin matches the empty second main curve, so both lists have the same
    // length.
    plan.twin = {twin, GraphCurve{}};
    return plan;
}

// Returns pointers into pic.items, which stay valid only while pic is alive and unchanged.
std::vector<const PictureItem*> itemsOf(const SectionPicture& pic, Kind kind, ColourRef stroke)
{
    std::vector<const PictureItem*> out;
    for (const PictureItem& item : pic.items)
        if (item.kind == kind && item.stroke == stroke)
            out.push_back(&item);
    return out;
}

bool hasText(const SectionPicture& pic, const std::string& text)
{
    return std::any_of(pic.items.begin(), pic.items.end(),
                       [&](const PictureItem& i) { return i.kind == Kind::Text && i.text == text; });
}

} // namespace

// The main curve is drawn in red, colour::Red, and the twin in the green set through twinLook.
// Markers have a white fill: unselected points get outline width 1 and the selected point width 3.
// A third red circle item is the legend sample. Only non-empty curves appear in the legend. The
// output must also parse as an SVG document.
TEST(GraphPicture, CurvesBrokenMarkedDottedAndListed)
{
    const GraphPlan plan = twoCurves();
    MultiGraph twinLook;
    twinLook.paletteStyle = 1;
    twinLook.constantColour = 0x00AA00;
    GraphPictureOptions o;
    o.twin = &twinLook;
    const SectionPicture pic = drawGraphs(plan, MultiGraph{}, o);

    // Main line in the first palette colour, two runs for the break.
    const auto lines = itemsOf(pic, Kind::Polylines, colour::Red);
    ASSERT_EQ(lines.size(), 1u);
    // starts holds each run's first point offset plus a final end offset, so {0, 2, 4} is two runs
    // of two points split at the break.
    EXPECT_EQ(lines[0]->starts, (std::vector<std::uint32_t>{0, 2, 4}));
    // Markers: three plain, one selected with a thick outline, all white inside.
    auto markers = itemsOf(pic, Kind::Circles, colour::Red);
    ASSERT_EQ(markers.size(), 3u) << "plain, selected, legend sample";
    EXPECT_EQ(markers[0]->points.size(), 3u);
    EXPECT_DOUBLE_EQ(markers[0]->strokeWidth, 1.0);
    EXPECT_EQ(markers[1]->points.size(), 1u);
    EXPECT_DOUBLE_EQ(markers[1]->strokeWidth, 3.0);
    EXPECT_EQ(markers[0]->fill, colour::White);
    // Larger values higher up.
    EXPECT_GT(markers[0]->points[0].y, markers[0]->points[1].y);

    // The twin is dotted: many short pieces of two points in its own colour.
    const auto dotted = itemsOf(pic, Kind::Polylines, 0x00AA00);
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_GT(dotted[0]->starts.size(), 10u);
    // Every piece of the dotted twin must be exactly two points long.
    for (size_t i = 0; i + 1 < dotted[0]->starts.size(); ++i)
        EXPECT_EQ(dotted[0]->starts[i + 1] - dotted[0]->starts[i], 2u);

    EXPECT_TRUE(hasText(pic, "6 7"));
    EXPECT_FALSE(hasText(pic, "8 9")) << "an empty curve is not listed";
    EXPECT_TRUE(hasText(pic, "U/I data graphics"));
    EXPECT_TRUE(hasText(pic, "U/Io"));
    EXPECT_TRUE(hasText(pic, "10") && hasText(pic, "20")) << "log ticks";

    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_string(writeSvg(pic).c_str()));
    EXPECT_TRUE(svg.child("svg"));
}

// On the log axis the point whose value is 0 is dropped, leaving three markers. The line then
// keeps only the 30-40 run, since the lone point at 10 before the gap forms no segment. With a
// linear axis all four markers return.
TEST(GraphPicture, LogAxisLeavesOutValuesAtOrBelowZero)
{
    GraphPlan plan = twoCurves();
    plan.twin.clear();
    plan.main[0].breakAfter = {0, 0, 0, 0};
    plan.main[0].points[1].y = 0;
    plan.main[0].points[2].selected = false;
    auto countMarkers = [&](const GraphPlan& p) {
        const SectionPicture pic = drawGraphs(p, MultiGraph{}, {});
        const auto markers = itemsOf(pic, Kind::Circles, colour::Red);
        return markers.empty() ? size_t{0} : markers[0]->points.size();
    };
    EXPECT_EQ(countMarkers(plan), 3u);
    const SectionPicture pic = drawGraphs(plan, MultiGraph{}, {});
    const auto line = itemsOf(pic, Kind::Polylines, colour::Red);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]->starts, (std::vector<std::uint32_t>{0, 2})) << "only the segment 30-40 is left";
    plan.logValueAxis = false;
    EXPECT_EQ(countMarkers(plan), 4u);
}

// A false entry in curveVisible removes both the curve's line and its legend title.
TEST(GraphPicture, HiddenCurvesAndLegendOverflow)
{
    GraphPlan plan = twoCurves();
    GraphPictureOptions hidden;
    hidden.curveVisible = {false, true};
    const SectionPicture pic = drawGraphs(plan, MultiGraph{}, hidden);
    EXPECT_TRUE(itemsOf(pic, Kind::Polylines, colour::Red).empty());
    EXPECT_FALSE(hasText(pic, "6 7"));

    // One hundred copies of the curve on a 200-pixel picture overflow the legend. Only part of the
    // titles are listed, followed by "+N", where N is the number left out.
    plan.main.assign(100, plan.main[0]);
    for (size_t i = 0; i < plan.main.size(); ++i)
        plan.main[i].title = "c" + std::to_string(i);
    plan.twin.clear();
    GraphPictureOptions small;
    small.height = 200;
    const SectionPicture crowded = drawGraphs(plan, MultiGraph{}, small);
    size_t listed = 0;
    for (size_t i = 0; i < 100; ++i)
        listed += hasText(crowded, "c" + std::to_string(i));
    EXPECT_GT(listed, 5u);
    EXPECT_LT(listed, 100u);
    EXPECT_TRUE(hasText(crowded, "+" + std::to_string(100 - listed)));

    // A default plan yields no items at all.
    EXPECT_TRUE(drawGraphs(GraphPlan{}, MultiGraph{}, {}).items.empty()) << "nothing to draw";
}

// Unselected points are drawn as red open circles and the selected one in blue. A size of 3 gives
// radius 3, while size 0 falls back to the default radius 4. The second field acts as depth: 1 is
// drawn above 2. The x tick labels include labelOffset, so x 0 and 20 read 100 and 120.
TEST(GraphPicture, SchemeMarkersBySelectionAndSize)
{
    SchemePlan plan;
    plan.draw = true;
    plan.title = "Data survey";
    plan.labelOffset = 100;
    plan.xMax = 20;
    plan.points = {{2, 1, 0, false, 3}, {4, 2, 1, true, 0}, {6, 1, 2, false, 3}};
    const SectionPicture pic = drawSchemePicture(plan, {});
    const auto red = itemsOf(pic, Kind::Circles, colour::Red);
    const auto blue = itemsOf(pic, Kind::Circles, colour::Blue);
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_EQ(red[0]->points.size(), 2u);
    EXPECT_DOUBLE_EQ(red[0]->radius, 3.0);
    EXPECT_DOUBLE_EQ(blue[0]->radius, 4.0) << "default marker";
    EXPECT_FALSE(red[0]->filled) << "open markers";
    EXPECT_LT(red[0]->points[0].y, blue[0]->points[0].y) << "depth grows downwards";
    EXPECT_TRUE(hasText(pic, "Data survey"));
    EXPECT_TRUE(hasText(pic, "100") && hasText(pic, "120")) << "labels offset by refX";
}

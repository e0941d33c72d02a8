// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/MultiGraph.h"

#include <gtest/gtest.h>

#include <set>

using namespace tesk;

namespace {

const char* const kDefaults = "255 65535 32768 16711680 0 0 1 0 0 0 16777215 0";

// Only the count and palette style are set, so the other fields keep the defaults above.
MultiGraph withCurves(int n, int style = 0)
{
    MultiGraph g;
    g.curveCount = n;
    g.paletteStyle = style;
    return g;
}

} // namespace

TEST(MultiGraph, DefaultsAndTheirSettingsText)
{
    // The argument seeds the random colours; the curve count still starts at 0.
    const MultiGraph g(5);
    EXPECT_EQ(ParamsText(g), kDefaults);
    EXPECT_EQ(g.defaultParams, kDefaults);
    EXPECT_EQ(g.seriesOptions, g.defaultSeriesOptions);
    EXPECT_EQ(parseSeriesOptions(g.seriesOptions), SeriesOptions{});
    EXPECT_EQ(g.curveCount, 0);

    // Every random colour fits in 24 bits, and fewer than 1000 repeats show the list is not filled
    // with one value.
    ASSERT_EQ(g.randomColours.size(), 10001u);
    std::set<ColourRef> distinct;
    for (ColourRef c : g.randomColours) {
        EXPECT_LE(c, 0xFFFFFFu);
        distinct.insert(c);
    }
    EXPECT_GT(distinct.size(), 9000u) << "random, not a constant";
    EXPECT_EQ(MultiGraph(5).randomColours, g.randomColours) << "fixed by the seed";
    EXPECT_NE(MultiGraph(6).randomColours, g.randomColours);
}

TEST(MultiGraph, ParamsTextRoundTripsAndShortTextsChangeNothing)
{
    // Each field gets its own value, so the expected text shows the order in which ParamsText
    // writes them.
    MultiGraph g;
    g.paletteStops = {1, 2, 3, 4};
    g.constantColour = 5;
    g.lineFixed = true;
    g.pointerFixed = false;
    g.borderFixed = true;
    g.lineColour = 6;
    g.borderColour = 7;
    g.pointerColour = 8;
    g.paletteStyle = 2;
    const std::string text = ParamsText(g);
    EXPECT_EQ(text, "1 2 3 4 5 1 0 1 6 7 8 2");

    MultiGraph back;
    ParseParams(back, text);
    EXPECT_EQ(ParamsText(back), text);

    // A text with fewer than twelve numbers, or with words that are not numbers, leaves every
    // field as it was.
    for (const char* shortText : {"255 65535 32768", "", "1 2 3 4 5 1 0 1 6 7 8", "a b c d e f g h i j k l"}) {
        MultiGraph same = g;
        ParseParams(same, shortText);
        EXPECT_EQ(ParamsText(same), text) << '"' << shortText << '"';
    }

    // Out-of-range values: colours keep 24 bits, the style is clamped.
    ParseParams(back, "16777471 0 0 0 0 2 0 0 0 0 0 7");
    EXPECT_EQ(back.paletteStops[0], 255u);
    EXPECT_TRUE(back.lineFixed);
    EXPECT_EQ(back.paletteStyle, 2);

    restoreDefaults(back);
    EXPECT_EQ(ParamsText(back), kDefaults);
}

TEST(MultiGraph, InterpolatePaletteThroughTheStops)
{
    const ColourRef red = rgbColour(255, 0, 0), yellow = rgbColour(255, 255, 0), green = rgbColour(0, 128, 0),
                    blue = rgbColour(0, 0, 255);
    struct Case {
        int n;
        std::vector<ColourRef> palette;
    };
    // For n curves the palette has n + 1 entries, starting at the first stop and ending at the
    // last; with n = 3 they are exactly the four stops.
    const Case cases[] = {
        {0, {red}},
        {1, {red, yellow}},
        {3, {red, yellow, green, blue}},
        // Stops at 0, 1, 2, 4: entry 3 half-way between green and blue (127.5 to the even 128).
        {4, {red, yellow, green, rgbColour(0, 64, 128), blue}},
        // Stops at 0, 2, 4, 6.
        {6, {red, rgbColour(255, 128, 0), yellow, rgbColour(128, 192, 0), green, rgbColour(0, 64, 128), blue}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPalette(withCurves(c.n)), c.palette) << c.n;

    // Halves go to the even neighbour: 2.5 gives 2, 7.5 gives 8.
    MultiGraph g = withCurves(6);
    // Entry 1 of 6 lies half-way between stop 0 at position 0 and stop 1 at 2: 5 / 2 = 2.5 and 15
    // / 2 = 7.5.
    g.paletteStops = {rgbColour(0, 0, 0), rgbColour(5, 15, 0), rgbColour(5, 15, 0), rgbColour(5, 15, 0)};
    EXPECT_EQ(BuildPalette(g)[1], rgbColour(2, 8, 0));
}

TEST(MultiGraph, ConstantAndRandomPalettes)
{
    // The constant style gives n entries, not n + 1.
    MultiGraph constant = withCurves(3, 1);
    constant.constantColour = 0x123456;
    EXPECT_EQ(BuildPalette(constant), std::vector<ColourRef>(3, 0x123456u));

    const MultiGraph random = withCurves(4, 2);
    EXPECT_EQ(BuildPalette(random),
              std::vector<ColourRef>(random.randomColours.begin(), random.randomColours.begin() + 4));
    // Index 10002 wraps to 10002 mod 10001 = 1.
    EXPECT_EQ(BuildPalette(withCurves(10003, 2))[10002], random.randomColours[1]) << "wraps past the list";
}

TEST(MultiGraph, CurveColoursFollowTheFixedFlags)
{
    MultiGraph g = withCurves(3);
    // Defaults: "Pointer" checked, "Line" and "Border" not.
    auto curves = RebuildCurves(g);
    ASSERT_EQ(curves.size(), 3u);
    const std::vector<ColourRef> palette = BuildPalette(g);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(curves[i].title, std::to_string(i + 1));
        EXPECT_EQ(curves[i].line, palette[i]);
        EXPECT_EQ(curves[i].border, palette[i]);
        EXPECT_EQ(curves[i].fill, colour::White);
    }
    // With three curves the palette is red, yellow, green, blue, so the last curve gets green.
    EXPECT_EQ(curves[2].line, colour::Green) << "the max stop is never given to a curve";

    g.lineFixed = true;
    g.lineColour = 0x010203;
    g.borderFixed = true;
    g.borderColour = 0x040506;
    g.pointerFixed = false;
    // Each curve's options are parsed from this text.
    g.seriesOptions = "marker=square line-width=2";
    curves = RebuildCurves(g);
    // With the flags set, line and border take the fixed colours, and the fill, no longer fixed,
    // takes the palette entry.
    EXPECT_EQ(curves[1].line, 0x010203u);
    EXPECT_EQ(curves[1].border, 0x040506u);
    EXPECT_EQ(curves[1].fill, palette[1]);
    EXPECT_EQ(curves[1].options.marker, "square");
    EXPECT_DOUBLE_EQ(curves[1].options.lineWidth, 2.0);
    EXPECT_TRUE(RebuildCurves(withCurves(0)).empty());
}

TEST(MultiGraph, SeriesOptionsTextRoundTrips)
{
    SeriesOptions o;
    o.lineWidth = 1.5;
    o.marker = "triangle";
    o.markerSize = 4;
    o.markerFill = 0xABCDEF;
    o.markerBorder = 255;
    EXPECT_EQ(parseSeriesOptions(seriesOptionsText(o)), o);
    // Every option is written, each as key=value.
    EXPECT_EQ(seriesOptionsText(SeriesOptions{}),
              "line-width=1 marker=circle marker-size=2 marker-fill=16777215 marker-border=0");

    // Unknown keys, words without "=" and unreadable values leave the defaults.
    const SeriesOptions read =
        parseSeriesOptions("colour=7 marker=hexagon marker-size=x line-width=-1 stray marker-fill=255");
    SeriesOptions expected;
    expected.markerFill = 255;
    EXPECT_EQ(read, expected);
}

TEST(MultiGraph, SettingsSaveAndLoad)
{
    // The section name is the given prefix with "_multigraph" appended.
    EXPECT_EQ(graphSettingsSection("obsgr"), "obsgr_multigraph");

    MultiGraph saved;
    saved.paletteStyle = 1;
    saved.constantColour = 99;
    saved.seriesOptions = "line-width=3 marker=none marker-size=2 marker-fill=0 marker-border=0";
    // The parameters and the series options are saved under separate keys.
    const auto pairs = SaveGraphSettings(saved);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "mgparams");
    EXPECT_EQ(pairs[0].second, ParamsText(saved));
    EXPECT_EQ(pairs[1].first, "seroptions");

    MultiGraph loaded;
    LoadGraphSettings(loaded, GraphSettingValues(pairs.begin(), pairs.end()));
    EXPECT_EQ(ParamsText(loaded), ParamsText(saved));
    EXPECT_EQ(loaded.seriesOptions, saved.seriesOptions);
    // Loading replaces the parameters but not defaultParams, so restoring defaults still gives the
    // built-in text.
    EXPECT_EQ(loaded.defaultParams, kDefaults) << "defaults stay for \"Default\"";

    // Three numbers or a missing key: nothing changes; no "seroptions": the current text stays.
    MultiGraph kept = saved;
    // Three numbers are too few for ParseParams, so the loaded graph is left as it was.
    LoadGraphSettings(kept, {{"mgparams", "255 65535 32768"}});
    EXPECT_EQ(ParamsText(kept), ParamsText(saved));
    EXPECT_EQ(kept.seriesOptions, saved.seriesOptions);
    LoadGraphSettings(kept, {});
    EXPECT_EQ(ParamsText(kept), ParamsText(saved));
}

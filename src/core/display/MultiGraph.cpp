// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/MultiGraph.h"

#include "core/numeric/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

namespace tesk {

namespace {

bool readInteger(std::string_view text, long long& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be consumed: "12x" fails, and std::from_chars also rejects a leading '+'
    // or blank.
    return ec == std::errc() && ptr == end;
}

bool readDouble(std::string_view text, double& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Infinite and NaN results are refused as well.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

ColourRef colourOf(long long v)
{
    // Only the low 24 bits are kept; -1 is cast to unsigned first and gives 0xFFFFFF.
    return static_cast<ColourRef>(static_cast<unsigned long long>(v) & 0xFFFFFFu);
}

// Halves go to the even neighbour, as in the fill palette.
int roundEven(double v)
{
    // std::nearbyint follows the current rounding mode, which rounds to the even neighbour by
    // default: 126.5 gives 126 and 127.5 gives 128.
    return static_cast<int>(std::nearbyint(v));
}

ColourRef mix(ColourRef a, ColourRef b, double f)
{
    // Each channel is interpolated on its own: f = 0 gives a, and f = 1 gives b.
    return rgbColour(roundEven(redOf(a) + (redOf(b) - redOf(a)) * f),
                     roundEven(greenOf(a) + (greenOf(b) - greenOf(a)) * f),
                     roundEven(blueOf(a) + (blueOf(b) - blueOf(a)) * f));
}

} // namespace

SeriesOptions parseSeriesOptions(std::string_view text)
{
    SeriesOptions o;
    // Words without '=' are ignored. A later word with the same key overrides an earlier one.
    ForEachWord(text, [&](std::string_view word) {
        const size_t eq = word.find('=');
        if (eq == std::string_view::npos)
            return;
        const std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
        long long i = 0;
        double d = 0;
        // Each key is applied only when its value is valid, so "marker-size=200" or
        // "line-width=-1" leave the default in place.
        if (key == "line-width" && readDouble(value, d) && d >= 0)
            o.lineWidth = d;
        else if (key == "marker" && (value == "circle" || value == "triangle" || value == "square" || value == "none"))
            o.marker = std::string(value);
        else if (key == "marker-size" && readInteger(value, i) && i >= 0 && i <= 100)
            o.markerSize = static_cast<int>(i);
        else if (key == "marker-fill" && readInteger(value, i))
            o.markerFill = colourOf(i);
        else if (key == "marker-border" && readInteger(value, i))
            o.markerBorder = colourOf(i);
    });
    return o;
}

std::string seriesOptionsText(const SeriesOptions& o)
{
    // Colours are written as decimal integers, which readInteger reads back, and the line width
    // uses ShortestNumber.
    return "line-width=" + ShortestNumber(o.lineWidth) + " marker=" + o.marker +
           " marker-size=" + std::to_string(o.markerSize) + " marker-fill=" + std::to_string(o.markerFill) +
           " marker-border=" + std::to_string(o.markerBorder);
}

MultiGraph::MultiGraph(std::uint32_t seed)
{
    // The raw engine output is the same on every standard library, unlike its distributions.
    std::mt19937 rng(seed);
    randomColours.resize(RandomColourCount);
    for (ColourRef& c : randomColours)
        c = static_cast<ColourRef>(rng() & 0xFFFFFFu);
    // Both texts are captured from the default options, and defaultParams from the members right
    // after initialisation, so restoreDefaults returns to exactly these values.
    seriesOptions = defaultSeriesOptions = seriesOptionsText(SeriesOptions{});
    defaultParams = ParamsText(*this);
}

std::string ParamsText(const MultiGraph& g)
{
    // The order here must match the indices ParseParams reads; the bools become 0 or 1.
    const long long values[12] = {g.paletteStops[0], g.paletteStops[1], g.paletteStops[2], g.paletteStops[3],
                                  g.constantColour,  g.lineFixed,       g.pointerFixed,    g.borderFixed,
                                  g.lineColour,      g.borderColour,    g.pointerColour,   g.paletteStyle};
    std::string s;
    for (long long v : values) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(v);
    }
    return s;
}

void ParseParams(MultiGraph& g, std::string_view text)
{
    const std::vector<long long> v = SplitIntegers(text);
    // Integers past the twelfth are ignored.
    if (v.size() < 12)
        return;
    for (size_t k = 0; k < 4; ++k)
        g.paletteStops[k] = colourOf(v[k]);
    g.constantColour = colourOf(v[4]);
    g.lineFixed = v[5] != 0;
    g.pointerFixed = v[6] != 0;
    g.borderFixed = v[7] != 0;
    g.lineColour = colourOf(v[8]);
    g.borderColour = colourOf(v[9]);
    g.pointerColour = colourOf(v[10]);
    g.paletteStyle = static_cast<int>(std::clamp(v[11], 0LL, 2LL));
}

void restoreDefaults(MultiGraph& g)
{
    // curveCount and randomColours are left as they are.
    ParseParams(g, g.defaultParams);
    g.seriesOptions = g.defaultSeriesOptions;
}

std::vector<ColourRef> BuildPalette(const MultiGraph& g)
{
    // A negative curveCount is treated as 0.
    const int n = std::max(g.curveCount, 0);
    std::vector<ColourRef> out;
    switch (g.paletteStyle) {
    case 1:
        out.assign(static_cast<size_t>(n), g.constantColour);
        break;
    case 2:
        out.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            out[static_cast<size_t>(i)] = g.randomColours[static_cast<size_t>(i) % g.randomColours.size()];
        break;
    default:
        if (n <= 3) {
            // When n <= 3 the first n + 1 stops are used; n = 0 gives one entry, the minimum stop.
            out.assign(g.paletteStops.begin(), g.paletteStops.begin() + n + 1);
            break;
        }
        out.resize(static_cast<size_t>(n) + 1);
        for (int k = 0; k < 3; ++k) {
            // With n = 6 the segments are 0-2, 2-4 and 4-6. A shared end is written twice, both
            // times as the same stop colour. Since n >= 4, to - from is never 0.
            const int from = k * n / 3, to = (k + 1) * n / 3;
            for (int j = from; j <= to; ++j)
                out[static_cast<size_t>(j)] =
                    mix(g.paletteStops[static_cast<size_t>(k)], g.paletteStops[static_cast<size_t>(k) + 1],
                        static_cast<double>(j - from) / (to - from));
        }
    }
    return out;
}

std::vector<CurveStyle> RebuildCurves(const MultiGraph& g)
{
    const std::vector<ColourRef> palette = BuildPalette(g);
    const SeriesOptions options = parseSeriesOptions(g.seriesOptions);
    std::vector<CurveStyle> curves(static_cast<size_t>(std::max(g.curveCount, 0)));
    for (size_t i = 0; i < curves.size(); ++i) {
        CurveStyle& c = curves[i];
        // Index i runs below curveCount. The Interpolate palette has one entry more, so its last
        // entry is never used here.
        c.line = g.lineFixed ? g.lineColour : palette[i];
        c.border = g.borderFixed ? g.borderColour : palette[i];
        c.fill = g.pointerFixed ? g.pointerColour : palette[i];
        c.title = std::to_string(i + 1);
        c.options = options;
    }
    return curves;
}

std::string graphSettingsSection(std::string_view name)
{
    return std::string(name) + "_multigraph";
}

std::vector<std::pair<std::string, std::string>> SaveGraphSettings(const MultiGraph& g)
{
    return {{"mgparams", ParamsText(g)}, {"seroptions", g.seriesOptions}};
}

void LoadGraphSettings(MultiGraph& g, const GraphSettingValues& values)
{
    // Missing keys leave the current values. The seroptions text is stored unchecked and is only
    // parsed by RebuildCurves.
    if (auto it = values.find("mgparams"); it != values.end())
        ParseParams(g, it->second);
    if (auto it = values.find("seroptions"); it != values.end())
        g.seriesOptions = it->second;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/Palette.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesk {

/// Colours are ColourRef: 24 bits, red in the lowest byte (the settings text writes them so).

/// Palette styles of a curve set.
enum class PaletteStyle : int { Interpolate = 0, Constant = 1, Random = 2 };

/// Entries of the "Random" colour list.
inline constexpr int RandomColourCount = 10001;

/// Appearance of one line series, applied to every curve of a set.
struct SeriesOptions {
    double lineWidth = 1.0;        ///< pixels
    std::string marker = "circle"; ///< "circle", "triangle", "square" or "none"
    int markerSize = 2;            ///< half the marker's width, pixels
    ColourRef markerFill = colour::White;
    ColourRef markerBorder = colour::Black;
    bool operator==(const SeriesOptions&) const = default;
};

/// Reads "key=value" words ("line-width", "marker", "marker-size", "marker-fill",
/// "marker-border"); unknown keys and unreadable values leave the defaults.
SeriesOptions parseSeriesOptions(std::string_view text);
/// The text form read back by parseSeriesOptions, every key written.
std::string seriesOptionsText(const SeriesOptions& options);

/// A set of curves drawn in one chart: colouring rules and series appearance.
/// The curves themselves live with the chart; this holds what decides their look.
struct MultiGraph {
    /// The defaults; randomColours drawn once from seed.
    explicit MultiGraph(std::uint32_t seed = 1);

    std::vector<ColourRef> randomColours; ///< RandomColourCount colours of the "Random" style
    int curveCount = 0;                   ///< curves wanted
    std::array<ColourRef, 4> paletteStops{colour::Red, colour::Yellow, colour::Green,
                                          colour::Blue}; ///< min, 1/3, 2/3, max
    ColourRef constantColour = colour::Black;
    bool lineFixed = false;   ///< "Line": lines take lineColour instead of the palette
    bool pointerFixed = true; ///< "Pointer": marker fill takes pointerColour
    bool borderFixed = false; ///< "Border": marker outline takes borderColour
    ColourRef lineColour = colour::Black;
    ColourRef borderColour = colour::Black;
    ColourRef pointerColour = colour::White;
    int paletteStyle = 0;             ///< PaletteStyle as its index
    std::string seriesOptions;        ///< seriesOptionsText of the curves' appearance
    std::string defaultSeriesOptions; ///< restored by "Default"
    std::string defaultParams;        ///< ParamsText of the defaults, restored by "Default"
};

/// Twelve integers joined by blanks: the four stops, constantColour, lineFixed, pointerFixed,
/// borderFixed (0/1), lineColour, borderColour, pointerColour, paletteStyle.
std::string ParamsText(const MultiGraph& graph);
/// Reads a ParamsText; a text of fewer than twelve integers changes nothing. Colours keep
/// their low 24 bits, the style is clamped to 0 ... 2.
void ParseParams(MultiGraph& graph, std::string_view text);
/// "Default": ParseParams(defaultParams) and seriesOptions := defaultSeriesOptions.
void restoreDefaults(MultiGraph& graph);

/// Curve colours by style, n = curveCount: "Interpolate" n + 1 entries through the four
/// stops (the first n + 1 stops when n <= 3), "Constant" n entries, "Random" n entries
/// (entry i is randomColours[i], wrapping past the list's end).
std::vector<ColourRef> BuildPalette(const MultiGraph& graph);

/// Look of one curve.
struct CurveStyle {
    ColourRef line = 0;    ///< line colour
    ColourRef border = 0;  ///< marker outline
    ColourRef fill = 0;    ///< marker fill
    std::string title;     ///< "1", "2", ...; the view replaces it by its own curve title
    SeriesOptions options; ///< the set's seriesOptions as read
};

/// One style per curve (curveCount of them): colours from the palette unless the
/// matching fixed flag is set.
std::vector<CurveStyle> RebuildCurves(const MultiGraph& graph);

/// Settings values of a section: key to text.
using GraphSettingValues = std::map<std::string, std::string, std::less<>>;

/// Settings section of a curve set saved under name: name + "_multigraph".
std::string graphSettingsSection(std::string_view name);
/// Keys and values to save: "mgparams" (ParamsText) and "seroptions" (seriesOptions).
std::vector<std::pair<std::string, std::string>> SaveGraphSettings(const MultiGraph& graph);
/// Reads the saved values: "mgparams" through ParseParams (missing: nothing changes),
/// "seroptions" with the current text as default.
void LoadGraphSettings(MultiGraph& graph, const GraphSettingValues& values);

} // namespace tesk

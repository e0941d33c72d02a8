// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/PseudoSectionFeed.h"
#include "core/model/DisplayState.h"
#include "core/model/Document.h"
#include "core/model/Messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesk {

/// Graph types: one curve per level, source pair or receiver pair.
enum class GraphType : int {
    IsoLevels = 0,            ///< curve per level, x column 16
    IsoSources = 1,           ///< curve per source pair, x column 16
    CombinedIsoSources = 2,   ///< curve per source pair over the signed spacing, normalised
    IsoReceivers = 3,         ///< curve per receiver pair, x column 29
    CombinedIsoReceivers = 4, ///< curve per receiver pair over the signed spacing, normalised
};
inline constexpr int GraphTypeCount = 5;
/// The row column that names a row's curve: level (type 0), source pair (1, 2) or receiver pair (3, 4).
int graphCurveColumn(int graphType);
/// True for the two combined types (2 and 4): x is the signed spacing and "Norm" applies.
constexpr bool isCombinedGraph(int graphType)
{
    return graphType == 2 || graphType == 4;
}

/// A point of a curve: graph x, value and the data row it shows.
struct GraphPoint {
    double x = 0.0;
    double y = 0.0;
    int row = -1;
    bool selected = false; ///< the row's selection flag when prepared: outline 3 pixels wide
};

/// One curve of the graph view.
struct GraphCurve {
    std::string title;
    std::vector<GraphPoint> points;
    std::vector<std::uint8_t> breakAfter; ///< per point: 1 when the segment to the next point is not drawn
    bool inLegend = false;                ///< listed in the legend (main curves with points)
};

/// What the display panel draws in the graph view, decided before drawing.
struct GraphPlan {
    bool draw = false; ///< false without a cable set, rows or profile: curves cleared, nothing drawn
    int graphType = 1;
    std::string title;
    std::string xCaption;                 ///< "X,m", or "sp,m" for the combined types
    std::string yCaption;                 ///< the parameter's axis caption as plain text, e.g. "ρa"
    double labelOffset = 0.0;             ///< refX for types 0, 1, 3; 0 for the combined types
    bool resetValueAxis = false;          ///< parameter or view changed: value axis automatic, log per logValueAxis
    bool logValueAxis = true;             ///< false for QF and apparent polarizability
    bool resetXAxis = false;              ///< graph type or view changed: apply fixedX and xMin ... xMax
    bool fixedX = true;                   ///< false for the combined types: fitted once to the data, then held
    double xMin = 0.0, xMax = 0.0;        ///< fixed: 0 ... length - startDist; else the data's x extent
    bool rebuild = false;                 ///< curve count changed or asked: curveCount := main.size(), RebuildCurves
    bool resetVisibility = false;         ///< no rebuild but parameter, type or view changed: all curves visible
    bool marksShown = true;               ///< electrode marks drawn (not for the combined types)
    std::vector<GraphCurve> main;         ///< one per level / source pair / receiver pair
    std::vector<GraphCurve> twin;         ///< second data set, same count, never in the legend, drawn dotted
    std::vector<double> normCoefficients; ///< per curve for the combined types with "Norm", else empty
};

/// The rows of the source pair (column 12) of row, in row order; empty for a row out of
/// range or without a source pair. The graph view marks them while that pair's current is set.
std::vector<int> sourcePairRows(const Document& doc, int row);

/// Plain text of a parameter's axis caption ("U/Ic", "ρa", "U/Io", "QF", "ηa", "U/Iη", "MF", "Umv", "U/MN").
std::string parameterAxisCaption(int parameter);

/// Builds the curves of the graph view for the active profile: rows in order that pass the
/// profile and family filters and have a displayed value (and a graph x); type 0 ordered by
/// family code, then x; segments broken where the signed spacing changes sign. Remembers the
/// parameter, graph type, view and curve count in display. Column 26 is left alone.
GraphPlan prepareGraphView(Document& doc, DisplayState& display, const FamilyFilter& filter, int graphType, bool norm,
                           bool rebuild, Language lang);

/// Normalisation coefficients of the combined types over every row with an observed U/I
/// (no profile or family filter): type 2 one per source pair, type 4 one per receiver pair;
/// 1 where no median exists. Empty for other types. When fewer than two source pairs have a
/// median (type 2), every coefficient is 1.
std::vector<double> normCoefficients(const Document& doc, int graphType);

/// Mouse wheel over the legend: visible holds the visibility of the listed curves in order;
/// down moves the run of visible curves one step towards the end, up towards the start.
/// Returned unchanged when the run is already at that end or nothing is visible.
std::vector<bool> legendWheel(const std::vector<bool>& visible, bool down);
/// legendWheel over the listed curves (listed[i]) of all curves; the others keep theirs.
std::vector<bool> legendWheelOverCurves(const std::vector<bool>& visible, const std::vector<bool>& listed, bool down);

/// Tip of a curve point: " A " ind, " B " ind, " M " ind, " N " ind for the electrodes present,
/// then ", " and the value with one extra decimal.
std::string graphPointTip(const Document& doc, const GraphPoint& point);

/// Maps a graph point (x, value) to pixels; how the window's axes place it.
using GraphToPixel = std::function<void(double x, double y, double& px, double& py)>;

/// A curve point found under the mouse.
struct GraphHit {
    int curve = -1; ///< main curve, -1 when none
    int point = -1; ///< index in that curve
};
/// The point of a visible main curve nearest to pixel (px, py) within radius pixels.
GraphHit graphPointAtPixel(const GraphPlan& plan, const std::vector<bool>& curveVisible, const GraphToPixel& toPixel,
                           double px, double py, double radius);

/// A rectangle drawn with Alt in graph coordinates: rows of the points of visible main curves
/// (curveVisible[i]; missing entries count as visible) strictly inside get selection flag 1.
/// Returns how many rows were not selected before.
int selectGraphPointsInRectangle(Document& doc, const GraphPlan& plan, const std::vector<bool>& curveVisible, double x0,
                                 double y0, double x1, double y1);

/// The selection brush: rows of the points of visible main curves within radius pixels of
/// (px, py) get flag 1 (select) or 0. Returns how many rows changed.
int brushGraphPoints(Document& doc, const GraphPlan& plan, const std::vector<bool>& curveVisible,
                     const GraphToPixel& toPixel, double px, double py, double radius, bool select);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/ColourBar.h"
#include "core/display/PseudoSectionEngine.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tesk {

/// A point of a picture in pixels, y growing downwards.
struct PicturePoint {
    double x = 0.0;
    double y = 0.0;
};

/// One drawing primitive of a picture; painters (SVG, QPainter) replay them in order.
struct PictureItem {
    enum class Kind {
        Polygons, ///< many polygons, points split by starts, filled and outlined in one colour
        Polyline, ///< an open line through points
        Polylines, ///< many open lines in one colour, points split by starts
        Rect,     ///< points[0] top-left, points[1] bottom-right
        Line,     ///< points[0] to points[1]
        Text,     ///< text anchored at points[0], vertically centred
        Circles,  ///< circles of radius around each point
    };
    Kind kind = Kind::Polyline;
    std::vector<PicturePoint> points;
    std::vector<std::uint32_t> starts; ///< Polygons: polygon i is points[starts[i] ... starts[i + 1])
    bool filled = false;
    ColourRef fill = 0;
    bool stroked = true;
    ColourRef stroke = 0;
    double strokeWidth = 1.0;
    double radius = 0.0;    ///< Circles
    std::string text;       ///< Text, UTF-8
    double fontSize = 7.0;  ///< Text, points
    int anchor = 0;         ///< Text: 0 left end, 1 centre, 2 right end at points[0]
    bool vertical = false;  ///< Text: turned 90 degrees anticlockwise
};

/// A whole picture.
struct SectionPicture {
    double width = 0.0;
    double height = 0.0;
    ColourRef background = colour::White;
    std::vector<PictureItem> items;
};

/// A text item anchored at (x, y): anchor 0 left end, 1 centre, 2 right end; size in points.
PictureItem textItem(double x, double y, std::string text, int anchor, double size, bool vertical = false);
/// A line item from (x0, y0) to (x1, y1) in the default stroke.
PictureItem lineItem(double x0, double y0, double x1, double y1);

/// Maps the node plane (x to the right, y downwards) onto a pixel rectangle.
struct PlotMapping {
    double xmin = 0.0, xmax = 1.0, ymin = 0.0, ymax = 1.0; ///< plane extent
    double left = 0.0, top = 0.0, right = 1.0, bottom = 1.0; ///< pixels of (xmin, ymin) and (xmax, ymax)
    /// Pixel of a plane point.
    PicturePoint map(double x, double y) const
    {
        return {left + (x - xmin) * (right - left) / (xmax - xmin), top + (y - ymin) * (bottom - top) / (ymax - ymin)};
    }
};

/// The picture's stretch of the node extent onto a pixel rectangle.
PlotMapping extentMapping(const NodeExtent& e, double left, double top, double right, double bottom);

/// Appends the band polygons (one item per band) and the isolines (one item per line, in the
/// isoline colour of its level) of the engine.
void appendContours(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out);
/// The filled bands alone, one polygon item per band.
void appendBands(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out);
/// The isolines alone, one polyline item per line. With minStep > 0 a point
/// nearer than minStep (in the mapping's units) to the last one kept is left out,
/// the ends always kept: on screen detail finer than a pixel only costs drawing.
/// With perLevel the lines of a level form one Polylines item.
void appendIsolines(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out,
                    double minStep = 0.0, bool perLevel = false);
/// Fills a raster with the bands: a pixel whose centre lies in a triangle takes the fill colour
/// of the band of the value interpolated there; other pixels keep theirs. `pixels` holds width ×
/// height opaque 0xAARRGGBB values row by row, and mapping is in its pixels. On screen this
/// replaces filling the band polygons, which near pixel size cost far more one by one.
void rasterBands(const PseudoSectionEngine& engine, const PlotMapping& mapping, int width, int height,
                 std::span<std::uint32_t> pixels);
/// Appends the grid points: small black circles at the nodes.
void appendGridPoints(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out);
/// The node drawn nearest to pixel (px, py) within radius pixels, or -1.
int nodeAtPixel(const PseudoSectionEngine& engine, const PlotMapping& mapping, double px, double py, double radius);
/// Appends the colour bar: cells, black frame, ticks and the labels shown.
void appendColourBar(const ColourBarModel& bar, std::vector<PictureItem>& out);

/// An axis tick: its value and label text.
struct AxisTick {
    double value = 0.0;
    std::string text;
};
/// The label value of axis value v: (v + offset) * |scale|, negated when scale is negative.
double axisLabelValue(double v, double offset, double scale);
/// Round-numbered ticks over [lo, hi] (about target of them) with their labels.
std::vector<AxisTick> axisTicks(double lo, double hi, int target, double offset, double scale);

/// A section picture with axes, title and (when visible) the colour bar.
struct SectionPictureOptions {
    double width = 900.0;
    double height = 450.0;
    std::string title;
    std::string xCaption = "X,m";
    std::string yCaption = "sp,m";
    double xOffset = 0.0, xScale = 1.0; ///< horizontal label offset and scale
    double yOffset = 0.0, yScale = 1.0; ///< vertical label offset and scale
    double labelHeight = 10.0;          ///< colour-bar label height for the overlap test
};

/// Draws the engine's section (after Rebuild and ComputeLevels) into a picture: the plot
/// rectangle inside the margins (plus room for the axis labels), the vertical axis inverted.
SectionPicture drawSection(const PseudoSectionEngine& engine, const SectionPictureOptions& options);

/// The picture as an SVG document.
std::string writeSvg(const SectionPicture& picture);

} // namespace tesk

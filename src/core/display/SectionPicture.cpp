// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/SectionPicture.h"

#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tesk {

PlotMapping extentMapping(const NodeExtent& e, double left, double top, double right, double bottom)
{
    PlotMapping m;
    m.xmin = e.xmin;
    m.xmax = e.xmax > e.xmin ? e.xmax : e.xmin + 1.0;
    m.ymin = e.ymin;
    m.ymax = e.ymax > e.ymin ? e.ymax : e.ymin + 1.0;
    m.left = left;
    m.top = top;
    m.right = right;
    m.bottom = bottom;
    return m;
}

// Bands go in before isolines so that a painter replaying the items in order draws the lines over
// the fill.
void appendContours(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out)
{
    appendBands(engine, mapping, out);
    appendIsolines(engine, mapping, out);
}

// Builds one filled Polygons item per fill colour. Each band polygon is copied, mapped to pixels,
// into the item of its band. A painter then needs one call per colour rather than one per polygon.
// Items of colours that got no polygon are dropped.
void appendBands(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out)
{
    if (!engine.canDraw())
        return;
    const BandPolygons bands = engine.bands();
    const size_t nb = engine.fillColours().size();
    std::vector<PictureItem> perBand(nb);
    for (size_t k = 0; k < nb; ++k) {
        perBand[k].kind = PictureItem::Kind::Polygons;
        perBand[k].filled = true;
        perBand[k].fill = perBand[k].stroke = engine.fillColours()[k];
        perBand[k].strokeWidth = 0.5;
        // The leading 0 makes starts a list of offsets: polygon i of the item is points[starts[i],
        // starts[i+1]).
        perBand[k].starts.push_back(0);
    }
    for (size_t i = 0; i < bands.size(); ++i) {
        // A band index outside the colour list is clamped to its ends. With 5 colours, band -1
        // takes colour 0 and band 7 takes colour 4.
        const size_t k = static_cast<size_t>(std::clamp(bands.band[i], 0, static_cast<int>(nb) - 1));
        PictureItem& item = perBand[k];
        for (std::uint32_t p = bands.starts[i]; p < bands.starts[i + 1]; ++p)
            item.points.push_back(mapping.map(bands.points[p].x, bands.points[p].y));
        item.starts.push_back(static_cast<std::uint32_t>(item.points.size()));
    }
    for (PictureItem& item : perBand)
        if (!item.points.empty())
            out.push_back(std::move(item));
}

// minStep is squared once so that each distance test can compare squared lengths without a square
// root. Zero or a negative value turns thinning off.
void appendIsolines(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out,
                    double minStep, bool perLevel)
{
    const double minStep2 = minStep > 0 ? minStep * minStep : 0.0;
    if (!engine.canDraw())
        return;
    // A point is compared with the last point kept, not with the previous input point, so a run of
    // short steps adds up until it passes minStep. The first point is kept because nothing has
    // been kept yet. The last point is kept because of the i + 1 test. With minStep 1 and x at 0,
    // 0.4, 0.8, 1.3, 1.5, the kept points are 0, 1.3 and 1.5.
    auto addLine = [&](const std::vector<PlanePoint>& line, std::vector<PicturePoint>& points) {
        const size_t first = points.size();
        for (size_t i = 0; i < line.size(); ++i) {
            const PicturePoint p = mapping.map(line[i].x, line[i].y);
            if (minStep2 > 0 && points.size() > first && i + 1 < line.size()) {
                const PicturePoint& last = points.back();
                if ((p.x - last.x) * (p.x - last.x) + (p.y - last.y) * (p.y - last.y) < minStep2)
                    continue;
            }
            points.push_back(p);
        }
    };
    for (const LevelIsolines& li : engine.isolines()) {
        // In per-level mode all lines of a level share one Polylines item. starts gets one offset
        // per line plus the leading 0.
        if (perLevel) {
            PictureItem item;
            item.kind = PictureItem::Kind::Polylines;
            item.stroke = engine.isolineColours()[li.level];
            item.starts.reserve(li.lines.size() + 1);
            item.starts.push_back(0);
            for (const auto& line : li.lines) {
                addLine(line, item.points);
                item.starts.push_back(static_cast<std::uint32_t>(item.points.size()));
            }
            out.push_back(std::move(item));
            continue;
        }
        // Otherwise each line becomes its own Polyline item. writeSvg later skips any of these
        // left with fewer than 2 points.
        for (const auto& line : li.lines) {
            PictureItem item;
            item.kind = PictureItem::Kind::Polyline;
            item.stroke = engine.isolineColours()[li.level];
            item.points.reserve(line.size());
            addLine(line, item.points);
            out.push_back(std::move(item));
        }
    }
}

void rasterBands(const PseudoSectionEngine& engine, const PlotMapping& mapping, int width, int height,
                 std::span<std::uint32_t> pixels)
{
    // The call does nothing, and leaves the raster untouched, when the buffer is smaller than
    // width × height.
    if (!engine.canDraw() || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    const std::vector<double>& levels = engine.levels();
    const std::vector<ColourRef>& colours = engine.fillColours();
    if (levels.empty() || colours.empty())
        return;
    // Fill colours are packed once as opaque 0xAARRGGBB so the pixel loop only indexes them.
    std::vector<std::uint32_t> argb(colours.size());
    for (size_t k = 0; k < colours.size(); ++k)
        argb[k] = 0xFF000000u | (static_cast<std::uint32_t>(redOf(colours[k])) << 16) |
                  (static_cast<std::uint32_t>(greenOf(colours[k])) << 8) | static_cast<std::uint32_t>(blueOf(colours[k]));
    const int lastColour = static_cast<int>(argb.size()) - 1;
    // lower_bound gives the index of the first level not below v, and a value equal to a level
    // falls in the lower band. With levels {1, 2, 3}: v = 2 gives band 1, v = 2.5 gives band 2,
    // and v = 4 gives band 3. Bands past the colour list take the last colour.
    auto colourOf = [&](double v) {
        const int band = static_cast<int>(std::lower_bound(levels.begin(), levels.end(), v) - levels.begin());
        return argb[static_cast<size_t>(std::min(band, lastColour))];
    };
    const auto& nodes = engine.nodes();
    for (const Triangle& t : engine.triangles()) {
        PicturePoint p[3];
        double v[3];
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            const dVertex3d& node = nodes[static_cast<size_t>(t.v[k])];
            p[k] = mapping.map(node.x, node.y);
            v[k] = node.value;
            finite = finite && std::isfinite(p[k].x) && std::isfinite(p[k].y) && std::isfinite(v[k]);
        }
        // This is twice the signed area in pixel space. Triangles that collapse to zero area are
        // skipped, so 1 / area is never taken of 0.
        const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (!finite || area == 0.0)
            continue;
        // The box bounds the pixels whose centre (index + 0.5) can fall inside the triangle. It is
        // clamped to the raster, so off-screen parts cost nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}) - 0.5)));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}) - 0.5)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}) - 0.5)));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}) - 0.5)));
        const double inv = 1.0 / area;
        for (int iy = y0; iy <= y1; ++iy) {
            const double cy = iy + 0.5;
            std::uint32_t* line = pixels.data() + static_cast<size_t>(iy) * static_cast<size_t>(width);
            for (int ix = x0; ix <= x1; ++ix) {
                const double cx = ix + 0.5;
                // Barycentric weights; all of one sign inside whatever the winding.
                const double w0 = ((p[1].x - cx) * (p[2].y - cy) - (p[2].x - cx) * (p[1].y - cy)) * inv;
                const double w1 = ((p[2].x - cx) * (p[0].y - cy) - (p[0].x - cx) * (p[2].y - cy)) * inv;
                const double w2 = 1.0 - w0 - w1;
                // A centre on an edge has a zero weight and is still filled. A pixel on a shared
                // edge is therefore written by both triangles, and the later one wins.
                if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0)
                    continue;
                // The value is interpolated linearly from the three node values at the pixel
                // centre, then turned into its band colour.
                line[ix] = colourOf(w0 * v[0] + w1 * v[1] + w2 * v[2]);
            }
        }
    }
}

// Nodes with a non-finite position are skipped. The item is appended even when it ends up with no
// points.
void appendGridPoints(const PseudoSectionEngine& engine, const PlotMapping& mapping, std::vector<PictureItem>& out)
{
    PictureItem item;
    item.kind = PictureItem::Kind::Circles;
    item.radius = 1.5;
    item.filled = true;
    item.fill = item.stroke = colour::Black;
    for (const dVertex3d& node : engine.nodes())
        if (std::isfinite(node.x) && std::isfinite(node.y))
            item.points.push_back(mapping.map(node.x, node.y));
    out.push_back(std::move(item));
}

// This is a linear scan over all nodes. The strict < keeps the earliest node when two are equally
// near. The equality case lets a node lying exactly on the radius count when no nearer node was
// found. With radius 3, a lone node at distance 3 returns its index.
int nodeAtPixel(const PseudoSectionEngine& engine, const PlotMapping& mapping, double px, double py, double radius)
{
    int best = -1;
    double bestD2 = radius * radius;
    const auto& nodes = engine.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!std::isfinite(nodes[i].x) || !std::isfinite(nodes[i].y))
            continue;
        const PicturePoint p = mapping.map(nodes[i].x, nodes[i].y);
        const double d2 = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py);
        if (d2 < bestD2 || (best < 0 && d2 == bestD2)) {
            bestD2 = d2;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Cells are appended first and the frame after them, so the outline is painted over the cell
// edges. Each tick runs outward from the right edge by tickLength. A label follows only when
// labelShown is set.
void appendColourBar(const ColourBarModel& bar, std::vector<PictureItem>& out)
{
    for (const ColourBarCell& cell : bar.cells) {
        PictureItem r;
        r.kind = PictureItem::Kind::Rect;
        r.points = {{bar.left, cell.top}, {bar.right, cell.bottom}};
        r.filled = true;
        r.fill = cell.colour;
        r.stroked = false;
        out.push_back(std::move(r));
    }
    PictureItem frame;
    frame.kind = PictureItem::Kind::Rect;
    frame.points = {{bar.left, bar.top}, {bar.right, bar.bottom}};
    frame.stroke = colour::Black;
    out.push_back(std::move(frame));
    for (const ColourBarTick& tick : bar.ticks) {
        PictureItem t;
        t.kind = PictureItem::Kind::Line;
        t.points = {{bar.right, tick.y}, {bar.right + bar.tickLength, tick.y}};
        t.stroke = tick.colour;
        out.push_back(std::move(t));
        if (!tick.labelShown)
            continue;
        PictureItem label;
        label.kind = PictureItem::Kind::Text;
        label.points = {{bar.labelX, tick.y}};
        label.text = tick.text;
        label.stroke = colour::Black;
        out.push_back(std::move(label));
    }
}

// Example: v = 10, offset -2, scale -0.5 gives (8) × 0.5 = 4, negated to -4.
double axisLabelValue(double v, double offset, double scale)
{
    const double r = (v + offset) * std::fabs(scale);
    return scale < 0 ? -r : r;
}

// The step is the smallest of 1, 2, 5 or 10 times a power of ten that reaches (hi - lo) / target.
// With lo 0, hi 37 and target 8: raw is 4.625, mag is 1 and step is 5, so ticks fall at 0, 5, …,
// 35. The loop stops after 1000 ticks at most.
std::vector<AxisTick> axisTicks(double lo, double hi, int target, double offset, double scale)
{
    std::vector<AxisTick> ticks;
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || target < 1)
        return ticks;
    const double raw = (hi - lo) / target;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * mag >= raw) {
            step = f * mag;
            break;
        }
    // The 1e-9 slack keeps a lo that sits on a multiple of step, but rounds just above it, from
    // losing its tick. The same slack at hi keeps the last tick.
    const double first = std::ceil(lo / step - 1e-9) * step;
    for (int i = 0; i < 1000; ++i) {
        const double v = first + i * step;
        if (v > hi + step * 1e-9)
            break;
        double label = axisLabelValue(v, offset, scale);
        // Labels within rounding of zero are forced to exactly 0 so that they do not print as tiny
        // or negative numbers.
        if (std::fabs(label) < step * 1e-9)
            label = 0.0;
        ticks.push_back({v, CompactNumber(label, 0, true)});
    }
    return ticks;
}

PictureItem textItem(double x, double y, std::string text, int anchor, double size, bool vertical)
{
    PictureItem item;
    item.kind = PictureItem::Kind::Text;
    item.points = {{x, y}};
    item.text = std::move(text);
    item.anchor = anchor;
    item.fontSize = size;
    item.vertical = vertical;
    return item;
}

PictureItem lineItem(double x0, double y0, double x1, double y1)
{
    PictureItem item;
    item.kind = PictureItem::Kind::Line;
    item.points = {{x0, y0}, {x1, y1}};
    return item;
}

// Padding around the plot rectangle: the left edge gets 45 px more for the vertical tick labels.
// The top gets 28 px with a title and 10 px without one. When the colour bar is shown, the right
// margin is at least 70 px. The bottom gets 30 px for the horizontal labels.
SectionPicture drawSection(const PseudoSectionEngine& engine, const SectionPictureOptions& o)
{
    const ContourSettings& s = engine.settings();
    SectionPicture pic;
    pic.width = o.width;
    pic.height = o.height;
    const double left = s.marginLeft + 45.0;
    const double top = s.marginTop + (o.title.empty() ? 10.0 : 28.0);
    const double right = o.width - std::max(s.marginRight, s.colourBarVisible ? 70 : 0);
    const double bottom = o.height - s.marginBottom - 30.0;
    // If the plot rectangle would be 10 px or less in either direction, the picture keeps its size
    // but has no items.
    if (!(right > left + 10) || !(bottom > top + 10))
        return pic;
    const NodeExtent& e = engine.extent();
    const PlotMapping m = extentMapping(e, left, top, right, bottom);
    auto& items = pic.items;
    // Items are replayed in order, so what is appended later lies on top. The order is bands,
    // isolines, grid points, frame, ticks and captions, title, then the colour bar.
    appendContours(engine, m, items);
    if (s.gridPointsVisible && engine.nodes().size() >= 3)
        appendGridPoints(engine, m, items);

    PictureItem frame;
    frame.kind = PictureItem::Kind::Rect;
    frame.points = {{left, top}, {right, bottom}};
    frame.stroke = colour::Black;
    items.push_back(frame);
    auto text = [&](double x, double y, std::string t, int anchor, double size, bool vertical = false) {
        items.push_back(textItem(x, y, std::move(t), anchor, size, vertical));
    };
    auto line = [&](double x0, double y0, double x1, double y1) { items.push_back(lineItem(x0, y0, x1, y1)); };
    if (engine.nodes().size() >= 3) {
        for (const AxisTick& t : axisTicks(m.xmin, m.xmax, 8, o.xOffset, o.xScale)) {
            // Only the x of the mapped point is used, so any y would serve here.
            const double x = m.map(t.value, m.ymin).x;
            line(x, bottom, x, bottom + 4);
            text(x, bottom + 12, t.text, 1, 8);
        }
        for (const AxisTick& t : axisTicks(m.ymin, m.ymax, 5, o.yOffset, o.yScale)) {
            // ymin maps to the top edge, so vertical tick values grow downwards.
            const double y = m.map(m.xmin, t.value).y;
            line(left - 4, y, left, y);
            text(left - 6, y, t.text, 2, 8);
        }
    }
    text((left + right) / 2, o.height - 10, o.xCaption, 1, 9);
    // The vertical caption is centred at x = 14 and turned anticlockwise about its anchor, as
    // writeSvg renders vertical text.
    text(14, (top + bottom) / 2, o.yCaption, 1, 9, true);
    if (!o.title.empty())
        text((left + right) / 2, 14, o.title, 1, 11);
    // The colour bar starts at the plot's right edge, inside the space reserved above. It is built
    // from the same levels and colours as the bands.
    if (s.colourBarVisible && engine.nodes().size() >= 2 && engine.canDraw()) {
        const ColourBarModel bar = colourBarModel(engine.levels(), engine.fillColours(), engine.isolineColours(),
                                                  right, top, bottom, o.labelHeight);
        appendColourBar(bar, items);
    }
    return pic;
}

namespace {

// Formats the colour as lowercase "#rrggbb".
std::string colourText(ColourRef c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
    return buf;
}

// Prints with two decimals, then trims trailing zeros and a bare point. Trimming stops at the
// point, so 100.00 gives "100". Also 3.10 gives "3.1", and -0.001 becomes "-0", which is returned
// as "0".
std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string escaped(const std::string& t)
{
    std::string out;
    for (char ch : t) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// The fill attribute is always written, as "none" when the item is not filled, so SVG's default
// black fill never applies. Stroke attributes appear only for stroked items.
std::string paint(const PictureItem& item)
{
    std::string s = " fill=\"" + (item.filled ? colourText(item.fill) : std::string("none")) + "\"";
    if (item.stroked)
        s += " stroke=\"" + colourText(item.stroke) + "\" stroke-width=\"" + num(item.strokeWidth) + "\"";
    return s;
}

} // namespace

// A full-size background rectangle comes first. Every item after it is written in picture order.
std::string writeSvg(const SectionPicture& pic)
{
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(pic.width) + "\" height=\"" +
           num(pic.height) + "\" viewBox=\"0 0 " + num(pic.width) + " " + num(pic.height) + "\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + num(pic.width) + "\" height=\"" + num(pic.height) + "\" fill=\"" +
           colourText(pic.background) + "\"/>\n";
    for (const PictureItem& item : pic.items) {
        switch (item.kind) {
        case PictureItem::Kind::Polygons: {
            // All polygons of the item go into one path, each as its own M…L…Z subpath, so they
            // share one fill and stroke.
            out += "<path stroke-linejoin=\"round\"" + paint(item) + " d=\"";
            for (size_t i = 0; i + 1 < item.starts.size(); ++i) {
                for (std::uint32_t p = item.starts[i]; p < item.starts[i + 1]; ++p)
                    out += (p == item.starts[i] ? "M" : "L") + num(item.points[p].x) + " " + num(item.points[p].y);
                out += "Z";
            }
            out += "\"/>\n";
            break;
        }
        case PictureItem::Kind::Polyline: {
            if (item.points.size() < 2)
                break;
            out += "<polyline fill=\"none\" stroke=\"" + colourText(item.stroke) + "\" stroke-width=\"" +
                   num(item.strokeWidth) + "\" points=\"";
            for (size_t p = 0; p < item.points.size(); ++p)
                out += (p ? " " : "") + num(item.points[p].x) + "," + num(item.points[p].y);
            out += "\"/>\n";
            break;
        }
        case PictureItem::Kind::Polylines: {
            out += "<path fill=\"none\" stroke=\"" + colourText(item.stroke) + "\" stroke-width=\"" +
                   num(item.strokeWidth) + "\" d=\"";
            // This is like Polygons but with no Z, so each subpath stays open.
            for (size_t i = 0; i + 1 < item.starts.size(); ++i)
                for (std::uint32_t p = item.starts[i]; p < item.starts[i + 1]; ++p)
                    out += (p == item.starts[i] ? "M" : "L") + num(item.points[p].x) + " " + num(item.points[p].y);
            out += "\"/>\n";
            break;
        }
        case PictureItem::Kind::Rect: {
            const PicturePoint a = item.points[0], b = item.points[1];
            // Width and height come from the two corners. They are negative if points[1] is not
            // below and right of points[0].
            out += "<rect x=\"" + num(a.x) + "\" y=\"" + num(a.y) + "\" width=\"" + num(b.x - a.x) + "\" height=\"" +
                   num(b.y - a.y) + "\"" + paint(item) + "/>\n";
            break;
        }
        case PictureItem::Kind::Line:
            out += "<line x1=\"" + num(item.points[0].x) + "\" y1=\"" + num(item.points[0].y) + "\" x2=\"" +
                   num(item.points[1].x) + "\" y2=\"" + num(item.points[1].y) + "\" stroke=\"" +
                   colourText(item.stroke) + "\" stroke-width=\"" + num(item.strokeWidth) + "\"/>\n";
            break;
        case PictureItem::Kind::Text: {
            static const char* anchors[] = {"start", "middle", "end"};
            const PicturePoint p = item.points[0];
            // Font size is converted from points to pixels at 4/3: 8 pt becomes "10.67px". An
            // anchor outside 0–2 is clamped.
            out += "<text x=\"" + num(p.x) + "\" y=\"" + num(p.y) + "\" font-family=\"sans-serif\" font-size=\"" +
                   num(item.fontSize * 4.0 / 3.0) + "px\" text-anchor=\"" + anchors[std::clamp(item.anchor, 0, 2)] +
                   "\" dominant-baseline=\"central\" fill=\"" + colourText(item.stroke) + "\"";
            if (item.vertical)
                out += " transform=\"rotate(-90 " + num(p.x) + " " + num(p.y) + ")\"";
            out += ">" + escaped(item.text) + "</text>\n";
            break;
        }
        case PictureItem::Kind::Circles:
            // Circles share one group so the fill and stroke are written once for all of them.
            out += "<g" + paint(item) + ">\n";
            for (const PicturePoint& p : item.points)
                out += "<circle cx=\"" + num(p.x) + "\" cy=\"" + num(p.y) + "\" r=\"" + num(item.radius) + "\"/>\n";
            out += "</g>\n";
            break;
        }
    }
    out += "</svg>\n";
    return out;
}

} // namespace tesk

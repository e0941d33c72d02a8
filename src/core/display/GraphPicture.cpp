// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/GraphPicture.h"

#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tesk {

namespace {

// A pixel rectangle with y growing downwards. contains allows 0.5 pixel of slack so that points on
// the frame are kept.
struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool contains(const PicturePoint& p, double slack = 0.5) const
    {
        return p.x >= left - slack && p.x <= right + slack && p.y >= top - slack && p.y <= bottom + slack;
    }
};

// Liang-Barsky: trims segment a-b to the rectangle; false when nothing is left.
bool clipSegment(PicturePoint& a, PicturePoint& b, const Rect& r)
{
    // The p/q pairs are for the left, right, top and bottom edges. When p is 0 the segment is
    // parallel to that edge and lies wholly outside it if q < 0. t0 is the latest entry and t1 the
    // earliest exit. Example: a (0,5), b (20,5) with left 10 gives t = -10 / -20 = 0.5, so a
    // becomes (10,5).
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The original a is kept because b is computed from it after a may already have been moved.
    const PicturePoint a0 = a;
    if (t0 > 0)
        a = {a0.x + t0 * dx, a0.y + t0 * dy};
    if (t1 < 1)
        b = {a0.x + t1 * dx, a0.y + t1 * dy};
    return true;
}

// The value axis: logarithmic values are drawn at their decimal logarithm.
struct ValueAxis {
    bool log = false;
    // A log axis accepts only positive values, since log10 of the rest is not finite.
    bool usable(double v) const { return std::isfinite(v) && (!log || v > 0); }
    double at(double v) const { return log ? std::log10(v) : v; }
};

struct Frame {
    Rect plot;
    PlotMapping map; // x in data units, y in axis units (log10 on a log axis)
    ValueAxis axis;
    PicturePoint pixel(double x, double y) const { return map.map(x, axis.at(y)); }
};

// Ticks of a log axis over [lo, hi] (values): 1, 2, 5 per decade when few decades are shown,
// decades only when many; a plain linear choice when the range holds fewer than two of them.
std::vector<AxisTick> logTicks(double lo, double hi)
{
    std::vector<AxisTick> ticks;
    // d0 and d1 are whole decades enclosing the range. Beyond 15 decades only every step-th decade
    // is ticked. Example: lo 3, hi 400 give decades 0 ... 3 with 1, 2 and 5; within range that
    // leaves 5, 10, 20, 50, 100, 200.
    const int d0 = static_cast<int>(std::floor(std::log10(lo))), d1 = static_cast<int>(std::ceil(std::log10(hi)));
    const int decades = d1 - d0;
    const int step = std::max(1, decades / 8);
    for (int d = d0; d <= d1; d += step)
        for (double m : decades <= 3 ? std::vector<double>{1, 2, 5} : std::vector<double>{1}) {
            const double v = m * std::pow(10.0, d);
            // The relative tolerance of 1e-12 keeps ticks that equal a range end but differ from
            // it by rounding.
            if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12))
                ticks.push_back({v, CompactNumber(v, 0, true)});
        }
    // A range within one decade may hold fewer than two of these, so it is ticked linearly.
    if (ticks.size() < 2)
        ticks = axisTicks(lo, hi, 4, 0.0, 1.0);
    return ticks;
}

void appendAxes(std::vector<PictureItem>& items, const Frame& f, const std::vector<AxisTick>& xTicks,
                const std::vector<AxisTick>& yTicks)
{
    const Rect& r = f.plot;
    for (const AxisTick& t : xTicks) {
        // Only x matters, so the y passed is 0.
        const double x = f.map.map(t.value, 0).x;
        items.push_back(lineItem(x, r.bottom, x, r.bottom + 4));
        items.push_back(textItem(x, r.bottom + 12, t.text, 1, 8));
    }
    for (const AxisTick& t : yTicks) {
        const double y = f.pixel(r.left, t.value).y;
        // On a log axis a linear fallback tick at 0 or below maps to a non-finite pixel, so it is
        // skipped.
        if (!std::isfinite(y))
            continue;
        items.push_back(lineItem(r.left - 4, y, r.left, y));
        items.push_back(textItem(r.left - 6, y, t.text, 2, 8));
    }
}

PictureItem frameItem(const Rect& r)
{
    PictureItem frame;
    frame.kind = PictureItem::Kind::Rect;
    frame.points = {{r.left, r.top}, {r.right, r.bottom}};
    frame.stroke = colour::Black;
    return frame;
}

// The visible pieces of a curve's line in pixels, one run per unbroken stretch.
std::vector<std::vector<PicturePoint>> curveRuns(const GraphCurve& curve, const Frame& f)
{
    std::vector<std::vector<PicturePoint>> runs;
    const auto& pts = curve.points;
    // A segment may extend the last run only while open is true.
    bool open = false; // the last run ends at the unclipped pixel of point k
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const bool broken = k < curve.breakAfter.size() && curve.breakAfter[k];
        // A break flag after point k, or an end unusable on this axis, ends the current run
        // without drawing the segment.
        if (broken || !f.axis.usable(pts[k].y) || !f.axis.usable(pts[k + 1].y)) {
            open = false;
            continue;
        }
        PicturePoint a = f.pixel(pts[k].x, pts[k].y), b = f.pixel(pts[k + 1].x, pts[k + 1].y);
        const PicturePoint a0 = a, b0 = b;
        if (!clipSegment(a, b, f.plot)) {
            open = false;
            continue;
        }
        // A new run starts unless the previous segment ended unclipped and this one starts
        // unclipped. Example: three points inside the plot make one run of three points; a segment
        // that leaves the plot closes its run at the frame.
        if (!open || a.x != a0.x || a.y != a0.y)
            runs.push_back({a});
        runs.back().push_back(b);
        open = b.x == b0.x && b.y == b0.y;
    }
    return runs;
}

// Dotted lines: short dashes along each run.
void dashRuns(const std::vector<std::vector<PicturePoint>>& runs, PictureItem& item, double on, double off)
{
    // Each dash becomes its own two-point polyline in starts. The phase restarts at each run but
    // carries over from segment to segment within it.
    item.starts.push_back(0);
    for (const auto& run : runs) {
        double phase = 0.0; // distance into the current on+off period
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            const double dx = run[i + 1].x - run[i].x, dy = run[i + 1].y - run[i].y;
            const double len = std::hypot(dx, dy);
            double s = 0.0;
            while (s < len) {
                const double period = on + off;
                // left is what remains of the current dash or gap. Example: on 2, off 3 and a
                // segment of length 6 draw 0–2, skip 2–5 and draw 5–6. Phase 1 then carries into
                // the next segment, which draws one more unit first.
                const double left = (phase < on ? on : period) - phase;
                if (left < 1e-9) {
                    // Rounding left the phase on a boundary: step over it.
                    phase = phase < on ? on : 0.0;
                    continue;
                }
                const double e = std::min(len, s + left);
                if (phase < on) {
                    item.points.push_back({run[i].x + dx * s / len, run[i].y + dy * s / len});
                    item.points.push_back({run[i].x + dx * e / len, run[i].y + dy * e / len});
                    item.starts.push_back(static_cast<std::uint32_t>(item.points.size()));
                }
                // fmod keeps the phase within one period, below on + off.
                phase = std::fmod(phase + (e - s), period);
                s = e;
            }
        }
    }
}

void appendLine(std::vector<PictureItem>& items, const GraphCurve& curve, const Frame& f, const CurveStyle& style,
                bool dotted)
{
    const auto runs = curveRuns(curve, f);
    if (runs.empty())
        return;
    PictureItem item;
    item.kind = PictureItem::Kind::Polylines;
    item.stroke = style.line;
    item.strokeWidth = style.options.lineWidth;
    if (dotted) {
        dashRuns(runs, item, 2.0, 3.0);
    } else {
        item.starts.push_back(0);
        for (const auto& run : runs) {
            item.points.insert(item.points.end(), run.begin(), run.end());
            item.starts.push_back(static_cast<std::uint32_t>(item.points.size()));
        }
    }
    // Only items with at least one segment are added.
    if (item.points.size() >= 2)
        items.push_back(std::move(item));
}

void appendMarkers(std::vector<PictureItem>& items, const std::vector<PicturePoint>& at, const CurveStyle& style,
                   double outline)
{
    const SeriesOptions& o = style.options;
    // The marker name "none" draws no markers.
    if (at.empty() || o.marker == "none")
        return;
    PictureItem item;
    item.filled = true;
    item.fill = style.fill;
    item.stroke = style.border;
    item.strokeWidth = outline;
    // The size is at least 1 pixel; it is the radius or half side of each marker. Names other than
    // "circle" and "triangle" give squares.
    const double r = std::max(o.markerSize, 1);
    if (o.marker == "circle") {
        item.kind = PictureItem::Kind::Circles;
        item.radius = r;
        item.points = at;
    } else {
        item.kind = PictureItem::Kind::Polygons;
        item.starts.push_back(0);
        for (const PicturePoint& p : at) {
            if (o.marker == "triangle") // pointing right
                item.points.insert(item.points.end(), {{p.x - r, p.y - r}, {p.x + r, p.y}, {p.x - r, p.y + r}});
            else
                item.points.insert(item.points.end(),
                                   {{p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x + r, p.y + r}, {p.x - r, p.y + r}});
            item.starts.push_back(static_cast<std::uint32_t>(item.points.size()));
        }
    }
    items.push_back(std::move(item));
}

void appendCurveMarkers(std::vector<PictureItem>& items, const GraphCurve& curve, const Frame& f,
                        const CurveStyle& style)
{
    // Only points usable on the axis and inside the plot get markers. Selected ones are added
    // later with a 3-pixel outline, so they lie on top.
    std::vector<PicturePoint> plain, selected;
    for (const GraphPoint& p : curve.points) {
        if (!f.axis.usable(p.y))
            continue;
        const PicturePoint px = f.pixel(p.x, p.y);
        if (f.plot.contains(px))
            (p.selected ? selected : plain).push_back(px);
    }
    appendMarkers(items, plain, style, 1.0);
    appendMarkers(items, selected, style, 3.0);
}

bool isVisible(const std::vector<bool>& visible, size_t c)
{
    // Curves beyond the visibility list count as visible. Twin curves are looked up with the same
    // index as main curves.
    return c >= visible.size() || visible[c];
}

// Crude text width for layout: the picture carries no font metrics.
double textWidth(const std::string& t, double size)
{
    // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) are counted, so a multi-byte
    // character counts once. Each counts 0.6 of the font size.
    size_t chars = 0;
    for (unsigned char ch : t)
        chars += (ch & 0xC0) != 0x80;
    return static_cast<double>(chars) * size * 0.6;
}

} // namespace

SectionPicture drawGraphs(const GraphPlan& plan, const MultiGraph& main, const GraphPictureOptions& o)
{
    SectionPicture pic;
    pic.width = o.width;
    pic.height = o.height;
    if (!plan.draw)
        return pic;
    const size_t n = plan.main.size();
    MultiGraph mainSet = main;
    // curveCount is set to the plan's curve count before the styles are rebuilt, and styles[c] is
    // then read for every plan curve c; the same holds for the twin styles.
    mainSet.curveCount = static_cast<int>(n);
    const std::vector<CurveStyle> styles = RebuildCurves(mainSet);
    MultiGraph twinSet = o.twin ? *o.twin : MultiGraph{};
    twinSet.curveCount = static_cast<int>(plan.twin.size());
    const std::vector<CurveStyle> twinStyles = RebuildCurves(twinSet);

    std::vector<size_t> legend;
    double legendWidth = 0.0;
    for (size_t c = 0; c < n; ++c)
        if (plan.main[c].inLegend && isVisible(o.curveVisible, c)) {
            legend.push_back(c);
            // 36 pixels cover the line sample and gaps before the title. The width is then raised
            // to 60 and finally limited by legendMaxWidth, which wins when it is smaller.
            legendWidth = std::max(legendWidth, 36.0 + textWidth(plan.main[c].title, 8));
        }
    legendWidth = legend.empty() ? 0.0 : std::min(std::max(legendWidth, 60.0), o.legendMaxWidth);

    Frame f;
    f.axis.log = plan.logValueAxis;
    // The plot keeps 60 pixels on the left for value labels and 12 or 30 at the top depending on
    // the title. The right margin is 15, plus the legend and a 10-pixel gap, and the bottom margin
    // is 40. Example: width 600 and legend 100 put the right edge at 475.
    f.plot = {60.0, plan.title.empty() ? 12.0 : 30.0, o.width - 15.0 - (legend.empty() ? 0.0 : legendWidth + 10.0),
              o.height - 40.0};
    const Rect& r = f.plot;
    // A plot 10 pixels or less in either direction gives a picture with no items.
    if (!(r.right > r.left + 10) || !(r.bottom > r.top + 10))
        return pic;

    // Value range of the drawn points unless held.
    double lo = 0, hi = 0;
    bool any = false;
    // The range covers the visible curves of both the main and the twin set.
    for (const auto* curves : {&plan.main, &plan.twin})
        for (size_t c = 0; c < curves->size(); ++c) {
            if (!isVisible(o.curveVisible, c))
                continue;
            for (const GraphPoint& p : (*curves)[c].points)
                if (f.axis.usable(p.y)) {
                    lo = any ? std::min(lo, p.y) : p.y;
                    hi = any ? std::max(hi, p.y) : p.y;
                    any = true;
                }
        }
    // A fixed range is used only when valueMax exceeds valueMin and valueMin is usable (positive
    // on a log axis).
    if (o.valueMax > o.valueMin && f.axis.usable(o.valueMin)) {
        lo = o.valueMin;
        hi = o.valueMax;
    } else if (!any) {
        lo = f.axis.log ? 1.0 : 0.0;
        hi = 10.0;
    } else {
        // A flat range is widened. Example: all values 5 give 4 ... 6 on a linear axis and 2.5 ...
        // 10 on a log axis.
        if (hi == lo) {
            lo = f.axis.log ? lo / 2 : lo - 1;
            hi = f.axis.log ? hi * 2 : hi + 1;
        }
        // A little room so that markers at the ends are drawn whole.
        const double pad = (f.axis.at(hi) - f.axis.at(lo)) * 0.03;
        lo = f.axis.log ? std::pow(10.0, std::log10(lo) - pad) : lo - pad;
        hi = f.axis.log ? std::pow(10.0, std::log10(hi) + pad) : hi + pad;
    }
    double xlo = plan.xMin, xhi = plan.xMax;
    if (!(xhi > xlo)) {
        xlo -= 1;
        xhi += 1;
    }
    f.map.xmin = xlo;
    f.map.xmax = xhi;
    // Values grow upwards: the top of the plot is the largest.
    f.map.ymin = f.axis.at(hi);
    f.map.ymax = f.axis.at(lo);
    f.map.left = r.left;
    f.map.right = r.right;
    f.map.top = r.top;
    f.map.bottom = r.bottom;

    auto& items = pic.items;
    // Twin curves are drawn first and dotted, so main curves lie on top; the frame and axes follow
    // the curves.
    for (size_t c = 0; c < plan.twin.size(); ++c)
        if (isVisible(o.curveVisible, c)) {
            appendLine(items, plan.twin[c], f, twinStyles[c], true);
            appendCurveMarkers(items, plan.twin[c], f, twinStyles[c]);
        }
    for (size_t c = 0; c < n; ++c)
        if (isVisible(o.curveVisible, c)) {
            appendLine(items, plan.main[c], f, styles[c], false);
            appendCurveMarkers(items, plan.main[c], f, styles[c]);
        }
    items.push_back(frameItem(r));
    appendAxes(items, f, axisTicks(xlo, xhi, 8, plan.labelOffset, 1.0),
               f.axis.log ? logTicks(lo, hi) : axisTicks(lo, hi, 6, 0.0, 1.0));
    items.push_back(textItem((r.left + r.right) / 2, o.height - 10, plan.xCaption, 1, 9));
    items.push_back(textItem(14, (r.top + r.bottom) / 2, plan.yCaption, 1, 9, true));
    if (!plan.title.empty())
        items.push_back(textItem((r.left + r.right) / 2, 14, plan.title, 1, 11));

    if (!legend.empty()) {
        const double lineHeight = 12.0;
        const Rect box{r.right + 10.0, r.top, r.right + 10.0 + legendWidth, 0.0};
        // fit is the number of 12-pixel lines that fit. When the entries overflow, the last line
        // is kept for "+k". Example: a plot 100 high gives fit 7; 10 entries show 6 titles and
        // "+4".
        const size_t fit = static_cast<size_t>(std::max(1.0, std::floor((r.bottom - r.top - 6.0) / lineHeight)));
        const size_t shown = legend.size() <= fit ? legend.size() : fit - 1;
        const size_t lines = shown + (shown < legend.size() ? 1 : 0);
        PictureItem frame = frameItem({box.left, box.top, box.right, box.top + 6.0 + lineHeight * lines});
        frame.filled = true;
        frame.fill = colour::White;
        items.push_back(frame);
        for (size_t k = 0; k < shown; ++k) {
            const size_t c = legend[k];
            const double y = box.top + 3.0 + lineHeight * (k + 0.5);
            PictureItem sample = lineItem(box.left + 4, y, box.left + 22, y);
            sample.stroke = styles[c].line;
            // The legend sample uses at least 1 pixel even for curves drawn with zero width.
            sample.strokeWidth = std::max(styles[c].options.lineWidth, 1.0);
            items.push_back(sample);
            // The marker sits in the middle of the 18-pixel sample line.
            appendMarkers(items, {{box.left + 13, y}}, styles[c], 1.0);
            items.push_back(textItem(box.left + 28, y, plan.main[c].title, 0, 8));
        }
        if (shown < legend.size())
            items.push_back(textItem(box.left + 6, box.top + 3.0 + lineHeight * (shown + 0.5),
                                     "+" + std::to_string(legend.size() - shown), 0, 8));
    }
    return pic;
}

SectionPicture drawSchemePicture(const SchemePlan& plan, const SchemePictureOptions& o)
{
    SectionPicture pic;
    pic.width = o.width;
    pic.height = o.height;
    if (!plan.draw)
        return pic;
    const Rect r{60.0, plan.title.empty() ? 12.0 : 30.0, o.width - 20.0, o.height - 40.0};
    if (!(r.right > r.left + 10) || !(r.bottom > r.top + 10))
        return pic;
    double xlo = plan.xMin, xhi = plan.xMax, dlo = 0.0, dhi = 0.0;
    // The depth range starts from 0, so it always includes 0.
    bool any = false;
    for (const ArraySchemePoint& p : plan.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.depth))
            continue;
        dlo = std::min(dlo, p.depth);
        dhi = std::max(dhi, p.depth);
        // The x range comes from the points only when the plan gives none.
        if (!(plan.xMax > plan.xMin)) {
            xlo = any ? std::min(xlo, p.x) : p.x;
            xhi = any ? std::max(xhi, p.x) : p.x;
        }
        any = true;
    }
    if (!(xhi > xlo)) {
        xlo -= 1;
        xhi += 1;
    }
    // The deepest point gets 5 % room below it. Example: depths 0 ... 20 give 21; with no depth
    // above 0 the range is 0 ... 1.
    dhi = dhi > dlo ? dhi + (dhi - dlo) * 0.05 : dlo + 1.0;
    PlotMapping m;
    m.xmin = xlo;
    m.xmax = xhi;
    m.ymin = dlo; // depth grows downwards
    m.ymax = dhi;
    m.left = r.left;
    m.right = r.right;
    m.top = r.top;
    m.bottom = r.bottom;

    auto& items = pic.items;
    // One item per outline colour and size keeps the picture small.
    std::map<std::pair<bool, double>, PictureItem> markers;
    for (const ArraySchemePoint& p : plan.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.depth))
            continue;
        const PicturePoint px = m.map(p.x, p.depth);
        if (!r.contains(px))
            continue;
        // A point without a positive size uses the default marker size.
        const double radius = p.size > 0 ? p.size : o.defaultMarkerSize;
        PictureItem& item = markers[{p.selected, radius}];
        item.kind = PictureItem::Kind::Circles;
        item.radius = radius;
        item.stroke = p.selected ? colour::Blue : colour::Red;
        item.points.push_back(px);
    }
    for (auto& [key, item] : markers)
        items.push_back(std::move(item));
    items.push_back(frameItem(r));
    Frame f;
    f.plot = r;
    f.map = m;
    // The depth axis gets 5 linear ticks and the x axis 8, shifted by labelOffset.
    appendAxes(items, f, axisTicks(xlo, xhi, 8, plan.labelOffset, 1.0), axisTicks(dlo, dhi, 5, 0.0, 1.0));
    items.push_back(textItem((r.left + r.right) / 2, o.height - 10, "X,m", 1, 9));
    items.push_back(textItem(14, (r.top + r.bottom) / 2, "sp,m", 1, 9, true));
    if (!plan.title.empty())
        items.push_back(textItem((r.left + r.right) / 2, 14, plan.title, 1, 11));
    return pic;
}

} // namespace tesk

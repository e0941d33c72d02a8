// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/GraphView.h"

#include "core/model/Placement.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tesk {

namespace {

// A value counts as placed only when it is finite and not the no-value marker. Every coordinate,
// index or flag read below goes through this test before it is used.
bool placed(double v)
{
    return std::isfinite(v) && !isNoValue(v);
}

// The marker rule reads the low byte of the flag.
bool selectedFlag(double flag)
{
    // A flag of 256.0 rounds to 256, whose low byte is 0, so its point gets the unselected marker.
    // The selection editors below use isSelected, which counts the same flag as selected because
    // it is non-zero.
    return placed(flag) && (std::llround(flag) & 0xFF) != 0;
}
bool isSelected(double flag)
{
    // Any placed non-zero flag counts as selected. The rectangle and brush editors use this to
    // count real changes before they write 1 or 0.
    return placed(flag) && flag != 0;
}

// Index of a list held in a row column, -1 when the column holds none in range.
int indexIn(double v, size_t size)
{
    if (!placed(v))
        return -1;
    // Rounds to the nearest integer, so 2.6 gives index 3 and -0.4 gives 0. Anything outside [0,
    // size) gives -1, which callers skip.
    const long long i = std::llround(v);
    return i >= 0 && i < static_cast<long long>(size) ? static_cast<int>(i) : -1;
}

// Types 0 and 1 plot against GraphX and type 3 against SourceMid. Every other clamped type, 2 and
// 4, plots against Spacing.
int xColumn(int graphType)
{
    switch (graphType) {
    case 0:
    case 1:
        return col::GraphX;
    case 3:
        return col::SourceMid;
    default:
        return col::Spacing;
    }
}

// Must agree with graphCurveColumn: each row's curve column is checked against this count. Levels
// serve type 0, source pairs types 1 and 2, and receiver pairs the rest.
size_t curveCountOf(const Document& doc, int graphType)
{
    switch (graphType) {
    case 0:
        return doc.levels.size();
    case 1:
    case 2:
        return doc.sourcePairs.size();
    default:
        return doc.receiverPairs.size();
    }
}

std::string pairTitle(const Document& doc, const ElectrodePair& pair)
{
    // Each electrode is shown by the ind of its cable-set entry, with no decimals. An index
    // outside the cable set is skipped, so a pair with only its first electrode present yields
    // that label plus a trailing space.
    auto ind = [&](int e) { return CompactNumber(doc.cableSet[static_cast<size_t>(e)].ind, 0, true); };
    auto present = [&](int e) { return e >= 0 && e < static_cast<int>(doc.cableSet.size()); };
    std::string t;
    if (present(pair.first))
        t = ind(pair.first) + " ";
    if (present(pair.second))
        t += ind(pair.second);
    return t;
}

std::string curveTitle(const Document& doc, int graphType, size_t i)
{
    // Level curves are numbered from 1. Other types take their pair's title, and i must lie below
    // the size of the pair list that curveCountOf counted.
    if (graphType == 0)
        return std::to_string(i + 1);
    return pairTitle(doc, graphType <= 2 ? doc.sourcePairs[i] : doc.receiverPairs[i]);
}

void setBreaks(const Document& doc, GraphCurve& curve)
{
    const size_t n = curve.points.size();
    // breakAfter[k] = 1 leaves out the segment from point k to k+1, and the last entry stays 0.
    // Spacings -10 then 5 give a product of -50 and a break, while a zero spacing gives 0 and no
    // break.
    curve.breakAfter.assign(n, 0);
    for (size_t k = 0; k + 1 < n; ++k) {
        const double a = doc.measurements[static_cast<size_t>(curve.points[k].row)][col::Spacing];
        const double b = doc.measurements[static_cast<size_t>(curve.points[k + 1].row)][col::Spacing];
        // Receivers on opposite sides of the source.
        if (a * b < 0)
            curve.breakAfter[k] = 1;
    }
}

// Each source pair gets the median of ln|U/I| over its rows, and M is the median of those medians.
// Pair medians ln 1, ln 4 and ln 16 give M = ln 4 and coefficients 4, 1 and 0.25, which pull every
// pair's curve to a common level.
std::vector<double> sourceCoefficients(const Document& doc)
{
    const size_t n = doc.sourcePairs.size();
    std::vector<std::vector<double>> logs(n);
    for (const MeasurementRow& r : doc.measurements) {
        const int g = indexIn(r[col::SourceGroup], n);
        if (g >= 0 && !isNoValue(r[col::ObservedUI]))
            logs[static_cast<size_t>(g)].push_back(std::log(std::fabs(r[col::ObservedUI])));
    }
    std::vector<double> medians(n);
    for (size_t g = 0; g < n; ++g)
        medians[g] = medianOf(std::move(logs[g]));
    const double M = medianOf(medians);
    std::vector<double> out(n, 1.0);
    // With no pair holding data every coefficient stays 1. A single pair without data keeps 1 in
    // the loop below.
    if (isNoValue(M))
        return out;
    for (size_t g = 0; g < n; ++g)
        if (!isNoValue(medians[g]))
            out[g] = std::exp(M) / std::exp(medians[g]);
    return out;
}

// The medians of the rows of a matrix whose cells are set in order (a later value overwrites):
// cells as (row * width + column, value), rows 0 ... rows - 1. Only set cells are kept; an
// empty cell holds no value, which medianOf cuts off, so the set cells give the same median.
std::vector<double> rowMedians(std::vector<std::pair<std::uint64_t, double>> cells, size_t rows, size_t width)
{
    // A stable sort groups equal keys while keeping their insertion order, which the last-of-equal
    // rule below relies on. With width 3, key 7 is row 2, column 1.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Rows with no set cell keep NoValue, which callers test for.
    std::vector<double> medians(rows, NoValue);
    std::vector<double> values;
    for (size_t i = 0; i < cells.size();) {
        // Width is non-zero whenever a cell exists, because each key column came from indexIn with
        // that width as its size.
        const std::uint64_t row = cells[i].first / width;
        values.clear();
        for (; i < cells.size() && cells[i].first / width == row; ++i)
            // The last of equal keys is the latest row: the one that stays in the cell.
            if (i + 1 == cells.size() || cells[i + 1].first != cells[i].first)
                values.push_back(cells[i].second);
        medians[static_cast<size_t>(row)] = medianOf(values);
    }
    return medians;
}

// Works in two passes, with keys built in 64 bits so that class times pairs cannot overflow an
// int. First each spacing class gets a reference, the exponent of the median ln|U/I| over its
// receiver pairs; classes at 1, 2 and 4 give a reference of 2. Then each pair's coefficient is the
// median over classes of reference / |U/I|, so a pair reading 4 contributes 0.5 there. Pairs
// without data keep 1.
std::vector<double> receiverCoefficients(const Document& doc)
{
    const size_t pairs = doc.receiverPairs.size(), classes = doc.spacingClasses.size();
    std::vector<double> out(pairs, 1.0);
    std::vector<std::pair<std::uint64_t, double>> cells;
    cells.reserve(doc.measurements.size());
    // L[spacing class][receiver pair] := ln |U/I|.
    for (const MeasurementRow& r : doc.measurements) {
        const int k = indexIn(r[col::SpacingClass], classes), p = indexIn(r[col::ReceiverGroup], pairs);
        if (k >= 0 && p >= 0 && !isNoValue(r[col::ObservedUI]))
            cells.emplace_back(static_cast<std::uint64_t>(k) * pairs + static_cast<std::uint64_t>(p),
                               std::log(std::fabs(r[col::ObservedUI])));
    }
    std::vector<double> ref = rowMedians(std::move(cells), classes, pairs);
    for (double& v : ref)
        if (!isNoValue(v))
            v = std::exp(v);
    // R[receiver pair][spacing class] := ref / |U/I| where the class has a reference.
    cells.clear();
    for (const MeasurementRow& r : doc.measurements) {
        const int k = indexIn(r[col::SpacingClass], classes), p = indexIn(r[col::ReceiverGroup], pairs);
        if (k >= 0 && p >= 0 && !isNoValue(r[col::ObservedUI]) && !isNoValue(ref[static_cast<size_t>(k)]))
            cells.emplace_back(static_cast<std::uint64_t>(p) * classes + static_cast<std::uint64_t>(k),
                               ref[static_cast<size_t>(k)] / std::fabs(r[col::ObservedUI]));
    }
    const std::vector<double> m = rowMedians(std::move(cells), pairs, classes);
    for (size_t p = 0; p < pairs; ++p)
        if (!isNoValue(m[p]))
            out[p] = m[p];
    return out;
}

// Curves beyond the length of visible count as visible. f receives the curve index, the point
// index and the point.
template <typename F> void forVisiblePoints(const GraphPlan& plan, const std::vector<bool>& visible, F&& f)
{
    for (size_t c = 0; c < plan.main.size(); ++c) {
        if (c < visible.size() && !visible[c])
            continue;
        const std::vector<GraphPoint>& points = plan.main[c].points;
        for (size_t k = 0; k < points.size(); ++k)
            f(c, k, points[k]);
    }
}

} // namespace

// Names the column whose value picks a row's curve. It must match curveCountOf for the same type.
int graphCurveColumn(int graphType)
{
    switch (graphType) {
    case 0:
        return col::Level;
    case 1:
    case 2:
        return col::SourceGroup;
    default:
        return col::ReceiverGroup;
    }
}

std::string parameterAxisCaption(int parameter)
{
    static const char* const captions[ParameterCount] = {"U/Ic", "ρa", "U/Io", "QF", "ηa", "U/Iη", "MF", "Umv", "U/MN"};
    // Clamping maps an out-of-range parameter to the nearest caption instead of reading past the
    // table.
    return captions[std::clamp(parameter, 0, ParameterCount - 1)];
}

// Returns a plan with draw false, leaving display untouched, when there is no cable set, no
// measurement or no valid active profile. Otherwise it fills curves and axes and writes the
// display's last-state fields. A second call with the same settings therefore raises no reset
// flags.
GraphPlan prepareGraphView(Document& doc, DisplayState& display, const FamilyFilter& filter, int graphType, bool norm,
                           bool rebuild, Language lang)
{
    GraphPlan plan;
    graphType = std::clamp(graphType, 0, GraphTypeCount - 1);
    plan.graphType = graphType;
    const bool combined = isCombinedGraph(graphType);
    const int active = doc.activeProfile;
    if (doc.cableSet.empty() || doc.measurements.empty() || active < 0 ||
        active >= static_cast<int>(doc.profiles.size()))
        return plan;
    const apr& profile = doc.profiles[static_cast<size_t>(active)];
    plan.draw = true;
    // Combined graphs carry no reference offset for labels.
    plan.labelOffset = combined ? 0.0 : profile.refX;
    if (combined && norm)
        plan.normCoefficients = normCoefficients(doc, graphType);

    const int parameter = indexOf(display.parameter);
    plan.title = std::string(message(static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + parameter), lang));
    plan.yCaption = parameterAxisCaption(parameter);
    // Parameters 3 and 4 get a linear axis; every other parameter gets a log axis.
    plan.logValueAxis = parameter != 3 && parameter != 4;
    // View 2 is the value recorded at the end of this function, so switching in from another view
    // resets both axes.
    const bool viewChanged = display.lastView != 2;
    const bool parameterChanged = parameter != display.lastParameter;
    const bool typeChanged = graphType != display.lastGraphType;
    plan.resetValueAxis = parameterChanged || viewChanged;
    plan.resetXAxis = typeChanged || viewChanged;
    plan.fixedX = !combined;
    plan.xCaption = combined ? "sp,m" : "X,m";
    plan.marksShown = !combined;

    const size_t n = curveCountOf(doc, graphType);
    // A changed curve count forces a rebuild. Visibility is reset only when no rebuild happens, so
    // the two flags are never both set.
    plan.rebuild = rebuild || static_cast<int>(n) != display.lastCurveCount;
    plan.resetVisibility = !plan.rebuild && (parameterChanged || typeChanged || viewChanged);
    plan.main.resize(n);
    plan.twin.resize(n);
    for (size_t i = 0; i < n; ++i)
        plan.main[i].title = plan.twin[i].title = curveTitle(doc, graphType, i);

    const int cc = graphCurveColumn(graphType), xc = xColumn(graphType);
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const MeasurementRow& r = doc.measurements[i];
        const double p = r[col::Profile];
        // Skips rows whose profile is missing or, after rounding, is not the active one, and rows
        // the family filter rejects.
        if (isNoValue(p) || std::lround(p) != active || !filter.accepts(r[col::Family]))
            continue;
        const double v = DisplayValue(doc, static_cast<int>(i), parameter, display.ipSelector);
        const int c = indexIn(r[cc], n);
        // A row never placed has no graph x; a point at 123456789 would only wreck the axis.
        const double x = r[xc];
        if (isNoValue(v) || c < 0 || !placed(x))
            continue;
        const size_t ci = static_cast<size_t>(c);
        // Without normalisation the coefficient list is empty and every point keeps a factor of 1.
        const double coefficient = ci < plan.normCoefficients.size() ? plan.normCoefficients[ci] : 1.0;
        const int row = static_cast<int>(i);
        const bool selected = selectedFlag(r[col::Selected]);
        // Resistance-like values are stored with their sign (A and B may be swapped) and
        // drawn, as in the pseudo-section, by magnitude: a log axis has no room for the sign.
        const auto shown = [&](double value) { return isResistanceLike(parameter) ? std::fabs(value) : value; };
        plan.main[ci].points.push_back({x, shown(v) * coefficient, row, selected});
        // The twin value is independent of the main one, so a row may give a main point with no
        // twin point.
        const double s = SecondValue(doc, row, parameter, display.ipSelector);
        if (!isNoValue(s))
            plan.twin[ci].points.push_back({x, shown(s) * coefficient, row, selected});
    }

    for (size_t i = 0; i < n; ++i) {
        GraphCurve& m = plan.main[i];
        GraphCurve& t = plan.twin[i];
        // Only level curves are reordered by family and x. Other main curves keep the order of the
        // rows.
        if (graphType == 0) {
            // What repeated neighbour exchanges on (family code, x) leave: a stable sort.
            std::stable_sort(m.points.begin(), m.points.end(), [&](const GraphPoint& a, const GraphPoint& b) {
                const double fa = doc.measurements[static_cast<size_t>(a.row)][col::Family];
                const double fb = doc.measurements[static_cast<size_t>(b.row)][col::Family];
                return fa < fb || (fa == fb && a.x < b.x);
            });
        }
        // The twin's series keeps its points in ascending x.
        std::stable_sort(t.points.begin(), t.points.end(),
                         [](const GraphPoint& a, const GraphPoint& b) { return a.x < b.x; });
        setBreaks(doc, m);
        t.breakAfter.assign(t.points.size(), 0);
        // Breaks are copied index by index only when both series have the same number of points;
        // otherwise the twin has none.
        if (t.points.size() == m.points.size())
            t.breakAfter = m.breakAfter;
        // An empty curve stays out of the legend.
        m.inLegend = !m.points.empty();
    }

    // A fixed axis sets only xMax from the profile. Its xMin is left at the plan's default.
    if (plan.fixedX) {
        plan.xMax = profile.length - profile.startDist;
    } else {
        bool any = false;
        // The automatic range spans both main and twin points. With no points at all, xMin and
        // xMax keep their defaults.
        for (const auto* curves : {&plan.main, &plan.twin})
            for (const GraphCurve& c : *curves)
                for (const GraphPoint& pt : c.points) {
                    plan.xMin = any ? std::min(plan.xMin, pt.x) : pt.x;
                    plan.xMax = any ? std::max(plan.xMax, pt.x) : pt.x;
                    any = true;
                }
    }

    display.lastParameter = parameter;
    display.lastGraphType = graphType;
    display.lastView = 2;
    display.lastCurveCount = static_cast<int>(n);
    return plan;
}

// Only types 2 and 4 are normalised; an empty result means a factor of 1 everywhere.
std::vector<double> normCoefficients(const Document& doc, int graphType)
{
    if (graphType == 2)
        return sourceCoefficients(doc);
    if (graphType == 4)
        return receiverCoefficients(doc);
    return {};
}

// Moves the block of visible flags one slot down or up, dropping the flag at the far end. Down
// turns [T,T,F,F] into [F,T,T,F], and up turns it back. Nothing changes when all flags are hidden
// or the block already touches the edge it moves toward.
std::vector<bool> legendWheel(const std::vector<bool>& visible, bool down)
{
    std::vector<bool> v = visible;
    const int n = static_cast<int>(v.size());
    if (down) {
        int last = n - 1;
        while (last >= 0 && !v[static_cast<size_t>(last)])
            --last;
        if (last < 0 || last == n - 1)
            return v;
        for (int i = last + 1; i >= 1; --i)
            v[static_cast<size_t>(i)] = v[static_cast<size_t>(i) - 1];
        v[0] = false;
    } else {
        int first = 0;
        while (first < n && !v[static_cast<size_t>(first)])
            ++first;
        if (first >= n || first == 0)
            return v;
        for (int i = first - 1; i <= n - 2; ++i)
            v[static_cast<size_t>(i)] = v[static_cast<size_t>(i) + 1];
        v[static_cast<size_t>(n) - 1] = false;
    }
    return v;
}

// Only listed curves take part, wheeled by their position among the listed ones. Unlisted flags
// and entries beyond either vector's end keep their state.
std::vector<bool> legendWheelOverCurves(const std::vector<bool>& visible, const std::vector<bool>& listed, bool down)
{
    std::vector<size_t> at;
    std::vector<bool> sub;
    for (size_t i = 0; i < visible.size() && i < listed.size(); ++i)
        if (listed[i]) {
            at.push_back(i);
            sub.push_back(visible[i]);
        }
    sub = legendWheel(sub, down);
    std::vector<bool> out = visible;
    for (size_t k = 0; k < at.size(); ++k)
        out[at[k]] = sub[k];
    return out;
}

// Lists the labels of the A, B, M and N electrodes that lie within the cable set, then the value
// with one decimal. A row out of range gives only ", value".
std::string graphPointTip(const Document& doc, const GraphPoint& point)
{
    std::string tip;
    if (point.row >= 0 && point.row < static_cast<int>(doc.measurements.size())) {
        const MeasurementRow& r = doc.measurements[static_cast<size_t>(point.row)];
        static const char* const names[4] = {" A ", " B ", " M ", " N "};
        for (int k = 0; k < 4; ++k) {
            const int e = r.electrode(col::A + k);
            if (e >= 0 && e < static_cast<int>(doc.cableSet.size()))
                tip += names[k] + CompactNumber(doc.cableSet[static_cast<size_t>(e)].ind, 0, true);
        }
    }
    return tip + ", " + CompactNumber(point.y, 1, true);
}

GraphHit graphPointAtPixel(const GraphPlan& plan, const std::vector<bool>& curveVisible, const GraphToPixel& toPixel,
                           double px, double py, double radius)
{
    GraphHit hit;
    // A point counts only within the radius. Strict less-than keeps the earlier of equally near
    // points, and the equality case lets a point exactly on the radius hit when nothing has yet.
    double best = radius * radius;
    forVisiblePoints(plan, curveVisible, [&](size_t c, size_t k, const GraphPoint& p) {
        double x = 0, y = 0;
        toPixel(p.x, p.y, x, y);
        const double d2 = (x - px) * (x - px) + (y - py) * (y - py);
        if (d2 < best || (hit.curve < 0 && d2 == best)) {
            best = d2;
            hit = {static_cast<int>(c), static_cast<int>(k)};
        }
    });
    return hit;
}

int selectGraphPointsInRectangle(Document& doc, const GraphPlan& plan, const std::vector<bool>& curveVisible, double x0,
                                 double y0, double x1, double y1)
{
    // The rectangle is in data coordinates and its corners may come in any order. The strict tests
    // leave points on its edges unselected.
    const double xl = std::min(x0, x1), xh = std::max(x0, x1), yl = std::min(y0, y1), yh = std::max(y0, y1);
    int added = 0;
    forVisiblePoints(plan, curveVisible, [&](size_t, size_t, const GraphPoint& p) {
        if (!(p.x > xl && p.x < xh && p.y > yl && p.y < yh) || p.row < 0 ||
            p.row >= static_cast<int>(doc.measurements.size()))
            return;
        double& flag = doc.measurements[static_cast<size_t>(p.row)][col::Selected];
        if (!isSelected(flag))
            ++added;
        // The count is of rows newly selected. A row that appears on two curves is counted once,
        // because its flag is already set on the second visit.
        flag = 1;
    });
    return added;
}

int brushGraphPoints(Document& doc, const GraphPlan& plan, const std::vector<bool>& curveVisible,
                     const GraphToPixel& toPixel, double px, double py, double radius, bool select)
{
    // Sets or clears every visible point whose pixel lies within the radius, edge included, and
    // counts only flags whose selected state changes.
    int changed = 0;
    forVisiblePoints(plan, curveVisible, [&](size_t, size_t, const GraphPoint& p) {
        if (p.row < 0 || p.row >= static_cast<int>(doc.measurements.size()))
            return;
        double x = 0, y = 0;
        toPixel(p.x, p.y, x, y);
        if ((x - px) * (x - px) + (y - py) * (y - py) > radius * radius)
            return;
        double& flag = doc.measurements[static_cast<size_t>(p.row)][col::Selected];
        if (isSelected(flag) != select)
            ++changed;
        flag = select ? 1 : 0;
    });
    return changed;
}

// Collects every row whose source group equals this row's exactly, the row itself included. It
// returns an empty list for an out-of-range row, a no-value group or a negative group.
std::vector<int> sourcePairRows(const Document& doc, int row)
{
    std::vector<int> rows;
    if (row < 0 || static_cast<size_t>(row) >= doc.measurements.size())
        return rows;
    const double pair = doc.measurements[static_cast<size_t>(row)][col::SourceGroup];
    if (isNoValue(pair) || pair < 0)
        return rows;
    for (size_t i = 0; i < doc.measurements.size(); ++i)
        if (doc.measurements[i][col::SourceGroup] == pair)
            rows.push_back(static_cast<int>(i));
    return rows;
}

} // namespace tesk

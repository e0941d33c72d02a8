// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/DataEditing.h"

#include "core/display/GraphView.h"
#include "core/model/DisplayState.h"
#include "core/model/Geometry.h"
#include "core/model/Placement.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tesk {

// The flag is read as a double. NaN, infinite, NoValue and magnitudes above 9.0e18 count as
// unselected, which also keeps llround within the range of long long. Any other value is rounded
// and only its low byte is tested: 1.4 rounds to 1 and 257 has low byte 1, so both are selected,
// while 2 is not.
bool isRowSelected(const MeasurementRow& row)
{
    const double f = row[col::Selected];
    if (!std::isfinite(f) || isNoValue(f) || std::fabs(f) > 9.0e18)
        return false;
    const auto rounded = static_cast<long long>(std::llround(f));
    // The cast to unsigned keeps the two's-complement low byte of negative values, so -255 (low
    // byte 0x01) also counts as selected.
    return (static_cast<unsigned long long>(rounded) & 0xFFu) == 1u;
}

// Compacts in place with one write cursor: each kept row is copied down over the dropped ones,
// then the tail is cut off. Rows beyond the end of drop are kept. Example: drop {false, true,
// false} on rows r0, r1, r2 leaves r0, r2 and returns 1.
int removeRowsWhere(Document& doc, const std::vector<bool>& drop)
{
    std::vector<MeasurementRow>& rows = doc.measurements;
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i < drop.size() && drop[i])
            continue;
        // While nothing has been dropped yet, kept equals i, so no row is copied onto itself.
        if (kept != i)
            rows[kept] = rows[i];
        ++kept;
    }
    const int removed = static_cast<int>(rows.size() - kept);
    rows.resize(kept);
    return removed;
}

int RemoveSelected(Document& doc)
{
    std::vector<bool> drop(doc.measurements.size());
    for (size_t i = 0; i < drop.size(); ++i)
        drop[i] = isRowSelected(doc.measurements[i]);
    return removeRowsWhere(doc, drop);
}

std::string removedMessage(int count, Language lang)
{
    // The count follows the message text directly, so any separator has to come from the message
    // table.
    return std::string(message(MsgId::Removed, lang)) + std::to_string(count);
}

int RemoveHiddenCurves(Document& doc, int graphType, const std::vector<bool>& curveShown)
{
    // graphCurveColumn gives the column that holds each row's curve index for this graph type.
    const int c = graphCurveColumn(graphType);
    std::vector<bool> drop(doc.measurements.size());
    for (size_t i = 0; i < drop.size(); ++i) {
        const double g = doc.measurements[i][c];
        // Only a finite, non-negative group below curveShown.size() can keep its row; NoValue,
        // negative or out-of-range groups drop it.
        const bool grouped = hasValue(g) && std::isfinite(g) && g >= 0 && g < static_cast<double>(curveShown.size());
        drop[i] = !grouped || !curveShown[static_cast<size_t>(std::lround(g))];
    }
    return removeRowsWhere(doc, drop);
}

// Only rows that pass isRowSelected change. Because their flag is set to 0, running the command
// again changes nothing more. Columns other than selection and chargeability are left as they
// were.
int RemoveSelectedIP(Document& doc)
{
    int changed = 0;
    for (MeasurementRow& r : doc.measurements) {
        if (!isRowSelected(r))
            continue;
        r[col::Selected] = 0;
        r[col::Chargeability] = NoValue;
        ++changed;
    }
    return changed;
}

// Every row is given an explicit 0 or 1, so the previous selection is replaced, not extended.
// Source checks only A and B, Receiver only M and N, and Any checks both; the receiver test runs
// only when the source test did not match.
int SelectByElectrode(Document& doc, int electrode, ElectrodeRole role)
{
    int selected = 0;
    for (MeasurementRow& r : doc.measurements) {
        bool uses = false;
        if (role != ElectrodeRole::Receiver)
            uses = r.electrode(col::A) == electrode || r.electrode(col::B) == electrode;
        if (!uses && role != ElectrodeRole::Source)
            uses = r.electrode(col::M) == electrode || r.electrode(col::N) == electrode;
        r[col::Selected] = uses ? 1.0 : 0.0;
        // The bool adds as 0 or 1, so the sum is the number of rows flagged 1.
        selected += uses;
    }
    return selected;
}

// rows and texts are walked together up to the shorter length. A row index outside the table or a
// text that does not parse skips that entry and the loop goes on.
int pasteVoltages(Document& doc, const std::vector<int>& rows, const std::vector<std::string>& texts)
{
    int changed = 0;
    const size_t n = std::min(rows.size(), texts.size());
    for (size_t i = 0; i < n; ++i) {
        const int row = rows[i];
        double value = 0;
        if (row < 0 || row >= static_cast<int>(doc.measurements.size()) || !TryParseNumber(texts[i], value))
            continue;
        MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
        r[col::Voltage] = value;
        // U/I and apparent resistivity are cleared before PlaceMeasurement, so placing works them
        // out again from the new voltage instead of keeping the old values.
        r[col::ObservedUI] = NoValue;
        r[col::AppRes] = NoValue;
        PlaceMeasurement(doc, row);
        ++changed;
    }
    return changed;
}

// Each line from splitLines is cut at every tab, so n tabs give n + 1 cells and empty cells
// between adjacent tabs are kept. Example: "1\t\t3" gives {"1", "", "3"}; a line without a tab is
// one cell.
std::vector<std::vector<std::string>> clipboardCells(std::string_view text)
{
    std::vector<std::vector<std::string>> lines;
    for (std::string_view line : splitLines(text)) {
        std::vector<std::string> cells;
        size_t s = 0;
        while (true) {
            const size_t tab = line.find('\t', s);
            cells.emplace_back(line.substr(s, tab == std::string_view::npos ? std::string_view::npos : tab - s));
            if (tab == std::string_view::npos)
                break;
            s = tab + 1;
        }
        lines.push_back(std::move(cells));
    }
    return lines;
}

ParameterHistogramData ParameterHistogram(const Document& doc, int parameter, int ipSelector)
{
    ParameterHistogramData h;
    // Only QF and polarizability use a linear axis; every other parameter is binned on log10 of
    // its magnitude.
    h.logAxis = parameter != indexOf(Parameter::QF) && parameter != indexOf(Parameter::Polarizability);
    std::vector<double> values;
    values.reserve(doc.measurements.size());
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r) {
        double v = DisplayValue(doc, r, parameter, ipSelector);
        if (isNoValue(v) || !std::isfinite(v))
            continue;
        if (h.logAxis) {
            // U/I and what follows from it carry the sign of K; the axis shows magnitudes,
            // as the graphs do. Only a zero has no place on it.
            if (v == 0) {
                ++h.skipped;
                continue;
            }
            v = std::log10(std::fabs(v));
        }
        values.push_back(v);
    }
    if (values.empty())
        return h;
    // Both ends are taken after the log transform, so on a log axis the bins are spaced evenly in
    // decades.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double mn = *lo, mx = *hi;
    constexpr int bins = 40;
    h.count.assign(bins, 0);
    h.position.resize(bins);
    const double span = mx - mn;
    // Equal values would divide by zero: they all go to the first bar, bars one unit apart.
    const double step = span > 0 ? span / (bins - 1) : 1.0;
    for (double v : values) {
        // The bin is the value's position between min and max scaled to 0..39. Example: min 0 and
        // max 39 put a value of 10 in bin 10, so the first bar sits at min and the last at max.
        const int k = span > 0 ? static_cast<int>(std::nearbyint((v - mn) / span * (bins - 1))) : 0;
        ++h.count[static_cast<size_t>(std::clamp(k, 0, bins - 1))];
    }
    for (int k = 0; k < bins; ++k) {
        const double p = mn + k * step;
        // Bar positions are turned back from log10, so a log axis receives plain values; min 0 and
        // step 0.5 give positions 1, 3.16, 10 and so on.
        h.position[static_cast<size_t>(k)] = h.logAxis ? std::pow(10.0, p) : p;
    }
    h.values = static_cast<int>(values.size());
    h.shown = true;
    return h;
}

// Takes the vector by value, so erasing leaves the caller's data alone. Example {1, 2, 3, 100}:
// the mean is 26.5 and 100 is farthest, so it is erased. In {1, 2, 3} the mean is 2; 1 and 3 tie,
// the strict test keeps index 0 as farthest, and the loop returns 2.
double trimmedMean(std::vector<double> values)
{
    if (values.empty())
        return NoValue;
    while (true) {
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
        if (values.size() <= 2)
            return mean;
        size_t far = 0;
        for (size_t i = 1; i < values.size(); ++i)
            if (std::fabs(values[i] - mean) > std::fabs(values[far] - mean))
                far = i;
        // The first two values are never dropped, so they keep their places.
        if (far < 2)
            return mean;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(far));
    }
}

SpGraph ShowSPData(const Document& doc)
{
    SpGraph g;
    struct Point {
        double x, y;
        int row;
    };
    std::vector<Point> points;
    const int cable = static_cast<int>(doc.cableSet.size());
    const int profiles = static_cast<int>(doc.profiles.size());
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r) {
        const MeasurementRow& row = doc.measurements[static_cast<size_t>(r)];
        if (isNoValue(row[col::SP]) || !std::isfinite(row[col::SP]))
            continue;
        const int m = row.electrode(col::M), n = row.electrode(col::N);
        const double pv = row[col::Profile];
        // A NoValue or non-finite profile becomes -1, which the range test below rejects.
        const int p = hasValue(pv) && std::isfinite(pv) ? static_cast<int>(std::lround(pv)) : -1;
        // Without both receiver electrodes and a profile the reading has no place on the line.
        if (m < 0 || n < 0 || m >= cable || n >= cable || p < 0 || p >= profiles) {
            ++g.skipped;
            continue;
        }
        const double x = (distanceFromProfileOrigin(doc, p, m) + distanceFromProfileOrigin(doc, p, n)) / 2;
        points.push_back({x, row[col::SP], r});
    }
    // The stable sort keeps points of equal x in row order, and rows moves with them. This order
    // matters because trimmedMean never drops the first two values of a group.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    for (const Point& p : points) {
        g.x.push_back(p.x);
        g.y.push_back(p.y);
        g.rows.push_back(p.row);
    }
    // Sorting makes every run of exactly equal x contiguous, and each run gives one point of the
    // average line. Equality is exact, so two x values that differ only by rounding give two
    // points.
    for (size_t i = 0; i < points.size();) {
        size_t j = i;
        std::vector<double> group;
        while (j < points.size() && points[j].x == points[i].x)
            group.push_back(points[j++].y);
        g.meanX.push_back(points[i].x);
        g.meanY.push_back(trimmedMean(std::move(group)));
        i = j;
    }
    return g;
}

} // namespace tesk

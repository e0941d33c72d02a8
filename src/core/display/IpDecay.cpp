// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/IpDecay.h"

#include "core/model/Placement.h"

#include "core/model/ChangeStep.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/numeric/SvdSolve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace tesk {

namespace {

/// Window columns the IP selector offers: every window a row can hold.
constexpr int kSelectorLastColumn = col::IpLast;
/// A result whose chargeability exceeds this (%) in magnitude is discarded.
constexpr double kChargeabilityGuard = 20.0;
constexpr int kPasses = 5;
constexpr int kIterations = 25;

double signOf(double v)
{
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

/// Windows that have a width and centre: those of `ipWindows`, at most 30.
int listedWindows(const Document& doc)
{
    return static_cast<int>(std::min<size_t>(doc.ipWindows.size(), col::IpWindowCount));
}

/// Columns of the row's listed windows holding a value, in column order.
struct HeldWindows {
    std::array<int, col::IpWindowCount> columns{};
    int count = 0;
};

HeldWindows heldWindows(const Document& doc, const MeasurementRow& row)
{
    HeldWindows held;
    const int listed = listedWindows(doc);
    for (int k = 1; k <= listed; ++k)
        if (hasValue(row[col::ipWindow(k)]))
            held.columns[static_cast<size_t>(held.count++)] = col::ipWindow(k);
    return held;
}

const IpWindow& windowOf(const Document& doc, int column)
{
    return doc.ipWindows[static_cast<size_t>(column - col::ipWindow(1))];
}

/// A window value in the plot's unit.
double plotValue(const MeasurementRow& row, double v, bool volts)
{
    if (!volts)
        return v;
    const double current = row[col::MeasuredCurrent];
    const double u = v * row[col::ObservedUI] / 100;
    return hasValue(current) ? u * current : u;
}

const MeasurementRow& rowAt(const Document& doc, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= doc.measurements.size())
        throw std::out_of_range("row " + std::to_string(row) + " is outside the protocol of " +
                                std::to_string(doc.measurements.size()) + " rows");
    return doc.measurements[static_cast<size_t>(row)];
}

/// After a deletion: a row with a chargeability takes that of its windows.
void refreshChargeability(const Document& doc, MeasurementRow& r)
{
    if (hasValue(r[col::Chargeability]))
        r[col::Chargeability] = WindowChargeability(doc, r);
}

struct Line {
    double p0 = 0, p1 = 0;
    double misfit = 0; ///< the last misfit computed
};

/// Damped, reweighted least-squares line y = p0 x + p1. The weights grow with
/// the window index and, after the first iteration, with the inverse cube root
/// of the residual, so late windows and points near the line lead.
Line fitDecayLine(const double* x, const double* y, int n)
{
    double lo = y[0], hi = y[0], sum = 0;
    for (int k = 0; k < n; ++k) {
        lo = std::min(lo, y[k]);
        hi = std::max(hi, y[k]);
        sum += y[k];
    }
    const double Y = std::max(std::fabs(lo), std::fabs(hi));
    Line line;
    line.p0 = 1;
    line.p1 = signOf(sum / n) * Y;
    double firstMisfit = 0;
    std::vector<double> normal(4), rhs(2);
    for (int i = 1; i <= kIterations; ++i) {
        double n00 = 0, n01 = 0, n11 = 0, g0 = 0, g1 = 0, misfit = 0;
        for (int k = 0; k < n; ++k) {
            const double residual = y[k] - (line.p0 * x[k] + line.p1);
            const double rank = (k + 1) / 5.0;
            const double w = i == 1 ? std::sqrt(rank) : rank / std::cbrt(std::fabs(residual));
            const double w2 = w * w;
            n00 += w2 * x[k] * x[k];
            n01 += w2 * x[k] * 3;
            n11 += w2 * 9;
            g0 += x[k] * w * residual;
            g1 += 3 * w * residual;
            misfit += (residual * w) * (residual * w);
        }
        misfit /= n;
        line.misfit = misfit;
        if (i == 1)
            firstMisfit = misfit;
        else if (misfit / firstMisfit < 1e-6)
            break;
        const double damping = 0.01 * std::max(n00, n11);
        normal = {n00 + damping, n01, n01, n11 + damping};
        rhs = {g0, g1};
        const std::vector<double> delta = svdSolve(normal, 2, 2, rhs);
        line.p0 += delta[0];
        line.p1 += 3 * delta[1];
        // Comparisons keep a NaN, so a failed fit ends in a NaN offset that stops the passes.
        if (std::fabs(line.p1) > Y)
            line.p1 = std::copysign(Y, line.p1);
        if (std::fabs(line.p0) > 5)
            line.p0 = std::copysign(5.0, line.p0);
    }
    return line;
}

/// Subtracts the extrapolated level from the windows, pass after pass; R > 0.
void removeOffsetPasses(const Document& doc, MeasurementRow& r, const HeldWindows& held, double R)
{
    const int n = held.count;
    std::array<double, col::IpWindowCount> x{}, y{};
    for (int k = 0; k < n; ++k)
        x[static_cast<size_t>(k)] = std::log(windowOf(doc, held.columns[static_cast<size_t>(k)]).centre);
    for (int pass = 0; pass < kPasses; ++pass) {
        double smallest = 0;
        for (int k = 0; k < n; ++k) {
            const double u = std::fabs(r[held.columns[static_cast<size_t>(k)]] * R / 100);
            if (u != 0 && (smallest == 0 || u < smallest))
                smallest = u;
        }
        if (smallest == 0)
            return; // an all-zero decay has no level to remove
        const double a = smallest / 100;
        for (int k = 0; k < n; ++k) {
            const double u = r[held.columns[static_cast<size_t>(k)]] * R / 100;
            y[static_cast<size_t>(k)] = (u < 0 ? -1.0 : 1.0) * std::log10(std::fabs(u) / a + 1);
        }
        const Line line = fitDecayLine(x.data(), y.data(), n);
        if (line.misfit > 0.1)
            return;
        // The line at e^3 (about 20) times the last window's time stands for "far beyond".
        const double e = line.p0 * (x[static_cast<size_t>(n - 1)] + 3) + line.p1;
        double o = signOf(e) * (std::pow(10.0, std::fabs(e)) - 1) * a;
        if (std::fabs(o) < 0.001 * R)
            return;
        o -= signOf(o) * 0.001 * R;
        if (std::isnan(o))
            return;
        for (int k = 0; k < n; ++k) {
            double& v = r[held.columns[static_cast<size_t>(k)]];
            v = (v * R / 100 - o) / R * 100;
        }
    }
}

/// RemoveDecayOffset on one row; reads only the document's IP windows, so rows
/// may run side by side.
DecayOffsetOutcome removeDecayOffsetRow(const Document& doc, MeasurementRow& r)
{
    const double ui = r[col::ObservedUI];
    if (isNoValue(ui) || !std::isfinite(ui) || ui == 0)
        return DecayOffsetOutcome::NothingToFit;
    // The sign of U/I only says which way round the electrodes were: a negative
    // one would make the level threshold unreachable and the offset step grow.
    const double R = std::fabs(ui);
    const HeldWindows held = heldWindows(doc, r);
    bool edgesPositive = true;
    for (int k = 0; k < held.count; ++k) {
        const IpWindow& w = windowOf(doc, held.columns[static_cast<size_t>(k)]);
        edgesPositive = edgesPositive && w.centre - std::fabs(w.width) / 2 > 0;
    }
    // Without positive edges the logarithms, and so the chargeability, are undefined: the row stays as it is.
    if (!edgesPositive)
        return DecayOffsetOutcome::NothingToFit;
    if (held.count < 2) {
        const double chargeability = WindowChargeability(doc, r);
        if (held.count == 1 && std::isfinite(chargeability) && hasValue(chargeability))
            r[col::Chargeability] = chargeability;
        return DecayOffsetOutcome::NothingToFit;
    }
    const MeasurementRow copy = r;
    removeOffsetPasses(doc, r, held, R);
    refreshChargeability(doc, r);
    const double m = r[col::Chargeability];
    DecayOffsetOutcome outcome = DecayOffsetOutcome::Applied;
    if (isNoValue(m) || !std::isfinite(m) || std::fabs(m) > kChargeabilityGuard) {
        r = copy;
        outcome = DecayOffsetOutcome::Discarded;
    }
    r[col::Chargeability] = WindowChargeability(doc, r);
    return outcome;
}

const char* text(Language lang, const char* ru, const char* en)
{
    return lang == Language::Russian ? ru : en;
}

} // namespace

std::vector<std::string> FillIPSelector(const Document& doc, Language lang)
{
    // One scan of the rows for column 25 and the window columns.
    std::array<bool, col::Count> used{};
    for (const MeasurementRow& r : doc.measurements) {
        used[col::Chargeability] = used[col::Chargeability] || hasValue(r[col::Chargeability]);
        for (int c = col::IpFirst; c <= kSelectorLastColumn; ++c)
            used[static_cast<size_t>(c)] = used[static_cast<size_t>(c)] || hasValue(r[c]);
    }
    std::vector<std::string> items;
    if (used[col::Chargeability])
        items.emplace_back(text(lang, "Заряжаемость", "Chargability"));
    bool windows = false;
    for (int c = col::IpFirst; c <= kSelectorLastColumn; ++c)
        if (used[static_cast<size_t>(c)]) {
            items.push_back(text(lang, "Окно", "Wnd") + std::to_string(items.size()));
            windows = windows || c - col::IpFirst < listedWindows(doc);
        }
    if (windows)
        items.push_back(text(lang, "Заряжаемость по окнам", "Chargeability from windows"));
    return items;
}

int ipSelectorOfItem(const Document& doc, int item)
{
    const std::vector<std::string> items = FillIPSelector(doc, Language::English);
    return item >= 0 && item + 1 == static_cast<int>(items.size()) && items.back() == "Chargeability from windows"
               ? kWindowChargeabilitySelector
               : item;
}

DecayPlot ShowDecay(const Document& doc, int row, bool volts, Language lang)
{
    const MeasurementRow& r = rowAt(doc, row);
    DecayPlot plot;
    plot.caption = text(lang, "Спад ВП, точка ", "IP decay, record ") + std::to_string(row + 1);
    const int listed = listedWindows(doc);
    if (listed > 0) {
        plot.tMin = doc.ipWindows.front().centre;
        plot.tMax = doc.ipWindows[static_cast<size_t>(listed - 1)].centre;
    }
    const HeldWindows held = heldWindows(doc, r);
    double sum = 0;
    for (int k = 0; k < held.count; ++k) {
        const int c = held.columns[static_cast<size_t>(k)];
        plot.points.push_back({windowOf(doc, c).centre, plotValue(r, r[c], volts), c});
        sum += r[c];
    }

    auto number = [](double v) { return CompactNumber(v, 0, true); };
    const double current = r[col::MeasuredCurrent];
    const double ui = r[col::ObservedUI];
    if (hasValue(current))
        plot.label = "I= " + number(current) + " " + " dU= " + number(current * ui) + " ";
    else
        plot.label = "R= " + number(ui) + " ";
    double slope = NoValue;
    if (held.count > 0) {
        const double mean = sum / held.count;
        double deviation = 0;
        for (int k = 0; k < held.count; ++k)
            deviation += std::fabs(r[held.columns[static_cast<size_t>(k)]] - mean) / std::fabs(mean) * 100;
        slope = deviation / held.count;
    }
    plot.label += text(lang, " Крут.спада= ", " Decay slope= ") + number(slope) + "%";
    return plot;
}

bool deleteDecayPoint(Document& doc, int row, int pointIndex)
{
    if (row < 0 || static_cast<size_t>(row) >= doc.measurements.size() || pointIndex < 0)
        return false;
    MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
    const HeldWindows held = heldWindows(doc, r);
    if (pointIndex >= held.count)
        return false;
    r[held.columns[static_cast<size_t>(pointIndex)]] = NoValue;
    refreshChargeability(doc, r);
    return true;
}

int deleteDecayWindowsInRectangle(Document& doc, int row, bool volts, double t0, double t1, double v0, double v1)
{
    if (row < 0 || static_cast<size_t>(row) >= doc.measurements.size())
        return 0;
    const double tLow = std::min(t0, t1), tHigh = std::max(t0, t1);
    const double vLow = std::min(v0, v1), vHigh = std::max(v0, v1);
    MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
    const HeldWindows held = heldWindows(doc, r);
    int cleared = 0;
    for (int k = 0; k < held.count; ++k) {
        const int c = held.columns[static_cast<size_t>(k)];
        const double t = windowOf(doc, c).centre;
        const double v = plotValue(r, r[c], volts);
        if (t > tLow && t < tHigh && v > vLow && v < vHigh) {
            r[c] = NoValue;
            ++cleared;
        }
    }
    if (cleared > 0)
        refreshChargeability(doc, r);
    return cleared;
}

DecayOffsetOutcome RemoveDecayOffset(Document& doc, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= doc.measurements.size())
        return DecayOffsetOutcome::NothingToFit;
    MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
    return removeDecayOffsetRow(doc, r);
}

DecayOffsetSummary RemoveDecayOffsetAll(Document& doc, Progress& progress)
{
    DecayOffsetSummary summary;
    const size_t rows = doc.measurements.size();
    std::vector<DecayOffsetOutcome> outcomes(rows, DecayOffsetOutcome::NothingToFit);
    // Per row: 1 when the row changed, 2 when its windows did; one byte each, so threads never share one.
    std::vector<char> changes(rows, 0);
    auto work = [&doc, &outcomes, &changes](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            MeasurementRow& r = doc.measurements[i];
            const MeasurementRow before = r;
            outcomes[i] = removeDecayOffsetRow(doc, r);
            const bool windows = !std::equal(r.v.begin() + col::IpFirst, r.v.end(), before.v.begin() + col::IpFirst);
            changes[i] = static_cast<char>((r == before ? 0 : 1) | (windows ? 2 : 0));
        }
    };
    // Blocks between progress reports; each block's rows are shared among the threads.
    constexpr size_t kBlock = 2048;
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    size_t done = 0;
    while (done < rows) {
        if (progress.cancelled()) {
            summary.cancelled = true;
            break;
        }
        const size_t end = std::min(rows, done + kBlock);
        const size_t parts = std::min(threads, (end - done + 255) / 256);
        auto from = [&](size_t p) { return done + (end - done) * p / parts; };
        std::vector<std::thread> pool;
        for (size_t p = 1; p < parts; ++p)
            pool.emplace_back([&, p] { work(from(p), from(p + 1)); });
        work(from(0), from(1));
        for (std::thread& t : pool)
            t.join();
        done = end;
        progress.report(static_cast<double>(done) / static_cast<double>(rows), {});
    }
    for (size_t i = 0; i < done; ++i) {
        switch (outcomes[i]) {
        case DecayOffsetOutcome::Applied:
            ++summary.applied;
            break;
        case DecayOffsetOutcome::Discarded:
            ++summary.discarded;
            break;
        case DecayOffsetOutcome::NothingToFit:
            ++summary.skipped;
            break;
        }
        summary.windowsChanged += (changes[i] & 2) != 0;
    }
    return summary;
}

} // namespace tesk

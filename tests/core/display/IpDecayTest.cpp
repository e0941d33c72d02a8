// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/IpDecay.h"
#include "core/model/Placement.h"

#include "core/app/FileDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

using namespace tesk;

namespace {

/// A row with an observed U/I, window values by window number (1-based) and a chargeability.
MeasurementRow decayRow(double ui, const std::map<int, double>& windows, double chargeability = NoValue)
{
    // Starts from a fresh row, so any window not named in the map keeps the row's default; the
    // tests read such windows as empty gaps.
    MeasurementRow r;
    r[col::ObservedUI] = ui;
    r[col::Chargeability] = chargeability;
    for (const auto& [k, v] : windows)
        r[col::ipWindow(k)] = v;
    return r;
}

/// Ten windows of growing width from 0.04 s on, as a time-domain receiver lays them out.
std::vector<IpWindow> receiverWindows()
{
    std::vector<IpWindow> windows;
    // Each window starts where the previous one ended: the first spans 0.04 to 0.06 s with centre
    // 0.05, the second has width 0.028 and centre 0.074, and the tenth ends near 1.44 s.
    double start = 0.04;
    for (int k = 0; k < 10; ++k) {
        const double width = 0.02 * std::pow(1.4, k);
        // IpWindow is filled as {width, centre}, so the pair gives the window's width and its
        // midpoint.
        windows.push_back({width, start + width / 2});
        start += width;
    }
    return windows;
}

/// A row whose window k holds value(centre of window k).
template <class F> MeasurementRow decayOf(const std::vector<IpWindow>& windows, F value, double ui = 10)
{
    std::map<int, double> values;
    // Window vector index k becomes window number k + 1, because decayRow numbers windows from 1.
    for (size_t k = 0; k < windows.size(); ++k)
        values[static_cast<int>(k) + 1] = value(windows[k].centre);
    return decayRow(ui, values);
}

/// A decay that falls from level + amplitude to the level within the first few windows.
MeasurementRow levellingRow(const std::vector<IpWindow>& windows, double level, double amplitude, double ui = 10)
{
    // With a 0.05 s time constant, the first window (centre 0.05 s) holds level + 0.37 ×
    // amplitude. By the last window (centre about 1.23 s) the exponential term is negligible, so
    // the tail sits on the level.
    return decayOf(
        windows, [&](double t) { return level + amplitude * std::exp(-t / 0.05); }, ui);
}

/// A decay that keeps falling as a power of time above a level.
MeasurementRow powerRow(const std::vector<IpWindow>& windows, double level, double amplitude)
{
    // At the first centre t / 0.05 is 1, so window 1 holds level + amplitude. At the last centre
    // (about 1.23 s) the term is about 0.2 × amplitude, so the decay never levels off within the
    // windows.
    return decayOf(windows, [&](double t) { return level + amplitude * std::pow(t / 0.05, -0.5); });
}

std::vector<double> windowValues(const MeasurementRow& r)
{
    // Copies every column from the first window to the end of the row, so comparisons cover only
    // window values, not U/I or chargeability.
    return std::vector<double>(r.v.begin() + col::IpFirst, r.v.end());
}

TEST(IpDecay, SelectorListsChargeabilityTheUsedWindowsAndTheirChargeability)
{
    // Windows 1, 2, 4, 16 and 30 are used, each by another row; window 3 is a gap. None has a listed time.
    Document windows;
    // Each of the five rows fills just one window with 0, so the union of used windows is 1, 2, 4,
    // 16, 30.
    for (int k : {1, 2, 4, 16, 30})
        windows.measurements.push_back(decayRow(1, {{k, 0.0}}));
    Document withChargeability = windows;
    // Only the third row (window 4) gets a chargeability, which is enough to put the chargeability
    // item first.
    withChargeability.measurements[2][col::Chargeability] = 3;
    Document onlyChargeability;
    onlyChargeability.measurements.push_back(decayRow(1, {}, 3));

    struct Case {
        const char* name;
        const Document& doc;
        Language lang;
        std::vector<std::string> items;
    };
    // With window times the chargeability the windows give is offered after them.
    Document timed = withChargeability;
    // Two timed windows are enough to add the item for chargeability from windows, even though
    // rows use windows up to 30.
    timed.ipWindows.assign(2, IpWindow{0.1, 0.15});
    const Case cases[] = {
        {"chargeability and five windows",
         withChargeability,
         Language::English,
         {"Chargability", "Wnd1", "Wnd2", "Wnd3", "Wnd4", "Wnd5"}},
        {"Russian",
         withChargeability,
         Language::Russian,
         {"Заряжаемость", "Окно1", "Окно2", "Окно3", "Окно4", "Окно5"}},
        {"windows only count from 0", windows, Language::English, {"Wnd0", "Wnd1", "Wnd2", "Wnd3", "Wnd4"}},
        {"chargeability only", onlyChargeability, Language::English, {"Chargability"}},
        {"no rows", Document{}, Language::English, {}},
        {"timed windows",
         timed,
         Language::English,
         {"Chargability", "Wnd1", "Wnd2", "Wnd3", "Wnd4", "Wnd5", "Chargeability from windows"}},
        {"timed windows, Russian",
         timed,
         Language::Russian,
         {"Заряжаемость", "Окно1", "Окно2", "Окно3", "Окно4", "Окно5", "Заряжаемость по окнам"}},
    };
    // The labels number the items by their position in the list, not by window number. With
    // chargeability first, the five windows become Wnd1 to Wnd5. Without it, they become Wnd0 to
    // Wnd4.
    for (const Case& c : cases)
        EXPECT_EQ(FillIPSelector(c.doc, c.lang), c.items) << c.name;
    // The last item of the timed document selects the windows' chargeability; the others stay items.
    EXPECT_EQ(ipSelectorOfItem(timed, 6), kWindowChargeabilitySelector);
    // Below the extra item, an item index maps to itself, whether or not the document has window
    // times.
    EXPECT_EQ(ipSelectorOfItem(timed, 5), 5);
    EXPECT_EQ(ipSelectorOfItem(withChargeability, 5), 5);
}

// Window 2 and the last window are empty: the plot skips the one and its time axis still ends at the other.
Document plotDocument()
{
    Document doc;
    // Window centres are 2, 4, 8, 16 and 32, and their widths equal half the centre.
    doc.ipWindows = {{1, 2}, {2, 4}, {4, 8}, {8, 16}, {16, 32}};
    doc.measurements = {decayRow(50, {}), decayRow(50, {{1, 10}, {3, 6}, {4, 4}}),
                        decayRow(2.5, {{1, 10}, {3, 6}, {4, 4}})};
    // With a current of 20 on row 2, dU = U/I × I = 2.5 × 20 = 50. This matches row 1's U/I of 50,
    // so both rows give the same volts.
    doc.measurements[2][col::MeasuredCurrent] = 20;
    return doc;
}

TEST(IpDecay, ShowDecayPlotsTheWindowsHoldingValues)
{
    const Document doc = plotDocument();
    struct Case {
        int row;
        bool volts;
        Language lang;
        std::string caption;
        std::vector<double> values;
        std::string label;
    };
    // Mean 20/3, deviations 10/3, 2/3 and 8/3: a slope of 100/3 %.
    const Case cases[] = {
        {1, false, Language::English, "IP decay, record 2", {10, 6, 4}, "R= 50  Decay slope= 33.3%"},
        {1, true, Language::English, "IP decay, record 2", {5, 3, 2}, "R= 50  Decay slope= 33.3%"},
        {2, true, Language::English, "IP decay, record 3", {5, 3, 2}, "I= 20  dU= 50  Decay slope= 33.3%"},
        {2, false, Language::Russian, "Спад ВП, точка 3", {10, 6, 4}, "I= 20  dU= 50  Крут.спада= 33.3%"},
        {0, false, Language::English, "IP decay, record 1", {}, "R= 50  Decay slope= *%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + (c.volts ? " V" : " %"));
        // In volts a value becomes percent × dU / 100. For example, 10 % × 50 / 100 = 5; dU is U/I
        // alone when no current is set.
        const DecayPlot plot = ShowDecay(doc, c.row, c.volts, c.lang);
        EXPECT_EQ(plot.caption, c.caption);
        EXPECT_EQ(plot.label, c.label);
        // The time axis spans the first to the last window centre for every row, including row 0,
        // which plots nothing and shows its slope as *.
        EXPECT_EQ(plot.tMin, 2);
        EXPECT_EQ(plot.tMax, 32);
        // Asserted rather than expected, so the index loop below never reads past the plotted
        // points.
        ASSERT_EQ(plot.points.size(), c.values.size());
        const double times[] = {2, 8, 16};
        const int columns[] = {col::ipWindow(1), col::ipWindow(3), col::ipWindow(4)};
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(plot.points[i].time, times[i]);
            EXPECT_NEAR(plot.points[i].value, c.values[i], 1e-12);
            EXPECT_EQ(plot.points[i].column, columns[i]);
        }
    }
    // Row 3 is one past the last row, and -1 is below the first; both throw instead of returning
    // an empty plot.
    EXPECT_THROW(ShowDecay(doc, 3, false, Language::English), std::out_of_range);
    EXPECT_THROW(ShowDecay(doc, -1, false, Language::English), std::out_of_range);
}

// Windows 1 and 3 are empty; the other three, centred at 1, 2 and 4, hold 5, 3 and 1.5.
Document deletionDocument(double chargeability)
{
    Document doc;
    // Centres 0.5, 1, 1.5, 2 and 4 with widths 0.25, 1, 0.5, 2 and 4. The filled windows 2, 4 and
    // 5 therefore span 0.5–1.5, 1–3 and 2–6 s.
    doc.ipWindows = {{0.25, 0.5}, {1, 1}, {0.5, 1.5}, {2, 2}, {4, 4}};
    doc.measurements = {decayRow(50, {{2, 5}, {4, 3}, {5, 1.5}}, chargeability)};
    return doc;
}

TEST(IpDecay, DeletingAPointClearsThatWindowAndRecomputesTheChargeability)
{
    Document doc = deletionDocument(5);
    // The third point is window 5 (not the third column, which is empty).
    ASSERT_TRUE(deleteDecayPoint(doc, 0, 2));
    const MeasurementRow& r = doc.measurements[0];
    // Point index 2 counts only filled windows (2, 4, 5), so it names window 5.
    EXPECT_EQ(r[col::ipWindow(5)], NoValue);
    EXPECT_EQ(r[col::ipWindow(2)], 5);
    EXPECT_EQ(r[col::ipWindow(4)], 3);
    // Windows 0.5 ... 1.5 and 1 ... 3 each span a factor 3 in time and give
    // T = 5 x 1/1 + 3 x 2/2 = 8: 8 / (2 ln 3).
    EXPECT_NEAR(r[col::Chargeability], 8 / (2 * std::log(3.0)), 1e-12);
    EXPECT_NEAR(r[col::Chargeability], 3.64, 0.005);

    // A row without chargeability keeps none.
    Document none = deletionDocument(NoValue);
    // Point 0 is window 2. Removing it from a row without chargeability still leaves the
    // chargeability empty rather than computing one.
    ASSERT_TRUE(deleteDecayPoint(none, 0, 0));
    EXPECT_EQ(none.measurements[0][col::ipWindow(2)], NoValue);
    EXPECT_EQ(none.measurements[0][col::Chargeability], NoValue);

    // Point 3 is past the three points, point -1 and row -1 are negative, and row 1 does not
    // exist; each must be refused.
    for (const auto& [row, point] : {std::pair{0, 3}, {0, -1}, {1, 0}, {-1, 0}}) {
        Document same = deletionDocument(5);
        EXPECT_FALSE(deleteDecayPoint(same, row, point)) << row << " " << point;
        EXPECT_EQ(same.measurements[0], deletionDocument(5).measurements[0]);
        // A refused deletion also leaves the document revision at 0.
        EXPECT_EQ(same.revision, 0u);
    }
}

TEST(IpDecay, RectangleClearsThePointsStrictlyInside)
{
    // Points (1, 5), (2, 3), (4, 1.5) in %; in volts (U/I 50, no current) 2.5, 1.5, 0.75.
    struct Case {
        const char* name;
        bool volts;
        double t0, t1, v0, v1;
        std::vector<int> cleared; ///< window numbers
    };
    const Case cases[] = {
        {"two points", false, 0.9, 4.1, 2, 6, {2, 4}},          {"corners either way", false, 4.1, 0.9, 6, 2, {2, 4}},
        {"points on the edges stay", false, 1, 4, 1.5, 5, {4}}, {"volts", true, 0.9, 4.1, 2, 3, {2}},
        {"nothing inside", false, 0.9, 4.1, 6, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = deletionDocument(5);
        const MeasurementRow before = doc.measurements[0];
        EXPECT_EQ(deleteDecayWindowsInRectangle(doc, 0, c.volts, c.t0, c.t1, c.v0, c.v1),
                  static_cast<int>(c.cleared.size()));
        MeasurementRow want = before;
        for (int k : c.cleared)
            want[col::ipWindow(k)] = NoValue;
        // The chargeability is recomputed only when at least one window was cleared; otherwise it
        // keeps the stated 5.
        if (!c.cleared.empty())
            want[col::Chargeability] = WindowChargeability(doc, want);
        EXPECT_EQ(doc.measurements[0], want);
    }
}

TEST(IpDecay, OffsetRemovalLowersADecayThatLevelsOffByNearlyItsLevel)
{
    Document doc;
    doc.ipWindows = receiverWindows();
    struct Case {
        const char* name;
        double level;
    };
    // The second starts above 20 % and ends far below: the guard looks at the result.
    for (const Case& c : {Case{"level 5", 5}, Case{"level 20", 20}}) {
        SCOPED_TRACE(c.name);
        // Amplitude 1 above the level, with the chargeability set to 1, so the result shows
        // whether it was recomputed from the windows.
        MeasurementRow r = levellingRow(doc.ipWindows, c.level, 1);
        r[col::Chargeability] = 1;
        doc.measurements = {r};
        EXPECT_EQ(RemoveDecayOffset(doc, 0), DecayOffsetOutcome::Applied);
        const MeasurementRow& after = doc.measurements[0];
        // The offset is measured on window 1 and must lie between 90 % and 100 % of the level,
        // leaving a small part of the level in place.
        const double lowered = r[col::ipWindow(1)] - after[col::ipWindow(1)];
        EXPECT_GT(lowered, 0.9 * c.level);
        EXPECT_LT(lowered, c.level);
        // Every window must drop by the same amount: a constant shift, not a rescaling.
        for (int k = 2; k <= 10; ++k)
            EXPECT_NEAR(r[col::ipWindow(k)] - after[col::ipWindow(k)], lowered, 1e-9 * c.level) << "window " << k;
        EXPECT_EQ(after[col::Chargeability], WindowChargeability(doc, after));
        EXPECT_LT(after[col::Chargeability], 1);
        EXPECT_EQ(after[col::ObservedUI], 10);

        // A negative U/I (A and B the other way round) gives the same windows.
        const MeasurementRow kept = after;
        // The fit uses |U/I|, so flipping its sign must give identical windows.
        r[col::ObservedUI] = -10;
        doc.measurements = {r};
        EXPECT_EQ(RemoveDecayOffset(doc, 0), DecayOffsetOutcome::Applied);
        EXPECT_EQ(windowValues(doc.measurements[0]), windowValues(kept));
    }
}

TEST(IpDecay, OffsetRemovalIsDiscardedAboveTwentyPercentOrWithoutChargeability)
{
    Document doc;
    doc.ipWindows = receiverWindows();
    struct Case {
        const char* name;
        MeasurementRow row;
        double chargeability;
        DecayOffsetOutcome outcome;
    };
    // The first goes from about 30 % to 13 % and is kept; the second would only
    // come down from 51 % to 39 % and is undone.
    const Case cases[] = {
        {"kept", powerRow(doc.ipWindows, 15, 30), 1, DecayOffsetOutcome::Applied},
        {"above 20 %", powerRow(doc.ipWindows, 0, 100), 1, DecayOffsetOutcome::Discarded},
        {"no chargeability", powerRow(doc.ipWindows, 15, 30), NoValue, DecayOffsetOutcome::Discarded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementRow r = c.row;
        r[col::Chargeability] = c.chargeability;
        doc.measurements = {r};
        EXPECT_EQ(RemoveDecayOffset(doc, 0), c.outcome);
        const MeasurementRow& after = doc.measurements[0];
        const bool kept = c.outcome == DecayOffsetOutcome::Applied;
        // A discarded outcome must leave every window exactly as it was.
        EXPECT_EQ(windowValues(after) == windowValues(r), !kept);
        EXPECT_EQ(after[col::Chargeability], WindowChargeability(doc, after));
        EXPECT_GT(WindowChargeability(doc, r), 20);
        if (kept) {
            EXPECT_GT(after[col::Chargeability], 10);
            EXPECT_LT(after[col::Chargeability], 20);
        }
    }
}

// The offset removal transcribed plainly: vectors, and the 2 x 2 normal
// equations inverted directly (their damping keeps them far from singular, so
// the SVD cut-off never applies). For rows with two or more windows of positive edges.
MeasurementRow plainOffsetRemoval(const Document& doc, MeasurementRow row)
{
    // R is the magnitude of U/I, so reversed electrodes fit the same way.
    const double R = std::fabs(row[col::ObservedUI]);
    auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    // Only windows with values take part. Their column numbers are kept so the offset can be
    // written back to the same cells.
    std::vector<int> columns;
    for (int k = 1; k <= static_cast<int>(doc.ipWindows.size()); ++k)
        if (hasValue(row[col::ipWindow(k)]))
            columns.push_back(col::ipWindow(k));
    const size_t n = columns.size();
    // Kept whole, so a result above 20 % or without chargeability can be rolled back at the end.
    const MeasurementRow copy = row;
    // Up to five passes. Each refits the already shifted decay and removes a further offset.
    for (int pass = 0; pass < 5; ++pass) {
        std::vector<double> x(n), u(n), y(n);
        double a = HUGE_VAL;
        for (size_t k = 0; k < n; ++k) {
            // Time enters the fit as the natural log of the window centre.
            x[k] = std::log(doc.ipWindows[static_cast<size_t>(columns[k] - col::IpFirst)].centre);
            // Percent is turned into a voltage-like value by multiplying by R / 100. For example,
            // 5 % at R = 50 gives 2.5.
            u[k] = row[columns[k]] * R / 100;
            // a is one hundredth of the smallest nonzero magnitude; it sets the scale of the log
            // compression below.
            if (u[k] != 0)
                a = std::min(a, std::fabs(u[k]) / 100);
        }
        for (size_t k = 0; k < n; ++k)
            y[k] = (u[k] < 0 ? -1 : 1) * std::log10(std::fabs(u[k]) / a + 1);
        // Y, the largest compressed magnitude, is the start and the bound for the intercept.
        const double Y = std::max(std::fabs(*std::min_element(y.begin(), y.end())),
                                  std::fabs(*std::max_element(y.begin(), y.end())));
        double mean = 0;
        for (double v : y)
            mean += v / static_cast<double>(n);
        // The fit is a straight line m = p0 · x + p1 in log time, starting with slope 1 and an
        // intercept of ±Y on the side of the mean.
        double p0 = 1, p1 = sign(mean) * Y, phi = 0, phi1 = 0;
        for (int i = 1; i <= 25; ++i) {
            double N[2][2] = {}, g[2] = {};
            phi = 0;
            for (size_t k = 0; k < n; ++k) {
                const double m = p0 * x[k] + p1;
                // Later windows weigh more through (k + 1) / 5. After the first step, each weight
                // is also divided by the cube root of that point's residual, which damps outliers.
                const double w =
                    i == 1 ? std::sqrt((k + 1) / 5.0) : (k + 1) / 5.0 * std::pow(std::fabs(m - y[k]), -1.0 / 3);
                // The intercept's derivative is written as 3, and its step is multiplied by 3
                // again when applied; this is a rescaled intercept.
                const double J[2] = {x[k], 3};
                for (int r = 0; r < 2; ++r) {
                    for (int c = 0; c < 2; ++c)
                        N[r][c] += w * w * J[r] * J[c];
                    g[r] += J[r] * w * (y[k] - m);
                }
                // phi is the weighted mean squared residual, computed before damping changes the
                // normal matrix.
                phi += std::pow((y[k] - m) * w, 2) / static_cast<double>(n);
            }
            // Damping of 1 % of the larger diagonal entry is added to both diagonal entries,
            // keeping the 2 × 2 solve well conditioned.
            const double damping = 0.01 * std::max(N[0][0], N[1][1]);
            N[0][0] += damping;
            N[1][1] += damping;
            if (i == 1)
                phi1 = phi;
            else if (phi / phi1 < 1e-6)
                break;
            const double det = N[0][0] * N[1][1] - N[0][1] * N[1][0];
            p0 += (N[1][1] * g[0] - N[0][1] * g[1]) / det;
            p1 += 3 * (N[0][0] * g[1] - N[1][0] * g[0]) / det;
            // The intercept stays within ±Y and the slope within ±5, whatever the step.
            p1 = std::clamp(p1, -Y, Y);
            p0 = std::clamp(p0, -5.0, 5.0);
        }
        // A fit with a weighted residual above 0.1 is not trusted, and no further offset is
        // removed.
        if (phi > 0.1)
            break;
        // The line is evaluated 3 units past the last log time, about e³ ≈ 20 times the last
        // window centre, as the level the decay tends to.
        const double e = p0 * (x[n - 1] + 3) + p1;
        // This undoes the compression: 10^|e| − 1 scaled by a gives the level back in voltage
        // units, with its sign.
        double o = sign(e) * (std::pow(10, std::fabs(e)) - 1) * a;
        // Offsets below 0.1 % of R end the passes.
        if (std::fabs(o) < 0.001 * R)
            break;
        // The magnitude is reduced by 0.1 % of R, so that much of the level is always left in
        // place.
        o -= sign(o) * 0.001 * R;
        for (int c : columns)
            row[c] = (row[c] * R / 100 - o) / R * 100;
    }
    if (hasValue(row[col::Chargeability]))
        row[col::Chargeability] = WindowChargeability(doc, row);
    // A missing chargeability, or one above 20 % in magnitude after the shift, restores the
    // untouched copy.
    if (isNoValue(row[col::Chargeability]) || std::fabs(row[col::Chargeability]) > 20)
        row = copy;
    // Whatever the outcome, the returned chargeability is the one the windows give.
    row[col::Chargeability] = WindowChargeability(doc, row);
    return row;
}

TEST(IpDecay, OffsetRemovalFollowsThePlainTranscription)
{
    Document doc;
    doc.ipWindows = receiverWindows();
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int changed = 0, undone = 0;
    for (int i = 0; i < 400; ++i) {
        // Noisy power-law decays above a level, the same upside down, scattered
        // values, and decays that fall by orders of magnitude from window to window.
        const int shape = i % 5;
        // The level ranges from -1 to 5, the amplitude up to 40, and the power from 0.2 to 2.2,
        // with ±5 % noise on each value.
        const double level = 6 * unit(rng) - 1, amplitude = 40 * unit(rng), power = 0.2 + 2 * unit(rng);
        const double tau = 0.005 + 0.015 * unit(rng);
        MeasurementRow r = decayOf(doc.ipWindows, [&](double t) {
            const double v = (level + amplitude * std::pow(t / 0.05, -power)) * (1 + 0.1 * (unit(rng) - 0.5));
            // Shape 4 falls exponentially with a 5–20 ms time constant; shape 3 is uniform noise
            // from -10 to 30; shape 2 is the negated power law.
            return shape == 4 ? amplitude * std::exp(-t / tau) : shape == 3 ? 40 * unit(rng) - 10 : shape == 2 ? -v : v;
        });
        // Every third row has a negative U/I, and magnitudes run from 0.1 to about 100.
        r[col::ObservedUI] = (i % 3 == 0 ? -1 : 1) * (0.1 + 100 * unit(rng));
        r[col::Chargeability] = i % 11 == 0 ? NoValue : 1.0;
        // k ranges from 2 to 10, so window 1 always keeps its value while a random tail of windows
        // is cleared.
        for (int k = 2 + static_cast<int>(9 * unit(rng)); k <= 10; ++k)
            r[col::ipWindow(k)] = NoValue;
        doc.measurements = {r};
        const MeasurementRow want = plainOffsetRemoval(doc, r);
        RemoveDecayOffset(doc, 0);
        const MeasurementRow& got = doc.measurements[0];
        // Visits the chargeability column first, then jumps to the windows, comparing each with a
        // relative tolerance floored at 1.
        for (int c = col::Chargeability; c <= col::IpLast; c = c == col::Chargeability ? col::IpFirst : c + 1)
            EXPECT_NEAR(got[c], want[c], 1e-6 * std::max(1.0, std::fabs(want[c]))) << "decay " << i << " column " << c;
        changed += windowValues(got) != windowValues(r);
        // Counts rows whose windows the plain version left alone despite a stated chargeability,
        // which are the rolled-back results.
        undone += windowValues(want) == windowValues(r) && hasValue(r[col::Chargeability]);
    }
    // Both outcomes occur among the decays.
    EXPECT_GT(changed, 100);
    EXPECT_GT(undone, 10);
}

TEST(IpDecay, OffsetRemovalWithNothingToFit)
{
    const std::vector<IpWindow> good = receiverWindows();
    std::vector<IpWindow> zeroEdge = good;
    // Its left edge at time 0 is enough to make the whole row unfittable.
    zeroEdge[4] = {0.2, 0.1}; // from 0 to 0.2 s
    struct Case {
        const char* name;
        std::vector<IpWindow> windows;
        MeasurementRow row;
        double chargeability; ///< afterwards
    };
    const MeasurementRow levelling = levellingRow(good, 5, 1);
    MeasurementRow noUI = levelling, zeroUI = levelling, one = decayRow(10, {{3, 4.0}}, 9), none = decayRow(10, {}, 9);
    noUI[col::ObservedUI] = NoValue;
    zeroUI[col::ObservedUI] = 0;
    // A stated 9 shows whether the chargeability was left alone or recomputed.
    noUI[col::Chargeability] = zeroUI[col::Chargeability] = 9;
    MeasurementRow edge = levelling;
    edge[col::Chargeability] = 9;
    Document oneDoc;
    oneDoc.ipWindows = good;
    const Case cases[] = {
        {"U/I 0", good, zeroUI, 9},
        {"no U/I", good, noUI, 9},
        {"one window", good, one, WindowChargeability(oneDoc, one)},
        {"no window", good, none, 9},
        {"a window from time 0", zeroEdge, edge, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        doc.ipWindows = c.windows;
        doc.measurements = {c.row};
        EXPECT_EQ(RemoveDecayOffset(doc, 0), DecayOffsetOutcome::NothingToFit);
        MeasurementRow want = c.row;
        want[col::Chargeability] = c.chargeability;
        EXPECT_EQ(doc.measurements[0], want);
    }
    Document doc;
    // An empty document reports nothing to fit for row 0 rather than throwing.
    EXPECT_EQ(RemoveDecayOffset(doc, 0), DecayOffsetOutcome::NothingToFit);
}

/// Rows of every kind: decays with noise, some without U/I, chargeability or windows, some too strong.
Document mixedDocument(int rows)
{
    Document doc;
    doc.ipWindows = receiverWindows();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < rows; ++i) {
        // Every 17th row is 40 times stronger, so its result tends to exceed the 20 % guard.
        const double scale = i % 17 == 0 ? 40 : 1;
        MeasurementRow r = levellingRow(doc.ipWindows, scale * 3 * unit(rng), scale * (0.5 + 5 * unit(rng)),
                                        i % 13 == 0 ? 0 : 0.1 + 20 * unit(rng));
        for (int k = 1; k <= 10; ++k)
            r[col::ipWindow(k)] *= 1 + 0.05 * (unit(rng) - 0.5);
        // Between 0 and 10 trailing windows are cleared; with 10, the row has no windows.
        const int drop = static_cast<int>(11 * unit(rng));
        for (int k = 11 - drop; k <= 10; ++k)
            r[col::ipWindow(k)] = NoValue;
        // Every 7th row lacks a chargeability, which leads to a discarded result when there is
        // something to fit.
        r[col::Chargeability] = i % 7 == 0 ? NoValue : 1.0;
        doc.measurements.push_back(r);
    }
    return doc;
}

/// Cancels after the given number of reports.
class CancelAfter : public Progress {
public:
    explicit CancelAfter(int reports) : m_left(reports) {}
    // Each progress report uses up one of the allowed reports.
    void report(double, std::string_view) override { --m_left; }
    // Cancelled once the allowance is used up; with 0 it is cancelled before any work.
    bool cancelled() const override { return m_left <= 0; }

private:
    int m_left;
};

TEST(IpDecay, EveryRowGivesWhatEachRowAloneGives)
{
    const Document original = mixedDocument(6000);
    Document serial = original;
    DecayOffsetSummary want;
    for (int i = 0; i < 6000; ++i) {
        // A row-by-row reference, counting each outcome the way the batch summary does.
        switch (RemoveDecayOffset(serial, i)) {
        case DecayOffsetOutcome::Applied:
            ++want.applied;
            want.windowsChanged += windowValues(serial.measurements[i]) != windowValues(original.measurements[i]);
            break;
        case DecayOffsetOutcome::Discarded:
            ++want.discarded;
            break;
        case DecayOffsetOutcome::NothingToFit:
            ++want.skipped;
            break;
        }
    }
    ASSERT_GT(want.applied, 0);
    ASSERT_GT(want.discarded, 0);
    ASSERT_GT(want.skipped, 0);

    Document all = original;
    const DecayOffsetSummary got = RemoveDecayOffsetAll(all, noProgress());
    EXPECT_EQ(got.applied, want.applied);
    EXPECT_EQ(got.discarded, want.discarded);
    EXPECT_EQ(got.skipped, want.skipped);
    EXPECT_EQ(got.windowsChanged, want.windowsChanged);
    EXPECT_GT(got.windowsChanged, 0);
    // Some applied rows must keep their windows unchanged, so windowsChanged is strictly below
    // applied.
    EXPECT_LT(got.windowsChanged, got.applied);
    EXPECT_FALSE(got.cancelled);
    EXPECT_TRUE(all.measurements == serial.measurements);

    // Stopped after the first report: a leading part is done, the rest untouched.
    Document part = original;
    CancelAfter once(1);
    const DecayOffsetSummary stopped = RemoveDecayOffsetAll(part, once);
    EXPECT_TRUE(stopped.cancelled);
    const size_t done = static_cast<size_t>(stopped.applied + stopped.discarded + stopped.skipped);
    ASSERT_GT(done, 0u);
    ASSERT_LT(done, 6000u);
    for (size_t i = 0; i < 6000; ++i)
        ASSERT_EQ(part.measurements[i], (i < done ? serial : original).measurements[i]) << "row " << i;

    Document untouched = original;
    CancelAfter at(0);
    const DecayOffsetSummary none = RemoveDecayOffsetAll(untouched, at);
    EXPECT_TRUE(none.cancelled);
    EXPECT_EQ(none.applied + none.discarded + none.skipped, 0);
    EXPECT_TRUE(untouched.measurements == original.measurements);
    // A run cancelled before any row must not bump the revision.
    EXPECT_EQ(untouched.revision, original.revision);
}

TEST(IpDecay, RealTimeDomainExport)
{
    const std::filesystem::path path = std::filesystem::path(TESK_REALDATA_DIR) / "syscal/reda_tdip_data_normal.txt";
    // The real file is optional; without it the test is skipped instead of failing.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "real data file absent: " << path;
    const Document original = openDocument(path.string());
    ASSERT_EQ(original.ipWindows.size(), 20u);

    std::vector<std::string> items = {"Chargability"};
    for (int k = 1; k <= 20; ++k)
        items.push_back("Wnd" + std::to_string(k));
    items.push_back("Chargeability from windows");
    EXPECT_EQ(FillIPSelector(original, Language::English), items);
    // The file states M; the windows give another value, shown only on request.
    const int row = 0;
    // Selector 0 reads the stated chargeability column; the special selector reads what the
    // windows give.
    const double stated = DisplayValue(original, row, 4, 0);
    const double fromWindows = DisplayValue(original, row, 4, kWindowChargeabilitySelector);
    EXPECT_EQ(stated, original.measurements[0][col::Chargeability]);
    EXPECT_EQ(fromWindows, WindowChargeability(original, original.measurements[0]));
    EXPECT_NE(stated, fromWindows);

    const DecayPlot plot = ShowDecay(original, 0, false, Language::English);
    EXPECT_GE(plot.points.size(), 16u);
    for (const DecayPoint& p : plot.points) {
        // Each point's time is its own window's centre and its value the raw percent, since volts
        // are off.
        EXPECT_EQ(p.time, original.ipWindows[static_cast<size_t>(p.column - col::IpFirst)].centre);
        EXPECT_EQ(p.value, original.measurements[0][p.column]);
    }
    EXPECT_EQ(plot.tMin, original.ipWindows.front().centre);
    EXPECT_EQ(plot.tMax, original.ipWindows.back().centre);

    Document doc = original;
    const DecayOffsetSummary summary = RemoveDecayOffsetAll(doc, noProgress());
    // The three outcome counts must add up to 990.
    EXPECT_EQ(summary.applied + summary.discarded + summary.skipped, 990);
    EXPECT_GT(summary.applied, 0);
    int lowered = 0;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const MeasurementRow& r = doc.measurements[i];
        // Rows whose windows did not move are skipped; only lowered rows are checked against the
        // 20 % limit.
        if (windowValues(r) == windowValues(original.measurements[i]))
            continue;
        ++lowered;
        EXPECT_EQ(r[col::Chargeability], WindowChargeability(doc, r)) << "row " << i;
        EXPECT_LE(std::fabs(r[col::Chargeability]), 20) << "row " << i;
    }
    EXPECT_GT(lowered, 0);
    // The rows seen as lowered must match the summary's count of changed rows exactly.
    EXPECT_EQ(lowered, summary.windowsChanged);
}

} // namespace

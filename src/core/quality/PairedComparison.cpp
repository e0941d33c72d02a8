// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/PairedComparison.h"

#include "core/model/DisplayState.h"
#include "core/model/Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace tesk {

namespace {

// Scales the resistance sum or difference by 2π over the inverse-distance sums g1 and g2 in
// CombineOppositePoles.
constexpr double kTwoPi = 6.283185307179586;

// Example: a = 4 and v = 9 give 6 when geometric and 6.5 otherwise; a = -4 and v = 9 give 2.5 even
// when geometric.
double mergeMean(double a, double v, bool geometric)
{
    // The geometric mean has no meaning for signed or zero values: they are averaged plainly.
    if (geometric && a > 0 && v > 0)
        return std::exp((std::log(a) + std::log(v)) / 2);
    return (a + v) / 2;
}

// Positions compare exactly, with no tolerance, so two places differing in the last bit become
// separate nodes.
struct Place {
    double x, y;
    bool operator==(const Place& o) const { return x == o.x && y == o.y; }
};

struct PlaceHash {
    size_t operator()(const Place& p) const
    {
        // + 0.0 turns -0 into +0, which compare equal and so must hash alike.
        const double x = p.x + 0.0, y = p.y + 0.0;
        std::uint64_t a, b;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        // Mixes the raw bit patterns of both coordinates, which is why -0 must be folded into +0
        // first.
        return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6)));
    }
};

// A panel's nodes with an exact-position index: the first node at a place is the only one,
// since a value at an existing place is merged into it.
class PanelNodes {
public:
    // Holds a reference to the panel's point vector, so it must not outlive the panel; points
    // already in the vector at construction are not indexed.
    explicit PanelNodes(std::vector<FeedPoint>& points) : m_points(points) {}
    // Returns the 0-based node index at exactly (x, y), or -1.
    int find(double x, double y) const
    {
        auto it = m_index.find({x, y});
        return it == m_index.end() ? -1 : it->second;
    }
    /// The 0-based node that received v.
    int merge(double x, double y, double v, bool geometric)
    {
        const int at = find(x, y);
        if (at >= 0) {
            double& a = m_points[static_cast<size_t>(at)].value;
            a = mergeMean(a, v, geometric);
            return at;
        }
        m_points.push_back({x, y, v});
        const int added = static_cast<int>(m_points.size() - 1);
        m_index.emplace(Place{x, y}, added);
        return added;
    }

private:
    std::vector<FeedPoint>& m_points;
    std::unordered_map<Place, int, PlaceHash> m_index;
};

// The profile value is rounded before comparison, so 2.4 counts as profile 2; NoValue and
// non-finite profiles never match.
bool onActiveProfile(const Document& doc, const MeasurementRow& r)
{
    const double p = r[col::Profile];
    return !isNoValue(p) && std::isfinite(p) && std::lround(p) == doc.activeProfile;
}

void prepare(PairedComparison& c, const char* caption, const char* t1, const char* t2, const char* t3,
             int mainPanelNodes)
{
    c.caption = caption;
    c.panels[0].title = t1;
    c.panels[1].title = t2;
    c.panels[2].title = t3;
    // A main panel with fewer than 9 nodes shows no isolines or grid.
    c.hideIsolinesAndGrid = mainPanelNodes < 9;
}

// Shared colour limits of panels 1 and 2 and the axis ranges over their nodes.
void finish(PairedComparison& c, bool rangeOnPanel3)
{
    bool any = false;
    for (int k = 0; k < 2; ++k)
        for (const FeedPoint& p : c.panels[static_cast<size_t>(k)].points) {
            if (!any) {
                c.userMin = c.userMax = p.value;
                c.xMin = c.xMax = p.x;
                c.yMin = c.yMax = p.depth;
                any = true;
            }
            c.userMin = std::min(c.userMin, p.value);
            c.userMax = std::max(c.userMax, p.value);
            c.xMin = std::min(c.xMin, p.x);
            c.xMax = std::max(c.xMax, p.x);
            c.yMin = std::min(c.yMin, p.depth);
            c.yMax = std::max(c.yMax, p.depth);
        }
    if (!any)
        return;
    c.panels[0].sharedLimits = c.panels[1].sharedLimits = true;
    c.panels[0].applyRange = c.panels[1].applyRange = true;
    c.panels[2].applyRange = rangeOnPanel3;
}

using RowValue = std::function<double(int row)>;

// Panel 1 takes rows of family f1 valued by first, and panel 2 takes rows of family f2 valued by
// second. With dataSets the family is ignored and every row feeds both panels. Panel 3 holds the
// percentage difference at places both panels share.
PairedComparison compareSections(Document& doc, int parameter, int mainPanelNodes, int f1, int f2,
                                 const RowValue& first, const RowValue& second, bool dataSets)
{
    PairedComparison c;
    if (dataSets)
        prepare(c, "SET1&SET2", "SET1", "SET2", "SET1-SET2,%", mainPanelNodes);
    else if (f1 == 3 && f2 == 4)
        prepare(c, "ABMN&MNAB", "ABMN", "MNAB", "ABMN-MNAB,%", mainPanelNodes);
    else
        prepare(c, "AMN&MNA", "AMN", "MNA", "AMN-MNA,%", mainPanelNodes);
    // Resistance-like parameters are merged geometrically and drawn on a log scale; panel 3 is
    // told to set its scale but keeps the default.
    const bool geometric = isResistanceLike(parameter);
    for (int k = 0; k < 2; ++k) {
        c.panels[static_cast<size_t>(k)].setLogScale = true;
        c.panels[static_cast<size_t>(k)].logScale = geometric;
    }
    c.panels[2].setLogScale = true;

    PanelNodes nodes1(c.panels[0].points), nodes2(c.panels[1].points);
    auto feed = [&](PanelNodes& nodes, int family, const RowValue& value, int panel) {
        for (size_t i = 0; i < doc.measurements.size(); ++i) {
            MeasurementRow& r = doc.measurements[i];
            if (!onActiveProfile(doc, r))
                continue;
            if (!dataSets) {
                const double code = r[col::Family];
                if (isNoValue(code) || !std::isfinite(code) || std::lround(code) != family)
                    continue;
            }
            const double v = value(static_cast<int>(i));
            const double x = r[col::PlotX], y = r[col::PseudoDepth];
            // An unplaced row has no node to go to.
            if (isNoValue(v) || isNoValue(x) || isNoValue(y))
                continue;
            // The row records its 1-based node and its panel number. With dataSets the second pass
            // overwrites this, so the row ends up pointing at its panel-2 node.
            r[col::PairedResult1] = nodes.merge(x, y, v, geometric) + 1;
            r[col::PairedResult2] = panel;
        }
    };
    feed(nodes1, f1, first, 1);
    feed(nodes2, f2, second, 2);

    for (const FeedPoint& p : c.panels[0].points) {
        // Matches nodes only at exactly the same plot x and pseudo-depth.
        const int j = nodes2.find(p.x, p.depth);
        if (j < 0)
            continue;
        const double v1 = p.value, v2 = c.panels[1].points[static_cast<size_t>(j)].value;
        // The larger magnitude is the base, floored at 1e-10 against division by zero: v1 = 110
        // and v2 = 100 give 100·10/110 ≈ 9.09.
        c.panels[2].points.push_back({p.x, p.depth, 100 * (v1 - v2) / std::max({std::fabs(v1), std::fabs(v2), 1e-10})});
    }
    finish(c, true);
    return c;
}

// m and n are the ordered receiver electrodes and pole is the larger of A and B.
struct PoleKey {
    long m, n, pole;
    bool operator==(const PoleKey& o) const { return m == o.m && n == o.n && pole == o.pole; }
};

struct PoleKeyHash {
    size_t operator()(const PoleKey& k) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(k.m) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.n) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.pole) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// Maps a column value to an electrode index, returning -1 for NoValue, non-finite or out-of-range
// values (the 1e9 cap keeps lround in range); -1 also marks the missing current electrode of a
// pole row.
long electrodeAt(double v)
{
    return isNoValue(v) || !std::isfinite(v) || std::fabs(v) > 1e9 ? -1 : std::lround(v);
}

} // namespace

PairedComparison CompareFamilyPair(Document& doc, int f1, int f2, int parameter, int ipSelector, int mainPanelNodes)
{
    // Both panels use the same value function; only the family codes f1 and f2 separate the rows.
    const RowValue value = [&](int row) { return DisplayValue(doc, row, parameter, ipSelector); };
    return compareSections(doc, parameter, mainPanelNodes, f1, f2, value, value, false);
}

PairedComparison CompareDataSets(Document& doc, int parameter, int ipSelector, int mainPanelNodes)
{
    // The family arguments are 0 because dataSets makes compareSections ignore families.
    return compareSections(
        doc, parameter, mainPanelNodes, 0, 0, [&](int row) { return DisplayValue(doc, row, parameter, ipSelector); },
        [&](int row) { return SecondValue(doc, row, parameter, ipSelector); }, true);
}

// Pairs each pole row with later pole rows that share its receiver pair and have a pole on the
// other side. Their resistance sum goes to panel 1 and their difference to panel 2, each scaled by
// its geometric sum. Row columns are not written here.
PairedComparison CombineOppositePoles(const Document& doc, int mainPanelNodes)
{
    PairedComparison c;
    prepare(c, "AMNB&AMNA", "AMNB", "AMNA", "", mainPanelNodes);
    c.panels[2].xCaption.clear();
    c.panels[2].yCaption.clear();
    const long electrodes = static_cast<long>(doc.cableSet.size());
    const auto& rows = doc.measurements;
    auto valid = [&](long e) { return e >= 0 && e < electrodes; };

    // Rows by receiver pair and pole: a pole row's partners lie under at most two keys.
    std::unordered_map<PoleKey, std::vector<int>, PoleKeyHash> byPole;
    // Rows are pushed in increasing index order, so each list stays sorted, as the upper_bound
    // below requires.
    for (size_t j = 0; j < rows.size(); ++j) {
        const MeasurementRow& r = rows[j];
        const long a = electrodeAt(r[col::A]), b = electrodeAt(r[col::B]);
        const long mm = electrodeAt(r[col::M]), nn = electrodeAt(r[col::N]);
        const long pole = std::max(a, b), m = std::min(mm, nn), n = std::max(mm, nn);
        if (valid(pole) && valid(m) && valid(n))
            byPole[{m, n, pole}].push_back(static_cast<int>(j));
    }
    // Straight-line distance including elevation.
    auto distance = [&](long i, long j) {
        const elecrec& p = doc.cableSet[static_cast<size_t>(i)];
        const elecrec& q = doc.cableSet[static_cast<size_t>(j)];
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.elev - q.elev) * (p.elev - q.elev));
    };

    PanelNodes sum(c.panels[0].points), difference(c.panels[1].points);
    std::vector<int> partners;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MeasurementRow& r = rows[i];
        const long a = electrodeAt(r[col::A]), b = electrodeAt(r[col::B]);
        // Keeps only rows where A or B is -1. A row with both -1 has pole -1 and is rejected as
        // invalid next.
        if (std::min(a, b) != -1)
            continue;
        const long pole = std::max(a, b);
        const long mm = electrodeAt(r[col::M]), nn = electrodeAt(r[col::N]);
        const long m = std::min(mm, nn), n = std::max(mm, nn);
        if (!valid(pole) || !valid(m) || !valid(n))
            continue;
        // The partner's pole lies beyond the receiver pair on the other side, one
        // electrode nearer or farther than this pole.
        long candidates[2];
        // Example: pole 2 with m = 5 and n = 6 gives d = 3 and candidates 8 and 10. Pole 9 with
        // the same pair gives d = 3 and candidates 3 and 1.
        if (pole < m) {
            const long d = m - pole;
            candidates[0] = n + d - 1;
            candidates[1] = n + d + 1;
        } else if (pole > n) {
            const long d = pole - n;
            candidates[0] = m - d + 1;
            candidates[1] = m - d - 1;
        } else {
            continue;
        }
        partners.clear();
        for (long other : candidates) {
            // A candidate inside the receiver pair, such as m itself when d = 1, is not on the far
            // side.
            if (other <= n && other >= m)
                continue;
            auto it = byPole.find({m, n, other});
            if (it == byPole.end())
                continue;
            const std::vector<int>& list = it->second;
            // Only rows after i are taken, so each pair is handled once, from its earlier row.
            partners.insert(partners.end(), std::upper_bound(list.begin(), list.end(), static_cast<int>(i)),
                            list.end());
        }
        // Partners from both candidate keys are processed together in row order.
        std::sort(partners.begin(), partners.end());
        for (int j : partners) {
            const MeasurementRow& q = rows[static_cast<size_t>(j)];
            const long other = std::max(electrodeAt(q[col::A]), electrodeAt(q[col::B]));
            const double am = distance(pole, m), an = distance(pole, n);
            const double bm = distance(other, m), bn = distance(other, n);
            // The negated test also skips NaN distances.
            if (!(std::fabs(am - bn) >= 0.001))
                continue;
            const double ri = r[col::ObservedUI], rj = q[col::ObservedUI];
            const double x = r[col::GraphX], di = r[col::PseudoDepth], dj = q[col::PseudoDepth];
            const double g1 = 1 / am - 1 / an - 1 / bm + 1 / bn, g2 = 1 / am - 1 / an + 1 / bm - 1 / bn;
            if (isNoValue(ri) || isNoValue(rj) || isNoValue(x) || isNoValue(di) || isNoValue(dj) || g1 == 0 ||
                g2 == 0 || !std::isfinite(g1) || !std::isfinite(g2)) {
                // Rows with missing values or a zero or non-finite geometric sum are counted, not
                // plotted.
                ++c.skipped;
                continue;
            }
            // The node depth is the magnitude of the mean of the two pseudo-depths.
            const double y = std::fabs(di + dj) / 2;
            sum.merge(x, y, std::fabs((ri + rj) * kTwoPi / g1), true);
            difference.merge(x, y, std::fabs((ri - rj) * kTwoPi / g2), true);
        }
    }
    // Panel 3 stays empty here and gets no axis range.
    finish(c, false);
    return c;
}

} // namespace tesk

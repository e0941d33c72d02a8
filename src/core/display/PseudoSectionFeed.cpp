// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/PseudoSectionFeed.h"

#include "core/model/DisplayState.h"
#include "core/model/Placement.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <vector>

namespace tesk {

// Non-finite and NoValue codes are rejected. The code is rounded, so 3.4 is treated as 3. Code 10
// is always accepted; 0 to 9 except 7 follow shown; any other code is rejected.
bool FamilyFilter::accepts(double code) const
{
    if (!std::isfinite(code) || isNoValue(code))
        return false;
    const long c = std::lround(code);
    if (c == 10)
        return true;
    return c >= 0 && c <= 9 && c != 7 && shown[static_cast<size_t>(c)];
}

namespace {

// Serves both as the match tolerance on each axis and as the grid cell size.
constexpr double kSame = 1e-5;

// Points bucketed on a 1e-5 grid: a match lies in the same or a neighbouring cell, so the
// first-added match is found without scanning every point. The cells sit in an
// open-addressed table, each heading a list of its points: nine probes per row
// of a large section made the node-based map the cost of drawing it.
class PointIndex {
public:
    // Returns the lowest-indexed point within kSame of (x, d), or -1. Because a cell is as wide as
    // the tolerance, any match lies in the 3 by 3 block of cells around (x, d).
    int find(const std::vector<FeedPoint>& points, double x, double d) const
    {
        std::int64_t cx, cy;
        if (!cell(x, d, cx, cy))
            return linear(points, x, d);
        int best = -1;
        // Cell lists run newest first, so the lowest index is kept explicitly. Keys of distinct
        // cells may collide, but the distance test still filters out wrong points.
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j)
                for (int p = headOf(key(i, j)); p >= 0; p = m_next[static_cast<size_t>(p)])
                    if ((best < 0 || p < best) && std::fabs(points[static_cast<size_t>(p)].x - x) < kSame &&
                        std::fabs(points[static_cast<size_t>(p)].depth - d) < kSame)
                        best = p;
        // Once any point could not be bucketed, a linear scan is added and the lower index wins.
        if (m_unbucketed) {
            const int l = linear(points, x, d);
            if (l >= 0 && (best < 0 || l < best))
                best = l;
        }
        return best;
    }
    // m_next grows to cover the index. Points too large to bucket only set m_unbucketed.
    void add(double x, double d, int index)
    {
        if (m_next.size() <= static_cast<size_t>(index))
            m_next.resize(static_cast<size_t>(index) + 1, -1);
        std::int64_t cx, cy;
        if (!cell(x, d, cx, cy)) {
            m_unbucketed = true;
            return;
        }
        // The load factor is kept at one half or less. The first add grows the empty table to 1024
        // slots before any probe.
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        const std::uint64_t k = key(cx, cy);
        Slot& s = slotFor(k);
        if (s.head < 0) {
            s.key = k;
            ++m_used;
        }
        // The point is prepended to its cell's list, so its m_next is the previous head.
        m_next[static_cast<size_t>(index)] = s.head;
        s.head = index;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        int head = -1; ///< the last point added to the cell, -1 for an empty slot
    };

    static bool cell(double x, double d, std::int64_t& cx, std::int64_t& cy)
    {
        const double fx = std::floor(x / kSame), fy = std::floor(d / kSame);
        // Cell numbers are limited to below 1e15 in magnitude so the int64 conversion is in range.
        // NaN fails the negated comparison and is rejected.
        if (!(std::fabs(fx) < 1e15) || !(std::fabs(fy) < 1e15))
            return false;
        cx = static_cast<std::int64_t>(fx);
        cy = static_cast<std::int64_t>(fy);
        return true;
    }
    static std::uint64_t key(std::int64_t i, std::int64_t j)
    {
        return static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j);
    }
    // Multiplicative hashing takes the top bits. For example, 1024 slots give shift 54 and indices
    // 0 to 1023.
    size_t slotIndex(std::uint64_t k) const { return static_cast<size_t>((k * 0xC2B2AE3D27D4EB4Full) >> m_shift); }
    // The slot of key k, or the empty slot where it would go.
    Slot& slotFor(std::uint64_t k)
    {
        size_t i = slotIndex(k);
        // Linear probing wraps with a mask, which needs a power-of-two table size.
        while (m_slots[i].head >= 0 && m_slots[i].key != k)
            i = (i + 1) & (m_slots.size() - 1);
        return m_slots[i];
    }
    int headOf(std::uint64_t k) const
    {
        if (m_slots.empty())
            return -1;
        // The probe ends at an empty slot, which always exists because at most half the slots are
        // used.
        for (size_t i = slotIndex(k);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].head < 0)
                return -1;
            if (m_slots[i].key == k)
                return m_slots[i].head;
        }
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        const size_t size = std::max<size_t>(1024, old.size() * 2);
        m_slots.assign(size, Slot{});
        m_shift = 64;
        // Sets the shift to 64 minus log2(size).
        for (size_t n = size; n > 1; n >>= 1)
            --m_shift;
        // Only occupied slots are reinserted. Lists move intact because they live in m_next.
        for (const Slot& s : old)
            if (s.head >= 0)
                slotFor(s.key) = s;
    }
    int linear(const std::vector<FeedPoint>& points, double x, double d) const
    {
        for (size_t p = 0; p < points.size(); ++p)
            if (std::fabs(points[p].x - x) < kSame && std::fabs(points[p].depth - d) < kSame)
                return static_cast<int>(p);
        return -1;
    }
    std::vector<Slot> m_slots;
    unsigned m_shift = 64;
    size_t m_used = 0;
    std::vector<int> m_next; ///< the point added to the same cell before each point, or -1
    bool m_unbucketed = false;
};

} // namespace

std::vector<FeedPoint> pseudoSectionFeed(Document& doc, int parameter, int ipSelector, const FamilyFilter& filter)
{
    std::vector<FeedPoint> points;
    PointIndex index;
    const bool resistanceLike = isResistanceLike(parameter);
    // Every row is reset to -1 first, so filtered or skipped rows read as not drawn.
    for (MeasurementRow& r : doc.measurements)
        r[col::PlotPoint] = -1;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        MeasurementRow& r = doc.measurements[i];
        const double profile = r[col::Profile];
        // Rows with a NoValue profile, rows of another profile, and rows whose family the filter
        // rejects are skipped.
        if (isNoValue(profile) || std::lround(profile) != doc.activeProfile || !filter.accepts(r[col::Family]))
            continue;
        double v = DisplayValue(doc, static_cast<int>(i), parameter, ipSelector);
        const double x = r[col::PlotX], d = r[col::PseudoDepth];
        if (isNoValue(v) || isNoValue(x) || isNoValue(d))
            continue;
        if (resistanceLike)
            v = std::fabs(v);
        const int p = index.find(points, x, d);
        if (p >= 0) {
            double& a = points[static_cast<size_t>(p)].value;
            // Running pairwise mean: geometric for resistance-like values, arithmetic otherwise.
            // Each new value weighs one half. For example, arithmetic values 2, 4 give 3, then 6
            // gives 4.5; geometric values 10, 40 give 20, then 5 gives 10.
            a = resistanceLike ? std::exp((std::log(std::fabs(a)) + std::log(std::fabs(v))) / 2) : (a + v) / 2;
            // The merged row points at the shared point.
            r[col::PlotPoint] = p;
        } else {
            points.push_back({x, d, v});
            index.add(x, d, static_cast<int>(points.size() - 1));
            r[col::PlotPoint] = static_cast<double>(points.size() - 1);
        }
    }
    return points;
}

} // namespace tesk

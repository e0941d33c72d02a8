// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Bands.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tesk {

namespace {

// A polygon corner together with its value, which is interpolated along edges while clipping.
struct Corner {
    double x, y, v;
};
using Poly = std::array<Corner, 8>;

// Sutherland-Hodgman against v >= c (keepAbove) or v <= c.
int clip(const Poly& in, int n, double c, bool keepAbove, Poly& out)
{
    // Each edge a→b keeps a when it is inside and adds the crossing point when exactly one end is
    // inside. Such ends lie on different sides of c, so b.v - a.v is never zero. Example: a.v 1,
    // b.v 3, c 2 gives t 0.5, the midpoint, with value c. A triangle clipped by two levels has at
    // most 5 corners, within the 8 of Poly.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Corner& a = in[i];
        const Corner& b = in[(i + 1) % n];
        const bool ina = keepAbove ? a.v >= c : a.v <= c;
        const bool inb = keepAbove ? b.v >= c : b.v <= c;
        if (ina)
            out[m++] = a;
        if (ina != inb) {
            const double t = (c - a.v) / (b.v - a.v);
            out[m++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), c};
        }
    }
    // The returned count can be below 3 when the slice is empty or degenerate; emit drops such
    // polygons.
    return m;
}

} // namespace

BandPolygons contourBands(std::span<const dVertex3d> nodes, std::span<const Triangle> triangles,
                          std::span<const double> levels)
{
    BandPolygons out;
    const int n = static_cast<int>(levels.size());
    // Without levels there are no bands, so the result is empty.
    if (n == 0)
        return out;
    out.points.reserve(triangles.size() * 4);
    out.band.reserve(triangles.size() * 3 / 2);
    out.starts.reserve(triangles.size() * 3 / 2 + 1);
    // lower_bound puts a value equal to a level into the band below it. Example with levels {1, 2,
    // 3}: 0.5→0, 2→1, 2.5→2, 3.5→3 (= n).
    auto bandOf = [&](double v) {
        return static_cast<int>(std::lower_bound(levels.begin(), levels.end(), v) - levels.begin());
    };
    auto emit = [&](const Poly& p, int m, int band) {
        if (m < 3)
            return;
        for (int i = 0; i < m; ++i)
            out.points.push_back({p[i].x, p[i].y});
        // starts records the end offset after each polygon, continuing from the initial 0, so
        // polygon i spans starts[i] up to starts[i + 1].
        out.starts.push_back(static_cast<std::uint32_t>(out.points.size()));
        out.band.push_back(band);
    };
    Poly tri{}, a{}, b{};
    for (const Triangle& t : triangles) {
        double vmin = std::numeric_limits<double>::infinity(), vmax = -vmin;
        for (int k = 0; k < 3; ++k) {
            const dVertex3d& node = nodes[t.v[k]];
            tri[k] = {node.x, node.y, node.value};
            vmin = std::min(vmin, node.value);
            vmax = std::max(vmax, node.value);
        }
        // A whole triangle below the first or above the last level is emitted unclipped.
        if (vmax < levels.front()) {
            emit(tri, 3, 0);
            continue;
        }
        if (vmin > levels.back()) {
            emit(tri, 3, n);
            continue;
        }
        const int first = bandOf(vmin), last = bandOf(vmax);
        if (first == last) {
            emit(tri, 3, first);
            continue;
        }
        // Each band from first to last is cut from the original triangle: kept above levels[k-1]
        // (band 0 has no lower cut), then below levels[k] (band n has no upper cut). The buffers a
        // and b are reused for every band.
        for (int k = first; k <= last; ++k) {
            int m = 3;
            const Poly* src = &tri;
            if (k > 0) {
                m = clip(*src, m, levels[k - 1], true, a);
                src = &a;
            }
            if (k < n) {
                m = clip(*src, m, levels[k], false, b);
                src = &b;
            }
            emit(*src, m, k);
        }
    }
    return out;
}

} // namespace tesk

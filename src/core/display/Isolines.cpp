// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Isolines.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Walks one contour level across a triangle mesh, edge by edge, where edge k of a triangle joins
// corners v[k] and v[(k + 1) % 3]; m_used holds one flag per triangle edge so that no stretch of
// contour is traced twice.
class Tracer {
public:
    Tracer(std::span<const dVertex3d> nodes, std::span<const Triangle> tris, double level)
        : m_nodes(nodes), m_tris(tris), m_level(level), m_used(tris.size() * 3, 0)
    {
    }

    // An edge is crossed when exactly one end lies strictly below the level; a corner equal to the
    // level counts as above, so a triangle has either no crossed edge or exactly two.
    bool crossed(size_t t, int k) const
    {
        const Triangle& tri = m_tris[t];
        return (m_nodes[tri.v[k]].value < m_level) != (m_nodes[tri.v[(k + 1) % 3]].value < m_level);
    }
    bool used(size_t t, int k) const { return m_used[t * 3 + k] != 0; }

    // Linear interpolation along the edge; for a crossed edge with finite values the ends lie on
    // opposite sides of the level, so the denominator is nonzero. For end values 1 and 3 at level
    // 2, f = 0.5, the edge's midpoint.
    PlanePoint crossing(size_t t, int k) const
    {
        const dVertex3d& a = m_nodes[m_tris[t].v[k]];
        const dVertex3d& b = m_nodes[m_tris[t].v[(k + 1) % 3]];
        const double f = (m_level - a.value) / (b.value - a.value);
        return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
    }

    // Marks an edge and its twin in the neighbour.
    void use(size_t t, int k)
    {
        m_used[t * 3 + k] = 1;
        const Triangle& tri = m_tris[t];
        // A neighbour link without its edge index leaves only this side marked.
        if (tri.nb[k] != NoTriangle && tri.nbEdge[k] != NoEdge)
            m_used[static_cast<size_t>(tri.nb[k]) * 3 + tri.nbEdge[k]] = 1;
    }

    // From edge k of triangle t into t, onwards until a boundary or a used edge.
    Polyline follow(size_t t, int k)
    {
        Polyline line;
        use(t, k);
        line.points.push_back(crossing(t, k));
        // Caps the walk at one step more than the triangle count, so inconsistent neighbour links
        // cannot make it endless.
        for (size_t guard = 0; guard <= m_tris.size(); ++guard) {
            int out = -1;
            // The first crossed edge other than the entry edge is the exit, the only candidate
            // when the triangle has two crossed edges.
            for (int j = 0; j < 3; ++j)
                if (j != k && crossed(t, j)) {
                    out = j;
                    break;
                }
            if (out < 0)
                break;
            if (used(t, out)) {
                line.closed = true; // back at the start edge of a loop
                break;
            }
            use(t, out);
            line.points.push_back(crossing(t, out));
            const Triangle& tri = m_tris[t];
            // No neighbour across the exit means the line has reached the mesh boundary and stays
            // open.
            if (tri.nb[out] == NoTriangle || tri.nbEdge[out] == NoEdge)
                break;
            // Continues in the neighbour, entering through its copy of the exit edge, which use
            // has already marked.
            t = static_cast<size_t>(tri.nb[out]);
            k = tri.nbEdge[out];
        }
        return line;
    }

private:
    std::span<const dVertex3d> m_nodes;
    std::span<const Triangle> m_tris;
    double m_level;
    std::vector<std::uint8_t> m_used;
};

} // namespace

// The first pass starts only on crossed boundary edges, so each open line is traced whole from one
// boundary end to the other; the second takes crossed edges still unused, which can then only lie
// on closed loops. Lines start only in candidate triangles, though a walk may pass through others.
std::vector<Polyline> traceIsolines(std::span<const dVertex3d> nodes, std::span<const Triangle> triangles,
                                    double level, std::span<const std::uint32_t> candidates)
{
    std::vector<Polyline> lines;
    Tracer tracer(nodes, triangles, level);
    for (std::uint32_t t : candidates)
        for (int k = 0; k < 3; ++k)
            if (triangles[t].nb[k] == NoTriangle && tracer.crossed(t, k) && !tracer.used(t, k))
                lines.push_back(tracer.follow(t, k));
    for (std::uint32_t t : candidates)
        for (int k = 0; k < 3; ++k)
            if (tracer.crossed(t, k) && !tracer.used(t, k)) {
                Polyline loop = tracer.follow(t, k);
                // A start whose walk stops at once, leaving a single point, is dropped.
                if (loop.points.size() >= 2)
                    lines.push_back(std::move(loop));
            }
    return lines;
}

std::vector<Polyline> traceIsolines(std::span<const dVertex3d> nodes, std::span<const Triangle> triangles,
                                    double level)
{
    // Every triangle index is a candidate, so the whole mesh is searched.
    std::vector<std::uint32_t> all(triangles.size());
    for (size_t t = 0; t < all.size(); ++t)
        all[t] = static_cast<std::uint32_t>(t);
    return traceIsolines(nodes, triangles, level, all);
}

// Returns one list per level, in the order of levels, of the triangles that level may cross; each
// list suits the candidates parameter of traceIsolines.
std::vector<std::vector<std::uint32_t>> isolineCandidates(std::span<const dVertex3d> nodes,
                                                          std::span<const Triangle> triangles,
                                                          std::span<const double> levels)
{
    std::vector<std::vector<std::uint32_t>> out(levels.size());
    // Unordered levels (a level file may give them so) get every triangle.
    const bool ordered = std::is_sorted(levels.begin(), levels.end());
    for (size_t t = 0; t < triangles.size(); ++t) {
        double lo = nodes[triangles[t].v[0]].value, hi = lo;
        bool finite = std::isfinite(lo);
        for (int k = 1; k < 3; ++k) {
            const double v = nodes[triangles[t].v[k]].value;
            finite = finite && std::isfinite(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Non-finite corners give no usable range, so the triangle is listed under every level, as
        // with unordered levels.
        if (!ordered || !finite) {
            for (auto& list : out)
                list.push_back(static_cast<std::uint32_t>(t));
            continue;
        }
        // Crossed by level L exactly when lo < L <= hi, as the edge test (value < L) sees it.
        const size_t first = static_cast<size_t>(std::upper_bound(levels.begin(), levels.end(), lo) - levels.begin());
        // Example: corner values 1, 2, 3 and levels {1, 2.5, 3, 4}: upper_bound of 1 gives index
        // 1, so levels 2.5 and 3 take the triangle; level 1 does not, since no corner is below it.
        for (size_t k = first; k < levels.size() && levels[k] <= hi; ++k)
            out[k].push_back(static_cast<std::uint32_t>(t));
    }
    return out;
}

// Rounds a polyline with quadratic Bézier arcs: each arc runs from the midpoint of one segment to
// the midpoint of the next, with their shared corner as control point.
std::vector<PlanePoint> smoothPolyline(const Polyline& line)
{
    const std::vector<PlanePoint>& P = line.points;
    const size_t m = P.size();
    if (m < 3)
        return P;
    // Six samples per arc, both ends included, so consecutive arcs repeat the midpoint where they
    // meet.
    static constexpr double ts[] = {0.0, 0.2, 0.5, 0.7, 0.8, 1.0};
    auto mid = [&](const PlanePoint& a, const PlanePoint& b) { return PlanePoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; };
    // i + 1 round the line; i < m.
    auto after = [m](size_t i) { return i + 1 < m ? i + 1 : 0; };
    std::vector<PlanePoint> out;
    auto arc = [&](size_t i) {
        const size_t j = after(i), k = after(j);
        const PlanePoint M0 = mid(P[i], P[j]), M1 = mid(P[j], P[k]), C = P[j];
        for (double t : ts) {
            // Bézier form taken around the control point: since (1 - t)^2 + 2t(1 - t) + t^2 = 1,
            // B(t) = C + (1 - t)^2 (M0 - C) + t^2 (M1 - C).
            const double u = (1 - t) * (1 - t), w = t * t;
            out.push_back({C.x + u * (M0.x - C.x) + w * (M1.x - C.x), C.y + u * (M0.y - C.y) + w * (M1.y - C.y)});
        }
    };
    // A closed line wraps round, giving m arcs and 6m + 1 points, the first repeated at the end.
    if (line.closed) {
        out.reserve(m * 6 + 1);
        for (size_t i = 0; i < m; ++i)
            arc(i);
        out.push_back(out.front());
    } else {
        out.reserve(m * 6 + 2);
        // An open line keeps its true end points and smooths only its m - 2 inner corners: three
        // points give one arc and 8 points in all.
        out.push_back(P.front());
        for (size_t i = 0; i + 2 < m; ++i)
            arc(i);
        out.push_back(P.back());
    }
    return out;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tesk {

namespace {
constexpr double Tolerance = 1e-4;
} // namespace

Circumcircle circumcircle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    Circumcircle c;
    const bool flat12 = std::fabs(y2 - y1) <= Tolerance;
    const bool flat23 = std::fabs(y3 - y2) <= Tolerance;
    if (flat12 && flat23) {
        c.kind = Circumcircle::HorizontalLine;
        c.yc = y1;
        return c;
    }
    double xc = 0.0;
    double yc = 0.0;
    if (flat12) {
        const double m2 = -(x3 - x2) / (y3 - y2);
        const double mx2 = (x2 + x3) / 2.0;
        const double my2 = (y2 + y3) / 2.0;
        xc = (x2 + x1) / 2.0;
        yc = m2 * (xc - mx2) + my2;
    } else if (flat23) {
        const double m1 = -(x2 - x1) / (y2 - y1);
        const double mx1 = (x1 + x2) / 2.0;
        const double my1 = (y1 + y2) / 2.0;
        xc = (x3 + x2) / 2.0;
        yc = m1 * (xc - mx1) + my1;
    } else {
        const double m1 = -(x2 - x1) / (y2 - y1);
        const double m2 = -(x3 - x2) / (y3 - y2);
        // Parallel bisectors: the corners are collinear and have no circle; such a sliver is
        // never removed, which keeps the neighbouring triangles valid.
        if (!(std::fabs(m1 - m2) > Tolerance)) {
            c.kind = Circumcircle::Collinear;
            return c;
        }
        const double mx1 = (x1 + x2) / 2.0;
        const double mx2 = (x2 + x3) / 2.0;
        const double my1 = (y1 + y2) / 2.0;
        const double my2 = (y2 + y3) / 2.0;
        xc = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
        yc = m1 * (xc - mx1) + my1;
    }
    const double dx = x1 - xc;
    const double dy = y1 - yc;
    c.xc = xc;
    c.yc = yc;
    c.rsqr = dx * dx + dy * dy;
    return c;
}

bool insideCircumcircle(const Circumcircle& c, double xp, double yp)
{
    switch (c.kind) {
    case Circumcircle::HorizontalLine:
        return c.yc >= yp;
    case Circumcircle::Collinear:
        return false;
    case Circumcircle::Circle:
        break;
    }
    const double dx = xp - c.xc;
    const double dy = yp - c.yc;
    return dx * dx + dy * dy <= c.rsqr;
}

TriangulationPlane makeTriangulationPlane(std::span<const TriNode> nodes)
{
    TriangulationPlane plane;
    const int n = static_cast<int>(nodes.size());
    plane.nodeCount = n;
    if (n < 3)
        return plane;
    double xmin = nodes[0].x, xmax = nodes[0].x, ymin = nodes[0].y, ymax = nodes[0].y;
    for (const TriNode& node : nodes) {
        if (!std::isfinite(node.x) || !std::isfinite(node.y))
            return plane; // a node off the plot (log of a non-positive value) leaves no picture
        xmin = std::min(xmin, node.x);
        xmax = std::max(xmax, node.x);
        ymin = std::min(ymin, node.y);
        ymax = std::max(ymax, node.y);
    }
    const double dx = xmax - xmin;
    const double dy = ymax - ymin;
    if (!(dx > 0.0) || !(dy > 0.0))
        return plane;
    auto rescale = [&](double y) { return xmin + (xmax - xmin) * (y - ymin) / (ymax - ymin); };
    plane.x.resize(n + 3);
    plane.y.resize(n + 3);
    for (int i = 0; i < n; ++i) {
        plane.x[i] = nodes[i].x;
        plane.y[i] = rescale(nodes[i].y);
    }
    const double xmid = (xmin + xmax) / 2.0;
    const double ymid = (ymin + ymax) / 2.0;
    plane.x[n] = xmid - 2.0 * dx;
    plane.y[n] = rescale(ymid - 2.0 * dy);
    plane.x[n + 1] = xmid;
    plane.y[n + 1] = rescale(ymid + 2.0 * dy);
    plane.x[n + 2] = xmid + 2.0 * dx;
    plane.y[n + 2] = rescale(ymid - 2.0 * dy);

    // All nodes on one line (within rounding) give no triangles.
    int far = 0;
    double farD = -1.0;
    for (int i = 1; i < n; ++i) {
        const double ex = plane.x[i] - plane.x[0], ey = plane.y[i] - plane.y[0];
        if (ex * ex + ey * ey > farD) {
            farD = ex * ex + ey * ey;
            far = i;
        }
    }
    const double ux = plane.x[far] - plane.x[0], uy = plane.y[far] - plane.y[0];
    bool collinear = true;
    for (int i = 1; i < n && collinear; ++i) {
        const double cross = ux * (plane.y[i] - plane.y[0]) - uy * (plane.x[i] - plane.x[0]);
        if (std::fabs(cross) > 1e-12 * farD)
            collinear = false;
    }
    plane.degenerate = collinear;

    plane.repeated.assign(n, 0);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (plane.x[a] != plane.x[b])
            return plane.x[a] < plane.x[b];
        if (plane.y[a] != plane.y[b])
            return plane.y[a] < plane.y[b];
        return a < b;
    });
    for (int i = 1; i < n; ++i)
        if (plane.x[order[i]] == plane.x[order[i - 1]] && plane.y[order[i]] == plane.y[order[i - 1]])
            plane.repeated[order[i]] = 1;
    return plane;
}

namespace {

inline int edgeIn(const std::array<int, 3>& v, int a, int b)
{
    for (int k = 0; k < 3; ++k) {
        const int p = v[k], q = v[(k + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return k;
    }
    return -1;
}

// Incremental Bowyer-Watson on the test plane with neighbour links kept up to date.
class Mesh {
public:
    Mesh(const TriangulationPlane& plane, std::span<const TriNode> nodes) : P(plane), m_nodes(nodes)
    {
        n = plane.nodeCount;
        const size_t expect = 2 * static_cast<size_t>(n) + 16;
        T.reserve(expect);
        for (const TriNode& node : nodes)
            anyMasked = anyMasked || node.masked;
        // Hint grid over the extent (square in the test plane, both axes span the x range).
        xmin = plane.x[0];
        double xmax = plane.x[0];
        for (int i = 0; i < n; ++i) {
            xmin = std::min(xmin, plane.x[i]);
            xmax = std::max(xmax, plane.x[i]);
        }
        span = xmax - xmin;
        grid = std::max(1, static_cast<int>(std::sqrt(n / 4.0)));
        hint.assign(static_cast<size_t>(grid) * grid, NoTriangle);
        fanStamp.assign(n + 3, 0);
        fanSlot.assign(n + 3, NoTriangle);
        addTriangle(n, n + 1, n + 2, NoTriangle);
        last = 0;
    }

    void insert(int p)
    {
        const double xp = P.x[p], yp = P.y[p];
        ++stamp;
        bad.clear();
        if (anyMasked) {
            // Masked holes break the neighbour paths, so every triangle is tested.
            scanAll(xp, yp);
        } else {
            int start = last;
            const int cell = cellOf(xp, yp);
            if (hint[cell] != NoTriangle && T[hint[cell]].alive)
                start = hint[cell];
            const int t = locate(start, xp, yp);
            int seed = isBad(t, xp, yp) ? t : NoTriangle;
            for (int k = 0; k < 3 && seed == NoTriangle; ++k) {
                const int a = T[t].nb[k];
                if (a == NoTriangle || !T[a].alive)
                    continue;
                if (isBad(a, xp, yp)) {
                    seed = a;
                    break;
                }
                for (int j = 0; j < 3 && seed == NoTriangle; ++j) {
                    const int b = T[a].nb[j];
                    if (b != NoTriangle && T[b].alive && isBad(b, xp, yp))
                        seed = b;
                }
            }
            if (seed == NoTriangle) {
                scanAll(xp, yp);
            } else {
                markBad(seed);
                // Triangles on one horizontal line test a half plane: they can conflict far away.
                compactHorizontal();
                for (int h : horizontal)
                    if (T[h].badStamp != stamp && isBad(h, xp, yp))
                        markBad(h);
                grow(xp, yp);
            }
        }
        if (bad.empty())
            return;

        boundary.clear();
        for (int t : bad) {
            for (int k = 0; k < 3; ++k) {
                const int o = T[t].nb[k];
                if (o != NoTriangle && T[o].badStamp == stamp)
                    continue; // shared by two removed triangles: both copies go
                boundary.push_back({T[t].v[k], T[t].v[(k + 1) % 3], o});
            }
        }
        for (int t : bad) {
            T[t].alive = false;
            freeSlots.push_back(t);
        }
        created.clear();
        for (const Edge& e : boundary) {
            const bool blocked = e.a < n && e.b < n && m_nodes[e.a].masked && m_nodes[e.b].masked;
            int slot = NoTriangle;
            if (!blocked) {
                slot = addTriangle(e.a, e.b, p, e.outside);
                created.push_back({e.a, slot});
            }
            if (e.outside != NoTriangle) {
                const int m = edgeIn(T[e.outside].v, e.a, e.b);
                if (m >= 0)
                    T[e.outside].nb[m] = slot;
            }
        }
        // Link the fan around p: edge 1 (b, p) of one new triangle is edge 2 (p, a') of another with a' == b.
        for (const auto& [a, slot] : created) {
            fanStamp[a] = stamp;
            fanSlot[a] = slot;
        }
        for (const auto& [a, slot] : created) {
            const int b = T[slot].v[1];
            if (fanStamp[b] == stamp) {
                T[slot].nb[1] = fanSlot[b];
                T[fanSlot[b]].nb[2] = slot;
            }
        }
        if (!created.empty()) {
            last = created.front().second;
            hint[cellOf(xp, yp)] = last;
        }
    }

    std::vector<Triangle> result() const
    {
        std::vector<int> index(T.size(), NoTriangle);
        std::vector<Triangle> out;
        out.reserve(T.size());
        for (size_t t = 0; t < T.size(); ++t) {
            if (!T[t].alive || T[t].v[0] >= n || T[t].v[1] >= n || T[t].v[2] >= n)
                continue;
            index[t] = static_cast<int>(out.size());
            Triangle tri;
            tri.v = T[t].v;
            out.push_back(tri);
        }
        for (size_t t = 0; t < T.size(); ++t) {
            if (index[t] == NoTriangle)
                continue;
            Triangle& tri = out[index[t]];
            for (int k = 0; k < 3; ++k) {
                const int o = T[t].nb[k];
                if (o == NoTriangle || index[o] == NoTriangle)
                    continue;
                const int m = edgeIn(T[o].v, tri.v[k], tri.v[(k + 1) % 3]);
                if (m < 0)
                    continue;
                tri.nb[k] = index[o];
                tri.nbEdge[k] = static_cast<std::uint8_t>(m);
            }
        }
        return out;
    }

private:
    struct Edge {
        int a, b, outside;
    };

    int addTriangle(int a, int b, int c, int outside)
    {
        int slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<int>(T.size());
            T.emplace_back();
        }
        Slot& t = T[slot];
        t.v = {a, b, c};
        t.nb = {outside, NoTriangle, NoTriangle};
        t.c = circumcircle(P.x[a], P.y[a], P.x[b], P.y[b], P.x[c], P.y[c]);
        t.alive = true;
        if (t.c.kind == Circumcircle::HorizontalLine)
            horizontal.push_back(slot);
        return slot;
    }

    bool isBad(int t, double xp, double yp) const { return insideCircumcircle(T[t].c, xp, yp); }

    void markBad(int t)
    {
        T[t].badStamp = stamp;
        T[t].seenStamp = stamp;
        bad.push_back(t);
    }

    void scanAll(double xp, double yp)
    {
        for (size_t t = 0; t < T.size(); ++t)
            if (T[t].alive && isBad(static_cast<int>(t), xp, yp))
                markBad(static_cast<int>(t));
    }

    // Breadth-first through the neighbours of the removed triangles. Triangles whose circle passes
    // through the point within rounding (cocircular nodes of regular grids, repeated nodes) and
    // slivers are crossed as bridges without being removed, so that a removed triangle beyond
    // them is still found.
    void grow(double xp, double yp)
    {
        frontier.assign(bad.begin(), bad.end());
        for (size_t i = 0; i < frontier.size(); ++i) {
            const int t = frontier[i];
            for (int k = 0; k < 3; ++k) {
                const int o = T[t].nb[k];
                if (o == NoTriangle || T[o].seenStamp == stamp || !T[o].alive)
                    continue;
                T[o].seenStamp = stamp;
                if (isBad(o, xp, yp)) {
                    T[o].badStamp = stamp;
                    bad.push_back(o);
                    frontier.push_back(o);
                } else if (isNear(o, xp, yp)) {
                    frontier.push_back(o);
                }
            }
        }
    }

    bool isNear(int t, double xp, double yp) const
    {
        const Circumcircle& c = T[t].c;
        if (c.kind != Circumcircle::Circle)
            return true;
        const double dx = xp - c.xc;
        const double dy = yp - c.yc;
        return dx * dx + dy * dy <= c.rsqr * (1.0 + 1e-9);
    }

    void compactHorizontal()
    {
        std::erase_if(horizontal,
                      [&](int h) { return !T[h].alive || T[h].c.kind != Circumcircle::HorizontalLine; });
        if (horizontal.size() > 1) {
            std::sort(horizontal.begin(), horizontal.end());
            horizontal.erase(std::unique(horizontal.begin(), horizontal.end()), horizontal.end());
        }
    }

    double orient(int a, int b, double xp, double yp) const
    {
        return (P.x[b] - P.x[a]) * (yp - P.y[a]) - (P.y[b] - P.y[a]) * (xp - P.x[a]);
    }

    // Straight walk towards the point; gives up on degenerate triangles or after many steps.
    int locate(int t, double xp, double yp) const
    {
        const size_t maxSteps = T.size() + 16;
        for (size_t step = 0; step < maxSteps; ++step) {
            const auto& v = T[t].v;
            const double o = orient(v[0], v[1], P.x[v[2]], P.y[v[2]]);
            if (o == 0.0)
                return t;
            int next = NoTriangle;
            for (int kk = 0; kk < 3; ++kk) {
                const int k = static_cast<int>((kk + step) % 3);
                const double s = orient(v[k], v[(k + 1) % 3], xp, yp);
                if (o > 0 ? s < 0 : s > 0) {
                    next = T[t].nb[k];
                    break;
                }
            }
            if (next == NoTriangle || !T[next].alive)
                return t;
            t = next;
        }
        return t;
    }

    int cellOf(double xp, double yp) const
    {
        auto idx = [&](double v) {
            const double f = span > 0 ? (v - xmin) / span : 0.0;
            return std::clamp(static_cast<int>(f * grid), 0, grid - 1);
        };
        return idx(yp) * grid + idx(xp);
    }

    const TriangulationPlane& P;
    std::span<const TriNode> m_nodes;
    int n = 0;
    bool anyMasked = false;
    // One record per slot keeps a triangle's corners, links and circle on the same cache lines.
    struct Slot {
        std::array<int, 3> v;
        std::array<int, 3> nb;
        Circumcircle c;
        unsigned badStamp = 0;
        unsigned seenStamp = 0;
        bool alive = false;
    };
    std::vector<Slot> T;
    unsigned stamp = 0;
    std::vector<int> freeSlots;
    std::vector<int> horizontal;
    std::vector<int> bad;
    std::vector<int> frontier;
    std::vector<Edge> boundary;
    std::vector<std::pair<int, int>> created;
    std::vector<unsigned> fanStamp; // per node: stamp of the insertion whose new triangle starts there
    std::vector<int> fanSlot;
    int last = 0;
    double xmin = 0.0;
    double span = 0.0;
    int grid = 1;
    std::vector<int> hint;
};

} // namespace

std::vector<Triangle> triangulate(std::span<const TriNode> nodes)
{
    const TriangulationPlane plane = makeTriangulationPlane(nodes);
    if (plane.degenerate)
        return {};
    Mesh mesh(plane, nodes);
    for (int p = 0; p < plane.nodeCount; ++p)
        if (!plane.repeated[p])
            mesh.insert(p);
    return mesh.result();
}

void buildNeighbourTable(std::vector<Triangle>& triangles)
{
    struct Entry {
        std::uint64_t key;
        int tri;
        int edge;
    };
    std::vector<Entry> entries;
    entries.reserve(triangles.size() * 3);
    for (size_t t = 0; t < triangles.size(); ++t) {
        Triangle& tri = triangles[t];
        for (int k = 0; k < 3; ++k) {
            tri.nb[k] = NoTriangle;
            tri.nbEdge[k] = NoEdge;
            const auto a = static_cast<std::uint32_t>(tri.v[k]);
            const auto b = static_cast<std::uint32_t>(tri.v[(k + 1) % 3]);
            const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            entries.push_back({key, static_cast<int>(t), k});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) { return l.key < r.key; });
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        while (j < entries.size() && entries[j].key == entries[i].key)
            ++j;
        for (size_t p = i; p < j; ++p)
            for (size_t q = p + 1; q < j; ++q) {
                const Entry& e = entries[p];
                const Entry& f = entries[q];
                triangles[e.tri].nb[e.edge] = f.tri;
                triangles[e.tri].nbEdge[e.edge] = static_cast<std::uint8_t>(f.edge);
                triangles[f.tri].nb[f.edge] = e.tri;
                triangles[f.tri].nbEdge[f.edge] = static_cast<std::uint8_t>(e.edge);
            }
        i = j;
    }
}

} // namespace tesk

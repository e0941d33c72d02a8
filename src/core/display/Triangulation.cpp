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
constexpr size_t MaxReplayedTriangles = 62;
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
        // Nearly parallel bisectors: a sliver, often a far super node with two close nodes. Its
        // circle comes from the corners' determinant, which stays exact there; only corners on
        // one line have none, and such a triangle is never removed.
        if (!(std::fabs(m1 - m2) > Tolerance)) {
            const double bx = x2 - x1, by = y2 - y1, cx = x3 - x1, cy = y3 - y1;
            const double d = 2.0 * (bx * cy - by * cx);
            if (d == 0.0 || !std::isfinite(d)) {
                c.kind = Circumcircle::Collinear;
                return c;
            }
            const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
            c.xc = x1 + ux;
            c.yc = y1 + uy;
            c.rsqr = ux * ux + uy * uy;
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
        clockwiseSign = orient(n, n + 1, plane.x[n + 2], plane.y[n + 2]) > 0 ? 1 : -1;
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
            if (seed != NoTriangle) {
                markBad(seed);
                // Triangles on one horizontal line test a half plane: they can conflict far away.
                compactHorizontal();
                for (int h : horizontal)
                    if (T[h].badStamp != stamp && isBad(h, xp, yp))
                        markBad(h);
                grow(xp, yp, true);
            } else {
                scanAll(xp, yp);
            }
        }
        if (bad.empty())
            return;
        replaceCavity(p);
    }

    // Insertion that always keeps a valid triangulation, for orders other than the index order:
    // the cavity grows from the triangle holding the node through neighbours whose circle holds
    // it, and then over every rim edge the node does not see from inside, so that no flat or
    // folded triangle appears where cocircular nodes make the circle tests disagree. False when
    // the node lies in no triangle.
    bool insertKeepingValid(int p)
    {
        const double xp = P.x[p], yp = P.y[p];
        ++stamp;
        bad.clear();
        int start = last;
        const int cell = cellOf(xp, yp);
        if (hint[cell] != NoTriangle && T[hint[cell]].alive)
            start = hint[cell];
        int t = locate(start, xp, yp);
        if (!holds(t, xp, yp)) {
            t = NoTriangle;
            for (size_t u = 0; u < T.size() && t == NoTriangle; ++u)
                if (T[u].alive && holds(static_cast<int>(u), xp, yp))
                    t = static_cast<int>(u);
            if (t == NoTriangle)
                return false;
        }
        markBad(t);
        grow(xp, yp, false);
        for (bool again = true; again;) {
            again = false;
            for (size_t i = 0; i < bad.size() && !again; ++i) {
                const int b = bad[i];
                for (int k = 0; k < 3 && !again; ++k) {
                    const int o = T[b].nb[k];
                    if (o != NoTriangle && T[o].badStamp == stamp)
                        continue;
                    if (sideOf(T[b].v[k], T[b].v[(k + 1) % 3], xp, yp) > 0)
                        continue;
                    if (o == NoTriangle)
                        return false;
                    markBad(o);
                    again = true;
                }
            }
        }
        replaceCavity(p);
        return true;
    }

    // Which side of the edge (a, b) the point lies on, seen from a clockwise triangle over it:
    // 1 inside, -1 outside, 0 on its line within rounding (a node on a lattice diagonal misses
    // exact zero by a few units in the last place, with a sign that depends on the corner).
    int sideOf(int a, int b, double xp, double yp) const
    {
        const double ex = P.x[b] - P.x[a], ey = P.y[b] - P.y[a];
        const double px = xp - P.x[a], py = yp - P.y[a];
        const double cross = (ex * py - ey * px) * clockwiseSign;
        const double tolerance = 1e-12 * (std::fabs(ex) + std::fabs(ey)) * (std::fabs(px) + std::fabs(py));
        return cross > tolerance ? 1 : cross < -tolerance ? -1 : 0;
    }

    bool holds(int t, double xp, double yp) const
    {
        const auto& v = T[t].v;
        for (int k = 0; k < 3; ++k)
            if (sideOf(v[k], v[(k + 1) % 3], xp, yp) < 0)
                return false;
        return true;
    }

    // Removes the triangles marked bad and joins their rim to node p.
    void replaceCavity(int p)
    {
        const double xp = P.x[p], yp = P.y[p];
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

    // Brings every pair of neighbouring triangles to the diagonal that insertion in index order
    // leaves. Away from ties that is the Delaunay diagonal, which any insertion order finds; on
    // four nearly cocircular nodes it depends on which of them came last and on the rounding of
    // its test against the circle of the other three, stored with the newest corner last. On
    // lattices whose ties chain into each other the decisions can go round; a flip budget ends
    // that with a valid mesh, as every flip keeps one.
    void settleLikeIndexOrder()
    {
        pending.clear();
        for (size_t t = 0; t < T.size(); ++t)
            if (T[t].alive)
                for (int k = 0; k < 3; ++k)
                    if (T[t].nb[k] != NoTriangle && static_cast<size_t>(T[t].nb[k]) > t)
                        pending.push_back({static_cast<int>(t), k});
        size_t budget = 20 * static_cast<size_t>(n) + 1000;
        while (!pending.empty()) {
            const auto [t, k] = pending.back();
            pending.pop_back();
            if (!T[t].alive || T[t].nb[k] == NoTriangle)
                continue;
            if (!flipWanted(t, k))
                continue;
            if (budget-- == 0)
                break;
            flip(t, k);
        }
        settleCocircularFaces();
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

    // Index order inserts the super nodes first.
    int insertionRank(int v) const { return v >= n ? v - n : v + 3; }

    // Circle of a clockwise triangle as index order stores it: rotated so its newest corner is last.
    Circumcircle storedCircle(int a, int b, int c) const
    {
        const int ra = insertionRank(a), rb = insertionRank(b), rc = insertionRank(c);
        if (ra > rb && ra > rc)
            return circumcircle(P.x[b], P.y[b], P.x[c], P.y[c], P.x[a], P.y[a]);
        if (rb > ra && rb > rc)
            return circumcircle(P.x[c], P.y[c], P.x[a], P.y[a], P.x[b], P.y[b]);
        return circumcircle(P.x[a], P.y[a], P.x[b], P.y[b], P.x[c], P.y[c]);
    }

    bool insideStored(int a, int b, int c, int p) const
    {
        return insideCircumcircle(storedCircle(a, b, c), P.x[p], P.y[p]);
    }

    bool isFlat(int a, int b, int c) const
    {
        // Relative to the sides, since rescaled lattice nodes miss exact zero by rounding.
        const double bx = P.x[b] - P.x[a], by = P.y[b] - P.y[a], cx = P.x[c] - P.x[a], cy = P.y[c] - P.y[a];
        const double cross = bx * cy - by * cx;
        return std::fabs(cross) <= 1e-10 * std::sqrt((bx * bx + by * by) * (cx * cx + cy * cy));
    }

    // Edge k of t is (u, v) with w1 opposite; the neighbour holds (v, u) with w2 opposite. The
    // newest of the four nodes decides: its test against the triangle of the other three.
    bool flipWanted(int t1, int k1) const
    {
        const int t2 = T[t1].nb[k1];
        const int u = T[t1].v[k1], v = T[t1].v[(k1 + 1) % 3], w1 = T[t1].v[(k1 + 2) % 3];
        const int k2 = edgeIn(T[t2].v, u, v);
        if (k2 < 0)
            return false;
        const int w2 = T[t2].v[(k2 + 2) % 3];
        // Only a strictly convex quadrilateral can change its diagonal.
        const double su = orient(w1, w2, P.x[u], P.y[u]);
        const double sv = orient(w1, w2, P.x[v], P.y[v]);
        if (!((su > 0 && sv < 0) || (su < 0 && sv > 0)))
            return false;
        // A flat triangle is never a diagonal's choice: index order does not create one here.
        const bool flatNow = isFlat(u, v, w1) || isFlat(v, u, w2);
        const bool flatAfter = isFlat(u, w2, w1) || isFlat(w2, v, w1);
        if (flatNow != flatAfter)
            return flatNow;
        const int ru = insertionRank(u), rv = insertionRank(v), r1 = insertionRank(w1), r2 = insertionRank(w2);
        const int newest = std::max({ru, rv, r1, r2});
        if (newest == r2)
            return insideStored(u, v, w1, w2);
        if (newest == r1)
            return insideStored(v, u, w2, w1);
        // After a flip the quadrilateral holds (u, w2, w1) and (w2, v, w1).
        if (newest == ru)
            return !insideStored(w2, v, w1, u);
        return !insideStored(u, w2, w1, v);
    }

    // Long-double circle test of the fourth node against three: near zero on a shared circle.
    bool nearlyCocircular(int a, int b, int c, int d) const
    {
        using LD = long double;
        const LD bx = LD(P.x[b]) - P.x[a], by = LD(P.y[b]) - P.y[a];
        const LD cx = LD(P.x[c]) - P.x[a], cy = LD(P.y[c]) - P.y[a];
        const LD den = 2 * (bx * cy - by * cx);
        if (den == 0)
            return false;
        const LD b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
        const LD ux = (cy * b2 - by * c2) / den, uy = (bx * c2 - cx * b2) / den;
        const LD r2 = ux * ux + uy * uy;
        const LD dx = LD(P.x[d]) - P.x[a] - ux, dy = LD(P.y[d]) - P.y[a] - uy;
        const LD diff = dx * dx + dy * dy - r2;
        return (diff < 0 ? -diff : diff) <= 1e-9L * r2;
    }

    // Five or more nodes on one empty circle form a polygon whose diagonals index order sets
    // through the whole history of the polygon: each node, taken in index order, replaces the
    // polygon's triangles whose stored circle it falls in (by rounding) and joins the rest.
    // That history is replayed for each such polygon; the neighbouring pairs were settled above.
    void settleCocircularFaces()
    {
        std::vector<int> parent(T.size());
        for (size_t t = 0; t < T.size(); ++t)
            parent[t] = static_cast<int>(t);
        auto root = [&](int t) {
            while (parent[t] != t)
                t = parent[t] = parent[parent[t]];
            return t;
        };
        bool any = false;
        for (size_t t = 0; t < T.size(); ++t) {
            if (!T[t].alive)
                continue;
            for (int k = 0; k < 3; ++k) {
                const int o = T[t].nb[k];
                if (o == NoTriangle || static_cast<size_t>(o) < t)
                    continue;
                const int m = edgeIn(T[o].v, T[t].v[k], T[t].v[(k + 1) % 3]);
                if (m < 0)
                    continue;
                const int d = T[o].v[(m + 2) % 3];
                if (nearlyCocircular(T[t].v[0], T[t].v[1], T[t].v[2], d)) {
                    parent[root(o)] = root(static_cast<int>(t));
                    any = true;
                }
            }
        }
        if (!any)
            return;
        std::vector<std::pair<int, int>> members; // (root, slot)
        for (size_t t = 0; t < T.size(); ++t)
            if (T[t].alive)
                members.push_back({root(static_cast<int>(t)), static_cast<int>(t)});
        std::sort(members.begin(), members.end());
        for (size_t i = 0; i < members.size();) {
            size_t j = i;
            while (j < members.size() && members[j].first == members[i].first)
                ++j;
            // The replay costs the cube of the polygon's size; a ring of nodes around an empty
            // middle keeps the diagonals the flips gave it.
            if (j - i >= 3 && j - i <= MaxReplayedTriangles) {
                std::vector<int> slots;
                for (size_t q = i; q < j; ++q)
                    slots.push_back(members[q].second);
                replayFace(slots);
            }
            i = j;
        }
    }

    // A clockwise triangle as index order stores it, newest corner last; false when flat.
    bool storedTriangle(int a, int b, int c, std::array<int, 3>& out) const
    {
        const double o = orient(a, b, P.x[c], P.y[c]);
        if (o == 0.0)
            return false;
        if ((o > 0) != (clockwiseSign > 0))
            std::swap(a, b);
        out = {a, b, c};
        while (insertionRank(out[2]) < std::max(insertionRank(out[0]), insertionRank(out[1])))
            std::rotate(out.begin(), out.begin() + 1, out.end());
        return true;
    }

    static bool hasEdge(const std::array<int, 3>& v, int a, int b) { return edgeIn(v, a, b) >= 0; }

    void replayFace(const std::vector<int>& slots)
    {
        std::vector<int> verts;
        for (int s : slots)
            verts.insert(verts.end(), T[s].v.begin(), T[s].v.end());
        std::sort(verts.begin(), verts.end());
        verts.erase(std::unique(verts.begin(), verts.end()), verts.end());
        if (verts.size() != slots.size() + 2)
            return;
        std::sort(verts.begin(), verts.end(), [&](int l, int r) { return insertionRank(l) < insertionRank(r); });

        std::vector<std::array<int, 3>> tris(1);
        if (!storedTriangle(verts[0], verts[1], verts[2], tris[0]))
            return;
        struct FaceEdge {
            int a, b, tri;
        };
        std::vector<FaceEdge> hull, cavityEdges;
        std::vector<char> removed;
        for (size_t i = 3; i < verts.size(); ++i) {
            const int d = verts[i];
            const double xd = P.x[d], yd = P.y[d];
            // Edges of the polygon so far that the new node lies beyond.
            hull.clear();
            for (size_t t = 0; t < tris.size(); ++t)
                for (int k = 0; k < 3; ++k) {
                    const int a = tris[t][k], b = tris[t][(k + 1) % 3], c = tris[t][(k + 2) % 3];
                    bool shared = false;
                    for (size_t o = 0; o < tris.size() && !shared; ++o)
                        shared = o != t && hasEdge(tris[o], a, b);
                    if (shared)
                        continue;
                    const double sd = orient(a, b, xd, yd), sc = orient(a, b, P.x[c], P.y[c]);
                    if ((sd > 0 && sc < 0) || (sd < 0 && sc > 0))
                        hull.push_back({a, b, static_cast<int>(t)});
                }
            if (hull.empty())
                return;
            removed.assign(tris.size(), 0);
            std::vector<int> queue;
            for (const FaceEdge& e : hull)
                queue.push_back(e.tri);
            std::vector<char> seen(tris.size(), 0);
            for (size_t q = 0; q < queue.size(); ++q) {
                const int t = queue[q];
                if (seen[t])
                    continue;
                seen[t] = 1;
                if (!insideStored(tris[t][0], tris[t][1], tris[t][2], d))
                    continue;
                removed[t] = 1;
                for (size_t o = 0; o < tris.size(); ++o)
                    for (int k = 0; k < 3; ++k)
                        if (!seen[o] && hasEdge(tris[o], tris[t][k], tris[t][(k + 1) % 3]))
                            queue.push_back(static_cast<int>(o));
            }
            cavityEdges.clear();
            for (size_t t = 0; t < tris.size(); ++t) {
                if (!removed[t])
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const int a = tris[t][k], b = tris[t][(k + 1) % 3];
                    bool inner = false;
                    for (size_t o = 0; o < tris.size() && !inner; ++o)
                        inner = o != t && removed[o] && hasEdge(tris[o], a, b);
                    for (const FaceEdge& e : hull)
                        inner = inner || (e.tri == static_cast<int>(t) && e.a == a && e.b == b);
                    if (!inner)
                        cavityEdges.push_back({a, b, static_cast<int>(t)});
                }
            }
            for (const FaceEdge& e : hull)
                if (!removed[e.tri])
                    cavityEdges.push_back(e);
            std::vector<std::array<int, 3>> next;
            for (size_t t = 0; t < tris.size(); ++t)
                if (!removed[t])
                    next.push_back(tris[t]);
            for (const FaceEdge& e : cavityEdges) {
                std::array<int, 3> tri;
                if (!storedTriangle(e.a, e.b, d, tri))
                    return;
                next.push_back(tri);
            }
            tris = std::move(next);
        }
        if (tris.size() != slots.size())
            return;

        // Same polygon, new diagonals: its rim keeps its outside neighbours.
        std::vector<FaceEdge> rim;
        for (int s : slots)
            for (int k = 0; k < 3; ++k) {
                const int o = T[s].nb[k];
                if (std::find(slots.begin(), slots.end(), o) == slots.end())
                    rim.push_back({T[s].v[k], T[s].v[(k + 1) % 3], o});
            }
        for (const auto& tri : tris)
            for (int k = 0; k < 3; ++k) {
                const int a = tri[k], b = tri[(k + 1) % 3];
                int uses = 0;
                for (const auto& other : tris)
                    uses += hasEdge(other, a, b) ? 1 : 0;
                const bool onRim = std::any_of(rim.begin(), rim.end(), [&](const FaceEdge& e) {
                    return (e.a == a && e.b == b) || (e.a == b && e.b == a);
                });
                if (uses == 1 && !onRim)
                    return; // the replay left the polygon: keep what insertion found
            }
        for (size_t i = 0; i < slots.size(); ++i)
            setCorners(slots[i], tris[i][0], tris[i][1], tris[i][2], {NoTriangle, NoTriangle, NoTriangle});
        for (size_t i = 0; i < slots.size(); ++i) {
            const int s = slots[i];
            for (int k = 0; k < 3; ++k) {
                const int a = T[s].v[k], b = T[s].v[(k + 1) % 3];
                for (const FaceEdge& e : rim)
                    if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) {
                        T[s].nb[k] = e.tri;
                        relink(e.tri, a, b, s);
                    }
                for (int o : slots)
                    if (o != s && hasEdge(T[o].v, a, b))
                        T[s].nb[k] = o;
            }
        }
    }

    void setCorners(int t, int a, int b, int c, std::array<int, 3> nb)
    {
        T[t].v = {a, b, c};
        T[t].nb = nb;
        T[t].c = circumcircle(P.x[a], P.y[a], P.x[b], P.y[b], P.x[c], P.y[c]);
    }

    void relink(int o, int a, int b, int to)
    {
        if (o == NoTriangle)
            return;
        const int m = edgeIn(T[o].v, a, b);
        if (m >= 0)
            T[o].nb[m] = to;
    }

    // Replaces the diagonal (u, v) of the pair by (w1, w2), keeping both triangles clockwise.
    void flip(int t1, int k1)
    {
        const int t2 = T[t1].nb[k1];
        const int u = T[t1].v[k1], v = T[t1].v[(k1 + 1) % 3], w1 = T[t1].v[(k1 + 2) % 3];
        const int k2 = edgeIn(T[t2].v, u, v);
        const int w2 = T[t2].v[(k2 + 2) % 3];
        const int a = T[t1].nb[(k1 + 1) % 3]; // across (v, w1)
        const int b = T[t1].nb[(k1 + 2) % 3]; // across (w1, u)
        const int c = T[t2].nb[(k2 + 1) % 3]; // across (u, w2)
        const int d = T[t2].nb[(k2 + 2) % 3]; // across (w2, v)
        setCorners(t1, u, w2, w1, {c, t2, b});
        setCorners(t2, w2, v, w1, {d, a, t1});
        relink(c, u, w2, t1);
        relink(a, v, w1, t2);
        pending.push_back({t1, 0});
        pending.push_back({t1, 2});
        pending.push_back({t2, 0});
        pending.push_back({t2, 1});
    }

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

    // Breadth-first through the neighbours of the removed triangles. With bridges, triangles whose
    // circle passes through the point within rounding (cocircular nodes of regular grids,
    // repeated nodes) and slivers are crossed without being removed, so that a removed triangle
    // beyond them is still found, as a test of every triangle would find it.
    void grow(double xp, double yp, bool bridges)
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
                } else if (bridges && isNear(o, xp, yp)) {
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
        std::erase_if(horizontal, [&](int h) { return !T[h].alive || T[h].c.kind != Circumcircle::HorizontalLine; });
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
    std::vector<std::pair<int, int>> pending; // (triangle, edge) pairs still to settle
    std::vector<unsigned> fanStamp;           // per node: stamp of the insertion whose new triangle starts there
    std::vector<int> fanSlot;
    int last = 0;
    int clockwiseSign = -1; // orientation sign every triangle shares with the super triangle
    double xmin = 0.0;
    double span = 0.0;
    int grid = 1;
    std::vector<int> hint;
};

} // namespace

namespace {

std::uint64_t hilbertKey(std::uint32_t side, std::uint32_t x, std::uint32_t y)
{
    std::uint64_t d = 0;
    for (std::uint32_t r = side / 2; r > 0; r /= 2) {
        const std::uint32_t rx = (x & r) ? 1 : 0;
        const std::uint32_t ry = (y & r) ? 1 : 0;
        d += static_cast<std::uint64_t>(r) * r * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = side - 1 - x;
                y = side - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// Nodes along a Hilbert curve over the ranks of their distinct x and y values. Ranks make a
// pseudo-section's levels and positions an even lattice whatever the rescaling, so each new node
// lands beside recent ones and removes only a few triangles.
std::vector<int> spatialOrder(const TriangulationPlane& plane)
{
    const int n = plane.nodeCount;
    auto ranks = [n](const std::vector<double>& v) {
        std::vector<double> values(v.begin(), v.begin() + n);
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        std::vector<std::uint32_t> out(n);
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::uint32_t>(std::lower_bound(values.begin(), values.end(), v[i]) - values.begin());
        return std::make_pair(out, values.size());
    };
    const auto [xr, nx] = ranks(plane.x);
    const auto [yr, ny] = ranks(plane.y);
    std::uint32_t side = 1;
    while (side < std::max(nx, ny))
        side *= 2;
    std::vector<std::pair<std::uint64_t, int>> keyed;
    keyed.reserve(n);
    for (int i = 0; i < n; ++i)
        if (!plane.repeated[i])
            keyed.push_back({hilbertKey(side, xr[i], yr[i]), i});
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto& [key, i] : keyed)
        order.push_back(i);
    return order;
}

std::vector<Triangle> insertInIndexOrder(const TriangulationPlane& plane, std::span<const TriNode> nodes)
{
    Mesh mesh(plane, nodes);
    for (int p = 0; p < plane.nodeCount; ++p)
        if (!plane.repeated[p])
            mesh.insert(p);
    return mesh.result();
}

} // namespace

std::vector<Triangle> triangulate(std::span<const TriNode> nodes)
{
    const TriangulationPlane plane = makeTriangulationPlane(nodes);
    if (plane.degenerate)
        return {};
    // Masked nodes leave holes that no diagonal exchange can reproduce.
    const bool anyMasked = std::any_of(nodes.begin(), nodes.end(), [](const TriNode& node) { return node.masked; });
    if (anyMasked)
        return insertInIndexOrder(plane, nodes);
    // Index order costs a whole level's worth of triangles per node on long sections, so the
    // nodes go in along a curve and the diagonals are then set as index order would set them.
    Mesh mesh(plane, nodes);
    bool valid = true;
    for (int p : spatialOrder(plane))
        valid = valid && mesh.insertKeepingValid(p);
    if (!valid)
        return insertInIndexOrder(plane, nodes);
    mesh.settleLikeIndexOrder();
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

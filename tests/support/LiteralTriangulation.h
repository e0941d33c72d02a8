// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

// The straightforward incremental triangulation: every current triangle is tested against every
// new node. Slow on purpose; the fast one must give the same triangles.

#include "core/display/Triangulation.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace tesk::test {

inline std::vector<Triangle> literalTriangulate(std::span<const TriNode> nodes)
{
    // A degenerate plane yields no triangles at all.
    const TriangulationPlane plane = makeTriangulationPlane(nodes);
    if (plane.degenerate)
        return {};
    const int n = plane.nodeCount;
    const auto& X = plane.x;
    const auto& Y = plane.y;
    // The work starts from one enclosing triangle whose corners are indices n, n+1 and n+2. The
    // plane's coordinate arrays therefore hold three points past the real nodes.
    std::vector<std::array<int, 3>> tris{{n, n + 1, n + 2}};
    std::vector<std::array<int, 2>> edges;
    for (int p = 0; p < n; ++p) {
        // Nodes marked repeated are never inserted.
        if (plane.repeated[p])
            continue;
        edges.clear();
        // Each triangle whose circumcircle holds p is removed by moving the last triangle into its
        // slot. j then stays put, so the moved triangle is tested too.
        for (size_t j = 0; j < tris.size();) {
            const auto& t = tris[j];
            const Circumcircle c = circumcircle(X[t[0]], Y[t[0]], X[t[1]], Y[t[1]], X[t[2]], Y[t[2]]);
            if (insideCircumcircle(c, X[p], Y[p])) {
                edges.push_back({t[0], t[1]});
                edges.push_back({t[1], t[2]});
                edges.push_back({t[2], t[0]});
                tris[j] = tris.back();
                tris.pop_back();
            } else {
                ++j;
            }
        }
        std::vector<char> gone(edges.size(), 0);
        // An edge found twice, in either direction, lies between two removed triangles inside the
        // cavity. Both copies are dropped, leaving only the cavity's boundary.
        for (size_t j = 0; j < edges.size(); ++j)
            for (size_t k = j + 1; k < edges.size(); ++k)
                if ((edges[j][0] == edges[k][1] && edges[j][1] == edges[k][0]) ||
                    (edges[j][0] == edges[k][0] && edges[j][1] == edges[k][1])) {
                    gone[j] = 1;
                    gone[k] = 1;
                }
        for (size_t j = 0; j < edges.size(); ++j) {
            if (gone[j])
                continue;
            const int a = edges[j][0], b = edges[j][1];
            // A boundary edge joining two masked real nodes gets no new triangle with p.
            if (a < n && b < n && nodes[a].masked && nodes[b].masked)
                continue;
            tris.push_back({edges[j][0], edges[j][1], p});
        }
    }
    std::vector<Triangle> out;
    for (const auto& t : tris) {
        // Triangles touching a corner of the enclosing triangle are left out of the result.
        if (t[0] >= n || t[1] >= n || t[2] >= n)
            continue;
        Triangle tri;
        tri.v = t;
        out.push_back(tri);
    }
    // Neighbours are filled in once, on the final list.
    buildNeighbourTable(out);
    return out;
}

} // namespace tesk::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Triangulation of node sets on a small lattice, where collinear and cocircular nodes abound:
// the mesh must never fold, overlap or share an edge among more than two triangles.
#include "core/display/Triangulation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // First byte: lattice steps; then one byte per node, column in the low and row in the high nibble.
    const double sx = 0.25 + (data[0] & 7) * 0.25;
    const double sy = 0.1 + (data[0] >> 3) * 0.07;
    std::vector<tesk::TriNode> nodes;
    for (std::size_t i = 1; i < size && nodes.size() < 400; ++i)
        nodes.push_back({(data[i] & 15) * sx, (data[i] >> 4) * sy, false});
    const std::vector<tesk::Triangle> tris = tesk::triangulate(nodes);
    int sign = 0;
    std::map<std::pair<int, int>, int> uses;
    for (const tesk::Triangle& t : tris) {
        const tesk::TriNode &a = nodes[t.v[0]], &b = nodes[t.v[1]], &c = nodes[t.v[2]];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (cross == 0.0)
            std::abort();
        if (sign == 0)
            sign = cross > 0 ? 1 : -1;
        if ((cross > 0 ? 1 : -1) != sign)
            std::abort();
        for (int k = 0; k < 3; ++k) {
            const int p = t.v[k], q = t.v[(k + 1) % 3];
            if (++uses[p < q ? std::pair{p, q} : std::pair{q, p}] > 2)
                std::abort();
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tesk {

/// A node as the triangulation sees it: its plotted position and the mask flag.
struct TriNode {
    double x = 0.0;
    double y = 0.0;
    bool masked = false; ///< an edge between two masked nodes never closes a triangle
};

/// No neighbour across an edge.
inline constexpr int NoTriangle = -1;
/// No edge number in a neighbour.
inline constexpr std::uint8_t NoEdge = 255;

/// A triangle of 0-based node indices. Edge k joins v[k] and v[(k + 1) % 3]; nb[k] is the
/// triangle across it (NoTriangle on the boundary) and nbEdge[k] that edge's number in nb[k].
struct Triangle {
    std::array<int, 3> v{};
    std::array<int, 3> nb{NoTriangle, NoTriangle, NoTriangle};
    std::array<std::uint8_t, 3> nbEdge{NoEdge, NoEdge, NoEdge};
};

/// The circumcircle the point-in-circumcircle test works with (tolerance 1e-4 on y).
struct Circumcircle {
    enum Kind : std::uint8_t {
        Circle,         ///< a proper circle (xc, yc, rsqr)
        HorizontalLine, ///< three corners on one horizontal line at yc: inside when yp <= yc
        Collinear,      ///< corners exactly on one other line: never inside
    };
    Kind kind = Circle;
    double xc = 0.0;
    double yc = 0.0;
    double rsqr = 0.0;
};

/// Circumcircle of three corners by the perpendicular bisectors of two edges whose end points
/// differ in y by more than 1e-4. Every caller uses this one function so that cached and fresh
/// circles are bit-identical.
Circumcircle circumcircle(double x1, double y1, double x2, double y2, double x3, double y3);
/// True when (xp, yp) lies in the circle or on it (squared distances compared).
bool insideCircumcircle(const Circumcircle& c, double xp, double yp);

/// The plane of the circumcircle tests: node coordinates with y rescaled into the x range,
/// followed by the three super-triangle nodes (indices n, n+1, n+2).
struct TriangulationPlane {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::uint8_t> repeated; ///< 1 for a node at the very place of an earlier one: not inserted
    int nodeCount = 0;
    bool degenerate = true; ///< fewer than 3 nodes, a zero extent or all nodes on one line
};

/// Builds the test plane of the nodes (extent, rescaling, super triangle). A node repeating an
/// earlier node's position is marked and left out, since inserting it would overlap triangles.
TriangulationPlane makeTriangulationPlane(std::span<const TriNode> nodes);

/// Delaunay triangulation of the nodes in the rescaled plane with the super triangle, triangles
/// using a super node removed, neighbour table filled: the triangles of incremental insertion in
/// index order. The nodes go in along a space-filling curve instead (each found by walking to
/// the triangle that holds it and searching outwards through neighbours), and the diagonals of
/// cocircular nodes are then set as index order sets them. Empty for degenerate node sets.
std::vector<Triangle> triangulate(std::span<const TriNode> nodes);

/// Fills nb and nbEdge from the triangles' shared edges (same two nodes in either order).
void buildNeighbourTable(std::vector<Triangle>& triangles);

} // namespace tesk

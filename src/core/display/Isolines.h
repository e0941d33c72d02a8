// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/ContourGeometry.h"
#include "core/display/Triangulation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tesk {

/// A traced isoline in the nodes' plane.
struct Polyline {
    std::vector<PlanePoint> points;
    bool closed = false; ///< a loop: the last point joins the first
};

/// The isolines of one level, traced from triangle to triangle through the neighbour table:
/// first every line that starts on a boundary edge (an edge without neighbour), then the closed
/// loops; each crossed edge is used once. Crossings: x = x1 + (L - v1)(x2 - x1)/(v2 - v1), y alike.
std::vector<Polyline> traceIsolines(std::span<const dVertex3d> nodes, std::span<const Triangle> triangles,
                                    double level);
/// The same, looking only at the candidate triangles (ascending indices): those whose smallest
/// node value lies below the level and largest does not, the only ones an isoline crosses.
std::vector<Polyline> traceIsolines(std::span<const dVertex3d> nodes, std::span<const Triangle> triangles,
                                    double level, std::span<const std::uint32_t> candidates);
/// The candidate triangles of each level (levels ascending), in ascending order, found in one
/// pass over the triangles.
std::vector<std::vector<std::uint32_t>> isolineCandidates(std::span<const dVertex3d> nodes,
                                                          std::span<const Triangle> triangles,
                                                          std::span<const double> levels);

/// The smoothed drawing of a polyline: quadratic Bezier arcs between the mid-points of its
/// segments with the corners as control points, each sampled at t = 0, 0.2, 0.5, 0.7, 0.8, 1;
/// an open line is joined to its end points by straight segments, a loop wraps around.
std::vector<PlanePoint> smoothPolyline(const Polyline& line);

} // namespace tesk

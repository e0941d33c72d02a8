// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/ContourGeometry.h"
#include "core/display/Triangulation.h"

#include <span>

namespace tesk {

/// Filled contour bands as polygons in the nodes' plane, stored flat.
struct BandPolygons {
    std::vector<PlanePoint> points; ///< corners of all polygons
    std::vector<std::uint32_t> starts{0}; ///< polygon i has the corners starts[i] ... starts[i + 1] - 1
    std::vector<int> band;          ///< band index 0 ... N of each polygon
    /// Number of polygons.
    size_t size() const { return band.size(); }
};

/// The band polygons of every triangle: a triangle entirely below the first level is band 0,
/// entirely above the last band N; otherwise each band it meets is the part of the triangle where
/// the value, interpolated linearly along the edges, lies between the band's two levels.
BandPolygons contourBands(std::span<const dVertex3d> nodes, std::span<const Triangle> triangles,
                          std::span<const double> levels);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tesk {

/// A node of the pseudo-section store.
struct dVertex3d {
    double x = 0.0;        ///< x used by triangulation and drawing (xOrig or its logarithm)
    double y = 0.0;        ///< y likewise
    double value = 0.0;    ///< the value contoured
    std::uint8_t masked = 0; ///< 1 marks a node of a mask boundary
    double xOrig = 0.0;    ///< x as added
    double yOrig = 0.0;    ///< y as added
    std::string label;     ///< the value as compact text
};

/// A point in the plane of the nodes' x and y.
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

} // namespace tesk

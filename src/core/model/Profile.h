// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <vector>

namespace tesk {

/// A profile: a set of electrodes along which data are plotted.
struct apr {
    std::vector<int> electrodes; ///< cable-set indices in cable order
    double x0 = 0.0, y0 = 0.0, z0 = 0.0; ///< origin (member nearest the minimum corner)
    double x1 = 0.0, y1 = 0.0, z1 = 0.0; ///< end point (member farthest from that corner)
    double startDist = 0.0; ///< position of the origin along the profile (0 once computed)
    double length = 0.0;    ///< straight-line distance from origin to end point
    double refX = 0.0;      ///< copy of x0, the display's axis reference
};

/// The list of profiles.
using arpr = std::vector<apr>;

} // namespace tesk

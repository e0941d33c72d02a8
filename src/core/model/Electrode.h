// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesk {

/// One electrode of the cable set. Positions in metres.
struct elecrec {
    double x = 0.0;          ///< position along the cable
    double xHoriz = 0.0;     ///< horizontal projection of x over the relief (derived)
    double y = 0.0;          ///< second horizontal coordinate
    double elev = 0.0;       ///< relief elevation
    double z = 0.0;          ///< depth below the surface, never negative
    double zImage = 0.0;     ///< depth of the mirror image, always -z
    double ind = 0.0;        ///< number on the switching unit (whole number)
    double groundRes = 0.0;  ///< contact resistance, ohm
    std::uint8_t onProfile = 0; ///< 1 when on the active profile
    std::uint8_t ext = 0;       ///< 1 for a non-cable source electrode
    std::array<double, 6> aux{}; ///< six values carried unchanged through the project file
    std::string comment;        ///< free text (1251)
};

/// The cable set; list order is cable order.
using elecarray = std::vector<elecrec>;

} // namespace tesk

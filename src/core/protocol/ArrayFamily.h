// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <string_view>

namespace tesk {

/// Array-family codes stored in column 21 (7 is never produced).
enum class ArrayFamily : int {
    Other = 0,    ///< "Other"
    AMN = 1,      ///< pole-dipole, source before the dipole
    MNA = 2,      ///< pole-dipole, source after the dipole
    ABMN = 3,     ///< dipole-dipole, source first
    MNAB = 4,     ///< dipole-dipole, receiver first
    Wenner = 5,   ///< symmetric four-electrode array
    Gradient = 6, ///< AB more than five times MN
    AM = 8,       ///< pole-pole, source first
    MA = 9,       ///< pole-pole, source after the receiver
};

/// Display caption of a family code ("AMN", "Wenner" ...); "Other" for unknown codes.
std::string_view arrayFamilyCaption(int code);

/// The family of a row from the positions of its electrodes along its profile
/// (distanceFromProfileOrigin; NoValue for an absent electrode) and its AB and
/// MN lengths. Rules in the order AM/MA, AMN/MNA, Wenner, gradient, ABMN, MNAB;
/// anything else is Other. Rows are expected in normal form (absent electrode
/// first in its pair) but any order is classified the same way.
int ClassifyArrayFamily(const Document& doc, const MeasurementRow& row);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// A scattered point of a section: position and value.
struct XyzPoint {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
};

/// The XYZ file text: the line "X -Y  Z", then one line per point with x, the negated y and the
/// value, each in the 23-character scientific form, separated by single blanks; CR LF line ends.
std::string writeXyzFile(std::span<const XyzPoint> points);

/// Points of an XYZ file (its header makes the second column be negated back) or of any text of
/// three numeric columns; lines without three numbers are skipped.
std::vector<XyzPoint> readXyzPoints(std::string_view text);

} // namespace tesk

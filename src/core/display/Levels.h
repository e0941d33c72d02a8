// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <span>
#include <vector>

namespace tesk {

/// The effective contour range.
struct ValueRange {
    double lo = 0.0;
    double hi = 0.0;
};

/// The smallest span of a data range relative to its magnitude.
inline constexpr double kMinRelativeSpan = 0.05;

/// The contour range from the data range and the user limits. The user limits are ignored when
/// they are off, unset (userMin is NoValue), not ascending, or when logScale is on and userMin <= 0;
/// then the data range is used and written back into userMin and userMax; a data range narrower
/// than kMinRelativeSpan of its magnitude is widened to that span about its middle. A constant range is
/// widened to (lo / 100, hi * 100), kept ascending for negative values.
ValueRange valueRange(double dataMin, double dataMax, bool useUserLimits, double& userMin, double& userMax,
                      bool logScale);

/// True when log data scale may be switched on: the effective minimum and the user minimum are > 0.
bool logScaleAllowed(const ValueRange& range, double userMin);

/// The n contour levels (ascending) strictly inside (lo, hi): spaced linearly, or logarithmically
/// when logScale is on and lo > 0; a range narrower than 1e-7 is widened; each level is rounded to
/// the decade of the smaller of its magnitude and its gap to the next level; an interior level
/// between a negative and a positive neighbour becomes 0. Empty when n <= 0.
std::vector<double> computeLevels(double lo, double hi, int n, bool logScale);

/// The gap of level i to its successor (to its predecessor for the last level); for a single
/// level its magnitude.
double levelGap(std::span<const double> levels, size_t i);

/// Moves every value that equals a level exactly upwards by value / 100000 + 1e-20 (once per
/// equal level), so that no node lies on an isoline. Returns how many moves were made.
int nudgeValues(std::span<double> values, std::span<const double> levels);

} // namespace tesk

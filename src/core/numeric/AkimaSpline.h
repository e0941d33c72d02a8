// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <array>
#include <vector>

namespace tesk {

/// An Akima spline: knots sorted by x and one cubic per interval,
/// p_i(t) = y_i + c[0] t + c[1] t^2 + c[2] t^3 with t measured from x_i.
struct AkimaSpline {
    std::vector<double> x;                   ///< knots, ascending
    std::vector<double> y;
    std::vector<std::array<double, 3>> coef; ///< per interval (x.size() - 1 entries)
    /// False when no spline was built (five knots or fewer).
    bool valid() const { return x.size() >= 6; }
};

/// Akima spline through n knots (x[i], y[i]); with n <= 5 the result is empty
/// (valid() false). The knots are sorted by x first. Knots that share an x make
/// the slopes undefined: such a knot is dropped (the first of equal x is kept),
/// and when fewer than six distinct knots remain no spline is built. Knots with a
/// non-finite x or y are dropped the same way.
AkimaSpline BuildAkimaSpline(const std::vector<double>& x, const std::vector<double>& y);

/// Value at x; outside the knots the end cubics are extrapolated. An empty
/// spline gives NoValue.
double EvaluateSpline(const AkimaSpline& spline, double x);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Levels.h"

#include "core/numeric/NoValue.h"

#include <algorithm>
#include <cmath>

namespace tesk {

ValueRange valueRange(double dataMin, double dataMax, bool useUserLimits, double& userMin, double& userMax,
                      bool logScale)
{
    ValueRange r;
    // Any one of these conditions alone makes the user limits fall back to the data range.
    const bool ignore = (logScale && userMin <= 0.0) || userMax <= userMin || isNoValue(userMin) || !useUserLimits;
    if (ignore) {
        r = {dataMin, dataMax};
        // A nearly homogeneous section would be contoured over its noise: the data
        // range spans at least kMinRelativeSpan of its magnitude, about its middle.
        const double magnitude = std::max(std::fabs(r.lo), std::fabs(r.hi));
        // For example, data 100 ... 101 has magnitude 101 and a minimum span of 5.05, so it
        // becomes 97.975 ... 103.025; a constant range is left to the widening below.
        if (r.lo != r.hi && r.hi - r.lo < kMinRelativeSpan * magnitude) {
            const double middle = (r.lo + r.hi) / 2, half = kMinRelativeSpan * magnitude / 2;
            r = {middle - half, middle + half};
        }
        // Writing the range back means the caller's limit fields show the range actually used.
        userMin = r.lo;
        userMax = r.hi;
    } else {
        r = {userMin, userMax};
    }
    // For example, 5 ... 5 becomes 0.05 ... 500, and -5 gives -500 ... -0.05; a range of 0 ... 0
    // stays constant.
    if (r.lo == r.hi) {
        const double a = r.lo / 100.0, b = r.hi * 100.0;
        // For negative values the widened pair would come out descending.
        r = {std::min(a, b), std::max(a, b)};
    }
    return r;
}

bool logScaleAllowed(const ValueRange& range, double userMin) { return range.lo > 0.0 && userMin > 0.0; }

double levelGap(std::span<const double> levels, size_t i)
{
    if (levels.size() < 2)
        return std::fabs(levels[i]);
    if (i + 1 < levels.size())
        return levels[i + 1] - levels[i];
    return levels[i] - levels[i - 1];
}

std::vector<double> computeLevels(double lo, double hi, int n, bool logScale)
{
    std::vector<double> levels;
    if (n <= 0)
        return levels;
    const bool logMode = logScale && lo > 0.0;
    double a = logMode ? std::log(lo) : lo;
    double b = logMode ? std::log(hi) : hi;
    // In log mode both ends move a decade outwards; otherwise b is doubled and a halved. When that
    // changes nothing, as with both at 0, b becomes 1.
    if (std::fabs(a - b) < 1e-7) {
        if (logMode) {
            b = std::log(std::exp(b) * 10.0);
            a = std::log(std::exp(a) / 10.0);
        } else {
            b = 2.0 * b;
            a = a / 2.0;
        }
        if (a == b)
            b = 1.0;
    }
    levels.resize(n);
    for (int i = 0; i < n; ++i) {
        // Level i lies at (i + 1) / (n + 1) of the range, so no level touches either end: lo 0, hi
        // 10 and n 4 give 2, 4, 6 and 8.
        levels[i] = a + (i + 1) * (b - a) / (n + 1);
        if (logMode)
            levels[i] = std::exp(levels[i]);
    }
    // Rounding uses the gaps of the unrounded levels.
    const std::vector<double> raw = levels;
    for (int i = 0; i < n; ++i) {
        const double L = raw[i];
        const double g = levelGap(raw, i);
        // A zero, infinite or NaN level, or a gap that is not positive, cannot give a logarithm
        // and stays unrounded.
        if (L == 0.0 || !(g > 0.0) || !std::isfinite(L))
            continue;
        // For example, L = 123.4 with gap 25 gives min(2.09, 1.40), so k is 1 and L rounds to 120.
        // L = 0.0123 with gap 0.004 gives k = -3, so L rounds to 0.012.
        const int k = static_cast<int>(std::floor(std::min(std::log10(std::fabs(L)), std::log10(g))));
        if (k >= 0) {
            const double d = std::pow(10.0, k);
            levels[i] = std::nearbyint(L / d) * d;
        } else {
            const double m = std::pow(10.0, -k); // exact for the decades in use, unlike 10^k
            levels[i] = std::nearbyint(L * m) / m;
        }
    }
    // Only interior levels are checked, so a sign change gets an exact 0 level.
    for (int i = 1; i + 1 < n; ++i)
        if (levels[i - 1] < 0.0 && levels[i + 1] > 0.0)
            levels[i] = 0.0;
    return levels;
}

int nudgeValues(std::span<double> values, std::span<const double> levels)
{
    int moves = 0;
    for (double& v : values)
        for (double L : levels)
            if (v == L) {
                // The 1e-20 term also moves a value of exactly 0. The loop keeps going, so a moved
                // value that now equals a later level is moved again and counted again.
                v = v + v / 100000.0 + 1e-20;
                ++moves;
            }
    return moves;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/Statistics.h"

#include "core/numeric/NoValue.h"

#include <algorithm>
#include <cmath>

namespace tesk {

double medianOf(std::vector<double> values)
{
    // NaN last, so the comparison stays a strict weak order.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        if (std::isnan(a))
            return false;
        return std::isnan(b) || a < b;
    });
    auto cut = std::find(values.begin(), values.end(), NoValue);
    size_t n = static_cast<size_t>(cut - values.begin());
    if (n < 2)
        return NoValue;
    if (n > 8)
        n -= 2;
    return values[n / 2];
}

} // namespace tesk

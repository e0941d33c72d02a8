// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ColourBar.h"

#include "core/display/Levels.h"

#include <cmath>
#include <cstdio>

namespace tesk {

int labelDecimals(std::span<const double> levels, size_t i)
{
    const double L = levels[i];
    const double g = levelGap(levels, i);
    // A zero level or a gap that is not positive would make the logarithm infinite or NaN, so 0
    // decimals are used.
    if (L == 0.0 || !(g > 0.0))
        return 0;
    const double d = -std::floor(std::min(std::log10(std::fabs(L)), std::log10(g)));
    return d > 0 ? static_cast<int>(std::min(d, 15.0)) : 0;
}

std::string levelLabel(std::span<const double> levels, size_t i)
{
    // Zero bypasses the decimal count and prints as "0".
    if (levels[i] == 0.0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", labelDecimals(levels, i), levels[i]);
    return buf;
}

ColourBarModel colourBarModel(std::span<const double> levels, std::span<const ColourRef> fillColours,
                              std::span<const ColourRef> isolineColours, double plotRight, double plotTop,
                              double plotBottom, double labelHeight)
{
    ColourBarModel m;
    m.left = plotRight + 10.0;
    m.right = m.left + 15.0;
    m.top = plotTop;
    m.bottom = plotBottom;
    m.labelX = m.right + 6.0;
    const size_t n = levels.size();
    if (n == 0)
        return m;
    // The bar height is split into n + 1 equal cells, with cell k counted up from the bottom. A
    // band without a fill colour gets 0.
    const double h = (plotBottom - plotTop) / static_cast<double>(n + 1);
    for (size_t k = 0; k <= n; ++k)
        m.cells.push_back({plotBottom - (k + 1) * h, plotBottom - k * h, k < fillColours.size() ? fillColours[k] : 0});
    double lastShown = 0.0;
    bool any = false;
    for (size_t k = 0; k < n; ++k) {
        ColourBarTick tick;
        tick.y = plotBottom - (k + 1) * h;
        tick.colour = k < isolineColours.size() ? isolineColours[k] : 0;
        tick.text = levelLabel(levels, k);
        // A label is shown when it is the first one or at least labelHeight away from the last
        // shown label; hidden labels do not move that reference. Example: h 10 and labelHeight 12
        // show the labels of levels 0, 2, 4, and so on.
        tick.labelShown = !any || std::fabs(lastShown - tick.y) >= labelHeight;
        if (tick.labelShown) {
            lastShown = tick.y;
            any = true;
        }
        m.ticks.push_back(std::move(tick));
    }
    return m;
}

} // namespace tesk

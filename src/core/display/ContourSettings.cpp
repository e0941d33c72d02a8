// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ContourSettings.h"

#include "core/numeric/NumberText.h"

#include <cmath>
#include <vector>

namespace tesk {

std::string SaveSettings(const ContourSettings& s)
{
    std::string out;
    auto add = [&](long long v) { out += ' ' + std::to_string(v); };
    add(s.minContour);
    add(s.maxContour);
    add(s.minIsoline);
    add(s.maxIsoline);
    add(s.thirdContour);
    add(s.twoThirdsContour);
    add(s.levels);
    add(s.marginLeft);
    add(s.marginRight);
    add(s.marginTop);
    add(s.marginBottom);
    add(s.useUserLimits);
    add(s.isolinesVisible);
    add(s.logScale);
    add(s.colourBarVisible);
    add(s.gridPointsVisible);
    // An unset limit is written as the number itself so that loading recognises it.
    auto limit = [](double v) { return isNoValue(v) ? std::string("123456789") : CompactNumber(v, 5, true); };
    out += ' ' + limit(s.userMax);
    out += ' ' + limit(s.userMin);
    return out;
}

bool LoadSettings(std::string_view text, ContourSettings& s)
{
    const std::vector<double> v = SplitNumbers(text);
    if (v.size() < 16)
        return false;
    auto colourAt = [&](size_t i) { return static_cast<ColourRef>(static_cast<long long>(v[i]) & 0xFFFFFF); };
    auto intAt = [&](size_t i) { return static_cast<int>(std::lround(v[i])); };
    ContourSettings r = s;
    r.minContour = colourAt(0);
    r.maxContour = colourAt(1);
    r.minIsoline = colourAt(2);
    r.maxIsoline = colourAt(3);
    r.thirdContour = colourAt(4);
    r.twoThirdsContour = colourAt(5);
    r.levels = std::max(0, intAt(6));
    r.marginLeft = intAt(7);
    r.marginRight = intAt(8);
    r.marginTop = intAt(9);
    r.marginBottom = intAt(10);
    r.useUserLimits = intAt(11) != 0;
    r.isolinesVisible = intAt(12) != 0;
    r.logScale = intAt(13) != 0;
    r.colourBarVisible = intAt(14) != 0;
    r.gridPointsVisible = intAt(15) != 0;
    if (v.size() >= 18) {
        r.userMax = v[16];
        r.userMin = v[17];
        if (isNoValue(r.userMax) || isNoValue(r.userMin))
            r.userMax = r.userMin = NoValue;
    }
    s = r;
    return true;
}

} // namespace tesk

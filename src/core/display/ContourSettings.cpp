// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ContourSettings.h"

#include "core/numeric/InputText.h"
#include "core/numeric/NumberText.h"

#include <cmath>
#include <vector>

namespace tesk {

std::string SaveSettings(const ContourSettings& s)
{
    std::string out;
    // Every value is preceded by a blank, so the text starts with one. Booleans are written as 0
    // or 1.
    auto add = [&](long long v) { out += ' ' + std::to_string(v); };
    // The order of these calls is the text format and must match the indices read in LoadSettings.
    // The colours run min, max, min isoline, max isoline, third, two-thirds, which is not the
    // struct order.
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
    // SplitNumbers' values count here; fewer than 16 are rejected before anything changes.
    if (v.size() < 16)
        return false;
    // Values are read into a copy, so s changes only as a whole, at the end. Each field is handed
    // its current value along with its index.
    ContourSettings r = s;
    // A colour that is no 24-bit value keeps the colour in force.
    auto colourAt = [&](size_t i, ColourRef& c) {
        if (const auto n = integerIn(v[i], 0, 0xFFFFFF))
            c = static_cast<ColourRef>(*n);
    };
    colourAt(0, r.minContour);
    colourAt(1, r.maxContour);
    colourAt(2, r.minIsoline);
    colourAt(3, r.maxIsoline);
    colourAt(4, r.thirdContour);
    colourAt(5, r.twoThirdsContour);
    // Counts and margins beyond any screen are clamped rather than cast blindly.
    constexpr int kMaxLevels = 1000, kMaxMargin = 10000;
    // Accepted ranges: levels 0 ... 1000, margins -10000 ... 10000.
    r.levels = clampedInt(v[6], 0, kMaxLevels, r.levels);
    r.marginLeft = clampedInt(v[7], -kMaxMargin, kMaxMargin, r.marginLeft);
    r.marginRight = clampedInt(v[8], -kMaxMargin, kMaxMargin, r.marginRight);
    r.marginTop = clampedInt(v[9], -kMaxMargin, kMaxMargin, r.marginTop);
    r.marginBottom = clampedInt(v[10], -kMaxMargin, kMaxMargin, r.marginBottom);
    // Flags are read in -1 ... 1, and any non-zero value means true, -1 included.
    auto flagAt = [&](size_t i, bool current) { return clampedInt(v[i], -1, 1, current ? 1 : 0) != 0; };
    r.useUserLimits = flagAt(11, r.useUserLimits);
    r.isolinesVisible = flagAt(12, r.isolinesVisible);
    r.logScale = flagAt(13, r.logScale);
    r.colourBarVisible = flagAt(14, r.colourBarVisible);
    r.gridPointsVisible = flagAt(15, r.gridPointsVisible);
    // The limits are optional: with 16 or 17 values the current limits are kept.
    if (v.size() >= 18) {
        r.userMax = v[16];
        r.userMin = v[17];
        // Limits are either both set or both NoValue, never one of them alone.
        if (isNoValue(r.userMax) || isNoValue(r.userMin))
            r.userMax = r.userMin = NoValue;
    }
    s = r;
    return true;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Palette.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Rounding of the original runtime: halves go to the even neighbour.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Both ends are written; when from equals to, f is 0 and that entry gets colour a.
void interpolate(std::vector<ColourRef>& out, int from, int to, ColourRef a, ColourRef b)
{
    const double span = to - from;
    for (int j = from; j <= to; ++j) {
        const double f = span > 0 ? (j - from) / span : 0.0;
        out[j] = rgbColour(roundEven(redOf(a) + (redOf(b) - redOf(a)) * f),
                           roundEven(greenOf(a) + (greenOf(b) - greenOf(a)) * f),
                           roundEven(blueOf(a) + (blueOf(b) - blueOf(a)) * f));
    }
}

// The position is rounded to the nearest index and clamped to the palette, so fractional positions
// still give a valid entry.
int entry(double position) { return std::clamp(roundEven(position), 0, PaletteSize - 1); }

} // namespace

std::vector<ColourRef> fillPalette(ColourRef minimum, ColourRef third, ColourRef twoThirds, ColourRef maximum)
{
    std::vector<ColourRef> out(PaletteSize);
    const ColourRef stops[4] = {minimum, third, twoThirds, maximum};
    // The integer bounds are 0-66, 66-133 and 133-200. Entries 66 and 133 are written twice, the
    // second time with the next segment's starting stop.
    for (int k = 0; k < 3; ++k)
        interpolate(out, k * 200 / 3, (k + 1) * 200 / 3, stops[k], stops[k + 1]);
    return out;
}

std::vector<ColourRef> isolinePalette(ColourRef minimum, ColourRef maximum)
{
    std::vector<ColourRef> out(PaletteSize);
    interpolate(out, 0, PaletteSize - 1, minimum, maximum);
    return out;
}

std::vector<ColourRef> bandColours(const std::vector<ColourRef>& palette, int n)
{
    std::vector<ColourRef> out;
    if (n <= 0 || palette.empty())
        return out;
    for (int k = 0; k <= n; ++k)
        out.push_back(palette[entry(k * 200.0 / n)]);
    return out;
}

std::vector<ColourRef> isolineColours(const std::vector<ColourRef>& palette, int n)
{
    std::vector<ColourRef> out;
    if (n <= 0 || palette.empty())
        return out;
    for (int k = 0; k < n; ++k)
        out.push_back(palette[entry(k * 200.0 / (n + 1))]);
    return out;
}

} // namespace tesk

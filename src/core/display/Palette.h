// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstdint>
#include <vector>

namespace tesk {

/// A 24-bit colour with red in the lowest byte, as settings texts and files keep it.
using ColourRef = std::uint32_t;

/// The colour of red, green and blue components 0 ... 255.
constexpr ColourRef rgbColour(int r, int g, int b)
{
    return static_cast<ColourRef>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
/// Red component 0 ... 255.
constexpr int redOf(ColourRef c) { return static_cast<int>(c & 255); }
/// Green component 0 ... 255.
constexpr int greenOf(ColourRef c) { return static_cast<int>((c >> 8) & 255); }
/// Blue component 0 ... 255.
constexpr int blueOf(ColourRef c) { return static_cast<int>((c >> 16) & 255); }

/// Named colours used as defaults.
namespace colour {
inline constexpr ColourRef Black = rgbColour(0, 0, 0);
inline constexpr ColourRef White = rgbColour(255, 255, 255);
inline constexpr ColourRef Blue = rgbColour(0, 0, 255);
inline constexpr ColourRef Green = rgbColour(0, 128, 0);
inline constexpr ColourRef Yellow = rgbColour(255, 255, 0);
inline constexpr ColourRef Red = rgbColour(255, 0, 0);
} // namespace colour

/// Entries of a palette.
inline constexpr int PaletteSize = 201;

/// The fill palette: 201 colours interpolated in red, green and blue through four stops at
/// positions 0, 66, 133 and 200.
std::vector<ColourRef> fillPalette(ColourRef minimum, ColourRef third, ColourRef twoThirds, ColourRef maximum);
/// The isoline palette: 201 colours from minimum to maximum.
std::vector<ColourRef> isolinePalette(ColourRef minimum, ColourRef maximum);
/// Fill colours of the n + 1 bands: band k takes palette entry round(k * 200 / n).
std::vector<ColourRef> bandColours(const std::vector<ColourRef>& palette, int n);
/// Colours of the n isolines: level k takes palette entry round(k * 200 / (n + 1)).
std::vector<ColourRef> isolineColours(const std::vector<ColourRef>& palette, int n);

} // namespace tesk

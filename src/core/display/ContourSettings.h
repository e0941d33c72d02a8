// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/Palette.h"
#include "core/numeric/NoValue.h"

#include <string>
#include <string_view>

namespace tesk {

/// Settings of a pseudo-section (defaults of a new section).
struct ContourSettings {
    ColourRef minContour = colour::Blue;        ///< fill of the lowest band
    ColourRef thirdContour = colour::Green;     ///< second stop of the fill ramp
    ColourRef twoThirdsContour = colour::Yellow; ///< third stop of the fill ramp
    ColourRef maxContour = colour::Red;         ///< fill of the highest band
    ColourRef minIsoline = colour::Blue;        ///< colour of the lowest isoline
    ColourRef maxIsoline = colour::Red;         ///< colour of the highest isoline
    int levels = 15;                            ///< N isolines, N + 1 bands
    int marginLeft = 25;                        ///< plot margins in pixels
    int marginTop = 1;
    int marginRight = 70;                       ///< leaves room for the colour bar
    int marginBottom = 20;
    bool useUserLimits = false;                 ///< contour between userMin and userMax
    bool isolinesVisible = true;
    bool logScale = false;                      ///< space levels logarithmically
    bool colourBarVisible = true;
    bool gridPointsVisible = true;
    double userMax = NoValue;                   ///< NoValue: not set
    double userMin = NoValue;
    std::string levelFile;                      ///< a ".lvl" file, empty for computed levels
    int nodeLimit = 200000;                     ///< nodes held at most
};

/// The settings text: 18 values each preceded by one blank (six colours as decimal integers,
/// N, left, right, top and bottom margins, five 0/1 flags, user maximum and user minimum as
/// compact numbers with 5 extra decimals).
std::string SaveSettings(const ContourSettings& s);

/// Reads a settings text into s; false (s untouched) when it has fewer than the 16 values before
/// the user limits. The limits are taken when present; when either is NoValue both become NoValue.
bool LoadSettings(std::string_view text, ContourSettings& s);

} // namespace tesk

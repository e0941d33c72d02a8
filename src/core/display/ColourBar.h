// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/Palette.h"

#include <span>
#include <string>
#include <vector>

namespace tesk {

/// One cell of the colour bar (band k), in pixels, y growing downwards.
struct ColourBarCell {
    double top = 0.0;
    double bottom = 0.0;
    ColourRef colour = 0;
};

/// A level at a cell boundary: the tick and its label.
struct ColourBarTick {
    double y = 0.0;       ///< boundary between the cells of bands k and k + 1
    ColourRef colour = 0; ///< isoline colour of the level
    std::string text;     ///< the level's label
    bool labelShown = true; ///< false when the label would overlap the previous one shown
};

/// The colour bar beside the plot: a column 15 pixels wide, 10 pixels right of the plot, as tall
/// as the plot, N + 1 equal cells with the highest band on top, 3-pixel ticks and labels 6 pixels
/// right of the bar.
struct ColourBarModel {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double tickLength = 3.0;
    double labelX = 0.0; ///< left end of the labels
    std::vector<ColourBarCell> cells; ///< band 0 first (at the bottom)
    std::vector<ColourBarTick> ticks; ///< level 0 first
};

/// Decimals of a level label: -floor(min(log10 |L|, log10 gap)) when positive, else 0.
int labelDecimals(std::span<const double> levels, size_t i);
/// The label of level i ("0" for zero).
std::string levelLabel(std::span<const double> levels, size_t i);

/// Lays the colour bar out for a plot rectangle; labelHeight is the text height used for the
/// overlap test.
ColourBarModel colourBarModel(std::span<const double> levels, std::span<const ColourRef> fillColours,
                              std::span<const ColourRef> isolineColours, double plotRight, double plotTop,
                              double plotBottom, double labelHeight);

} // namespace tesk

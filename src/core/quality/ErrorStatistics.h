// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tesk {

/// Statistic modes of the error window.
enum class ErrorStatisticMode : int {
    Spacings = 0,     ///< one bar per distinct pseudo-depth
    Electrodes = 1,   ///< one bar per electrode of the cable set
    Measurements = 2, ///< one bar per row taking part in a reciprocal set
};

/// A reciprocal set: the squared log error e and the rows of its measurements
/// (l1 and l2 are -1 for a dipole pair).
struct ReciprocalSet {
    double e = 0.0;
    int i = -1;
    int j = -1;
    int l1 = -1;
    int l2 = -1;
    bool operator==(const ReciprocalSet&) const = default;
};

/// A bar colour, 24 bits.
struct BarColour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const BarColour&) const = default;
};
inline constexpr BarColour BarBlue{0, 0, 255};
inline constexpr BarColour BarRed{255, 0, 0};

/// One bar of the error window.
struct ErrorBar {
    double x = 0.0;        ///< pseudo-depth (mode 0), electrode ind (mode 1), row + 1 (mode 2)
    double value = 0.0;    ///< bar height
    int group = -1;        ///< pseudo-depth index in auxStatistics, electrode index or row
    std::vector<int> rows; ///< rows behind the bar, once each in the order met: mode 2 the rows of the row's
                           ///< sets, otherwise the rows that gave the bar a value
    BarColour colour;
};

/// What the error window shows after one computation.
struct ErrorStatistics {
    bool found = false;  ///< false: no reciprocal set; show `message` and leave the window as it is
    std::string message; ///< "No reciprocity measurements" when nothing was found
    ErrorStatisticMode mode = ErrorStatisticMode::Spacings;
    bool weights = false;            ///< the weight statistic (mode 1)
    std::vector<ReciprocalSet> sets; ///< the sets found, in row order (empty for the weight statistic)
    std::vector<ErrorBar> bars;      ///< in group order
    double overall = 0.0;            ///< where the threshold line is put
    std::string prefix;              ///< title prefix
    int measurementCount = 0;        ///< rows of the document
};

/// The reciprocal sets of the rows in row order: for each row the first set among later rows
/// (pole sets with l1/l2, dipole pairs). U/I is column 23 as stored, NoValue included; a set
/// whose logarithm is undefined (a zero U/I or a zero difference) is dropped.
std::vector<ReciprocalSet> findReciprocalSets(const Document& doc);

/// The error statistic of a mode. Mode 0 replaces doc.auxStatistics by the distinct
/// pseudo-depths (relative tolerance 0.001) in the order met; nothing in doc changes when no
/// set is found. Bars are the group values after eleven reweighting passes (mode 2).
ErrorStatistics ReciprocalErrors(Document& doc, ErrorStatisticMode mode, Language lang);

/// The weight statistic: per electrode of the cable set the mean of (1 - weight) x 100 over
/// the rows using it (0 for a row without weight); electrodes without rows get 0. The line
/// is at the mean of the non-zero bars.
ErrorStatistics WeightVariance(const Document& doc, Language lang);

/// Mean of the non-zero bar heights (0 when there are none).
double meanOfNonZeroBars(const ErrorStatistics& stats);

/// Window title for the threshold line at `line`: prefix, " ", the mean of the non-zero bars
/// (compact, 3 extra decimals), ", ", bars higher than the line, "/", measurement count.
std::string errorStatisticsTitle(const ErrorStatistics& stats, double line);

/// Gives selection flag 1 to the rows behind every bar higher than line: mode 0 rows whose
/// pseudo-depth equals the bar's x (within the grouping tolerance), mode 1 rows having an
/// electrode whose ind equals the bar's x, mode 2 the bar's row. Returns how many rows were
/// not selected before.
int selectAboveThreshold(Document& doc, const ErrorStatistics& stats, double line);

/// Colour of a row's weight on the 201-colour ramp red, yellow, green, blue
/// (index round(weight x 200), clamped); blue when the row has no weight (NoValue).
BarColour weightRampColour(double weight);

/// Two pseudo-depths are equal when |a - b| / max(|a|, |b|, 1e-12) < 0.001.
bool sameDepth(double a, double b);

} // namespace tesk

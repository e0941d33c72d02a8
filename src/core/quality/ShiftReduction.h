// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/Progress.h"

#include <vector>

namespace tesk {

/// One side of a link: the electrodes its value depends on and the value.
struct LinkEntry {
    int a = -1, b = -1, m = -1, n = -1; ///< cable-set indices, -1 absent
    double value = 0.0;                 ///< U/I or a difference of two U/I, ohm
    int sign = 1;                       ///< +1 or -1
};
/// A link: two entries whose corrected values should agree.
struct ShiftLink {
    LinkEntry first, second;
    int kind = 0; ///< 1 reciprocal quartet, 2 mirror pair, 3 shifted pair
};

/// The links of the three kinds over the rows, kind 1 first, then 2, then 3; each
/// row starts at most one link of a kind, with the first qualifying later row.
/// Rows without an observed U/I, or naming an electrode that is no reference,
/// take part in no link. Reciprocal quartets are made of pole rows only (all
/// four rows have one source electrode). The value of a row entry is |U/I|.
std::vector<ShiftLink> buildShiftLinks(const Document& doc);

/// What "Reduce shifths" did.
struct ShiftReductionResult {
    int links = 0;               ///< links found; 0 leaves the data unchanged
    int variables = 0;           ///< fit variables (electrode, role)
    std::vector<int> electrode;  ///< per variable: the electrode
    std::vector<bool> receiver;  ///< per variable: receiver (true) or source role
    std::vector<double> factors; ///< per variable: the factor, in [0.7, 5]
    double misfitBefore = 0.0;   ///< sum of squared link residuals before the fit
    double misfitAfter = 0.0;    ///< the same after the fit (unit weights)
    bool cancelled = false;      ///< stopped by the progress; data unchanged, factors all 1
};

/// "Reduce shifths": fits one factor per (electrode, role) to the links and
/// multiplies every row's observed U/I by the factors of its electrodes, then
/// clears voltage and apparent resistivity and places the row again. Without
/// links nothing changes. The caller ends in Change::Values.
ShiftReductionResult ReduceShifts(Document& doc, Progress& progress = noProgress());

} // namespace tesk

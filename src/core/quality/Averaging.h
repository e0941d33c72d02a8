// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/Messages.h"

#include <string>

namespace tesk {

/// What an averaging command did, and the text of its message box.
struct AveragingResult {
    bool ran = false; ///< false for an empty protocol: no message is shown
    int pairs = 0;    ///< pairs averaged
    int skipped = 0;  ///< pairs found but left as they were: a U/I or voltage of zero or of opposite signs
    double meanDifference = NoValue; ///< mean relative U/I difference of the averaged pairs, %; NoValue without pairs
    int removedRows = 0;             ///< rows removed (repeats only)
    std::string message;             ///< the message box text; empty when nothing ran
};

/// Geometric mean exp((ln a + ln b) / 2) of the magnitudes, with the sign the two
/// share; defined for non-zero a and b of one sign only.
double geometricMean(double a, double b);
/// Relative difference abs(b - a) / max(abs(a), abs(b), 1e-10).
double relativeDifference(double a, double b);

/// "Average reciprocity measurements": each row j, in protocol order, is paired
/// with the first row k >= j (j itself when its source and receiver pairs are the
/// same) whose source pair is j's receiver pair and whose receiver pair is j's
/// source pair, both rows having an observed U/I. Both rows get the geometric
/// mean of the U/I values as they stand, and of the voltages when both rows have
/// one (then the apparent resistivity is cleared; a voltage in one row only is
/// scaled with that row's U/I, so that placing keeps the mean), and are placed
/// again; all rows stay. Electrode columns that are no reference never pair.
/// A pair whose U/I values (or voltages) include a zero or differ in sign has no
/// mean: it is left unchanged and counted in skipped. Profile, selection and
/// rejection flags do not matter. An empty protocol does nothing.
AveragingResult AverageReciprocals(Document& doc, Language lang);

/// "Average repeats": each row i, in protocol order (a row already marked for
/// removal included), is paired with the first later row j with the same source
/// and receiver pairs (in any electrode order), both rows having an observed U/I;
/// both get the pair's means as in AverageReciprocals, j is marked and, at the
/// end, every marked row is removed. Three measurements p < q < r of one
/// configuration thus leave p holding the mean of p and q. Skipped pairs remove
/// no row. An empty protocol does nothing.
AveragingResult AverageRepeats(Document& doc, Language lang);

} // namespace tesk

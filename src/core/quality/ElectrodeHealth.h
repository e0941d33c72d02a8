// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <string>
#include <vector>

namespace tesk {

/// How one electrode of the cable set looks in the data. Values without data are NoValue.
struct ElectrodeHealthEntry {
    int electrode = -1;               ///< index in the cable set
    double ind = 0.0;                 ///< number on the switching unit
    double x = 0.0;                   ///< position along the cable, m
    double reciprocalError = NoValue; ///< the electrode's bar of the electrode error statistic (geometric
                                      ///< mean of |ln U/I differences| of the reciprocal sets using it)
    double repeatError = NoValue;     ///< mean relative |U/I| difference of its repeated measurements, %
    int repeatPairs = 0;              ///< compared repeat pairs behind repeatError
    double groundRes = NoValue;       ///< grounding resistance, ohm, when the data hold one
};

/// One of the worst electrodes, with a one-line reason.
struct WorstElectrode {
    int electrode = -1; ///< index in the cable set
    std::string reason; ///< e.g. "electrode 17: reciprocal error 0.21, 4.0 times the line's median"
};

/// The electrode health view of a document.
struct ElectrodeHealth {
    bool reciprocalsFound = false;                ///< false when the data hold no reciprocal set
    std::vector<ElectrodeHealthEntry> electrodes; ///< one per cable-set electrode, in cable order
    double medianReciprocalError = NoValue;       ///< median over the electrodes that have one
    double medianRepeatError = NoValue;           ///< median over the electrodes that have one
    std::vector<WorstElectrode> worst;            ///< at most WorstCount, worst first
};

/// How many electrodes the worst list holds at most.
inline constexpr int WorstCount = 5;

/// Per-electrode quality of a document's measurements. Rules:
/// - Reciprocal error: the bars of ReciprocalErrors in the electrode mode; electrodes without a
///   bar (no reciprocal set uses them) keep NoValue.
/// - Repeat error: rows with the same source pair and the same receiver pair (each an unordered
///   electrode pair, as the repeat averaging pairs them) form one configuration; rows without an
///   observed U/I, or with an electrode column that is no reference, do not count. Each row of a configuration is
///   compared with the previous one by
///   ||a| - |b|| / max(|a|, |b|, 1e-10) x 100 of their U/I; every distinct electrode of the
///   configuration receives that difference, and its repeat error is the mean of what it received.
/// - Grounding resistance: the electrode's groundRes when finite, non-zero and not NoValue.
/// - Medians: the plain median (mean of the middle two for an even count).
/// - Worst: electrodes with a reciprocal or repeat error above 0, ordered by reciprocal error
///   (none counting lowest), then by repeat error, then cable order; the first WorstCount.
///   The reason names the electrode by ind, its reciprocal error and its ratio to the median,
///   then its repeat error and ratio when it has one (ratios only when the median is above 0).
ElectrodeHealth electrodeHealth(const Document& doc);

} // namespace tesk

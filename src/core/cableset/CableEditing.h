// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/cableset/CableSet.h"
#include "core/model/Document.h"

namespace tesk {

/// What an electrode command did. changed: the document changed (the caller ends
/// in the change step for Change::Cable); message: shown by the caller
/// (CloseProject while measured data are present); removedRows: rows dropped
/// because they used a removed electrode (the caller reports the count).
struct CableEditOutcome {
    bool changed = false;
    std::optional<MsgId> message;
    int removedRows = 0;
};

/// "Add electrode": refused while measured data are present. An empty cable gets
/// one electrode at (0, 0, 0) (ind 1 for switching types 2 and 3, else 0; ext 0 for
/// type 0, else 1; onProfile 1). Otherwise a new electrode is inserted after
/// `current` (clamped into the cable) with its x, y, ind and onProfile, ext by the
/// switching type as for the empty cable, z := its elev (0 when the elev is
/// negative, a depth is never negative), zImage := -z, the other fields from the
/// electrode that followed (zero and empty after the last). Row, profile and group
/// references to the electrodes after the insertion are shifted, so they keep
/// pointing at the same physical electrodes; the new electrode joins no profile.
/// Recomputes xHoriz, sets electrodeCount to the cable electrodes (ext 0) as a
/// project load does, and runs ProcessGeom.
CableEditOutcome addElectrode(Document& doc, int current);

/// "Remove electrode": refused while measured data are present. Removes electrode
/// `current`; rows that used it are removed (counted), references to later
/// electrodes shift down, profiles drop it from their member lists. Nothing when
/// `current` names no electrode. Recomputes xHoriz; electrodeCount follows the new
/// cable (cable electrodes, ext 0); runs classifyMeasurements (ProcessGeom and the
/// groups, which may have named the removed electrode).
CableEditOutcome removeElectrode(Document& doc, int current);

/// "Sort": electrodes in ascending x, then y, then z (stable), whole records move;
/// row, profile and group references follow their electrodes (profile members are
/// put back in cable order) and xHoriz is recomputed. Equal to repeated
/// neighbour exchanges, also with NaN coordinates. Returns true when the order
/// changed.
bool sortCableSet(Document& doc);

/// "Reverse cable" (Land 2D only, otherwise nothing and false): x := max - (x - min)
/// for every electrode, then sortCableSet, refreshAllMeasurements and SortProtocol;
/// the rows are placed again (the sort may exchange a pair, which turns K's sign)
/// and classified, so the document is consistent on return.
bool reverseCable(Document& doc);

/// "Inverse Line": exchanges elev of electrode i and n - 1 - i. False for fewer than
/// two electrodes.
bool reverseElevations(Document& doc);

/// "Interpolate value" (one electrode) or "Interpolate all "0"" (electrode -1):
/// every target electrode whose elev is exactly 0 gets the elevation interpolated
/// in the knots (x, elev) of the electrodes with elev != 0: piecewise linear below
/// six knots, Akima from six (linear also when knots sharing an x leave fewer than
/// six distinct). Returns the number of electrodes changed (0 without knots, or for
/// an electrode that is neither -1 nor in the cable); an interpolated 0 or a
/// non-finite value leaves the electrode unchanged and uncounted.
int interpolateElevation(Document& doc, int electrode);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <array>

namespace tesk {

/// One undo snapshot.
struct bufrec {
    elecarray cableSet;
    std::vector<MeasurementRow> measurements;
    arpr profiles;
    int stamp = -1; ///< generation, -1 for a free slot
    int prev = -1;  ///< slot of the snapshot that was newest when this one was taken
    std::vector<double> auxStatistics;
    std::vector<double> levels;
    std::vector<double> mnClasses;
};

/// Linear undo over a ring of 21 snapshots taken when the data changed.
class UndoRing {
public:
    static constexpr int SlotCount = 21;

    /// Frees every slot; the next snapshot has generation 1.
    void clearUndo();
    /// Takes a snapshot when the document differs from the newest one in the
    /// electrodes' x, y, elev, ind, ext or the rows' compared columns. Returns
    /// true when a snapshot was taken.
    bool takeSnapshot(const Document& doc);
    /// Returns the document to the snapshot before the newest one. Returns true
    /// when the document changed.
    bool undo(Document& doc);

    /// The slots, for inspection.
    const std::array<bufrec, SlotCount>& snapshots() const { return m_slots; }

private:
    int newest() const;
    int target() const;
    std::array<bufrec, SlotCount> m_slots;
};

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <array>
#include <utility>
#include <vector>

namespace tesk {

/// One undo snapshot.
struct bufrec {
    elecarray cableSet;
    std::vector<MeasurementRow> measurements;
    arpr profiles;
    int stamp = -1; ///< generation, -1 for a free slot
    int prev = -1;  ///< slot of the snapshot that was newest when this one was taken
    unsigned writes = 0; ///< how often the slot was written, so redo knows it still holds what was undone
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
    /// Takes a snapshot whatever changed (a command that reports a change is one
    /// undo step, even when only columns outside the compared ones moved). False
    /// for an empty cable set. Forgets what could be redone.
    bool pushSnapshot(const Document& doc);
    /// Returns the document to the snapshot before the newest one. Returns true
    /// when the document changed.
    bool undo(Document& doc);
    /// "Redo": the document as it was before the newest undo, while no snapshot
    /// was taken since. Returns true when the document changed.
    bool redo(Document& doc);
    /// True when redo would change the document.
    bool canRedo() const;

    /// The slots, for inspection.
    const std::array<bufrec, SlotCount>& snapshots() const { return m_slots; }

private:
    int newest() const;
    int target() const;
    void store(const Document& doc);
    std::array<bufrec, SlotCount> m_slots;
    /// Slots undone, newest last, each with its write count when it was undone.
    std::vector<std::pair<int, unsigned>> m_undone;
};

} // namespace tesk

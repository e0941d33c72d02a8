// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/UndoRing.h"

namespace tesk {

// Resets stamp and prev of every slot to -1, so newest() then finds no slot and the next store()
// starts again at stamp 1 with no predecessor; the redo list is dropped too.
void UndoRing::clearUndo()
{
    for (bufrec& s : m_slots)
        s.stamp = s.prev = -1;
    m_undone.clear();
}

// Picks the slot with the highest stamp. Free slots have stamp -1, which never beats the starting
// -1, so an empty ring gives -1.
int UndoRing::newest() const
{
    int best = -1, stamp = -1;
    for (int i = 0; i < SlotCount; ++i)
        if (m_slots[static_cast<size_t>(i)].stamp > stamp) {
            stamp = m_slots[static_cast<size_t>(i)].stamp;
            best = i;
        }
    return best;
}

// Picks the slot with the lowest stamp, the first one on ties. Free slots (-1) are therefore
// reused before any taken one. With all 21 slots taken, the oldest generation is overwritten: for
// stamps 5 to 25, the slot holding 5.
int UndoRing::target() const
{
    int best = 0, stamp = 99999999;
    for (int i = 0; i < SlotCount; ++i)
        if (m_slots[static_cast<size_t>(i)].stamp < stamp) {
            stamp = m_slots[static_cast<size_t>(i)].stamp;
            best = i;
        }
    return best;
}

namespace {

// Only the electrodes' x, y, elev, ind, ext and the rows' compared columns count. Profiles,
// levels, auxStatistics and mnClasses are not compared, so a change in them alone takes no
// snapshot here.
bool unchanged(const Document& doc, const bufrec& s)
{
    if (doc.cableSet.size() != s.cableSet.size() || doc.measurements.size() != s.measurements.size())
        return false;
    for (size_t i = 0; i < doc.cableSet.size(); ++i) {
        const elecrec &a = doc.cableSet[i], &b = s.cableSet[i];
        if (a.x != b.x || a.y != b.y || a.elev != b.elev || a.ind != b.ind || a.ext != b.ext)
            return false;
    }
    for (size_t i = 0; i < doc.measurements.size(); ++i)
        for (int c : doc.comparedColumns)
            if (doc.measurements[i][c] != s.measurements[i][c])
                return false;
    return true;
}

} // namespace

bool UndoRing::takeSnapshot(const Document& doc)
{
    if (doc.cableSet.empty())
        return false;
    const int n = newest();
    if (n >= 0 && unchanged(doc, m_slots[static_cast<size_t>(n)]))
        return false;
    store(doc);
    return true;
}

bool UndoRing::pushSnapshot(const Document& doc)
{
    if (doc.cableSet.empty())
        return false;
    store(doc);
    return true;
}

// The new snapshot's generation is one above the newest. If the newest is stamp 6, the target slot
// gets stamp 6+1=7 and prev pointing at the stamp-6 slot. Raising writes makes any recorded redo
// of this slot stale.
void UndoRing::store(const Document& doc)
{
    const int n = newest();
    const int t = target();
    m_undone.clear();
    // A snapshot whose predecessor is about to be overwritten loses it: undo
    // must never restore the new contents of a reused slot.
    for (bufrec& s : m_slots)
        if (s.prev == t)
            s.prev = -1;
    bufrec& slot = m_slots[static_cast<size_t>(t)];
    slot.measurements = doc.measurements;
    slot.cableSet = doc.cableSet;
    slot.profiles = doc.profiles;
    slot.auxStatistics = doc.auxStatistics;
    slot.levels = doc.levels;
    slot.mnClasses = doc.mnClasses;
    slot.prev = n;
    slot.stamp = n >= 0 ? m_slots[static_cast<size_t>(n)].stamp + 1 : 1;
    ++slot.writes;
}

bool UndoRing::undo(Document& doc)
{
    if (doc.cableSet.empty())
        return false;
    // With a single snapshot, or a predecessor that was overwritten, prev is -1 and nothing is
    // undone.
    const int n = newest();
    if (n < 0)
        return false;
    const int p = m_slots[static_cast<size_t>(n)].prev;
    if (p < 0)
        return false;
    bufrec& undone = m_slots[static_cast<size_t>(n)];
    // Freeing the undone slot (stamp -1) makes p the newest again, and target() reuses the slot
    // first. The saved write count lets canRedo tell whether it was rewritten since.
    m_undone.emplace_back(n, undone.writes);
    // Redo puts it back after this one.
    undone.stamp = -1;
    undone.prev = p;
    const bufrec& s = m_slots[static_cast<size_t>(p)];
    doc.measurements = s.measurements;
    doc.cableSet = s.cableSet;
    doc.profiles = s.profiles;
    doc.auxStatistics = s.auxStatistics;
    doc.levels = s.levels;
    doc.mnClasses = s.mnClasses;
    return true;
}

bool UndoRing::canRedo() const
{
    if (m_undone.empty())
        return false;
    const auto [slot, writes] = m_undone.back();
    const bufrec& s = m_slots[static_cast<size_t>(slot)];
    // Redo is possible only while the slot is still free and has not been written again. A store()
    // there raises writes past the recorded count.
    return s.stamp == -1 && s.writes == writes;
}

bool UndoRing::redo(Document& doc)
{
    if (!canRedo() || doc.cableSet.empty())
        return false;
    const int slot = m_undone.back().first;
    m_undone.pop_back();
    bufrec& s = m_slots[static_cast<size_t>(slot)];
    // The slot becomes the newest again: after undo from stamp 7 to 6, redo stamps it 6+1=7 with
    // prev on the stamp-6 slot.
    const int n = newest();
    s.prev = n;
    s.stamp = n >= 0 ? m_slots[static_cast<size_t>(n)].stamp + 1 : 1;
    doc.measurements = s.measurements;
    doc.cableSet = s.cableSet;
    doc.profiles = s.profiles;
    doc.auxStatistics = s.auxStatistics;
    doc.levels = s.levels;
    doc.mnClasses = s.mnClasses;
    return true;
}

} // namespace tesk

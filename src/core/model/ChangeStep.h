// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

namespace tesk {

/// What a command changed, from the least to the most that must be re-derived.
enum class Change : int {
    None = 0,     ///< nothing: no step runs
    Values = 1,   ///< values of rows that no derived list depends on (selection, weights, measured values)
    Rows = 2,     ///< rows added, removed, reordered or given other electrodes
    Cable = 3,    ///< electrodes or profiles: every row is placed again
    Document = 4, ///< a new document replaced the old one
};

/// Counts a change of the document without re-deriving anything.
inline void markChanged(Document& doc) { ++doc.revision; }

/// The step every command ends in: for Rows, Cable and Document recomputes the
/// profiles, places every row and rebuilds the classification lists; then
/// counts the change. Change::None does nothing.
void finishChange(Document& doc, Change what);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The opposite pseudo-sections window: which measurement a click on a node finds.
#pragma once

#include "core/model/Document.h"

#include <vector>

namespace tesk {

/// Panels of the window that remember their rows (column 36).
inline constexpr int OppositeTopPanel = 1;
inline constexpr int OppositeMiddlePanel = 2;

/// The rows plotted at a node (0-based) of a panel: column 34 = node + 1 and
/// column 36 = panel, in row order.
std::vector<int> rowsAtSectionNode(const Document& doc, int panel, int node);

/// What a click on a node did.
struct SectionNodeClick {
    int row = -1;         ///< the row the grid moves to, -1 when the node has none
    bool toggled = false; ///< its selection flag was toggled (right button)
};

/// A click on a node of the top or middle panel (Shift not held). Left button:
/// the node's first row, or when the grid already shows one of the node's rows
/// the next one after it (wrapping), so repeated clicks step through every
/// measurement of the node. Right button: the first row, whose selection flag
/// (column 18, low 7 bits) is toggled.
SectionNodeClick sectionNodeClick(Document& doc, int panel, int node, int currentRow, bool rightButton);

} // namespace tesk

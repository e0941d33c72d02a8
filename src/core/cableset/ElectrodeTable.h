// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <string>
#include <string_view>

namespace tesk {

/// Columns of the electrode table of the "Protocol" page.
enum class ElectrodeTableColumn : int { Number = 0, X, Y, Z, Ind, Comment };
inline constexpr int ElectrodeTableColumnCount = 6;

/// Header text ("#", "X", "Y", "Z", "Ind", "Comment").
const char* electrodeTableTitle(ElectrodeTableColumn c);
/// Width in pixels (30, 50, 50, 50, 50, 164).
int electrodeTableWidth(ElectrodeTableColumn c);
/// Text of a cell: position + 1; coordinates with one extra decimal, "Ind" with
/// none (adaptive); the comment as stored (1251).
std::string electrodeTableCellText(const Document& doc, int electrode, ElectrodeTableColumn c);
/// An edited "Comment" cell: stored only while the protocol has rows. Returns true
/// when the comment changed.
bool setElectrodeComment(Document& doc, int electrode, std::string_view text);

} // namespace tesk

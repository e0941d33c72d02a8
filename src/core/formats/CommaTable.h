// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"

#include <string>
#include <string_view>

namespace tesk {

struct Format;
struct ReadResult;

/// Whether the first line, commas taken for blanks, names a position column
/// ("a", "b", "m" or "n") and "u" or "i" exactly.
bool looksLikeCommaTable(std::string_view head);

/// Reads a comma table (".csv"): header names a, b, m, n (positions), i
/// (current), u (voltage), q (quality). Neighbouring text fields of a data
/// line are joined with "-"; positions of magnitude 9999 or more are absent;
/// U/I = u / i, weight max(0, 1 - sqrt(q)) (1 without q). Without u or i the
/// rows have no U/I; a line without any position is skipped. Throws FormatError without a position column or data.
ReadResult ReadCommaTable(std::string_view text, const ColumnTextContext& live, const std::string& path);

/// The registry entry "comma-table" (".csv").
Format commaTableFormat();

} // namespace tesk

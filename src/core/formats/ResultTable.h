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

/// Whether the first bytes hold a result-table header: a line naming "result"
/// with at most one number whose fields name A or B, M or N, and the value.
bool looksLikeResultTable(std::string_view head);

/// Reads a result table (".2dm"; 1251): rows by their array type ("wa", "wb"
/// Wenner, "wm" pole-pole, "ws", "wo" four electrodes; every row four
/// electrodes without a type column), positions scaled by L and the electrode
/// distance factor, U/I = R / K (without a "k" column R is the apparent
/// resistivity), current from "iab", weight 1 - sqrt(st-dev); then each
/// "re ... =" line sets the grounding resistance (kOhm to Ohm) of its
/// electrode number. Throws FormatError without a header or data lines.
ReadResult ReadResultTable(std::string_view text, const ColumnTextContext& live, const std::string& path);

/// The registry entry "result-table" (".2dm", ".dat").
Format resultTableFormat();

} // namespace tesk

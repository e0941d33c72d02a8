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

/// Whether the first line of a file names "tqip" (a time-window table).
bool looksLikeTqipFile(std::string_view head);

/// Reads a time-window table: "tqip" on the first line, the window times in ms
/// after "t=" on the second (t0, w1, w2 ..., at most 25, giving the IP windows),
/// the header on the third, then lines of more than 11 numbers: electrode
/// positions, apparent resistivity "res", weight 1 - 0.5 sd / vp, current
/// i * 1000, sp, chargeability "mx" and the windows "ipk" divided by 10.
/// Throws FormatError when the file is not one or has no data lines.
ReadResult ReadTqipFile(std::string_view text, const ColumnTextContext& live, const std::string& path);

/// The registry entry "tqip" (".dat").
Format tqipFormat();

} // namespace tesk

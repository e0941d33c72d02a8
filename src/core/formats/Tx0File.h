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

/// Whether the first bytes hold an electrode line ("electrode" ... "x y z ") or
/// the data header naming "rho", "profile" and "num".
bool looksLikeTx0File(std::string_view head);

/// Reads an electrode-table file (".tx0"): electrodes numbered from 1 by their
/// "electrode ... x y z" lines (the last three numbers), then under the header
/// naming rho, profile and num the lines of at least nine fields whose rho is a
/// number: electrodes a, b, m, n by number (absent when not a number or not
/// listed), U/I = u / i, chargeability phi / 1000 * 180 * 2.5 (mrad phase to
/// percent), current i, weight 1 - du / 100. Throws FormatError without the
/// data header or data lines.
ReadResult Opentx0(std::string_view text, const ColumnTextContext& live, const std::string& path);

/// The registry entry "tx0" (".tx0").
Format tx0Format();

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"

#include <string_view>
#include <vector>

namespace tesk {

/// Whether the first line is the open-hardware meter's CSV header: columns a, b,
/// m, n and at least one of vmn_[mV], iab_[mA], r_[Ohm].
bool looksLikeOhmPiCsv(std::string_view head);

/// The answer key of the electrode spacing (m) asked when no cable set is in force.
inline constexpr const char* kOhmPiSpacingKey = "spacing";

/// The spacing question when the context has no cable set, else none.
std::vector<ReadQuestion> prepareOhmPiCsv(std::string_view bytes, const ReadContext& context);

/// The meter's CSV (comma-separated, header line) as a new document. Electrode
/// number k is the cable electrode whose `ind` is k when a cable set is in force
/// (its position and elevation), otherwise a line electrode at (k - 1) x spacing
/// (answer kOhmPiSpacingKey, default 1 m). U/I is r_[Ohm], else vmn_[mV] /
/// iab_[mA]; the current (mA) and sp_[mV] are kept. Throws FormatError (path,
/// line, reason) for a missing column, a short line, an electrode number that is
/// not a whole number from 1 (0 is absent) or not in the cable set, or a spacing
/// that is not a positive number.
ReadResult readOhmPiCsv(std::string_view text, const ReadContext& context);

/// The registry entry "ohmpi" (".csv" by its content test).
Format ohmPiCsvFormat();

} // namespace tesk

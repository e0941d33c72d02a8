// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"
#include "core/formats/ReceiverData.h"

#include <string>
#include <string_view>

namespace tesk {

/// Reads a MERY-24 data file (1251 text): "МЭРИ" on line 1 (any case), line 2
/// skipped, then lines of numbers separated by ";" or blanks whose last field
/// holds "ВКЛ" (other lines are passed over). n1 is the measurement number
/// (made 1-based when the first record numbers from 0), n2 the set, n6 and n7
/// two voltage readings; a line with the n1 and n2 of an earlier record
/// replaces it and counts as a repeat. Throws FormatError (path, line) for a
/// file without "МЭРИ" or a "ВКЛ" line with fewer than eight numbers.
ReceiverData parseMery24(std::string_view text, const std::string& path);

/// LoadMery24Data: merges the chosen set into protocol; an empty protocol is
/// left as it is. Throws IoError or FormatError.
MergeResult LoadMery24Data(Document& protocol, const std::string& path, const MeasurementSetAnswers& answers,
                           const ErrorCriteria& criteria);

/// The registry entry "mery24" (".txt"): merge only; read checks the file and
/// then says that it needs a loaded protocol.
Format mery24Format();

} // namespace tesk

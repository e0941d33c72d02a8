// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ExportRows.h"
#include "core/formats/FormatRegistry.h"

#include <string>
#include <vector>

namespace tesk {

/// The VYR-ORBIVANE receiver sequence (1251, CR LF, no header): one line per
/// selected row, "A B M N " for switching types 0 and 1 and "M N " for 2 and 3
/// (every field followed by a blank); electrodes as their `ind`, an absent A or
/// B as "255". Rows with an absent M or N, or electrodes outside the cable, are
/// left out and counted in warnings (may be null).
std::string vyrOrbivaneSequence(const Document& doc, const std::vector<ExportRow>& rows,
                                std::vector<std::string>* warnings);

/// Writes the sequence to path with its extension replaced by ".txt", and the
/// "_2_n" file of the second cable position when the cable is shifted. Throws IoError.
SequenceFiles WriteVyrOrbivaneSequence(const Document& doc, const std::string& path, const WriteOptions& options = {});

/// Column text of a VYR-ORBIVANE sequence: header "c1 c2 p1 p2 ro_a", one line
/// per input line holding exactly four numbers, each electrode number times
/// spacing ("*" for 255) and a blank, then "1". A position is the value its
/// 23-character scientific form reads as, in the shortest text that reads back so.
std::string vyrSequenceColumnText(std::string_view text, double spacing);

/// A VYR-ORBIVANE sequence as a new protocol, read as a temporary column-text
/// protocol (electrode numbers from x / spacing). Throws FormatError (path) when
/// the spacing is no positive number or no line holds four numbers.
Document parseVyrOrbivaneSequence(std::string_view text, const ColumnTextContext& context, const std::string& path);
/// The same from a file. Throws IoError or FormatError.
Document LoadVyrOrbivaneSequence(const std::string& path, const ColumnTextContext& context);

/// The registry entry "vyr-sequence" (".txt"): reader and writer.
Format vyrSequenceFormat();

} // namespace tesk

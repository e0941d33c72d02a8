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

/// The registry entry "vyr-sequence" (".txt"): its writer; no reader yet.
Format vyrSequenceFormat();

} // namespace tesk

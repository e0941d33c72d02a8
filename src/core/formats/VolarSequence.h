// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ExportRows.h"
#include "core/formats/FormatRegistry.h"

#include <string>
#include <vector>

namespace tesk {

/// The VOLAR sequence (1251, CR LF): five header lines, then every row (selected
/// or not) as "WS A M N B 1 " or, without A, "WA B M N 1 ", electrodes as their
/// `ind`, an absent M or N omitted, every field followed by a blank. Rows without
/// B, or with electrodes outside the cable, are left out and counted in warnings
/// (may be null).
std::string volarSequence(const Document& doc, const std::vector<ExportRow>& rows, std::vector<std::string>* warnings);

/// Writes the sequence to path with its extension replaced by ".tmg", and the
/// "_2_n" file of the second cable position when the cable is shifted. Throws IoError.
SequenceFiles WriteVolarSequence(const Document& doc, const std::string& path, const WriteOptions& options = {});

/// The registry entry "volar" (".tmg"), write only.
Format volarSequenceFormat();

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ExportRows.h"
#include "core/formats/FormatRegistry.h"

#include <string>
#include <vector>

namespace tesk {

/// The KELx64 switching-unit sequence (1251, CR LF): "# X Y Z", the cable
/// electrodes without `ext` numbered from 1 with x, y and z to two decimals,
/// "# A B M N", then every row (selected or not) as its running number from 1
/// and the `ind` of A, B, M and N, an absent A written as 0. Rows with an absent
/// B, M or N, or electrodes outside the cable, are left out (the running number
/// skips nothing) and counted in warnings (may be null).
std::string kelx64Sequence(const Document& doc, const std::vector<ExportRow>& rows, std::vector<std::string>* warnings);

/// Writes the sequence to path with its extension replaced by ".swi", and the
/// "_2_n" file of the second cable position when the cable is shifted. Throws IoError.
SequenceFiles WriteKelx64Sequence(const Document& doc, const std::string& path, const WriteOptions& options = {});

/// The registry entry "kelx64" (".swi"): its writer; no reader yet.
Format kelx64SequenceFormat();

} // namespace tesk

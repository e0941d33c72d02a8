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

/// A KELx64 sequence (1251) read as a new protocol: the "# x" block gives the
/// cable electrodes (x = second number, ind = position from 1), spacing = the
/// first step; rows of the "# a" block name A and B by cable number, any other
/// number n a non-cable electrode at (n - 1) x spacing (an A of 0 in every row:
/// A absent), M and N by cable number (0: absent). Rows are placed, classified
/// and sorted as column text. Throws FormatError (path, line, reason) for an
/// electrode number that is not a whole number or an M or N outside the cable.
ReadResult readKelx64Sequence(std::string_view text, const ReadContext& context);

/// Reads a sequence file as a new protocol. Throws IoError or FormatError.
Document ReadKelx64Sequence(const std::string& path, const ColumnTextContext& context);

/// The registry entry "kelx64" (".swi"): reader and writer.
Format kelx64SequenceFormat();

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"
#include "core/model/Document.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// One protocol row as the sequence writers see it.
struct ExportRow {
    int A = -1, B = -1, M = -1, N = -1; ///< cable-set indices; -1 absent, -2 no electrode reference
    double centre = 0.0;                ///< position along the cable, electrode-index units
    double spacing = 0.0;               ///< pseudo-depth separation, electrode-index units
    bool selected = false;              ///< the row's selection flag is 1
};

/// Export rows of the protocol. firstColumn is the column of A (col::A for
/// every caller). allRows: one export row per protocol row, in protocol order;
/// otherwise the rows of the second cable position (rows that no row shifted by
/// doc.cableShift electrodes reproduces, in protocol order), empty when the
/// shift is below 1. Centre and spacing follow the row's array-family code.
std::vector<ExportRow> BuildExportRows(const Document& doc, int firstColumn, bool allRows);

/// True when each electrode of the row is absent (-1) or an index of a cable of
/// cableSize electrodes; a writer leaves any other row out.
bool refersToCable(const ExportRow& row, size_t cableSize);
/// The `ind` of every cable electrode as sequences write it (CompactNumber, no
/// decimals unless needed), by cable-set index.
std::vector<std::string> electrodeNumbers(const Document& doc);
/// Tells that count rows were left out and why (reason: a clause, English);
/// nothing when count is 0. warnings may be null.
void noteRowsLeftOut(std::vector<std::string>* warnings, size_t count, std::string_view reason);
/// Reason of the rows that refer to electrodes missing from the cable set.
inline constexpr std::string_view kNotInCableReason = "they refer to electrodes that are not in the cable set";

/// Text of a sequence from export rows.
using SequenceWriter = std::function<std::string(const Document&, const std::vector<ExportRow>&, const SequenceOptions&,
                                                 std::vector<std::string>* warnings)>;
/// A sequence format of one extension for an instrument: written from the
/// export rows of every row, or of the second cable position when its
/// SequenceOptions ask for it.
Format sequenceFormat(std::string name, std::string longName, std::string instrument, std::string extension,
                      SequenceWriter write);

} // namespace tesk

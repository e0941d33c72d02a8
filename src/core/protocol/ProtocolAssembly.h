// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/Document.h"
#include "core/model/SettingsValues.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ErrorCriteria.h"

#include <optional>
#include <vector>

namespace tesk
{


/// New protocol rows of generated quadruples: positions in normal order within
/// each pair (a lone present electrode first), mapped onto the active
/// profile's k-th electrode, current of the main window's choice, the active
/// profile, selected, everything else NoValue. A quadruple reaching beyond the
/// profile's electrode list gives no row; skipped counts them.
std::vector<MeasurementRow> rowsFromQuadruples(const Document& doc, const std::vector<Quadruple>& set,
                                               int* skipped = nullptr);

/// Outcome of "Add array to protocol" / "Create new protocol".
struct AddArraysResult {
    std::optional<MsgId> message; ///< set when nothing was done
    int added = 0;
    int skipped = 0; ///< quadruples beyond the profile's electrodes
};

/// Adds the generator's set to the protocol (replace: starts a new one): the
/// active profile's electrodes are sorted, the generator builds its default
/// levels first when it has none, the new rows are sorted and placed, and every
/// row gets its family code. Stops with a message on an empty cable set or
/// without a profile.
AddArraysResult AddArrays(Document& doc, const Settings& settings, ArrayGenerator& generator, bool replace);

/// Outcome of "Add record to protocol".
struct InsertRecordResult {
    std::optional<MsgId> message; ///< set when nothing was done
    int row = -1;                 ///< index of the new row
};

/// Inserts a row after the one the current grid line shows (currentRow; nullopt
/// for the header or an empty grid, meaning row 0): a copy of that row, or in an
/// empty protocol one row on the first electrode. Refused on an empty cable set,
/// without a profile, or when measured data are present.
InsertRecordResult InsertRecord(Document& doc, std::optional<int> currentRow);

/// "Sort protocol" / "Sort datum": the whole protocol into protocol order; the
/// display is marked for a rebuild.
void SortDatum(Document& doc);

/// Outcome of "Add reciprocal measurements".
struct ReciprocalsResult {
    std::optional<MsgId> message; ///< set when refused (measured data present)
    int added = 0;
};

/// Appends, for every four-electrode row present at the start, a copy with the
/// current and potential pairs exchanged unless such a row already exists. The
/// copies keep all other columns.
ReciprocalsResult AddReciprocals(Document& doc);

/// Selection := the re-measurement test (column 22 set too); rows without an
/// apparent resistivity are selected as well. Returns the number selected.
int AssignRepeats(Document& doc, const ErrorCriteria& criteria);

/// "AMN+BMN->AMNB" (Sum) or "AMN+BMN->AMNA" (Difference).
enum class CombineMode { Sum, Difference };

/// Merges pole-dipole rows with a mirrored partner (same MN, current electrode
/// at the same distance on the other side) into four-electrode rows; every
/// other pole row is dropped. All rows are placed and classified afterwards.
/// Returns the number of merged rows.
int CombinePoleDipoles(Document& doc, CombineMode mode);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/Document.h"
#include "core/protocol/Currents.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk
{

/// Columns of the measurement grid.
namespace gridcol
{
inline constexpr int Number = 0, A = 1, B = 2, M = 3, N = 4, Id = 5, Profile = 6, SyntheticVoltage = 7, K = 8,
                     Current = 9, Voltage = 10, AppRes = 11, Chargeability = 12, Weight = 13, Count = 14;
} // namespace gridcol

/// Header texts of the measurement grid; column 10 as voltageColumnHeader gives it.
std::vector<std::string> measurementGridHeaders(const Document& doc, Language lang);
/// Header of column 10: "Un mV"; "U/Iн" / "U/Io" once a row has an observed
/// U/I, and "Uн мВ" / "Uo mV" when some row also has a voltage.
std::string voltageColumnHeader(const Document& doc, Language lang);
/// True when column 10 shows voltages and may be edited.
bool voltageColumnEditable(const Document& doc);

/// Row indices listed by the grid, one per grid line after the header: the rows
/// of the active profile in protocol order.
std::vector<int> gridRows(const Document& doc);

/// Orders grid lines by the value a column shows (ascending or descending; equal
/// values and texts that are no number keep protocol order, numbers first). The
/// check-box column 5 does not sort; column 0 gives protocol order back.
void sortGridRows(const Document& doc, std::vector<int>& rows, int column, bool descending);
/// The same, column 7 ordered by the synthetic voltage under these settings.
void sortGridRows(const Document& doc, std::vector<int>& rows, int column, bool descending,
                  const SyntheticVoltageSettings& voltage);

/// Text of a grid cell of a row (column 5 is a check box: "1" or "0"). Column 7
/// needs the synthetic-voltage settings and reads "" here.
std::string gridCellText(const Document& doc, int row, int column);
/// Text of a grid cell of a row, column 7 being the synthetic voltage in mV
/// under these settings with two extra decimals ("*" when the row has none).
std::string gridCellText(const Document& doc, int row, int column, const SyntheticVoltageSettings& voltage);
/// False when the row's synthetic voltage lies outside Umin ... Umax (column 7
/// is drawn red then); a row without a synthetic voltage is not flagged.
bool gridSyntheticVoltageWithinLimits(const Document& doc, int row, const SyntheticVoltageSettings& voltage);

/// "I, mA" list of a row is offered: the row has a voltage and no measured current.
bool gridCurrentListOffered(const Document& doc, int row);
/// Entries of the "I, mA" list: currentsTable in mA, as the cells show them.
std::vector<std::string> gridCurrentChoices(const Document& doc);

/// An edit of a cell of a row; true when accepted (the row may then have
/// changed: electrodes and current are placed and classified again; columns 6
/// and 13 accept any text and change nothing). Rejected entries leave the row
/// as it was. Column 9 takes the chosen current in mA.
bool ValidateCellEdit(Document& doc, int row, int column, std::string_view text);

/// Check-box click in column 5: the row's flag := checked; with shift, every row
/// with the same A and B too.
void setSelectionFlag(Document& doc, int row, bool checked, bool shift);
/// A toggle from a picture: column 18 := (its rounded value, low 7 bits) XOR 1.
void toggleSelectionFlag(Document& doc, int row);
/// Header click of column 5: every row selected (true) or cleared (false).
void setAllSelectionFlags(Document& doc, bool selected);

} // namespace tesk

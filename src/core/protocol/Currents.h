// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/SettingsValues.h"
#include "core/model/SwitchingTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// The synthetic-voltage settings as numbers: each text read with settingNumber,
/// a text that is no number giving NoValue, which then takes part in the
/// arithmetic as that number. Read afresh at each use, never kept.
struct SyntheticVoltageSettings {
    double resistivity = 500.0; ///< ohm m
    double minVoltage = 1.0;    ///< Umin, mV
    double maxVoltage = 2000.0; ///< Umax, mV
};

/// The settings from their texts (resistivity, Umin, Umax).
SyntheticVoltageSettings syntheticVoltageSettings(std::string_view resistivity, std::string_view minVoltage,
                                                  std::string_view maxVoltage);
/// The settings from the main window's settings values.
SyntheticVoltageSettings syntheticVoltageSettings(const Settings& settings);

/// The one rule of the predicted voltage, mV: current (A) x resistivity (ohm m)
/// x synthetic U/I for unit resistivity (abs(1/K), 1/m) x 1000. Plain
/// arithmetic: NoValue inputs take part as that number.
double SyntheticVoltage(double amperes, double resistivity, double unitUI);
/// Predicted voltage of a row, mV, from its current index (column 5) and its
/// synthetic U/I (column 7). NoValue when the index is not in the current table
/// or the row has no synthetic U/I.
double SyntheticVoltage(const Document& doc, const MeasurementRow& row, double resistivity);

/// Umin <= U <= Umax (a NaN voltage is not flagged).
bool VoltageWithinLimits(double voltage, double minVoltage, double maxVoltage);
/// The same with the limits of the settings.
bool VoltageWithinLimits(double voltage, const SyntheticVoltageSettings& settings);

/// True when a right click in the "I, mA" cell of a row opens the current menu:
/// the row has a voltage and no measured current; in the PLW edition also a row
/// with neither, unless it has an observed U/I.
bool currentMenuOffered(const Document& doc, int row, Edition edition);

/// Rows with the selection flag (column 18) set, in protocol order.
std::vector<int> selectedRows(const Document& doc);
/// The rows shown from a grid line to the last: shownRows from 0-based position
/// line on (nothing when line is outside the list).
std::vector<int> rowsFromLine(const std::vector<int>& shownRows, int line);

/// Moves the current index of the given rows by step positions through the
/// current table, clamped to its first and last entry, and places each stepped
/// row again. An index stored beyond the table steps from its nearer end. A row
/// with an observed U/I but no voltage keeps its index, as does a row without a
/// current index; with placeKept such rows are still placed. Row indices
/// outside the protocol are ignored. Returns the number of rows whose index
/// changed.
int StepCurrents(Document& doc, const std::vector<int>& rows, int step, bool placeKept = false);
/// "Increase/Decrease the current for all selected" (step +1 / -1): every
/// selected row; kept rows are placed again too.
int StepSelectedCurrents(Document& doc, int step);
/// "Increase/Decrease the current for all measurements below": the rows shown
/// from the clicked grid line (0-based position in shownRows) to the last,
/// selected or not.
int StepCurrentsBelow(Document& doc, const std::vector<int>& shownRows, int clickedLine, int step);

/// Items of the "Select current" list: the current table in mA, no extra
/// decimals.
std::vector<std::string> sourcePairCurrentChoices(const Document& doc);
/// Item pre-set in that list: the row's current index; -1 when the row does not
/// exist or its index is not in the table.
int sourcePairCurrentPreset(const Document& doc, int row);
/// "Set current to AB": every row whose A and B equal the given row's A and B
/// gets currentIndex and is placed again. An invalid row, an empty protocol or
/// an index outside the table changes nothing. Returns the number of rows whose
/// index changed.
int SetCurrentForSourcePair(Document& doc, int row, int currentIndex);

/// One entry of the current-pair list of the "Ввод тока" window: A = min and B =
/// max of a row's current electrodes (cable-set indices, -1 absent) and the
/// current index of the pair's first row (-1 when that row has none in the table).
struct abi {
    int A = -1;
    int B = -1;
    int currentIndex = -1;
    bool operator==(const abi&) const = default;
};

/// Columns of the current-pair grid.
namespace paircol {
inline constexpr int Number = 0, A = 1, B = 2, Current = 3, Count = 4;
} // namespace paircol

/// Prepare: one entry per distinct current pair of the protocol, sorted by A,
/// then B, ascending.
std::vector<abi> buildCurrentPairs(const Document& doc);
/// Text of a cell of the current-pair grid: entry number from 1; A and B as the
/// electrode's number ("*" when absent); the current in mA with two extra
/// decimals ("*" when none).
std::string currentPairCellText(const Document& doc, const std::vector<abi>& pairs, int entry, int column);
/// Drag in the current column from entry r1 to entry r2 (0-based): r1's index
/// goes to every entry from min(r1, r2) to max(r1, r2). Equal or invalid
/// entries change nothing.
void dragCopyCurrent(std::vector<abi>& pairs, int r1, int r2);
/// Apply on closing: every row whose (min, max) current pair equals an entry's
/// gets that entry's index (entries without one leave their rows) and is placed
/// again. Returns the number of rows whose index changed.
int applyCurrentPairs(Document& doc, const std::vector<abi>& pairs);

/// Items of the "Задать ток, mА" list of the measurement-set window: the current
/// table in mA with one extra decimal.
std::vector<std::string> measurementSetCurrentChoices(const Document& doc);
/// Item pre-set in that list: the synthetic-voltage current index, 0 when it is
/// not in the table.
int measurementSetCurrentPreset(const Document& doc);

} // namespace tesk

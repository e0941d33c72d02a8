// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/Messages.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// True when a row counts as selected for the removal commands: the low byte of
/// its rounded selection flag is 1.
bool isRowSelected(const MeasurementRow& row);

/// Keeps the rows for which drop is false, in their order; returns how many went.
/// Linear in the rows; the caller ends in Change::Rows.
int removeRowsWhere(Document& doc, const std::vector<bool>& drop);

/// "Remove selected measurements": removes the selected rows and returns their
/// count (0 for an empty selection). The caller ends in Change::Rows and shows
/// removedMessage.
int RemoveSelected(Document& doc);
/// The message of "Remove selected measurements": "Removed " and the count.
std::string removedMessage(int count, Language lang);

/// "Remove hidden graphics": removes every row whose curve in the graph type is
/// hidden or has no points; curveShown[i] is true for a visible curve i with
/// points. The curve of a row is its level (type 0), source pair (1, 2) or
/// receiver pair (3, 4); a row without a group, or whose group has no entry,
/// goes too. Returns the count removed.
int RemoveHiddenCurves(Document& doc, int graphType, const std::vector<bool>& curveShown);

/// "Remove selected IP": each selected row loses its selection and its apparent
/// chargeability; the IP windows stay. Returns the rows changed (Change::Values).
int RemoveSelectedIP(Document& doc);

/// Electrode roles of "Select the measurement with the electrode".
enum class ElectrodeRole : int { Any = 0, Source = 1, Receiver = 2 };
/// Replaces the selection: flag 1 for every row (all profiles) that uses electrode
/// e in the role, 0 for the others. Returns the rows selected.
int SelectByElectrode(Document& doc, int electrode, ElectrodeRole role);

/// Ctrl+V into "Un mV": texts[i] is the pasted text of the grid line of rows[i];
/// a number becomes the row's voltage (U/I and apparent resistivity cleared, the
/// row placed again so they follow from voltage and current); other texts leave
/// the row alone. Returns the rows changed.
int pasteVoltages(Document& doc, const std::vector<int>& rows, const std::vector<std::string>& texts);

/// Tab-separated cells, one line per text line (CR LF or LF); a last empty line is dropped.
std::vector<std::vector<std::string>> clipboardCells(std::string_view text);

/// The histogram of the displayed parameter over every row with a value.
struct ParameterHistogramData {
    bool shown = false;                   ///< false without values (nothing is shown)
    bool logAxis = true;                  ///< false for "QF" (3) and apparent polarizability (4)
    int values = 0;                       ///< values counted
    int skipped = 0;                      ///< zeros left out of a logarithmic axis
    std::vector<double> position;         ///< 40 bar positions (10^position on a log axis)
    std::vector<int> count;               ///< 40 bar heights
};
/// Bins of "Parameter histogram": 40 bins between min and max, bin
/// round-half-even((v - min) / (max - min) * 39), log10 of the magnitudes on a log axis.
/// All values equal: every value in bin 0, bars one unit apart.
ParameterHistogramData ParameterHistogram(const Document& doc, int parameter, int ipSelector);

/// The self-potential graph: points and the average line.
struct SpGraph {
    std::vector<double> x, y;            ///< points, ascending x
    std::vector<int> rows;               ///< the row of each point
    std::vector<double> meanX, meanY;    ///< the average line, one point per distinct x
    int skipped = 0;                     ///< rows with SP but without M or N (no place)
};
/// "Show SP data": every row with a self-potential (column 35) and both M and N,
/// at the mid-point of M and N along its profile; the average line holds the
/// trimmed mean of the values at each x.
SpGraph ShowSPData(const Document& doc);
/// Mean of the values; with three or more the value farthest from the mean (the
/// first on ties) is dropped and the mean retaken, repeated while the dropped value
/// was not one of the first two; returns the mean before the last drop.
double trimmedMean(std::vector<double> values);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/Spreadsheet.h"
#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Column types of the import grid, in their order ("None", "Ind", "A1-V", "V/I", "I", "A3", "IP", "err").
enum class ImportColumnType : int { None = 0, Ind, Voltage, UI, Current, A3, IP, Err };
inline constexpr int ImportColumnTypeCount = 8;
/// The type names in order.
const std::vector<std::string>& importColumnTypes();
/// The units offered for a type, the default first (empty for "None").
const std::vector<std::string>& importColumnUnits(ImportColumnType type);

/// The grid of "Export text data": cells[row][column]; row 0 the types ("Type" in
/// column 0), row 1 the units ("Units"), the file's lines from row 2 with their
/// numbers in column 0. Every row has the same number of columns.
struct ImportGrid {
    std::vector<std::vector<std::string>> cells = {{"Type", ""}, {"Units", ""}};
    int startLine = -1;
    int endLine = -1;
    int rows() const { return static_cast<int>(cells.size()); }
    int columns() const { return cells.empty() ? 0 : static_cast<int>(cells.front().size()); }
    /// Sets a column's type: its name in row 0 and its first unit (empty for "None") in row 1.
    void setType(int column, ImportColumnType type);
    /// Sets a column's unit when the type offers it; false otherwise.
    bool setUnit(int column, std::string_view unit);
};

/// `LoadTextIntoGrid` on a text file's bytes; false (grid emptied, no data rows)
/// when no line holds a number.
bool LoadTextIntoGrid(ImportGrid& grid, std::string_view bytes);
/// `LoadSpreadsheetIntoGrid`: the sheet's cells from grid row 2 and column 1.
void LoadSpreadsheetIntoGrid(ImportGrid& grid, const SheetCells& sheet);
/// `LoadColumnSettings` from the text of "settab.in" (types, units, start line by column position).
void LoadColumnSettings(ImportGrid& grid, std::string_view settings);
/// `SaveColumnSettings`: the three lines of "settab.in".
std::string SaveColumnSettings(const ImportGrid& grid);

/// What a merge did.
struct ImportResult {
    bool merged = false; ///< false: no "Ind", or neither "A1-V" nor "V/I": nothing written
    int rowsFilled = 0;  ///< protocol rows that took values
};
/// `MergeImportedColumns`: each data line from startLine to endLine (currentRow for
/// a start of -1) writes its converted values into the protocol row its "Ind"
/// names; then every row is placed, classified, checked against the criteria and
/// deselected. The caller ends in Change::Rows.
ImportResult MergeImportedColumns(Document& doc, const ImportGrid& grid, const ErrorCriteria& criteria,
                                  int currentRow = -1);

} // namespace tesk

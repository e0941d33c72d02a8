// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// The cells of one worksheet, row by row from the sheet's first row and column
/// (A1); an empty cell is an empty text. Texts are in the 1251 code page like
/// every text of the core; numbers as their shortest round-trip text (dates and
/// times as their serial number); booleans "1"/"0"; a formula cell shows its
/// cached value (empty when the file holds none), an error cell its text
/// ("#DIV/0!"). A row ends at its last non-empty cell and the rows end at the
/// last row holding one, so rows may differ in length.
struct SheetCells {
    std::string sheetName;
    std::vector<std::vector<std::string>> rows;
};

/// Limits that keep a damaged or hostile file from exhausting memory.
struct SpreadsheetLimits {
    std::size_t maxUnpackedBytes = std::size_t{512} << 20; ///< per zip member, after inflation
    std::size_t maxCells = 50'000'000;                      ///< cells of the sheet
    std::size_t maxColumns = 16384;
    std::size_t maxRows = 1048576;
};

/// True for a path whose extension (any case) is ".xlsx", ".xlsm" or ".xls".
bool isSpreadsheetPath(std::string_view path);

/// The cells of an .xlsx/.xlsm workbook held in memory: the sheet named `sheet`,
/// or without a name the active sheet of the workbook view (the first when the
/// file names none). Throws FormatError with a clear reason for a file that is no
/// workbook, is damaged, encrypted or password-protected, exceeds the limits, or
/// lacks the named sheet.
SheetCells readXlsx(std::string_view bytes, const std::string& sheet = {}, const SpreadsheetLimits& limits = {});
/// The cells of an .xls workbook (BIFF) on disk: the sheet named `sheet`, or
/// without a name the first sheet (the .xls library reports no active tab).
/// Throws IoError when the file cannot be read, FormatError as readXlsx (the
/// limits apply to the sheet's stated dimensions).
SheetCells readXls(const std::string& path, const std::string& sheet = {}, const SpreadsheetLimits& limits = {});
/// readXlsx on the file's bytes, or readXls for a file named ".xls"; a zip
/// workbook under an ".xls" name and an unencrypted .xls under another name are
/// read as what they hold. A FormatError names path. Throws IoError when the
/// file cannot be read.
SheetCells readSpreadsheet(const std::string& path, const std::string& sheet = {});

} // namespace tesk

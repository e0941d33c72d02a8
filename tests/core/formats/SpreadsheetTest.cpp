// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Spreadsheet.h"
#include "core/numeric/Errors.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tesk;

namespace {

const std::string kDir = TESK_TESTDATA_DIR "/spreadsheet/";

using Rows = std::vector<std::vector<std::string>>;

// "Профиль" in the 1251 code page.
const std::string kProfile = "\xCF\xF0\xEE\xF4\xE8\xEB\xFC";

// The "Data" sheet both writers were given; the .xlsx keeps the formula results of row 5.
const Rows kDataXlsx = {
    {"Ind", "A1-V", "I", kProfile, "Date", "Flag"},
    {"1", "12.5", "150", "", "45429", "1"},
    {"2", "-3e-05", "1e+20", "Rich ", "0.3", "0"},
    {},
    {"3", "", "cached", "6"},
};

std::string reasonOf(const std::string& file, const SpreadsheetLimits& limits = {})
{
    try {
        readXlsx(readFileBytes(kDir + file), {}, limits);
    } catch (const FormatError& e) {
        return e.reason();
    }
    return "no error";
}

} // namespace

TEST(SpreadsheetTest, ExtensionsInAnyCase)
{
    EXPECT_TRUE(isSpreadsheetPath("a/b.xlsx"));
    EXPECT_TRUE(isSpreadsheetPath("B.XLSM"));
    EXPECT_TRUE(isSpreadsheetPath("c.Xls"));
    EXPECT_FALSE(isSpreadsheetPath("d.csv"));
    EXPECT_FALSE(isSpreadsheetPath("xlsx"));
    EXPECT_FALSE(isSpreadsheetPath("e.xls/f.txt"));
}

TEST(SpreadsheetTest, ActiveSheetCellForCell)
{
    // Shared strings (one a rich text of two runs), numbers in shortest form, a date as
    // its serial, booleans, an empty cell and a missing row, formula results.
    const SheetCells cells = readXlsx(readFileBytes(kDir + "values.xlsx"));
    EXPECT_EQ(cells.sheetName, "Data");
    EXPECT_EQ(cells.rows, kDataXlsx);
}

TEST(SpreadsheetTest, NamedSheetAndMissingName)
{
    const std::string bytes = readFileBytes(kDir + "values.xlsx");
    const SheetCells notes = readXlsx(bytes, "Notes");
    EXPECT_EQ(notes.sheetName, "Notes");
    EXPECT_EQ(notes.rows, (Rows{{"line 7, first survey"}, {"", "42"}}));
    try {
        readXlsx(bytes, "Profile 2");
        FAIL() << "no error for a missing sheet";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.reason(), "the workbook has no sheet named \"Profile 2\"");
    }
}

TEST(SpreadsheetTest, InlineStringsErrorsAndCellsWithoutReference)
{
    // openpyxl writes inline strings and absolute part names; its formula has no cached value.
    const SheetCells plain = readXlsx(readFileBytes(kDir + "openpyxl.xlsx"));
    EXPECT_EQ(plain.sheetName, "Data");
    EXPECT_EQ(plain.rows, (Rows{{"Ind", kProfile, "0.5"}, {}, {"#DIV/0!", "", "4"}, {"5"}}));
    // A cell without "r" follows the previous cell, a row without "r" the previous row;
    // a text of blanks is kept, "_x000D_" is a carriage return.
    const SheetCells noRefs = readXlsx(readFileBytes(kDir + "no_refs.xlsx"));
    EXPECT_EQ(noRefs.rows,
              (Rows{{"Ind", kProfile, "0.5"}, {}, {"#DIV/0!", "", "4"}, {"", "5", "1"}, {"6", "  ", "a\rb"}}));
}

TEST(SpreadsheetTest, XlsFirstSheetWithoutNameAndNamedSheet)
{
    const SheetCells first = readXls(kDir + "values.xls");
    EXPECT_EQ(first.sheetName, "Notes");
    EXPECT_EQ(first.rows, (Rows{{"line 7, first survey"}, {"", "42"}}));
    const SheetCells data = readXls(kDir + "values.xls", "Data");
    EXPECT_EQ(data.rows, (Rows{{"Ind", "A1-V", "I", kProfile, "Date", "Flag"},
                               {"1", "12.5", "150", "", "45429", "1"},
                               {"2", "-3e-05", "1e+20", "Rich ", "0.30000000000000004", "0"},
                               {},
                               {"3"}}));
    EXPECT_THROW(readXls(kDir + "values.xls", "Profile 2"), FormatError);
}

TEST(SpreadsheetTest, ReadSpreadsheetByContentAndName)
{
    EXPECT_EQ(readSpreadsheet(kDir + "values.xlsx").rows, kDataXlsx);
    EXPECT_EQ(readSpreadsheet(kDir + "values.xls", "Data").rows.at(1).at(4), "45429");

    // A zip workbook saved under an .xls name is still read as one.
    const std::string renamed = testing::TempDir() + "renamed_workbook.xls";
    std::filesystem::copy_file(kDir + "values.xlsx", renamed, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(readSpreadsheet(renamed).rows, kDataXlsx);
    std::filesystem::remove(renamed);

    try {
        readSpreadsheet(kDir + "truncated.xlsx");
        FAIL() << "no error for a truncated workbook";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.path(), kDir + "truncated.xlsx");
    }
    EXPECT_THROW(readSpreadsheet(kDir + "absent.xlsx"), IoError);
    EXPECT_THROW(readXls(kDir + "absent.xls"), IoError);
}

TEST(SpreadsheetTest, DamagedAndForeignFilesGiveClearReasons)
{
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"truncated.xlsx", "damaged or truncated workbook: the zip archive has no directory"},
        {"not_a_zip.xlsx", "not an .xlsx workbook: the file is no zip archive"},
        {"encrypted_member.xlsx", "password-protected or encrypted workbook"},
        {"row_past_limit.xlsx",
         "cell A1048577 lies outside the 1048576 rows and 16384 columns a sheet may have (last cell XFD1048576)"},
        {"column_past_limit.xlsx",
         "cell XFE5 lies outside the 1048576 rows and 16384 columns a sheet may have (last cell XFD1048576)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf(c.file), c.reason) << c.file;

    // An encrypted or password-protected .xlsx is an OLE compound file, not a zip.
    std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole.resize(512, '\0');
    EXPECT_THROW(
        {
            try {
                readXlsx(ole);
            } catch (const FormatError& e) {
                EXPECT_EQ(e.reason(), "password-protected or encrypted workbook");
                throw;
            }
        },
        FormatError);

    // The .xls reader given no .xls.
    EXPECT_THROW(readXls(kDir + "not_a_zip.xlsx"), FormatError);
    EXPECT_THROW(readXls(kDir + "values.xlsx"), FormatError);
}

TEST(SpreadsheetTest, LimitsRefuseBeforeAllocating)
{
    SpreadsheetLimits tiny;
    tiny.maxUnpackedBytes = 200;
    EXPECT_EQ(reasonOf("values.xlsx", tiny).rfind("the part ", 0), 0u) << reasonOf("values.xlsx", tiny);
    EXPECT_NE(reasonOf("values.xlsx", tiny).find("more than the limit of 200"), std::string::npos);

    struct Case {
        SpreadsheetLimits limits;
        std::string reason;
    };
    SpreadsheetLimits rows, columns, cells;
    rows.maxRows = 4;
    columns.maxColumns = 5;
    cells.maxCells = 20;
    const std::vector<Case> cases = {
        {rows, "cell A5 lies outside the 4 rows and 16384 columns a sheet may have (last cell XFD4)"},
        {columns, "cell F1 lies outside the 1048576 rows and 5 columns a sheet may have (last cell E1048576)"},
        {cells, "the sheet holds more than 20 cells"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf("values.xlsx", c.limits), c.reason);
    // The exact limits still read the sheet.
    SpreadsheetLimits exact;
    exact.maxRows = 5;
    exact.maxColumns = 6;
    exact.maxCells = 22;
    EXPECT_EQ(readXlsx(readFileBytes(kDir + "values.xlsx"), {}, exact).rows, kDataXlsx);

    SpreadsheetLimits xlsRows;
    xlsRows.maxRows = 4;
    EXPECT_THROW(readXls(kDir + "values.xls", "Data", xlsRows), FormatError);
}

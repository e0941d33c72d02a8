// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/TableImport.h"

#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tesk;

namespace {

// A protocol of four dipole-dipole rows, all selected, with a current of 1 mA.
Document protocol()
{
    // Ten electrodes, so the highest electrode a row uses (k + 3 = 6 for k = 3) stays on the line.
    // Grid Ind values address these four rows from 1, so Ind 2 lands in measurements[1].
    Document doc = test::lineDocument(10, 1.0);
    for (int k = 0; k < 4; ++k) {
        MeasurementRow r = test::row(k, k + 1, k + 2, k + 3);
        // Current 1 is the argument that doc.currentOf(1) takes in the merge test, where the
        // merged U/I is checked against it.
        r[col::Current] = 1;
        r[col::Selected] = 1;
        doc.measurements.push_back(r);
        // PlaceMeasurement takes the row index k, so it runs only after push_back has put the row
        // there.
        PlaceMeasurement(doc, k);
    }
    return doc;
}

// A grid from text with the given column types and units (column 1 first).
ImportGrid gridOf(std::string_view text, const std::vector<std::pair<ImportColumnType, std::string>>& columns)
{
    ImportGrid grid;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(LoadTextIntoGrid(grid, text));
    // Column 0 of the grid holds the row labels, so entry c of the list sets grid column c + 1.
    for (size_t c = 0; c < columns.size(); ++c) {
        grid.setType(static_cast<int>(c) + 1, columns[c].first);
        if (!columns[c].second.empty()) {
            // setUnit reports failure by returning false; the unit text is added to the failure
            // message so the failing case can be seen.
            EXPECT_TRUE(grid.setUnit(static_cast<int>(c) + 1, columns[c].second)) << columns[c].second;
        }
    }
    return grid;
}

} // namespace

TEST(TableImportTest, TextLinesBecomeGridRows)
{
    ImportGrid grid;
    // Kept lines get labels 1 to 4 in column 0. The widest line, 4 5 6 7, sets four data columns
    // beside the label column, and shorter lines are padded with empty cells. The CR before the LF
    // does not reach the cell "I".
    ASSERT_TRUE(LoadTextIntoGrid(grid, "Ind U I\r\n1,2,3\n1.5 2\n7\n4 5 6 7\n"));
    // Header line kept as a row; "1,2,3" split at commas; the single number passed over.
    ASSERT_EQ(grid.rows(), 6);
    ASSERT_EQ(grid.columns(), 5);
    EXPECT_EQ(grid.cells[0], (std::vector<std::string>{"Type", "None", "None", "None", "None"}));
    EXPECT_EQ(grid.cells[1], (std::vector<std::string>{"Units", "", "", "", ""}));
    EXPECT_EQ(grid.cells[2], (std::vector<std::string>{"1", "Ind", "U", "I", ""}));
    EXPECT_EQ(grid.cells[3], (std::vector<std::string>{"2", "1", "2", "3", ""}));
    EXPECT_EQ(grid.cells[4], (std::vector<std::string>{"3", "1.5", "2", "", ""}));
    EXPECT_EQ(grid.cells[5], (std::vector<std::string>{"4", "4", "5", "6", "7"}));
    // startLine and endLine are grid row indices. Row 2 is the first text line after the Type and
    // Units rows (here the header line itself) and row 5 is the last row.
    EXPECT_EQ(grid.startLine, 2);
    EXPECT_EQ(grid.endLine, 5);

    // The same grid is reused. A load that finds no numbers returns false and still resets the
    // grid to its two settings rows.
    EXPECT_FALSE(LoadTextIntoGrid(grid, "no numbers here\nnone\n"));
    EXPECT_EQ(grid.rows(), 2);
}

TEST(TableImportTest, SpreadsheetCellsMoveOneColumnRightAndTwoRowsDown)
{
    ImportGrid grid;
    // Sheet rows of two and three cells give three data columns. The empty middle cell and the
    // missing third cell of the first row both become empty strings.
    LoadSpreadsheetIntoGrid(grid, SheetCells{"S", {{"a", "b"}, {"1", "", "3"}}});
    ASSERT_EQ(grid.rows(), 4);
    ASSERT_EQ(grid.columns(), 4);
    EXPECT_EQ(grid.cells[2], (std::vector<std::string>{"1", "a", "b", ""}));
    EXPECT_EQ(grid.cells[3], (std::vector<std::string>{"2", "1", "", "3"}));
    // Every column starts as type None, including one that only the longest row reaches.
    EXPECT_EQ(grid.cells[0][3], "None");
}

TEST(TableImportTest, ColumnSettingsRoundTripByPosition)
{
    // Only the Voltage column gets a unit (V); the other two keep an empty unit.
    ImportGrid grid = gridOf("1 2 3\n", {{ImportColumnType::Ind, ""}, {ImportColumnType::None, ""},
                                         {ImportColumnType::Voltage, "V"}});
    grid.startLine = 3;
    const std::string settings = SaveColumnSettings(grid);
    // There is one line per grid row, with columns by position and each value followed by a space.
    // Voltage is written by its type name A1-V. The None column and its empty unit are written as
    // *, but the Ind column's empty unit is written as none. The last line holds startLine.
    EXPECT_EQ(settings, "Type Ind * A1-V \r\nUnits none * V \r\n3\r\n");
    ImportGrid other;
    // This grid has four data columns against three saved ones, so the fourth column shows what
    // loading does past the end of the settings: it stays None with no unit.
    ASSERT_TRUE(LoadTextIntoGrid(other, "4 5 6 7\n8 9 10 11\n"));
    LoadColumnSettings(other, settings);
    EXPECT_EQ(other.cells[0], (std::vector<std::string>{"Type", "Ind", "None", "A1-V", "None"}));
    EXPECT_EQ(other.cells[1], (std::vector<std::string>{"Units", "none", "", "V", ""}));
    EXPECT_EQ(other.startLine, 3);
}

TEST(TableImportTest, MergeConvertsEveryUnit)
{
    // Worked conversions. Voltages land in mV (2.5 V gives 2500) and currents in mA (500 uA gives
    // 0.5). IP lands in % (10 mV/V gives 1). Phases are scaled by −2.5 per degree (2 deg gives
    // −5), with urad first taken to degrees. An error becomes the weight 1 − error/100, floored at
    // 0 (150 % gives 0). An error in V is taken relative to the row's 2 mV voltage.
    const struct {
        ImportColumnType type;
        std::string unit;
        double value;
        int column;
        double expected;
    } cases[] = {
        {ImportColumnType::Voltage, "V", 2.5, col::Voltage, 2500},
        {ImportColumnType::Voltage, "uV", 2500, col::Voltage, 2.5},
        {ImportColumnType::Current, "uA", 500, col::MeasuredCurrent, 0.5},
        {ImportColumnType::Current, "A", 0.002, col::MeasuredCurrent, 2},
        {ImportColumnType::IP, "mV/V", 10, col::Chargeability, 1},
        {ImportColumnType::IP, "%", 12.5, col::Chargeability, 12.5},
        {ImportColumnType::IP, "deg", 2, col::Chargeability, -5},
        {ImportColumnType::IP, "urad", 1000, col::Chargeability, -1000 * 2.5 / 1e6 * 180 / std::numbers::pi},
        {ImportColumnType::Err, "%", 5, col::Weight, 0.95},
        {ImportColumnType::Err, "%", 150, col::Weight, 0},
        {ImportColumnType::Err, "V", 0.0001, col::Weight, 0.95}, // 0.1 mV of 2 mV
    };
    for (const auto& c : cases) {
        Document doc = protocol();
        // std::to_string writes six decimals, so 0.0001 becomes 0.000100, which is enough for
        // every value in the table. Ind 2 addresses the second protocol row, and the mV column
        // gives that row 2 mV.
        const std::string line = "2 2 " + std::to_string(c.value) + "\n";
        const ImportGrid grid =
            gridOf(line, {{ImportColumnType::Ind, ""}, {ImportColumnType::Voltage, "mV"}, {c.type, c.unit}});
        // Default error criteria. rowsFilled counts the protocol rows that a grid line actually
        // filled.
        const ImportResult r = MergeImportedColumns(doc, grid, ErrorCriteria{});
        ASSERT_TRUE(r.merged);
        EXPECT_EQ(r.rowsFilled, 1);
        // With two "A1-V" columns the rightmost one counts.
        EXPECT_NEAR(doc.measurements[1][c.column], c.expected, 1e-9)
            << importColumnTypes()[static_cast<size_t>(c.type)] << " " << c.unit;
    }
}

TEST(TableImportTest, MergeAddressesRowsAndFinishesEveryRow)
{
    Document doc = protocol();
    // Header line outside the data lines; "Ind" 3.4 is row 3, 0 and 9 name no row,
    // a line without voltage or U/I is passed over.
    ImportGrid grid = gridOf("Ind U A3\n3.4 4 3\n0 1 1\n9 1 1\n1 * 2\n",
                             {{ImportColumnType::Ind, ""}, {ImportColumnType::Voltage, "mV"}, {ImportColumnType::A3, "mV"}});
    // Row 2 is the header line Ind U A3, and starting at row 3 keeps it out of the data.
    grid.startLine = 3;
    const ImportResult r = MergeImportedColumns(doc, grid, ErrorCriteria{});
    ASSERT_TRUE(r.merged);
    // Of the four data lines, 3.4 fills a row, Ind 0 and Ind 9 fall outside rows 1 to 4, and 1 * 2
    // has neither a voltage nor a U/I. So exactly one row is filled.
    EXPECT_EQ(r.rowsFilled, 1);
    const MeasurementRow& third = doc.measurements[2];
    EXPECT_EQ(third[col::Voltage], 4);
    EXPECT_NEAR(third[col::Chargeability], 25, 1e-12) << "(4 - 3) / 4 of the voltage";
    // U/I is recomputed from the merged voltage 4 and doc.currentOf(1) × 1000, since the row's
    // Current value is 1.
    EXPECT_NEAR(third[col::ObservedUI], 4.0 / (doc.currentOf(1) * 1000), 1e-12) << "placed from the new voltage";
    // Row 1 was named only by the skipped line, so its voltage stays empty.
    EXPECT_TRUE(isNoValue(doc.measurements[0][col::Voltage]));
    // The merge also finishes rows that no line reached: each one ends deselected, with Family and
    // Rejected set.
    for (const MeasurementRow& row : doc.measurements) {
        EXPECT_EQ(row[col::Selected], 0) << "every row is deselected";
        EXPECT_TRUE(hasValue(row[col::Family]));
        EXPECT_TRUE(hasValue(row[col::Rejected]));
    }
}

TEST(TableImportTest, MergeNeedsIndAndAVoltageOrUI)
{
    const Document before = protocol();
    // The first set has no Ind column; the second has Ind but only a current. Neither may merge,
    // and a refused merge must leave every row exactly as it was.
    for (const auto& columns : std::vector<std::vector<std::pair<ImportColumnType, std::string>>>{
             {{ImportColumnType::Voltage, "mV"}, {ImportColumnType::UI, ""}},
             {{ImportColumnType::Ind, ""}, {ImportColumnType::Current, "mA"}}}) {
        Document doc = before;
        const ImportGrid grid = gridOf("1 2\n", columns);
        EXPECT_FALSE(MergeImportedColumns(doc, grid, ErrorCriteria{}).merged);
        EXPECT_EQ(doc.measurements, before.measurements);
    }
    // U/I alone suffices; an IP value leaves A3 out.
    Document doc = before;
    // Ind 2 again addresses measurements[1], and the U/I column is the only measured value given.
    const ImportGrid grid = gridOf("2 0.5 10 99\n", {{ImportColumnType::Ind, ""},
                                                        {ImportColumnType::UI, ""},
                                                        {ImportColumnType::IP, "%"},
                                                        {ImportColumnType::A3, "mV"}});
    ASSERT_TRUE(MergeImportedColumns(doc, grid, ErrorCriteria{}).merged);
    EXPECT_EQ(doc.measurements[1][col::ObservedUI], 0.5);
    // The chargeability is the IP value 10 as written, with nothing taken from the A3 column's 99.
    EXPECT_EQ(doc.measurements[1][col::Chargeability], 10);
}

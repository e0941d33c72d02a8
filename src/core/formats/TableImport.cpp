// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/TableImport.h"

#include "core/model/Placement.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace tesk {

namespace {

// Grid rows 0 and 1 hold each column's type name and unit text, and data starts at row 2; column 0
// of every row is a label or a 1-based data row number, so typed columns start at 1.
constexpr int TypeRow = 0;
constexpr int UnitRow = 1;
constexpr int FirstDataRow = 2;

// The position of each name must equal the ImportColumnType value: setType indexes this list by
// the enum, and MergeImportedColumns turns a found name's position back into the enum's index into
// `found`.
const std::vector<std::string> kTypes = {"None", "Ind", "A1-V", "V/I", "I", "A3", "IP", "err"};
// Allowed units per type, in kTypes order. The first entry is the default that setType assigns,
// and MergeImportedColumns relies on the positions: 0 is the micro unit and 2 the base unit for
// volts and amps, and 1 means volts for "err".
const std::array<std::vector<std::string>, ImportColumnTypeCount> kUnits = {{
    {},
    {"none"},
    {"uV", "mV", "V"},
    {"none"},
    {"uA", "mA", "A"},
    {"uV", "mV", "V"},
    {"mV/V", "%", "deg", "urad"},
    {"%", "V"},
}};

// Fallback split for comma-separated lines: a line that splits into one blank-separated word is
// split again with its commas made blanks.
std::string commasToBlanks(std::string_view line)
{
    std::string s(line);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

void resetGrid(ImportGrid& grid)
{
    // Each header row starts with three cells; finishLoad later pads them to the grid's width.
    grid.cells = {{"Type", "", ""}, {"Units", "", ""}};
}

// Fills column 0 and the type cells after the data rows are in place.
void finishLoad(ImportGrid& grid, size_t width)
{
    // Pads every row, data rows included, to `width` so each column can be indexed on every row; a
    // column's type is then reset to "None" with an empty unit.
    for (auto& row : grid.cells)
        row.resize(width);
    grid.cells[TypeRow][0] = "Type";
    grid.cells[UnitRow][0] = "Units";
    for (size_t c = 1; c < width; ++c) {
        grid.cells[TypeRow][c] = "None";
        grid.cells[UnitRow][c].clear();
    }
    // Data rows are numbered from 1: with three data rows the cells hold rows 0 to 4, numbered 1,
    // 2, 3.
    for (size_t r = FirstDataRow; r < grid.cells.size(); ++r)
        grid.cells[r][0] = std::to_string(r - FirstDataRow + 1);
    grid.startLine = FirstDataRow;
    grid.endLine = grid.rows() - 1;
}

// The rightmost grid column of one import type and the position of its unit text in that type's
// kUnits list.
struct FoundColumn {
    int column = -1;
    int unit = -1; ///< position of the unit text in the type's list, -1 when not listed
    bool found() const { return column >= 0; }
};

} // namespace

const std::vector<std::string>& importColumnTypes() { return kTypes; }

const std::vector<std::string>& importColumnUnits(ImportColumnType type)
{
    // An out-of-range type is clamped to the nearest valid one rather than indexing past the
    // table.
    return kUnits[static_cast<size_t>(std::clamp(static_cast<int>(type), 0, ImportColumnTypeCount - 1))];
}

void ImportGrid::setType(int column, ImportColumnType type)
{
    // Column 0 is the label column and is never typed.
    if (column < 1 || column >= columns())
        return;
    cells[TypeRow][static_cast<size_t>(column)] = kTypes[static_cast<size_t>(type)];
    const auto& units = importColumnUnits(type);
    // For example, type "A1-V" gets its first unit "uV"; "None" gets an empty unit.
    cells[UnitRow][static_cast<size_t>(column)] = units.empty() ? std::string() : units.front();
}

bool ImportGrid::setUnit(int column, std::string_view unit)
{
    if (column < 1 || column >= columns())
        return false;
    const std::string& typeName = cells[TypeRow][static_cast<size_t>(column)];
    const auto t = std::find(kTypes.begin(), kTypes.end(), typeName);
    // An unknown type name or "None" takes no unit.
    if (t == kTypes.end() || t == kTypes.begin())
        return false;
    const auto& units = importColumnUnits(static_cast<ImportColumnType>(t - kTypes.begin()));
    if (std::find(units.begin(), units.end(), unit) == units.end())
        return false;
    cells[UnitRow][static_cast<size_t>(column)] = unit;
    return true;
}

bool LoadTextIntoGrid(ImportGrid& grid, std::string_view bytes)
{
    std::string storage;
    const std::string_view text = fileTextView(bytes, storage);
    const std::vector<std::string_view> lines = splitLines(text);
    resetGrid(grid);
    // When no line holds a number, split either way, the grid keeps only its two header rows and
    // false is returned.
    const bool anyNumber = std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
        return !SplitNumbers(line).empty() || !SplitNumbers(commasToBlanks(line)).empty();
    });
    if (!anyNumber) {
        grid.startLine = FirstDataRow;
        grid.endLine = grid.rows() - 1;
        return false;
    }
    // Width counts the label column: a line "1,2.5,0.3" is one blank-separated word, splits at
    // commas into three fields and makes a row of four cells, so width 4. Lines with fewer than
    // two fields are dropped.
    size_t width = 3;
    for (std::string_view line : lines) {
        std::vector<std::string> fields = SplitWords(line);
        if (fields.size() == 1)
            fields = SplitWords(commasToBlanks(line));
        if (fields.size() < 2)
            continue;
        width = std::max(width, fields.size() + 1);
        std::vector<std::string> row;
        row.reserve(fields.size() + 1);
        row.emplace_back();
        for (std::string& f : fields)
            row.push_back(std::move(f));
        grid.cells.push_back(std::move(row));
    }
    finishLoad(grid, width);
    return true;
}

void LoadSpreadsheetIntoGrid(ImportGrid& grid, const SheetCells& sheet)
{
    resetGrid(grid);
    size_t width = 3;
    // Unlike text lines, every sheet row is kept, even an empty one, which becomes a row of one
    // empty label cell before padding.
    for (const auto& sheetRow : sheet.rows) {
        std::vector<std::string> row;
        row.reserve(sheetRow.size() + 1);
        row.emplace_back();
        row.insert(row.end(), sheetRow.begin(), sheetRow.end());
        width = std::max(width, row.size());
        grid.cells.push_back(std::move(row));
    }
    finishLoad(grid, width);
}

void LoadColumnSettings(ImportGrid& grid, std::string_view settings)
{
    std::string storage;
    const std::vector<std::string_view> lines = splitLines(fileTextView(settings, storage));
    for (int r = TypeRow; r <= UnitRow; ++r) {
        if (static_cast<size_t>(r) >= lines.size())
            return;
        const std::vector<std::string> words = SplitWords(lines[static_cast<size_t>(r)]);
        const size_t n = std::min(words.size(), static_cast<size_t>(grid.columns()));
        for (size_t c = 0; c < n; ++c)
            if (words[c] != "*")
                grid.cells[static_cast<size_t>(r)][c] = words[c];
    }
    if (lines.size() > 2) {
        // A third line sets the start row, rounded; values that are not numbers or reach 1e9 in
        // magnitude are ignored so the int conversion stays in range.
        const double start = ParseNumber(lines[2]);
        if (hasValue(start) && std::fabs(start) < 1e9)
            grid.startLine = static_cast<int>(std::lround(start));
    }
}

std::string SaveColumnSettings(const ImportGrid& grid)
{
    std::string out;
    for (int r = TypeRow; r <= UnitRow; ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            const std::string& unit = grid.cells[UnitRow][static_cast<size_t>(c)];
            // A column whose unit is empty, such as one of type "None", is written as "*" in both
            // rows, so LoadColumnSettings leaves its cells alone; column 0 writes its labels
            // "Type" and "Units".
            out += unit.empty() ? std::string("*") : grid.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            out += ' ';
        }
        out += "\r\n";
    }
    out += std::to_string(grid.startLine) + "\r\n";
    return out;
}

ImportResult MergeImportedColumns(Document& doc, const ImportGrid& grid, const ErrorCriteria& criteria, int currentRow)
{
    ImportResult result;
    std::array<FoundColumn, ImportColumnTypeCount> found;
    for (int c = 1; c < grid.columns(); ++c) {
        const std::string& name = grid.cells[TypeRow][static_cast<size_t>(c)];
        const auto t = std::find(kTypes.begin(), kTypes.end(), name);
        if (t == kTypes.end() || t == kTypes.begin())
            continue;
        const auto type = static_cast<size_t>(t - kTypes.begin());
        const auto& units = kUnits[type];
        const auto u = std::find(units.begin(), units.end(), grid.cells[UnitRow][static_cast<size_t>(c)]);
        // The rightmost column of a type counts.
        found[type] = {c, u == units.end() ? -1 : static_cast<int>(u - units.begin())};
    }
    const FoundColumn ind = found[static_cast<size_t>(ImportColumnType::Ind)];
    const FoundColumn volts = found[static_cast<size_t>(ImportColumnType::Voltage)];
    const FoundColumn ui = found[static_cast<size_t>(ImportColumnType::UI)];
    const FoundColumn amps = found[static_cast<size_t>(ImportColumnType::Current)];
    const FoundColumn a3 = found[static_cast<size_t>(ImportColumnType::A3)];
    const FoundColumn ip = found[static_cast<size_t>(ImportColumnType::IP)];
    const FoundColumn err = found[static_cast<size_t>(ImportColumnType::Err)];
    // Without an index column, or without both a voltage and a V/I column, the result is returned
    // as built, with no row touched.
    if (!ind.found() || (!volts.found() && !ui.found()))
        return result;

    const int last = grid.rows() - 1;
    // A start or end row of -1 means the current row or the grid's last row.
    const int first = std::max(0, grid.startLine == -1 ? currentRow : grid.startLine);
    const int end = std::min(last, grid.endLine == -1 ? last : grid.endLine);
    const int rowCount = static_cast<int>(doc.measurements.size());
    std::vector<bool> filled(doc.measurements.size());
    auto cell = [&](int line, const FoundColumn& f) {
        if (!f.found())
            return NoValue;
        return ParseNumber(grid.cells[static_cast<size_t>(line)][static_cast<size_t>(f.column)]);
    };
    // uV, mV, V (and uA, mA, A) to the milli unit; an unlisted unit is taken as it stands.
    auto toMilli = [](double v, int unit) { return unit == 0 ? v / 1000 : unit == 2 ? v * 1000 : v; };
    // Each row maps to document measurement round(index): 3.4 goes to row 3 (element 2). Indexes
    // outside 1 to the row count are skipped, and when two lines name one row the later line's
    // values win; the 2e9 bound keeps lround within long.
    for (int line = first; line <= end; ++line) {
        const double number = cell(line, ind);
        if (isNoValue(number) || !std::isfinite(number) || std::fabs(number) > 2e9)
            continue;
        const long target = std::lround(number);
        if (target < 1 || target > rowCount)
            continue;
        const double voltage = cell(line, volts), ratio = cell(line, ui);
        if (isNoValue(voltage) && isNoValue(ratio))
            continue;
        MeasurementRow& row = doc.measurements[static_cast<size_t>(target - 1)];
        filled[static_cast<size_t>(target - 1)] = true;
        if (hasValue(voltage))
            row[col::Voltage] = toMilli(voltage, volts.unit);
        if (hasValue(ratio))
            row[col::ObservedUI] = ratio;
        if (const double current = cell(line, amps); hasValue(current))
            row[col::MeasuredCurrent] = toMilli(current, amps.unit);
        bool ipWritten = false;
        if (double eta = cell(line, ip); hasValue(eta)) {
            // Unit 1 (%) and an unlisted unit keep the value. A phase of -4 deg gives a
            // chargeability of 10; urad becomes degrees before the same factor.
            switch (ip.unit) {
            case 0: // mV/V
                eta /= 10;
                break;
            case 2: // deg: phase in degrees to chargeability
                eta *= -2.5;
                break;
            case 3: // urad
                eta = eta * -2.5 / 1'000'000 * 180 / std::numbers::pi;
                break;
            default:
                break;
            }
            row[col::Chargeability] = eta;
            ipWritten = true;
        }
        // The second reading is scaled to mV like the voltage it is compared with.
        if (const double second = cell(line, a3); !ipWritten && hasValue(second) && hasValue(row[col::Voltage]) &&
                                                   row[col::Voltage] != 0)
            row[col::Chargeability] = (row[col::Voltage] - toMilli(second, a3.unit)) / row[col::Voltage] * 100;
        if (const double e = cell(line, err); hasValue(e)) {
            // Unit 1 is "V": 0.002 V against 100 mV gives weight 0.98. Any other unit is read as
            // percent, and both results are floored at 0.
            if (err.unit == 1) {
                // An absolute error in volts against the row's voltage in mV.
                if (hasValue(row[col::Voltage]) && row[col::Voltage] != 0)
                    row[col::Weight] = std::max(0.0, 1 - e * 1000 / std::fabs(row[col::Voltage]));
            } else {
                row[col::Weight] = std::max(0.0, 1 - e / 100);
            }
        }
    }
    // Every measurement is re-placed, reclassified and re-checked against the criteria, and its
    // selection is cleared, whether or not it received values.
    for (int r = 0; r < rowCount; ++r) {
        PlaceMeasurement(doc, r);
        MeasurementRow& row = doc.measurements[static_cast<size_t>(r)];
        row[col::Family] = ClassifyArrayFamily(doc, row);
        GetNewIzmer(doc, r, criteria);
        row[col::Selected] = 0;
    }
    result.merged = true;
    // Counts distinct rows that received values, so duplicate indexes count once.
    result.rowsFilled = static_cast<int>(std::count(filled.begin(), filled.end(), true));
    return result;
}

} // namespace tesk

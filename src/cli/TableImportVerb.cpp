// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/Spreadsheet.h"
#include "core/formats/TableImport.h"
#include "core/model/ChangeStep.h"
#include "core/numeric/FileIo.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace tesk::cli {

namespace {

// Registers "import-table", which merges columns of a text table or spreadsheet into an existing
// protocol's rows and writes a project file. The table is loaded into an ImportGrid, where each
// --column spec sets a column's type and optional unit. The 1-based data lines are then shifted
// past the grid's type and unit rows. MergeImportedColumns fills the document's rows, using the
// error criteria of the settings file. The change is finished as a row change before the project
// is saved.
struct ImportOptions {
    std::string protocol;
    std::string table;
    std::vector<std::string> columns; ///< N=TYPE[:UNIT]
    int start = 1;                    ///< first data line, 1-based as the grid numbers them
    int end = 0;                      ///< last data line; 0 for the last line of the table
    std::string sheet;
    std::string output;
    ReadOptions read;
};

// "N=TYPE[:UNIT]" onto the grid; false with the reason on stderr.
bool applyColumn(ImportGrid& grid, const std::string& spec)
{
    // Text before '=' is the column. A missing '=' or a non-number gives 0, which the next check
    // refuses, while std::stoi takes a leading number, so "3x=Ind" reads as column 3.
    const size_t eq = spec.find('=');
    int column = 0;
    try {
        column = eq == std::string::npos ? 0 : std::stoi(spec.substr(0, eq));
    } catch (const std::exception&) {
        column = 0;
    }
    if (column < 1) {
        std::cerr << "tesk: --column " << spec << ": expected N=TYPE[:UNIT] with N from 1\n";
        return false;
    }
    // Grid column 0 is not a table column, so table column N is grid column N and N runs up to
    // columns() - 1; for example, a grid of 6 columns takes N from 1 to 5.
    if (column >= grid.columns()) {
        std::cerr << "tesk: --column " << spec << ": the table has " << grid.columns() - 1 << " columns\n";
        return false;
    }
    // Reached only when '=' was found, because a missing '=' left column at 0, so eq + 1 is in
    // range.
    const std::string rest = spec.substr(eq + 1);
    const size_t colon = rest.find(':');
    // Without a colon, substr(0, npos) takes the whole of rest as the type name.
    const std::string typeName = rest.substr(0, colon);
    const auto& types = importColumnTypes();
    const auto t = std::find(types.begin(), types.end(), typeName);
    if (t == types.end()) {
        std::cerr << "tesk: --column " << spec << ": the type is one of None Ind A1-V V/I I A3 IP err\n";
        return false;
    }
    // The type's index in importColumnTypes is used as its enum value. The type is set before the
    // unit is checked, so a bad unit leaves the type set while the import stops with UsageError.
    grid.setType(column, static_cast<ImportColumnType>(t - types.begin()));
    if (colon != std::string::npos && !grid.setUnit(column, rest.substr(colon + 1))) {
        std::string units;
        for (const std::string& u : importColumnUnits(static_cast<ImportColumnType>(t - types.begin())))
            units += ' ' + u;
        std::cerr << "tesk: --column " << spec << ": the units of " << typeName << " are" << units << '\n';
        return false;
    }
    return true;
}

int runImport(const ImportOptions& o)
{
    Document doc = readDocument(o.protocol, o.read);
    // Checked before the table is loaded, so an empty protocol costs no table read.
    if (doc.measurements.empty()) {
        std::cerr << "tesk: " << o.protocol << ": the protocol has no rows to take the values\n";
        return DataError;
    }
    ImportGrid grid;
    if (isSpreadsheetPath(o.table)) {
        LoadSpreadsheetIntoGrid(grid, readSpreadsheet(o.table, o.sheet));
    } else if (!LoadTextIntoGrid(grid, readFileBytes(o.table))) {
        std::cerr << "tesk: " << o.table << ": no line holds a number\n";
        return DataError;
    }
    // Specs are applied in order, so a later spec for the same column sets its type again. The
    // first failing spec stops the import.
    for (const std::string& c : o.columns)
        if (!applyColumn(grid, c))
            return UsageError;
    // Data line L stands in grid row L + 1, after the type and unit rows.
    grid.startLine = o.start + 1;
    // --end is clamped to the last grid row; for example, 100 grid rows and --end 500 give endLine
    // 99. The default 0 leaves the grid's own endLine untouched.
    if (o.end > 0)
        grid.endLine = std::min(grid.rows() - 1, o.end + 1);
    const ImportResult r = MergeImportedColumns(doc, grid, criteriaFromSettingsFile(o.read.settings));
    if (!r.merged) {
        std::cerr << "tesk: import-table needs an Ind column and an A1-V or V/I column\n";
        return UsageError;
    }
    // Marked as a row change after the merge and before saving.
    finishChange(doc, Change::Rows);
    const std::string written = saveDocument(*findFormat("project"), doc, o.output);
    // rows() - 2 leaves out the type and unit rows, giving the number of table lines.
    std::cout << "table lines: " << grid.rows() - 2 << ", rows filled: " << r.rowsFilled << '\n'
              << "wrote " << written << '\n';
    return Ok;
}

} // namespace

void addImportTableVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<ImportOptions>();
    CLI::App* verb = app.add_subcommand(
        "import-table", "Merge the values of a text table or spreadsheet (.xlsx, .xls) into a protocol's rows");
    verb->add_option("IN", o->protocol, "Protocol or data file whose rows take the values")->required();
    verb->add_option("TABLE", o->table, "Text table or spreadsheet")->required();
    verb->add_option("--column", o->columns,
                     "N=TYPE[:UNIT] for table column N (from 1): Ind, A1-V (uV mV V), V/I, I (uA mA A), "
                     "A3 (uV mV V), IP (mV/V % deg urad), err (% V)")
        ->required();
    verb->add_option("--start", o->start, "First data line of the table (from 1)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    verb->add_option("--end", o->end, "Last data line of the table (default: the last)")->check(CLI::PositiveNumber);
    verb->add_option("--sheet", o->sheet, "Worksheet of a spreadsheet (default: the active one)");
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)")->required();
    addReadOptions(verb, o->read, "The program's settings file (INI): error criteria");
    verb->callback([o, &action] { action = [o] { return runImport(*o); }; });
}

} // namespace tesk::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/cableset/CableSet.h"
#include "core/cableset/Coordinates.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/ChangeStep.h"

#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace tesk::cli {

namespace {

// Registers "topo", which reads a coordinate table and assigns its columns the roles X, NewX and
// Alt from --match, --nx and --alt. It matches the table's rows against the document's electrodes,
// applies the new elevations and positions, and saves a project file. Column numbers are 1-based
// on the command line, with 0 for an unused one, so each role is set at index column - 1. The
// table is checked before the matched flags are counted and the coordinates applied. The cable
// change is then finished and horizontal positions computed before the save.
struct TopoOptions {
    std::string input;
    std::string coordinates;
    std::string output;
    ReadOptions read;
    int match = 0; ///< 1-based data column, 0 for none
    int alt = 0;
    int newX = 0;
};

} // namespace

void addTopoVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<TopoOptions>();
    CLI::App* verb = app.add_subcommand(
        "topo", "Electrode elevations (and new positions) from the columns of a topography text file");
    verb->add_option("IN", o->input, "Data or project file")->required();
    verb->add_option("COORDS", o->coordinates, "Topography text file: one line of numbers per point")->required();
    verb->add_option("--match", o->match,
                     "Data column (1-based) holding the electrode's present x; 0 or none: the rows belong in "
                     "order to the distinct x, and only when their counts agree")
        ->check(CLI::NonNegativeNumber);
    verb->add_option("--alt", o->alt, "Data column (1-based) of the new elevation")
        ->required()
        ->check(CLI::PositiveNumber);
    verb->add_option("--nx", o->newX, "Data column (1-based) of the new x")->check(CLI::PositiveNumber);
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)")->required();
    addReadOptions(verb, o->read);
    verb->callback([o, &action] {
        action = [o] {
            // --alt is required and positive, so it can only clash with a column that was given.
            // The extra test keeps --nx and --match, both 0 when left off, from clashing with each
            // other.
            if (o->alt == o->match || o->alt == o->newX || (o->newX != 0 && o->newX == o->match)) {
                std::cerr << "tesk: topo --match, --alt and --nx need different columns\n";
                return static_cast<int>(UsageError);
            }
            Document doc = readDocument(o->input, o->read);
            CoordinateTable table;
            if (!readlnfFile(o->coordinates, table)) {
                std::cerr << "tesk: " << o->coordinates << ": no data lines (a data line holds at least two numbers)\n";
                return static_cast<int>(DataError);
            }
            const std::pair<const char*, int> columns[] = {{"--match", o->match}, {"--alt", o->alt}, {"--nx", o->newX}};
            // A column of 0 always passes; for example, a table with 3 data columns refuses --alt
            // 4 with UsageError.
            for (const auto& [name, column] : columns)
                if (column > table.columns) {
                    std::cerr << "tesk: topo " << name << ' ' << column << " is beyond the " << table.columns
                              << " data columns of " << o->coordinates << '\n';
                    return static_cast<int>(UsageError);
                }
            // Guarded by > 0 so that an unused column never writes roles[-1]; --alt is always at
            // least 1.
            if (o->match > 0)
                table.roles[o->match - 1] = CoordinateRole::X;
            if (o->newX > 0)
                table.roles[o->newX - 1] = CoordinateRole::NewX;
            table.roles[o->alt - 1] = CoordinateRole::Alt;

            checkCoordinates(doc, table);
            // table.matched is read after checkCoordinates has run on the table, and the true
            // entries are counted for the report.
            int matched = 0;
            for (bool m : table.matched)
                matched += m ? 1 : 0;
            // The number of electrodes that applyCoordinates reports as changed is printed; the
            // cable change is finished only after it.
            const int changed = applyCoordinates(doc, table);
            finishChange(doc, Change::Cable);
            // The window gets xHoriz from drawing the cable chart; the file must carry it too.
            computeHorizontalPositions(doc);
            const std::string written = saveDocument(*findFormat("project"), doc, o->output);
            std::cout << "rows read: " << table.rows.size() << ", rows matched: " << matched
                      << ", electrodes changed: " << changed << '\n'
                      << "wrote " << written << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/CableOptions.h"
#include "cli/JsonOutput.h"
#include "cli/Verbs.h"

#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"
#include "core/formats/AbemSequence.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayGenerator.h"

#include <iostream>

namespace tesk::cli {

namespace {

// Options of the arrays verb on top of the shared cable options. Resistivity and the voltage
// bounds stay as text and go to generatorInputs unparsed. channels is read only when an output
// file is given.
struct ArraysOptions : CableOptions {
    int type = DefaultArrayType;
    int subtype = 0;
    int currentIndex = 1;
    std::string resistivity = "500";
    std::string minVoltage = "1";
    std::string maxVoltage = "2000";
    bool json = false;
    bool quadruples = false;
    std::string output; ///< "Save protocol": .xml an ABEM protocol, any other name plain text
    std::string channels = std::string(kAbemChannelDefault);
};

// Builds one object from three things: each level's value with all its cells, the generated count,
// and the generated set. Each quadruple is an array of six numbers in the order A, B, M, N, level
// index, cell index. Doubles pass through number() before they go into the JSON.
nlohmann::json arraysToJson(const ArrayGenerator& g)
{
    nlohmann::json levels = nlohmann::json::array();
    for (const alevel& l : g.levels()) {
        nlohmann::json cells = nlohmann::json::array();
        for (const cellrec& c : l.cells)
            cells.push_back({{"present", c.present},
                             {"checked", c.checked},
                             {"size", number(c.size)},
                             {"step", c.step},
                             {"K", number(c.geometricFactor)},
                             {"syntheticVoltage", number(c.syntheticVoltage)},
                             {"count", c.count}});
        levels.push_back({{"value", number(l.levelValue)}, {"cells", std::move(cells)}});
    }
    nlohmann::json quads = nlohmann::json::array();
    for (const Quadruple& q : g.generatedSet())
        quads.push_back({number(q.A), number(q.B), number(q.M), number(q.N), number(q.levelIndex), number(q.cellIndex)});
    return {{"levels", std::move(levels)}, {"generated", g.generatedCount()}, {"quadruples", std::move(quads)}};
}

// Prints four header lines (type, subtype, level count, generated count). Then it prints the grid
// from FillGrid one row per line, with cells separated by tabs, and optionally the quadruples
// after it.
void printText(const ArrayGenerator& g, bool withQuadruples)
{
    // The subtype caption is indexed by g.subtype() with no bounds check here. The action rejects
    // an out-of-range subtype before the generator is made.
    const GeneratorGrid grid = g.FillGrid(g.type());
    std::cout << "type:       " << g.type() << " (" << arrayTypeCaption(g.type()) << ")\n"
              << "subtype:    " << g.subtype() << " ("
              << arraySubtypeCaptions(g.type())[static_cast<size_t>(g.subtype())] << ")\n"
              << "levels:     " << g.levels().size() << '\n'
              << "generated:  " << g.generatedCount() << '\n';
    // The grid as the window shows it; "x" marks a checked cell, "-" an unchecked one.
    for (int r = 0; r < grid.rows; ++r) {
        std::string line;
        for (int c = 0; c < grid.columns; ++c) {
            const GridCell& cell = grid.at(r, c);
            std::string text = cell.text;
            if (cell.hasCheckBox)
                text = cell.checked ? "x" : "-";
            // In rows after the header, a non-empty cell in an odd column from 3 on gets its
            // cell's count. Column c maps to cell (c - 2) / 2 of level r - 1. For example, row 2
            // column 5 shows level 1, cell 1, and column 3 shows cell 0.
            if (r > 0 && c >= 2 && c % 2 == 1 && !text.empty())
                text += " " + std::to_string(g.levels()[static_cast<size_t>(r - 1)].cells[static_cast<size_t>((c - 2) / 2)].count);
            // Cells the grid flags red end with "!", after any count.
            if (cell.red)
                text += "!";
            // A tab goes before every column except the first, so a row of n cells holds n - 1
            // tabs.
            line += (c ? "\t" : "") + text;
        }
        std::cout << line << '\n';
    }
    if (withQuadruples) {
        std::cout << "A B M N level cell\n";
        // One line per generated quadruple, in the same six-number order as the JSON. JoinNumbers
        // is called with 0 and false for every line.
        for (const Quadruple& q : g.generatedSet())
            std::cout << JoinNumbers({q.A, q.B, q.M, q.N, q.levelIndex, q.cellIndex}, 0, false) << '\n';
    }
}

} // namespace

// Registers the arrays subcommand. Parsing only fills the options; the work is stored in action
// for the caller to run.
void addArraysVerb(CLI::App& app, VerbAction& action)
{
    // The options are held by shared_ptr because both the parse callback and the stored action
    // outlive this function and read them.
    auto o = std::make_shared<ArraysOptions>();
    CLI::App* verb = app.add_subcommand("arrays", "Array generator: levels, cells and quadruples of an array type");
    addCableOptions(verb, *o);
    verb->add_option("--type", o->type, "Array type: 0 pole-pole, 1 pole-dipole, 2 dipole-dipole, 3 Wenner, 4 Schlumberger, 5 gradient")
        ->required()
        ->check(CLI::Range(0, ArrayTypeCount - 1));
    // The range 0..2 is only an outer bound. The real number of subtypes depends on the type and
    // is checked when the action runs.
    verb->add_option("--subtype", o->subtype, "Subtype 0..2 (Schlumberger 0, gradient 0..1)")->check(CLI::Range(0, 2));
    verb->add_option("--current-index", o->currentIndex, "Current: index into the current table")->check(CLI::NonNegativeNumber);
    verb->add_option("--resistivity", o->resistivity, "Resistivity of the synthetic voltage, ohm m");
    verb->add_option("--min-voltage", o->minVoltage, "Lowest reliable voltage, mV");
    verb->add_option("--max-voltage", o->maxVoltage, "Highest acceptable voltage, mV");
    verb->add_flag("--json", o->json, "Print one JSON document (it always lists the quadruples)");
    verb->add_flag("--quadruples", o->quadruples, "List the generated quadruples after the grid");
    verb->add_option("-o,--output", o->output,
                     "Save the generated set as the Arrays page's \"Save protocol\" does: OUT.xml an ABEM protocol, "
                     "any other name plain text; \"1\" is added to the name");
    verb->add_option("--channels", o->channels,
                     "ABEM protocol: receiver channels per measure, clamped to 1..20 (default 8)");
    // The callback runs when the subcommand is parsed, but it only stores the lambda. Nothing is
    // generated or printed at that point.
    verb->callback([o, &action] {
        action = [o] {
            // The subtype must index arraySubtypeCaptions(type). A subtype that type lacks ends
            // with UsageError before any cable is built.
            if (o->subtype >= static_cast<int>(arraySubtypeCaptions(o->type).size())) {
                std::cerr << "tesk: array type " << o->type << " has no subtype " << o->subtype << '\n';
                return static_cast<int>(UsageError);
            }
            Workbench wb;
            Document& doc = wb.document;
            // The cable set must exist before the current index can be checked. A failure prints
            // its message and returns plannedCable's code.
            if (std::optional<int> failed = plannedCable(wb, *o))
                return *failed;
            // The current table is checked after plannedCable has applied the switching type. Its
            // size bounds the index, so an index equal to the size is rejected.
            if (o->currentIndex >= static_cast<int>(doc.currentsTable.size())) {
                std::cerr << "tesk: the current table has " << doc.currentsTable.size() << " entries\n";
                return static_cast<int>(UsageError);
            }
            doc.defaultCurrentIndex = o->currentIndex;
            ArrayGenerator g;
            // The selection is restored before pageShown hands the generator its inputs and tells
            // it whether the cable set is empty.
            g.restoreSelection(o->type, o->subtype);
            g.pageShown(generatorInputs(doc, o->resistivity, o->minVoltage, o->maxVoltage), doc.cableSet.empty());
            // The file is saved before anything is printed. A bad --channels value stops the verb
            // with UsageError and nothing written.
            if (!o->output.empty()) {
                const std::optional<int> channels = abemChannelCount(o->channels);
                if (!channels) {
                    std::cerr << "tesk: --channels: \"" << o->channels << "\" is not a whole number\n";
                    return static_cast<int>(UsageError);
                }
                // Only the ".xml" extension chooses the ABEM protocol format. Any other name, or
                // none, uses the plain-text generator protocol. saveFile returns the name actually
                // written, which the "wrote" line reports.
                const bool abem = extensionOf(o->output) == ".xml";
                std::vector<std::string> warnings;
                const std::string written =
                    saveFile(*findFormat(abem ? "generator-abem" : "generator-protocol"), o->output,
                             WriteOptions(GeneratorProtocolOptions{&g, *channels}, &warnings));
                // Warnings from the writer go to stderr, one line each, before the "wrote" line.
                for (const std::string& w : warnings)
                    std::cerr << "tesk: " << w << '\n';
                std::cerr << "wrote " << written << '\n';
            }
            // --json prints a single line with the quadruples always included. Text output lists
            // them only with --quadruples.
            if (o->json)
                std::cout << arraysToJson(g).dump() << '\n';
            else
                printText(g, o->quadruples);
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

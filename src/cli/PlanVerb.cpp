// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/CableOptions.h"
#include "cli/JsonOutput.h"
#include "cli/Verbs.h"

#include "core/model/SwitchingTypes.h"
#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/formats/FormatRegistry.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ProtocolAssembly.h"

#include <iostream>

namespace tesk::cli {

namespace {

struct PlanOptions : CableOptions {
    bool dumpJson = false;
    std::string output; ///< project file to write, empty for none
    int array = -1;     ///< array type of the protocol, -1 for none
    int subtype = 0;
    bool reciprocals = false;
};

// The protocol the arrays page would make: the generator's default selection
// for the type, added as a new protocol, reciprocals on request.
std::optional<int> plannedProtocol(Workbench& wb, const PlanOptions& o)
{
    if (o.array < 0)
        return std::nullopt;
    ArrayGenerator g;
    g.restoreSelection(o.array, o.subtype);
    const Settings& s = wb.settings;
    g.pageShown(generatorInputs(wb.document, s.resistivity, s.minVoltage, s.maxVoltage), wb.document.cableSet.empty());
    AddArraysResult added = AddArrays(wb.document, wb.settings, g, true);
    if (added.message) {
        std::cerr << "tesk: " << message(*added.message, Language::English) << '\n';
        return static_cast<int>(DataError);
    }
    if (o.reciprocals)
        AddReciprocals(wb.document);
    return std::nullopt;
}

} // namespace

void addPlanVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<PlanOptions>();
    CLI::App* verb = app.add_subcommand("plan", "Plan a survey: the automatic cable set and its profile");
    addCableOptions(verb, *o);
    verb->add_flag("--dump-json", o->dumpJson, "Print the whole document as JSON");
    verb->add_option("-o,--output", o->output, "Write the plan as a project file (.qpx)");
    verb->add_option("--array", o->array, "Protocol of an array type: 0 pole-pole, 1 pole-dipole, 2 dipole-dipole, 3 Wenner, 4 Schlumberger, 5 gradient")
        ->check(CLI::Range(0, ArrayTypeCount - 1));
    verb->add_option("--subtype", o->subtype, "Subtype of the array type 0..2")->check(CLI::Range(0, 2));
    verb->add_flag("--reciprocals", o->reciprocals, "Add the reciprocal of every four-electrode row");
    verb->callback([o, &action] {
        action = [o] {
            if (o->array >= 0 && o->subtype >= static_cast<int>(arraySubtypeCaptions(o->array).size())) {
                std::cerr << "tesk: array type " << o->array << " has no subtype " << o->subtype << '\n';
                return static_cast<int>(UsageError);
            }
            if (o->array < 0 && (o->subtype != 0 || o->reciprocals)) {
                std::cerr << "tesk: --subtype and --reciprocals need --array\n";
                return static_cast<int>(UsageError);
            }
            Workbench wb;
            Document& doc = wb.document;
            if (std::optional<int> failed = plannedCable(wb, *o))
                return *failed;
            if (std::optional<int> failed = plannedProtocol(wb, *o))
                return *failed;
            if (!o->output.empty())
                std::cerr << "wrote " << saveDocument(*findFormat("project"), doc, o->output) << '\n';
            if (o->dumpJson) {
                std::cout << documentToJson(doc).dump() << '\n';
                return static_cast<int>(Ok);
            }
            std::cout << "electrodes:     " << doc.cableSet.size() << '\n'
                      << "profiles:       " << doc.profiles.size() << '\n'
                      << "rows:           " << doc.measurements.size() << '\n'
                      << "protocol name:  " << protocolName(doc) << ".txt\n";
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

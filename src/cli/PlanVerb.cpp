// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/CableOptions.h"
#include "cli/JsonOutput.h"
#include "cli/Verbs.h"

#include "core/app/SwitchingTypes.h"
#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/project/ProjectFile.h"

#include <iostream>

namespace tesk::cli {

namespace {

struct PlanOptions : CableOptions {
    bool dumpJson = false;
    std::string output; ///< project file to write, empty for none
};

} // namespace

void addPlanVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<PlanOptions>();
    CLI::App* verb = app.add_subcommand("plan", "Plan a survey: the automatic cable set and its profile");
    addCableOptions(verb, *o);
    verb->add_flag("--dump-json", o->dumpJson, "Print the whole document as JSON");
    verb->add_option("-o,--output", o->output, "Write the plan as a project file (.qpx)");
    verb->callback([o, &action] {
        action = [o] {
            Workbench wb;
            Document& doc = wb.document;
            if (std::optional<MsgId> problem = plannedCable(wb, *o)) {
                std::cerr << "tesk: " << message(*problem, Language::English) << '\n';
                return static_cast<int>(DataError);
            }
            if (!o->output.empty())
                std::cerr << "wrote " << saveProject(doc, o->output) << '\n';
            if (o->dumpJson) {
                std::cout << documentToJson(doc).dump() << '\n';
                return static_cast<int>(Ok);
            }
            std::cout << "electrodes:     " << doc.cableSet.size() << '\n'
                      << "profiles:       " << doc.profiles.size() << '\n'
                      << "protocol name:  " << protocolName(doc) << ".txt\n";
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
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

struct PlanOptions {
    int electrodes = 24;
    std::string spacing = "5";
    int ext = 0;
    int switching = 2;
    bool dumpJson = false;
    std::string output; ///< project file to write, empty for none
};

// The spacing field accepts 0.1 ... 500 m; "," reads as a decimal point.
std::string checkSpacing(const std::string& text)
{
    if (isNoValue(ParseNumber(text, true, 500.0, 0.1)))
        return "spacing must be a number from 0.1 to 500";
    return {};
}

} // namespace

void addPlanVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<PlanOptions>();
    CLI::App* verb = app.add_subcommand("plan", "Plan a survey: the automatic cable set and its profile");
    verb->add_option("--electrodes", o->electrodes, "Number of cable electrodes")->required()->check(CLI::Range(4, 256));
    verb->add_option("--spacing", o->spacing, "Electrode spacing, m")->required()->check(CLI::Validator(checkSpacing, "0.1..500"));
    verb->add_option("--ext", o->ext, "Non-cable source electrodes on each side")->check(CLI::Range(0, 10));
    verb->add_option("--switching", o->switching, "Switching type 0..3")->check(CLI::Range(0, 3));
    verb->add_flag("--dump-json", o->dumpJson, "Print the whole document as JSON");
    verb->add_option("-o,--output", o->output, "Write the plan as a project file (.qpx)");
    verb->callback([o, &action] {
        action = [o] {
            Workbench wb;
            Document& doc = wb.document;
            applySwitchingType(doc, o->switching, Edition::Standard);
            doc.electrodeCount = o->electrodes;
            doc.spacing = o->spacing;
            doc.nonCableSourcesPerSide = o->ext;
            CableOutcome out = createCableSet(wb);
            if (out.message) {
                std::cerr << "tesk: " << message(*out.message, Language::English) << '\n';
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

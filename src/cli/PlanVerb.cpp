// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/CableOptions.h"
#include "cli/JsonOutput.h"
#include "cli/SequenceOutput.h"
#include "cli/Verbs.h"

#include "core/model/SwitchingTypes.h"
#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/formats/AbemSequence.h"
#include "core/formats/FormatRegistry.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ProtocolAssembly.h"

#include <iostream>

namespace tesk::cli {

namespace {

// Plans a survey from the command line. It builds the automatic cable set, optionally adds a
// protocol of one array type with its reciprocals, and writes the result as a project, an
// instrument sequence beside it, JSON or a short summary. Every option is checked before a
// Workbench is made. Then plannedCable and plannedProtocol change the workbench's document in that
// order, each returning an exit code only on failure, and the output steps read the finished
// document. Status lines go to stderr so stdout carries only the JSON or the summary.
struct PlanOptions : CableOptions {
    bool dumpJson = false;
    std::string output; ///< project file to write, empty for none
    int array = -1;     ///< array type of the protocol, -1 for none
    int subtype = 0;
    bool reciprocals = false;
    std::string sequence; ///< sequence format written beside the output, empty for none
    std::string channels = std::string(kAbemChannelDefault);
    int shift = 0;
};

// The protocol the arrays page would make: the generator's default selection
// for the type, added as a new protocol, reciprocals on request.
std::optional<int> plannedProtocol(Workbench& wb, const PlanOptions& o)
{
    // No --array means no protocol, which is not a failure.
    if (o.array < 0)
        return std::nullopt;
    ArrayGenerator g;
    // Restores the selection for the type and subtype, then shows the page with inputs from the
    // document and the resistivity and voltage settings, before the rows are added.
    g.restoreSelection(o.array, o.subtype);
    const Settings& s = wb.settings;
    g.pageShown(generatorInputs(wb.document, s.resistivity, s.minVoltage, s.maxVoltage), wb.document.cableSet.empty());
    AddArraysResult added = AddArrays(wb.document, wb.settings, g, true);
    // A message from AddArrays is printed in English and ends the verb with DataError before
    // anything is written.
    if (added.message) {
        std::cerr << "tesk: " << message(*added.message, Language::English) << '\n';
        return static_cast<int>(DataError);
    }
    // Reciprocals are added only after the array rows exist, so they cover those rows.
    if (o.reciprocals)
        AddReciprocals(wb.document);
    // Success also returns nullopt, so the caller treats any value as an exit code.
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
    verb->add_option("--sequence", o->sequence, "Also write the protocol as an instrument sequence beside the output")
        ->check(CLI::IsMember(sequenceShortNames()));
    verb->add_option("--channels", o->channels, "ABEM sequence: receiver channels per measure, clamped to 1..20 (default 8)");
    verb->add_option("--shift", o->shift, "Cable shift in electrodes; 1 or more adds the sequence's \"_2_n\" file")
        ->check(CLI::Range(0, 256));
    verb->callback([o, &action] {
        action = [o] {
            // --subtype is range-checked to 0..2 at parsing, but a type may have fewer subtypes;
            // its caption list decides, so a type with two captions rejects subtype 2.
            if (o->array >= 0 && o->subtype >= static_cast<int>(arraySubtypeCaptions(o->array).size())) {
                std::cerr << "tesk: array type " << o->array << " has no subtype " << o->subtype << '\n';
                return static_cast<int>(UsageError);
            }
            // Without --array a non-default subtype or reciprocals would have no effect, so they
            // are refused.
            if (o->array < 0 && (o->subtype != 0 || o->reciprocals)) {
                std::cerr << "tesk: --subtype and --reciprocals need --array\n";
                return static_cast<int>(UsageError);
            }
            if (!o->sequence.empty() && o->output.empty()) {
                std::cerr << "tesk: --sequence needs -o: the sequence is written beside the project\n";
                return static_cast<int>(UsageError);
            }
            // Parsed before any work so a bad --channels fails with UsageError rather than after
            // the project is written.
            const std::optional<int> channels = abemChannelCount(o->channels);
            if (!channels) {
                std::cerr << "tesk: --channels: \"" << o->channels << "\" is not a whole number\n";
                return static_cast<int>(UsageError);
            }
            Workbench wb;
            Document& doc = wb.document;
            if (std::optional<int> failed = plannedCable(wb, *o))
                return *failed;
            // The shift is stored before the protocol is planned and before the sequence writer
            // reads the document.
            doc.cableShift = o->shift;
            if (std::optional<int> failed = plannedProtocol(wb, *o))
                return *failed;
            if (!o->output.empty())
                std::cerr << "wrote " << saveDocument(*findFormat("project"), doc, o->output) << '\n';
            if (!o->sequence.empty()) {
                SequenceOptions options;
                options.channels = *channels;
                // Without --array the sequence is written for DefaultArrayType.
                options.arrayType = o->array >= 0 ? o->array : DefaultArrayType;
                for (const std::string& path : writeSequence(doc, o->sequence, o->output, options).paths)
                    std::cerr << "wrote " << path << '\n';
            }
            // JSON replaces the summary; files requested with -o or --sequence are already written
            // at this point.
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

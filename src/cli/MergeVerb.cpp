// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/app/FileDispatch.h"
#include "core/formats/FormatRegistry.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/Currents.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace tesk::cli {

namespace {

// Merges one measurement set of a receiver data file into a protocol and saves the result as a
// project. The verb's options fill one shared MergeOptions, and the callback only stores the
// action that later does the work. That action reads the protocol and the data file's bytes, picks
// a reader that can merge, and builds a DispatchContext whose answers stand in for the reader's
// questions before handing it to dispatchFile. currentIndexOf turns the --current value in mA into
// the table index those answers expect.
struct MergeOptions {
    std::string protocol;
    std::string data;
    std::string output;
    std::string reader = "auto";
    std::string settings;
    std::vector<std::string> answers; ///< to the questions of IN's reader
    int set = 1;
    double current = 0; ///< mA
    bool remeasurements = false;
    bool newDataSet = false;
};

// Index of a current in mA in the protocol's table, as the window's list shows it.
int currentIndexOf(const Document& doc, double milliamperes)
{
    // The table holds amperes, so each entry is scaled to mA and matched within a relative
    // tolerance of 1e-9, never less than 1e-9 absolute. For example, 250 mA matches entries within
    // 2.5e-7 mA and 0.5 mA within 1e-9 mA. The first match wins.
    for (size_t i = 0; i < doc.currentsTable.size(); ++i)
        if (std::fabs(doc.currentsTable[i] * 1000 - milliamperes) <= 1e-9 * std::max(1.0, std::fabs(milliamperes)))
            return static_cast<int>(i);
    // When nothing matches, the error lists the table's choices as the window shows them,
    // separated by spaces, or "(empty)" for an empty table.
    std::string list;
    for (const std::string& item : measurementSetCurrentChoices(doc))
        list += (list.empty() ? "" : " ") + item;
    throw std::runtime_error("current " + CompactNumber(milliamperes, 0, true) +
                             " mA is not in the current table (mA: " + (list.empty() ? "(empty)" : list) + ")");
}

} // namespace

void addMergeVerb(CLI::App& app, VerbAction& action)
{
    // Held by a shared pointer so the option bindings and the stored action see the same values
    // after parsing ends.
    auto o = std::make_shared<MergeOptions>();
    CLI::App* verb = app.add_subcommand(
        "merge", "Merge one measurement set of a receiver file into a protocol by electrode numbers and write a project");
    verb->add_option("IN", o->protocol, "Protocol (project or any readable file; --answer answers its reader)")
        ->required();
    verb->add_option("DATA", o->data, "Receiver data file")->required();
    verb->add_option("--reader", o->reader, "Reader of DATA: auto, vyr-listing, mery24, sibgeof (or medusa)");
    verb->add_option("--set", o->set, "Measurement set, 1-based as the window lists them (default 1)")
        ->check(CLI::PositiveNumber);
    // The option is kept so the action can tell an absent --current from an explicit 0, since both
    // leave o->current at 0.
    CLI::Option* current =
        verb->add_option("--current", o->current, "Give every merged measurement this current, mA (an entry of the table)");
    verb->add_flag("--remeasurements", o->remeasurements, "MERY-24: fill only the selected rows");
    verb->add_flag("--new-data-set", o->newDataSet, "VYR-ORBIVANE listing: make the set a new data set instead");
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)")->required();
    verb->add_option("--settings", o->settings, "The program's settings file (INI): error criteria");
    // DATA's questions (set, current, re-measurements) have the flags above.
    addAnswerOption(verb, o->answers);
    // Parsing only records the action; the caller runs it afterwards.
    verb->callback([o, current, &action] {
        action = [o, current] {
            const ErrorCriteria criteria = criteriaFromSettingsFile(o->settings);
            // The protocol is always read with the automatic reader; --answer goes to that reader,
            // not to DATA's.
            const Document protocol = readDocument(o->protocol, ReadOptions{"auto", o->settings, o->answers});
            const std::string bytes = readFileBytes(o->data);
            // SIBGEOF receivers write the dialog's "Medusa data".
            const Format& format = chooseReader(o->data, bytes, o->reader == "sibgeof" ? "medusa" : o->reader);
            // Both checks stop before any dispatch: one catches a format that cannot be read, the
            // other a readable format without a merge path, and it points the user at convert
            // instead.
            if (!format.canRead())
                throw FormatError(o->data, "reading " + format.longName + " files is not available yet");
            if (!format.merge)
                throw FormatError(o->data, format.longName + " files are not merged into a protocol; read them with 'tesk convert'");

            DispatchContext context;
            context.live = ColumnTextContext::of(protocol);
            context.criteria = criteria;
            context.reader = format.name;
            context.protocol = &protocol;
            // The set stays 1-based as given, so --set 2 sends "2". Remeasurements is always sent
            // as "1" or "0", while new-data-set is sent only when flagged.
            context.answers["set"] = std::to_string(o->set);
            context.answers["remeasurements"] = o->remeasurements ? "1" : "0";
            if (o->newDataSet)
                context.answers["new-data-set"] = "1";
            // Only an explicit --current sends set-current and the table index, e.g. a current
            // found at the third table entry sends "2".
            if (current->count() > 0) {
                context.answers["set-current"] = "1";
                context.answers["current"] = std::to_string(currentIndexOf(protocol, o->current));
            }
            const OpenedFile opened = dispatchFile(o->data, bytes, context);
            for (const std::string& w : opened.warnings)
                std::cerr << "tesk: warning: " << w << '\n';
            // A merge reports filled rows against the file's records; otherwise the set became a
            // new data set and its row count is shown.
            if (opened.merged)
                std::cout << "rows merged: " << opened.merge.rowsFilled << " of " << opened.merge.records
                          << " measurements\n";
            else
                std::cout << "new data set: " << opened.document.measurements.size() << " rows\n";
            // The output is always saved in the project format whatever its extension, and the
            // path saveDocument returns is printed.
            std::cout << "wrote " << saveDocument(*findFormat("project"), opened.document, o->output) << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

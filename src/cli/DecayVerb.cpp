// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/JsonOutput.h"
#include "cli/Verbs.h"

#include "core/display/IpDecay.h"
#include "core/formats/FormatRegistry.h"
#include "core/numeric/NumberText.h"

#include <iostream>
#include <optional>
#include <stdexcept>

namespace tesk::cli {

namespace {

// Options of the decay verb. removeOffset and all choose between one row, every row, or display
// only.
struct DecayOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    int row = 0; ///< 1-based, as the decay window's caption shows it
    bool removeOffset = false;
    bool all = false;
    bool volts = false;
    bool json = false;
};

// Names the outcome for output. Any value outside the three listed cases gives an empty string.
const char* outcomeName(DecayOffsetOutcome outcome)
{
    switch (outcome) {
    case DecayOffsetOutcome::Applied:
        return "applied";
    case DecayOffsetOutcome::Discarded:
        return "discarded";
    case DecayOffsetOutcome::NothingToFit:
        return "nothing to fit";
    }
    return "";
}

// Builds the caption, the label, the points as [time, value] pairs, and the row's chargeability.
nlohmann::json plotToJson(const DecayPlot& plot, double chargeability)
{
    nlohmann::json points = nlohmann::json::array();
    for (const DecayPoint& p : plot.points)
        points.push_back({number(p.time), number(p.value)});
    return {
        {"caption", plot.caption}, {"label", plot.label}, {"points", points}, {"chargeability", number(chargeability)}};
}

// Prints caption and label, then one "time value" line per point, then the chargeability, using
// ShortestNumber for numbers.
void printPlot(const DecayPlot& plot, double chargeability)
{
    std::cout << plot.caption << '\n' << plot.label << '\n';
    for (const DecayPoint& p : plot.points)
        std::cout << ShortestNumber(p.time) << ' ' << ShortestNumber(p.value) << '\n';
    std::cout << "chargeability " << ShortestNumber(chargeability) << '\n';
}

} // namespace

void addDecayVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<DecayOptions>();
    CLI::App* verb = app.add_subcommand("decay", "Show the IP decay of a row, or remove the constant offset of decays");
    verb->add_option("IN", o->input, "Data or project file")->required();
    // PositiveNumber rejects 0, so the index derived from a given row is never below 0.
    CLI::Option* row = verb->add_option("--row", o->row, "Row, 1-based as the decay window's caption counts")
                           ->check(CLI::PositiveNumber);
    CLI::Option* remove = verb->add_flag("--remove-offset", o->removeOffset,
                                         "Remove the constant offset of the row's decay (\"N\" in the decay window)");
    // --all is accepted only together with --remove-offset.
    verb->add_flag("--all", o->all, "With --remove-offset: every row in order, then print how many were kept")
        ->needs(remove);
    verb->add_flag("--volts", o->volts, "Decay values in the volt unit instead of %");
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)");
    verb->add_flag("--json", o->json, "Print one JSON document");
    addReadOptions(verb, o->read);
    verb->callback([o, row, &action] {
        action = [o, row] {
            // Without --row, only --all has work to do, since it implies --remove-offset.
            if (row->count() == 0 && !o->all) {
                std::cerr << "tesk: decay needs --row R (or --remove-offset --all)\n";
                return static_cast<int>(UsageError);
            }
            Document doc = readDocument(o->input, o->read);
            const int rows = static_cast<int>(doc.measurements.size());
            // A row above the row count throws. With 10 rows, --row 11 fails and --row 10 selects
            // index 9.
            if (row->count() > 0 && o->row > rows)
                throw std::runtime_error("row " + std::to_string(o->row) + " is beyond the last row (" +
                                         std::to_string(rows) + ")");
            // Without --row, index is -1. It is used only on paths that need --row, because --all
            // takes the all-rows branch.
            const int index = o->row - 1;

            nlohmann::json j = nlohmann::json::object();
            std::optional<DecayOffsetOutcome> outcome;
            std::optional<DecayOffsetSummary> summary;
            // The offset is removed before ShowDecay runs, so the plot and the chargeability
            // reflect the changed row.
            if (o->removeOffset && o->all)
                summary = RemoveDecayOffsetAll(doc, noProgress());
            else if (o->removeOffset)
                outcome = RemoveDecayOffset(doc, index);
            if (row->count() > 0) {
                const DecayPlot plot = ShowDecay(doc, index, o->volts, Language::English);
                // Chargeability is read from the same 0-based row as the plot.
                const double chargeability = doc.measurements[static_cast<size_t>(index)][col::Chargeability];
                if (o->json)
                    j = plotToJson(plot, chargeability);
                else
                    printPlot(plot, chargeability);
            }
            // In JSON mode, the outcome and summary are added to the plot's object, or to an empty
            // object when no row was shown.
            if (outcome) {
                if (o->json)
                    j["outcome"] = outcomeName(*outcome);
                else
                    std::cout << "offset: " << outcomeName(*outcome) << '\n';
            }
            if (summary) {
                if (o->json)
                    j["summary"] = {{"applied", summary->applied},
                                    {"windowsChanged", summary->windowsChanged},
                                    {"discarded", summary->discarded},
                                    {"skipped", summary->skipped}};
                else
                    std::cout << "applied: " << summary->applied << " (windows changed in " << summary->windowsChanged
                              << "), discarded: " << summary->discarded << ", nothing to fit: " << summary->skipped
                              << '\n';
            }
            // The project is written only with -o. The "wrote" line is left out in JSON mode, so
            // stdout holds just the JSON document.
            if (!o->output.empty()) {
                const std::string written = saveDocument(*findFormat("project"), doc, o->output);
                if (!o->json)
                    std::cout << "wrote " << written << '\n';
            }
            // The JSON is printed after any saving, as one line.
            if (o->json)
                std::cout << j.dump() << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

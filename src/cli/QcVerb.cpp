// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "cli/JsonOutput.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/ChangeStep.h"
#include "core/numeric/NumberText.h"
#include "core/quality/Averaging.h"
#include "core/quality/ElectrodeHealth.h"
#include "core/quality/ErrorStatistics.h"

#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace tesk::cli {

namespace {

// Runs quality commands on the measurements of one data or project file: averaging of reciprocal
// and repeated pairs, an error statistic with optional selection above a threshold, and electrode
// health. The action validates the flag combination and reads the document. It then averages,
// computes the statistic, selects, computes health and saves, in that order, so each later step
// sees the rows the earlier ones changed. Results gathered on the way are printed once at the end,
// either as one JSON object or as text sections in the same order.
struct QcOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    std::string lang = "en";
    bool averageReciprocals = false;
    bool averageRepeats = false;
    bool json = false;
    // Limited at parsing to the three StatModes keys or weights.
    std::string stats;                 ///< spacing, electrode, measurement or weights; empty for none
    // Unset when not given; the action refuses it without stats.
    std::optional<double> selectAbove; ///< threshold of the selection
    bool electrodes = false;
};

// Maps the --stats names to reciprocal-error modes. Weights has no entry because it goes to
// WeightVariance, so at() is only reached with one of these three keys.
const std::map<std::string, ErrorStatisticMode> StatModes = {{"spacing", ErrorStatisticMode::Spacings},
                                                             {"electrode", ErrorStatisticMode::Electrodes},
                                                             {"measurement", ErrorStatisticMode::Measurements}};

// Values go through number(), as in the other JSON builders here; bar row counts stay plain
// integers.
nlohmann::json statsJson(const ErrorStatistics& s)
{
    nlohmann::json bars = nlohmann::json::array();
    for (const ErrorBar& b : s.bars)
        bars.push_back({{"x", number(b.x)}, {"value", number(b.value)}, {"rows", b.rows}});
    return {{"title", errorStatisticsTitle(s, s.overall)}, {"overall", number(s.overall)}, {"bars", bars}};
}

// The title line, then one "x value" line per bar in shortest number form.
std::string statsText(const ErrorStatistics& s)
{
    std::string out = errorStatisticsTitle(s, s.overall) + '\n';
    for (const ErrorBar& b : s.bars)
        out += ShortestNumber(b.x) + ' ' + ShortestNumber(b.value) + '\n';
    return out;
}

nlohmann::json healthJson(const ElectrodeHealth& h)
{
    nlohmann::json electrodes = nlohmann::json::array();
    for (const ElectrodeHealthEntry& e : h.electrodes)
        electrodes.push_back({{"electrode", e.electrode},
                              {"ind", number(e.ind)},
                              {"x", number(e.x)},
                              {"reciprocalError", number(e.reciprocalError)},
                              {"repeatError", number(e.repeatError)},
                              {"repeatPairs", e.repeatPairs},
                              {"groundRes", number(e.groundRes)}});
    nlohmann::json worst = nlohmann::json::array();
    for (const WorstElectrode& w : h.worst)
        worst.push_back({{"electrode", w.electrode}, {"reason", w.reason}});
    return {{"reciprocalsFound", h.reciprocalsFound},
            {"medianReciprocalError", number(h.medianReciprocalError)},
            {"medianRepeatError", number(h.medianRepeatError)},
            {"electrodes", electrodes},
            {"worst", worst}};
}

// One line per electrode ("*" where the data hold no value), then the worst electrodes.
std::string healthText(const ElectrodeHealth& h)
{
    // Columns follow the entry fields with ind first; the electrode number itself appears only in
    // the JSON.
    std::string out = "ind x reciprocal_error repeat_error_% ground_res_ohm\n";
    for (const ElectrodeHealthEntry& e : h.electrodes)
        out += ShortestNumber(e.ind) + ' ' + ShortestNumber(e.x) + ' ' + ShortestNumber(e.reciprocalError) + ' ' +
               ShortestNumber(e.repeatError) + ' ' + ShortestNumber(e.groundRes) + '\n';
    out += "worst electrodes:\n";
    // Only each worst electrode's reason is printed, not its number.
    for (const WorstElectrode& w : h.worst)
        out += "  " + w.reason + '\n';
    return out;
}

nlohmann::json averagingJson(const AveragingResult& r)
{
    return {{"ran", r.ran},
            {"pairs", r.pairs},
            {"skipped", r.skipped},
            {"meanDifference", number(r.meanDifference)},
            {"removedRows", r.removedRows},
            {"message", r.message}};
}

std::string averagingText(const AveragingResult& r)
{
    // An averaging that did not run reports "no measurements"; otherwise its message is followed
    // by the pair and row counts.
    if (!r.ran)
        return "no measurements\n";
    return r.message + "\npairs averaged: " + std::to_string(r.pairs) + ", skipped: " + std::to_string(r.skipped) +
           ", rows removed: " + std::to_string(r.removedRows) + '\n';
}

} // namespace

void addQcVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<QcOptions>();
    CLI::App* verb =
        app.add_subcommand("qc", "Quality commands on a file's measurements: averaging of paired rows, error "
                                 "statistics, selection above a threshold, electrode health");
    verb->add_option("IN", o->input, "Data or project file")->required();
    verb->add_flag("--average-reciprocals", o->averageReciprocals,
                   "Average each reciprocal pair's U/I (and voltages); all rows stay");
    verb->add_flag("--average-repeats", o->averageRepeats,
                   "Average each repeated pair's U/I (and voltages) and remove the later row");
    verb->add_option("--stats", o->stats, "Error statistic: bars per spacing, electrode or measurement, or weights")
        ->check(CLI::IsMember({"spacing", "electrode", "measurement", "weights"}));
    verb->add_option("--select-above", o->selectAbove,
                     "Select the measurements behind the statistic's bars above this value");
    verb->add_flag("--electrodes", o->electrodes,
                   "Electrode health: reciprocal and repeat error, grounding resistance, worst electrodes");
    verb->add_flag("--json", o->json, "One JSON document on stdout");
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)");
    verb->add_option("--lang", o->lang, "Language of the message texts: en or ru")->check(CLI::IsMember({"en", "ru"}));
    addReadOptions(verb, o->read);
    verb->callback([o, &action] {
        action = [o] {
            // Both checks run before the file is read: a threshold needs a statistic to select
            // from, and at least one command must be given.
            if (o->selectAbove && o->stats.empty()) {
                std::cerr << "tesk: qc --select-above needs --stats\n";
                return static_cast<int>(UsageError);
            }
            if (!o->averageReciprocals && !o->averageRepeats && o->stats.empty() && !o->electrodes) {
                std::cerr << "tesk: qc needs --average-reciprocals, --average-repeats, --stats or --electrodes\n";
                return static_cast<int>(UsageError);
            }
            // Any value but ru means English; parsing already limits it to en or ru.
            const Language lang = o->lang == "ru" ? Language::Russian : Language::English;
            Document doc = readDocument(o->input, o->read);
            // Keeps each averaging result with its JSON key, in the order run, for the report.
            std::vector<std::pair<const char*, AveragingResult>> done;
            // Reciprocals first, so a repeated row enters its repeat pair already averaged with its reciprocal.
            if (o->averageReciprocals)
                done.emplace_back("averageReciprocals", AverageReciprocals(doc, lang));
            if (o->averageRepeats) {
                done.emplace_back("averageRepeats", AverageRepeats(doc, lang));
                // Only repeat averaging removes rows, and finishChange for a row change is called
                // only when it removed some.
                if (done.back().second.removedRows > 0)
                    finishChange(doc, Change::Rows);
            }
            // The statistic is computed after averaging, so it measures the averaged rows.
            std::optional<ErrorStatistics> stats;
            if (o->stats == "weights")
                stats = WeightVariance(doc, lang);
            else if (!o->stats.empty())
                stats = ReciprocalErrors(doc, StatModes.at(o->stats), lang);
            // A statistic that found nothing ends the verb with DataError and its message, before
            // selection, health or saving.
            if (stats && !stats->found) {
                std::cerr << "tesk: " << stats->message << '\n';
                return static_cast<int>(DataError);
            }
            int selected = 0;
            // stats is always set here, since --select-above without --stats was refused above.
            // selectAboveThreshold returns the count reported as selected.
            if (o->selectAbove)
                selected = selectAboveThreshold(doc, *stats, *o->selectAbove);
            std::optional<ElectrodeHealth> health;
            if (o->electrodes)
                health = electrodeHealth(doc);
            // Saving comes after every step, so the project holds the averaged document. The
            // returned path is reported in either output form.
            std::string written;
            if (!o->output.empty())
                written = saveDocument(*findFormat("project"), doc, o->output);
            // In JSON, rows is the count after averaging, and each section appears only when its
            // command ran.
            if (o->json) {
                nlohmann::json out = {{"rows", doc.measurements.size()}};
                for (const auto& [key, result] : done)
                    out[key] = averagingJson(result);
                if (stats)
                    out["stats"] = statsJson(*stats);
                if (o->selectAbove)
                    out["selected"] = selected;
                if (health)
                    out["electrodeHealth"] = healthJson(*health);
                if (!written.empty())
                    out["written"] = written;
                std::cout << out.dump(2) << '\n';
            } else {
                // The stored key picks the text label.
                for (const auto& [key, result] : done)
                    std::cout << (key == std::string("averageReciprocals") ? "average reciprocals: "
                                                                           : "average repeats: ")
                              << averagingText(result);
                if (stats)
                    std::cout << statsText(*stats);
                if (o->selectAbove)
                    std::cout << "selected: " << selected << '\n';
                if (health)
                    std::cout << healthText(*health);
                // The row count follows the sections and reflects any repeat rows removed.
                std::cout << "rows: " << doc.measurements.size() << '\n';
                if (!written.empty())
                    std::cout << "wrote " << written << '\n';
            }
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

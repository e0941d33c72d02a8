// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "cli/JsonOutput.h"
#include "core/formats/FormatRegistry.h"
#include "core/quality/Averaging.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace tesk::cli {

namespace {

struct QcOptions {
    std::string input;
    std::string output;
    std::string reader = "auto";
    std::string settings;
    std::string lang = "en";
    bool averageReciprocals = false;
    bool averageRepeats = false;
    bool json = false;
};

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
    if (!r.ran)
        return "no measurements\n";
    return r.message + "\npairs averaged: " + std::to_string(r.pairs) + ", skipped: " + std::to_string(r.skipped) +
           ", rows removed: " + std::to_string(r.removedRows) + '\n';
}

} // namespace

void addQcVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<QcOptions>();
    CLI::App* verb = app.add_subcommand("qc", "Quality commands on a file's measurements: averaging of paired rows");
    verb->add_option("IN", o->input, "Data or project file")->required();
    verb->add_flag("--average-reciprocals", o->averageReciprocals,
                   "Average each reciprocal pair's U/I (and voltages); all rows stay");
    verb->add_flag("--average-repeats", o->averageRepeats,
                   "Average each repeated pair's U/I (and voltages) and remove the later row");
    verb->add_flag("--json", o->json, "One JSON document on stdout");
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)");
    verb->add_option("--lang", o->lang, "Language of the message texts: en or ru")->check(CLI::IsMember({"en", "ru"}));
    verb->add_option("--reader", o->reader, "Reader: auto or a format name (see 'tesk formats')");
    verb->add_option("--settings", o->settings, "The program's settings file (INI): error criteria for the load");
    verb->callback([o, &action] {
        action = [o] {
            if (!o->averageReciprocals && !o->averageRepeats) {
                std::cerr << "tesk: qc needs --average-reciprocals or --average-repeats\n";
                return static_cast<int>(UsageError);
            }
            const Language lang = o->lang == "ru" ? Language::Russian : Language::English;
            Document doc = readDocument(o->input, o->reader, o->settings);
            std::vector<std::pair<const char*, AveragingResult>> done;
            // Reciprocals first, so a repeated row enters its repeat pair already averaged with its reciprocal.
            if (o->averageReciprocals)
                done.emplace_back("averageReciprocals", AverageReciprocals(doc, lang));
            if (o->averageRepeats)
                done.emplace_back("averageRepeats", AverageRepeats(doc, lang));
            std::string written;
            if (!o->output.empty())
                written = saveDocument(*findFormat("project"), doc, o->output);
            if (o->json) {
                nlohmann::json out = {{"rows", doc.measurements.size()}};
                for (const auto& [key, result] : done)
                    out[key] = averagingJson(result);
                if (!written.empty())
                    out["written"] = written;
                std::cout << out.dump(2) << '\n';
            } else {
                for (const auto& [key, result] : done)
                    std::cout << (key == std::string("averageReciprocals") ? "average reciprocals: "
                                                                           : "average repeats: ")
                              << averagingText(result);
                std::cout << "rows: " << doc.measurements.size() << '\n';
                if (!written.empty())
                    std::cout << "wrote " << written << '\n';
            }
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

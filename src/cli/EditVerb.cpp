// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "cli/JsonOutput.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/ChangeStep.h"
#include "core/model/DisplayState.h"
#include "core/numeric/NumberText.h"
#include "core/quality/DataEditing.h"
#include "core/quality/ShiftReduction.h"

#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace tesk::cli {

namespace {

// Options of the edit verb. CLI11 fills them while it parses, and runEdit reads them only after
// parsing has finished.
struct EditOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    bool removeSelected = false;
    std::optional<int> selectElectrode; ///< 1-based position in the cable set, as the "#" column shows it
    // Must be a key of Roles. The --role check allows only these three names, so Roles.at in
    // runEdit finds every parsed value.
    std::string role = "any";
    bool reduceShifts = false;
    bool json = false;
};

struct HistogramOptions {
    std::string input;
    ReadOptions read;
    int parameter = 1;
    int ipWindow = 0;
    bool json = false;
};

// Turns the --role text into the ElectrodeRole that SelectByElectrode takes.
const std::map<std::string, ElectrodeRole> Roles = {
    {"any", ElectrodeRole::Any}, {"source", ElectrodeRole::Source}, {"receiver", ElectrodeRole::Receiver}};

// Selection first, so "--select-electrode E --remove-selected" removes that electrode's rows.
int runEdit(const EditOptions& o)
{
    // With none of the three actions the verb would only reread the file, so it stops with
    // UsageError before the file is opened.
    if (!o.removeSelected && !o.selectElectrode && !o.reduceShifts) {
        std::cerr << "tesk: edit needs --remove-selected, --select-electrode or --reduce-shifts\n";
        return UsageError;
    }
    Document doc = readDocument(o.input, o.read);
    nlohmann::json out = nlohmann::json::object();
    std::string text;
    if (o.selectElectrode) {
        // Converts the 1-based option into a 0-based cable-set index: --select-electrode 3 gives e
        // = 2. CLI11 already rejects values below 1, so only the upper bound can fail here, as 5
        // does for a set of 4 electrodes.
        const int e = *o.selectElectrode - 1;
        if (e < 0 || e >= static_cast<int>(doc.cableSet.size())) {
            std::cerr << "tesk: " << o.input << ": electrode " << *o.selectElectrode << " is not in the cable set of "
                      << doc.cableSet.size() << " electrodes\n";
            return DataError;
        }
        // Selection is finished as a Values change. The removal below, which drops rows, is
        // finished as a Rows change instead.
        const int selected = SelectByElectrode(doc, e, Roles.at(o.role));
        finishChange(doc, Change::Values);
        out["selected"] = selected;
        text += "selected: " + std::to_string(selected) + '\n';
    }
    // Runs after the selection step, so the rows that --select-electrode has just selected are
    // among those removed.
    if (o.removeSelected) {
        const int removed = RemoveSelected(doc);
        finishChange(doc, Change::Rows);
        out["removed"] = removed;
        text += removedMessage(removed, Language::English) + '\n';
    }
    if (o.reduceShifts) {
        // The factors, electrode and receiver vectors of the result are read in step by the same
        // index k.
        const ShiftReductionResult r = ReduceShifts(doc);
        finishChange(doc, Change::Values);
        nlohmann::json factors = nlohmann::json::array();
        // Electrodes are reported 1-based, the same numbering that --select-electrode takes.
        for (size_t k = 0; k < r.factors.size(); ++k)
            factors.push_back({{"electrode", r.electrode[k] + 1},
                               {"role", r.receiver[k] ? "receiver" : "source"},
                               {"factor", number(r.factors[k])}});
        // The JSON always carries both misfits, and number() writes a non-finite one as null. The
        // text output below shows misfits only when at least one link was found.
        out["reduceShifts"] = {{"links", r.links},
                               {"variables", r.variables},
                               {"misfitBefore", number(r.misfitBefore)},
                               {"misfitAfter", number(r.misfitAfter)},
                               {"factors", factors}};
        text += "links: " + std::to_string(r.links) + ", factors: " + std::to_string(r.variables);
        if (r.links > 0)
            text += ", misfit " + ShortestNumber(r.misfitBefore) + " -> " + ShortestNumber(r.misfitAfter);
        text += '\n';
    }
    // The row count is taken after every requested edit, so it reflects any removal.
    out["rows"] = doc.measurements.size();
    text += "rows: " + std::to_string(doc.measurements.size()) + '\n';
    // Without -o the edits only change what is printed. When -o is given, the file is always
    // written by the project writer, whatever extension the path has.
    if (!o.output.empty()) {
        const std::string written = saveDocument(*findFormat("project"), doc, o.output);
        out["written"] = written;
        text += "wrote " + written + '\n';
    }
    // Prints either the JSON object, indented by 2, or the collected text lines, never both.
    std::cout << (o.json ? out.dump(2) + '\n' : text);
    return Ok;
}

// Reads the file, bins the chosen parameter across all rows, and prints one position and count per
// bar. If the parameter has no value in any row, it reports DataError.
int runHistogram(const HistogramOptions& o)
{
    const Document doc = readDocument(o.input, o.read);
    const ParameterHistogramData h = ParameterHistogram(doc, o.parameter, o.ipWindow);
    if (!h.shown) {
        std::cerr << "tesk: " << o.input << ": parameter " << o.parameter << " has no value in any row\n";
        return DataError;
    }
    if (o.json) {
        nlohmann::json bars = nlohmann::json::array();
        // position and count are read in step by index; each pair forms one bar.
        for (size_t k = 0; k < h.count.size(); ++k)
            bars.push_back({{"position", number(h.position[k])}, {"count", h.count[k]}});
        std::cout << nlohmann::json{{"parameter", o.parameter},
                                    {"logAxis", h.logAxis},
                                    {"values", h.values},
                                    {"skipped", h.skipped},
                                    {"bars", bars}}
                         .dump(2)
                  << '\n';
        return Ok;
    }
    std::cout << "values: " << h.values << (h.logAxis ? ", logarithmic axis" : ", linear axis");
    // Zeros are mentioned only when some were left out of the bins.
    if (h.skipped > 0)
        std::cout << ", " << h.skipped << " zeros left out";
    std::cout << '\n';
    for (size_t k = 0; k < h.count.size(); ++k)
        std::cout << ShortestNumber(h.position[k]) << ' ' << h.count[k] << '\n';
    return Ok;
}

} // namespace

// Registers the edit and histogram subcommands. Each keeps its options in a shared_ptr captured by
// its callback, so they outlive this function. The callback only stores a run in action; the
// caller invokes action later.
void addEditVerbs(CLI::App& app, VerbAction& action)
{
    auto e = std::make_shared<EditOptions>();
    CLI::App* edit = app.add_subcommand(
        "edit", "Edit a file's measurements: select the rows of an electrode, remove the selected rows, reduce level "
                "shifts of electrodes");
    edit->add_option("IN", e->input, "Data or project file")->required();
    edit->add_option("--select-electrode", e->selectElectrode,
                     "Select exactly the rows that use this electrode (its line number in the cable table, from 1)")
        ->check(CLI::PositiveNumber);
    edit->add_option("--role", e->role, "Role of the selecting electrode: any, source or receiver")
        ->capture_default_str()
        ->check(CLI::IsMember({"any", "source", "receiver"}));
    edit->add_flag("--remove-selected", e->removeSelected, "Remove the selected rows (after --select-electrode)");
    edit->add_flag("--reduce-shifts", e->reduceShifts,
                   "Fit a factor per electrode and role to linked rows and correct every row's U/I");
    edit->add_option("-o,--output", e->output, "Project file to write (.qpx)");
    edit->add_flag("--json", e->json, "One JSON document on stdout");
    addReadOptions(edit, e->read);
    // CLI11 calls this only when "edit" was given. It stores the run in action rather than
    // running, so the parsed options are complete when runEdit reads them.
    edit->callback([e, &action] { action = [e] { return runEdit(*e); }; });

    auto h = std::make_shared<HistogramOptions>();
    CLI::App* histogram =
        app.add_subcommand("histogram", "The histogram of a displayed parameter over every row, in 40 bins");
    histogram->add_option("IN", h->input, "Data or project file")->required();
    addParameterOption(histogram, h->parameter);
    // 0 selects the mean; the allowed range ends at col::IpWindowCount.
    histogram->add_option("--ip-window", h->ipWindow, "IP selector for the polarizability parameters (0: the mean)")
        ->capture_default_str()
        ->check(CLI::Range(0, col::IpWindowCount));
    histogram->add_flag("--json", h->json, "One JSON document on stdout");
    addReadOptions(histogram, h->read);
    histogram->callback([h, &action] { action = [h] { return runHistogram(*h); }; });
}

} // namespace tesk::cli

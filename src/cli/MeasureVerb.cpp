// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/formats/FormatRegistry.h"
#include "core/instruments/MeterRun.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace tesk::cli {

namespace {

// Options of the measure verb. rho is optional so that a missing --rho can be told apart from one
// that was given. current starts from MeterSettings' own default.
struct MeasureOptions {
    std::string input;
    std::string output;
    bool simulate = false;
    std::optional<double> rho;
    std::string layers; ///< "RHO1,H1,RHO2"
    double chargeability = 0.0;
    double noisePercent = 0.0;
    std::uint32_t seed = 1;
    std::string grounding; ///< file of "ind ohms" lines
    bool selectAll = false;
    int current = MeterSettings{}.currentItem;
    int stacks = 5;
    bool pause = false;
    std::vector<std::string> answers; ///< to the questions of IN's reader
};

// Rejects NaN, infinities, zero and negative values.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// "RHO1,H1,RHO2" into the earth; false when it is not three positive numbers.
bool parseLayers(const std::string& text, SimulatedEarth& earth)
{
    // The loop condition start <= size lets a trailing empty field reach TryParseNumber. Tracing
    // "100,5,20": the fields are "100", "5", then "20" with comma clamped to 8, after which start
    // is 9 and the loop ends.
    std::vector<double> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        double v = 0;
        if (!TryParseNumber(std::string_view(text).substr(start, comma - start), v) || !positive(v))
            return false;
        values.push_back(v);
        start = comma + 1;
    }
    // Fewer or more than three numbers fail. earth is written only after every check passes, so a
    // failure leaves it unchanged.
    if (values.size() != 3)
        return false;
    earth.rho1 = values[0];
    earth.thickness = values[1];
    earth.rho2 = values[2];
    return true;
}

// The grounding file's "ind ohms" lines onto the cable electrodes of that switch number;
// blank lines and lines starting with "#" are skipped. Throws on a line that is neither.
std::vector<double> readGrounding(const std::string& path, const Document& doc)
{
    // Electrodes that no line names keep 0.0.
    std::vector<double> grounding(doc.cableSet.size(), 0.0);
    const std::string bytes = readFileBytes(path);
    int lineNumber = 0;
    for (std::string_view line : splitLines(bytes)) {
        ++lineNumber;
        const std::vector<std::string> words = SplitWords(line);
        // A line is skipped when it has no words or its first word starts with '#'.
        if (words.empty() || words[0].front() == '#')
            continue;
        const std::string where = path + " line " + std::to_string(lineNumber) + ": ";
        double ind = 0, ohms = 0;
        // The switch number must be a finite whole number, and the resistance must be positive and
        // finite.
        if (words.size() != 2 || !TryParseNumber(words[0], ind) || !TryParseNumber(words[1], ohms) ||
            !std::isfinite(ind) || ind != std::round(ind) || !positive(ohms))
            throw std::runtime_error(where + "expected a switch number and a resistance in ohms");
        bool found = false;
        // Every cable electrode (ext == 0) with that switch number gets the value, and a later
        // line for the same number overwrites it.
        for (std::size_t e = 0; e < doc.cableSet.size(); ++e)
            if (doc.cableSet[e].ext == 0 && doc.cableSet[e].ind == ind) {
                grounding[e] = ohms;
                found = true;
            }
        if (!found)
            throw std::runtime_error(where + "no cable electrode has the switch number " + words[0]);
    }
    return grounding;
}

// Returns the largest finite switch number among cable electrodes, capped at 1e6 before the int
// cast. It starts from 0, so it returns 0 when there is none and ignores negative numbers. Switch
// numbers 1 through 48 give 48.
int switchSizeOf(const Document& doc)
{
    double largest = 0;
    for (const elecrec& e : doc.cableSet)
        if (e.ext == 0 && std::isfinite(e.ind))
            largest = std::max(largest, e.ind);
    return static_cast<int>(std::min(largest, 1.0e6));
}

// Takes a copy, so nth_element can reorder it. For an even count it averages the mid element with
// the largest value below it: {4,1,3,2} gives mid 3 and lower maximum 2, so 2.5. The result has 6
// significant digits, or "*" when empty.
std::string median(std::vector<double> values)
{
    if (values.empty())
        return "*";
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    double m = values[mid];
    if (values.size() % 2 == 0)
        m = (m + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid))) / 2;
    std::ostringstream text;
    text << std::setprecision(6) << m;
    return text.str();
}

} // namespace

// Registers the measure verb. Its action checks every option before reading the file, runs the
// rows on a SimulatedMeter over the described earth, and saves the result as a project.
void addMeasureVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<MeasureOptions>();
    CLI::App* verb = app.add_subcommand(
        "measure", "Run a file's selected protocol rows on the simulated generator and meter, written as a project");
    verb->add_option("IN", o->input, "Project or data file with the protocol")->required();
    verb->add_flag("--simulate", o->simulate, "Use the simulated device (the only device of the command line)");
    CLI::Option* rho = verb->add_option("--rho", o->rho, "Resistivity of a homogeneous earth, ohm m (default 100)");
    // excludes() allows only one earth model, either homogeneous or two-layer.
    verb->add_option("--layers", o->layers, "Two-layer earth: RHO1,H1,RHO2 (ohm m, m, ohm m)")->excludes(rho);
    verb->add_option("--chargeability", o->chargeability, "Chargeability of the earth, % (measured with --pause)");
    verb->add_option("--noise", o->noisePercent, "Relative noise of U/I, % (repeatable for a seed)")
        ->check(CLI::Range(0.0, 100.0));
    verb->add_option("--seed", o->seed, "Seed of the noise");
    verb->add_option("--grounding", o->grounding, "File of \"ind ohms\" lines: grounding resistances (default 500)");
    verb->add_flag("--select-all", o->selectAll, "Select every row first (otherwise the selected rows are measured)");
    verb->add_option("--current", o->current, "Current item 0..16 (2 mA ... 2 A; default 3, 20 mA)")
        ->check(CLI::Range(0, static_cast<int>(meterCurrentItems().size()) - 1));
    verb->add_option("--stacks", o->stacks, "Stacks: 1, 2, 3, 4, 5, 10, 15, 20 or 25 (default 5)")
        ->check(CLI::IsMember({1, 2, 3, 4, 5, 10, 15, 20, 25}));
    verb->add_flag("--pause", o->pause, "Pulses with pauses: the chargeability is measured");
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)")->required();
    addAnswerOption(verb, o->answers);
    verb->callback([o, &action] {
        action = [o] {
            if (!o->simulate) {
                std::cerr << "tesk: measure needs --simulate (the simulated device is the only one)\n";
                return static_cast<int>(UsageError);
            }
            SimulatedEarth earth;
            if (o->rho && !positive(*o->rho)) {
                std::cerr << "tesk: --rho must be a positive resistivity\n";
                return static_cast<int>(UsageError);
            }
            // Equal layer resistivities make the earth homogeneous.
            if (o->rho)
                earth.rho1 = earth.rho2 = *o->rho;
            if (!o->layers.empty() && !parseLayers(o->layers, earth)) {
                std::cerr << "tesk: --layers needs three positive numbers RHO1,H1,RHO2\n";
                return static_cast<int>(UsageError);
            }
            if (!std::isfinite(o->chargeability)) {
                std::cerr << "tesk: --chargeability must be a number\n";
                return static_cast<int>(UsageError);
            }
            // Read with the reader set to "auto" and no settings file; only the --answer texts are
            // passed on.
            Document doc = readDocument(o->input, ReadOptions{"auto", "", o->answers});
            const int switchSize = switchSizeOf(doc);
            // The simulated switch needs at least one cable electrode with a positive switch
            // number.
            if (switchSize < 1) {
                std::cerr << "tesk: no cable electrode of " << o->input << " has a switch number\n";
                return static_cast<int>(DataError);
            }
            earth.chargeability = o->chargeability;
            // The percentage becomes a fraction: --noise 5 gives 0.05.
            earth.noise = o->noisePercent / 100;
            earth.seed = o->seed;
            earth.switchSize = switchSize;
            if (!o->grounding.empty())
                earth.grounding = readGrounding(o->grounding, doc);
            // Without --select-all, the row selection stored in the file is kept.
            if (o->selectAll)
                for (MeasurementRow& row : doc.measurements)
                    row[col::Selected] = 1;

            MeterSettings settings;
            settings.currentItem = o->current;
            const std::vector<std::string>& stackItems = meterStackItems();
            // stackItem is the position of the --stacks text in meterStackItems.
            settings.stackItem = static_cast<int>(
                std::find(stackItems.begin(), stackItems.end(), std::to_string(o->stacks)) - stackItems.begin());
            // With --pause the pulse item is 0, which the help text ties to measuring
            // chargeability; without it the pulse item is 1.
            settings.pulseItem = o->pause ? 0 : 1;
            // order lists every row index in file order, from 0 to n-1.
            std::vector<int> order(doc.measurements.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = static_cast<int>(i);
            std::vector<double> apparent;
            MeterRunHooks hooks;
            // Collects the absolute apparent resistivity of each measured row that got a value,
            // for the median printed at the end.
            hooks.rowMeasured = [&apparent](int, const MeasurementRow& row) {
                if (hasValue(row[col::AppRes]))
                    apparent.push_back(std::fabs(row[col::AppRes]));
            };
            SimulatedMeter device(doc, earth);
            const MeterRunResult run = runProtocol(doc, order, device, settings, device.connect(), "", hooks);
            // The project is written even when no row was measured.
            const std::string written = saveDocument(*findFormat("project"), doc, o->output);
            std::cout << "rows measured: " << run.rowsMeasured << '\n'
                      << "median apparent resistivity: " << median(apparent) << '\n'
                      << "wrote " << written << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

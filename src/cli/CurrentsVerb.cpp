// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/formats/FormatRegistry.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/Currents.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace tesk::cli {

namespace {

// Options of the currents verb. set holds the raw "A,B=I" text and step the number of table
// entries to move.
struct CurrentsOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    std::string set; ///< "A,B=I"
    int step = 0;
    bool selected = false;
};

/// "A,B=I": electrode numbers as the grid shows them ("*" for an absent one)
/// and a current in mA.
struct PairCurrent {
    double a = NoValue, b = NoValue; ///< NoValue stands for "*"
    // The current is in mA, the unit the table is compared in.
    double milliamperes = NoValue;
};

// Returns NoValue for "*", nullopt for empty or unparsable text, and the number otherwise; for
// example, "12" gives 12.
std::optional<double> electrodeNumber(std::string_view text)
{
    if (text == "*")
        return NoValue;
    double v = 0;
    if (text.empty() || !TryParseNumber(text, v))
        return std::nullopt;
    return v;
}

// Splits at the first '=' and, left of it, at the first ','. For example, "3,*=50" gives a = 3, b
// = NoValue and 50 mA. "3,4" (no '=') or "3=50" (no ',') gives nullopt, as does an infinite or NaN
// current.
std::optional<PairCurrent> parsePairCurrent(const std::string& text)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    const std::string_view pair = std::string_view(text).substr(0, eq);
    const size_t comma = pair.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> a = electrodeNumber(pair.substr(0, comma));
    const std::optional<double> b = electrodeNumber(pair.substr(comma + 1));
    double mA = 0;
    if (!a || !b || !TryParseNumber(std::string_view(text).substr(eq + 1), mA) || !std::isfinite(mA))
        return std::nullopt;
    return PairCurrent{*a, *b, mA};
}

// Position of a current in mA in the table, -1 when it is not there.
int currentIndexOf(const Document& doc, double milliamperes)
{
    // Table entries are multiplied by 1000 before the comparison with mA. The tolerance is 1e-9
    // times the larger of 1 and |mA|; for example, 50 mA matches within 5e-8 mA.
    for (size_t i = 0; i < doc.currentsTable.size(); ++i)
        if (std::fabs(doc.currentsTable[i] * 1000 - milliamperes) <= 1e-9 * std::max(1.0, std::fabs(milliamperes)))
            return static_cast<int>(i);
    return -1;
}

// Lists the choices separated by single spaces, or "(empty)" when there are none, for the error
// message.
std::string currentList(const Document& doc)
{
    std::string list;
    for (const std::string& item : sourcePairCurrentChoices(doc))
        list += (list.empty() ? "" : " ") + item;
    return list.empty() ? "(empty)" : list;
}

// The answers the "Ввод тока" window would get: the entries of the given
// electrode numbers, in either order, take the current. Returns the rows changed.
int setPairCurrent(Document& doc, const PairCurrent& wanted, const std::string& setText)
{
    // An unknown current throws before any row is touched.
    const int index = currentIndexOf(doc, wanted.milliamperes);
    if (index < 0)
        throw std::runtime_error("current " + CompactNumber(wanted.milliamperes, 0, true) +
                                 " mA is not in the current table (mA: " + currentList(doc) + ")");
    // Maps a cable-set index to its electrode number. An index outside the cable set, such as -1,
    // gives NoValue, the value "*" parses to.
    auto number = [&doc](int e) {
        return e >= 0 && e < static_cast<int>(doc.cableSet.size()) ? doc.cableSet[static_cast<size_t>(e)].ind : NoValue;
    };
    std::vector<abi> pairs = buildCurrentPairs(doc);
    bool found = false;
    // Every matching pair is changed, not just the first, and A,B matches B,A as well.
    for (abi& p : pairs) {
        const double a = number(p.A), b = number(p.B);
        if ((a == wanted.a && b == wanted.b) || (a == wanted.b && b == wanted.a)) {
            p.currentIndex = index;
            found = true;
        }
    }
    // The error repeats the text before '=' as the user typed it.
    if (!found)
        throw std::runtime_error("no row has the current electrodes " + setText.substr(0, setText.find('=')));
    // The edited pairs are written back, and applyCurrentPairs' result is returned as the count of
    // rows changed.
    return applyCurrentPairs(doc, pairs);
}

} // namespace

void addCurrentsVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<CurrentsOptions>();
    CLI::App* verb = app.add_subcommand("currents", "Set or step the current of protocol rows and write a project");
    verb->add_option("IN", o->input, "Data or project file")->required();
    CLI::Option* set = verb->add_option(
        "--set", o->set, "A,B=I: rows with current electrodes A and B (numbers, either order, * for none) get I mA");
    CLI::Option* step = verb->add_option("--step", o->step, "Move the current of every row by this many table entries");
    CLI::Option* selected = verb->add_flag("--selected", o->selected, "With --step: only the selected rows");
    // --set and --step cannot be combined, and --selected is accepted only with --step.
    set->excludes(step);
    selected->needs(step);
    verb->add_option("-o,--output", o->output, "Project file to write (.qpx)")->required();
    addReadOptions(verb, o->read);
    verb->callback([o, set, step, &action] {
        action = [o, set, step] {
            // At least one of --set and --step is required.
            if (set->count() == 0 && step->count() == 0) {
                std::cerr << "tesk: currents needs --set A,B=I or --step N\n";
                return static_cast<int>(UsageError);
            }
            // A step of 0 would change nothing, so it is rejected.
            if (step->count() > 0 && o->step == 0) {
                std::cerr << "tesk: --step must not be 0\n";
                return static_cast<int>(UsageError);
            }
            std::optional<PairCurrent> pairCurrent;
            // The --set text is parsed before the input is read, so a malformed value fails
            // without touching any file.
            if (set->count() > 0 && !(pairCurrent = parsePairCurrent(o->set))) {
                std::cerr << "tesk: --set takes A,B=I (electrode numbers or *, current in mA), not \"" << o->set
                          << "\"\n";
                return static_cast<int>(UsageError);
            }
            Document doc = readDocument(o->input, o->read);
            int changed = 0;
            if (pairCurrent) {
                changed = setPairCurrent(doc, *pairCurrent, o->set);
            } else if (o->selected) {
                changed = StepSelectedCurrents(doc, o->step);
            } else {
                // Without --selected, the step covers every row index from 0 to the row count
                // minus 1.
                std::vector<int> all(doc.measurements.size());
                for (size_t i = 0; i < all.size(); ++i)
                    all[i] = static_cast<int>(i);
                changed = StepCurrents(doc, all, o->step);
            }
            // The project is written even when no row changed.
            const std::string written = saveDocument(*findFormat("project"), doc, o->output);
            std::cout << "rows changed: " << changed << "\nwrote " << written << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

#include "core/formats/SoundingExport.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace tesk::cli {

namespace {

// Registers the "soundings" sub-command, which regroups one array type's rows into 1-D soundings
// and saves them through the "tlf" format. Pages maps page names to SoundingPage values and serves
// the --page check, the default-page message and the report. The action checks --ab-length, reads
// the document, and opens the export state to learn the first page and whether merging is allowed.
// It fills SoundingOptions from the flags and collects the soundings, both to refuse an empty set
// and to count how many pass the point limit, then saves. An empty collection is a DataError and
// writes no file.
struct SoundingsCliOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    std::string page; ///< empty: the page the export window shows first
    bool swapAbMn = false;
    bool noTransform = false;
    bool forwardReverse = false;
    bool bottom = false;
    std::string abLength = "ALL";
    bool separateDirections = false;
    std::string point = "centre";
    int minPoints = 5;
};

// A std::map keeps its keys sorted, so the --page names are listed as dipole-dipole, pole-dipole,
// pole-pole, symmetric.
const std::map<std::string, SoundingPage> Pages = {{"symmetric", SoundingPage::Symmetric},
                                                   {"pole-dipole", SoundingPage::PoleDipole},
                                                   {"dipole-dipole", SoundingPage::DipoleDipole},
                                                   {"pole-pole", SoundingPage::PolePole}};

// Reverse lookup by value; a page that is not in Pages gives an empty name.
std::string pageName(SoundingPage page)
{
    for (const auto& [name, p] : Pages)
        if (p == page)
            return name;
    return {};
}

} // namespace

void addSoundingsVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<SoundingsCliOptions>();
    CLI::App* verb = app.add_subcommand(
        "soundings", "Regroup one array type's measurements into 1-D soundings and write them as a .tlf file");
    verb->add_option("IN", o->input, "Data or project file")->required();
    verb->add_option("-o,--output", o->output, "Sounding file to write (.tlf is added when missing)")->required();
    // The allowed names are taken from Pages itself, so the check and the later Pages.at lookup
    // cannot disagree.
    std::vector<std::string> pageNames;
    for (const auto& entry : Pages)
        pageNames.push_back(entry.first);
    verb->add_option("--page", o->page,
                     "Array type: symmetric, pole-dipole, dipole-dipole or pole-pole (default: pole-dipole when "
                     "such rows exist, else dipole-dipole, else pole-pole, else symmetric)")
        ->check(CLI::IsMember(pageNames));
    verb->add_flag("--swap-ab-mn", o->swapAbMn, "Symmetric: MN gives the spacing and AB the MN length");
    verb->add_flag("--no-transform", o->noTransform,
                   "Pole-dipole: keep the readings apart instead of merging forward and reverse ones into a "
                   "symmetric reading (merging is on when the data hold both directions)");
    verb->add_flag("--forward-reverse", o->forwardReverse,
                   "Pole-dipole: forward and reverse arrays as separate soundings");
    verb->add_flag("--bottom", o->bottom, "Pole-dipole: bottom (water) measurements, U/I and the water header");
    verb->add_option("--ab-length", o->abLength, "Dipole-dipole: only rows of this AB length, or ALL");
    verb->add_flag("--separate-directions", o->separateDirections,
                   "Dipole-dipole: forward and reverse arrays as separate soundings");
    verb->add_option("--point", o->point, "Dipole-dipole sounding point: ab (AB position) or centre (AB/MN centre)")
        ->check(CLI::IsMember({"ab", "centre"}));
    verb->add_option("--min-points", o->minPoints, "Least number of points a sounding needs to be written (default 5)")
        ->check(CLI::NonNegativeNumber);
    addReadOptions(verb, o->read);
    verb->callback([o, &action] {
        action = [o] {
            // Left empty for ALL; otherwise it holds the single AB length to keep.
            std::optional<double> abLength;
            // The comparison with "ALL" is case-sensitive. Any other text must parse as a number
            // above zero, and !(v > 0.0) also refuses NaN. For example, "0" and "-5" are refused
            // and "12.5" gives 12.5.
            if (o->abLength != "ALL") {
                double v = 0.0;
                if (!TryParseNumber(o->abLength, v) || !(v > 0.0)) {
                    std::cerr << "tesk: soundings --ab-length must be a positive length or ALL, not \"" << o->abLength
                              << "\"\n";
                    return static_cast<int>(UsageError);
                }
                abLength = v;
            }
            const Document doc = readDocument(o->input, o->read);
            const SoundingExportWindow window = openSoundingExport(doc);
            SoundingOptions options;
            // An empty --page takes the window's first page. Otherwise Pages.at cannot throw,
            // because the option check limits --page to its keys.
            options.page = o->page.empty() ? window.firstPage : Pages.at(o->page);
            options.swapAbMn = o->swapAbMn;
            // As in the export window: merging is offered only when both directions exist.
            options.transformToSymmetric = window.transformEnabled && !o->noTransform;
            options.forwardAndReverse = o->forwardReverse;
            options.bottomSystem = o->bottom;
            options.abLength = abLength;
            options.separateDirections = o->separateDirections;
            options.point = o->point == "ab" ? SoundingPoint::AbPosition : SoundingPoint::AbMnCentre;
            options.minPoints = o->minPoints;

            // Collected here only for the empty check and the count; saveDocument is given the
            // same document and options.
            const SoundingSet set = collectSoundings(doc, options);
            if (set.sndgs.empty()) {
                std::cerr << "tesk: " << o->input << ": no " << pageName(options.page) << " sounding in the data\n";
                return static_cast<int>(DataError);
            }
            const std::string path = saveDocument(*findFormat("tlf"), doc, o->output, options);
            // Counts the soundings that soundingWritten accepts under the same minPoints. For
            // example, 12 collected soundings of which 9 have enough points print "9 of 12".
            const auto written = std::count_if(set.sndgs.begin(), set.sndgs.end(),
                                               [&](const sound& s) { return soundingWritten(s, options.minPoints); });
            std::cout << "soundings written: " << written << " of " << set.sndgs.size() << " ("
                      << pageName(options.page) << ")\nwrote " << path << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/PictureOutput.h"
#include "cli/Verbs.h"

#include "core/display/PseudoSectionEngine.h"
#include "core/display/SectionPicture.h"
#include "core/formats/ProjectFile.h"
#include "core/model/DisplayState.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/quality/PairedComparison.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace tesk::cli {

namespace {

// Options of the compare verb. pair selects which comparison is made, and width and panelHeight
// size each of the three stacked panels.
struct CompareOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    std::string pair = "amn-mna";
    std::string second;
    int parameter = 1;
    int profile = 1;
    int ipWindow = 0;
    int levels = 15;
    int width = 900;
    int panelHeight = 300;
};

// One panel drawn as the window would: its nodes, scale, shared limits and overlay flags.
SectionPicture drawPanel(const PairedComparison& c, size_t k, const CompareOptions& o)
{
    // k is 0..2, so panels must hold at least three entries.
    const ComparisonPanel& panel = c.panels[k];
    SectionPictureOptions po;
    po.width = o.width;
    po.height = o.panelHeight;
    po.title = panel.title;
    po.xCaption = panel.xCaption;
    po.yCaption = panel.yCaption;
    PseudoSectionEngine engine;
    engine.settings().levels = o.levels;
    // The node limit is raised to at least one more than the panel's point count. For example,
    // 2000 points lift a smaller limit to 2001.
    engine.settings().nodeLimit = std::max<int>(engine.settings().nodeLimit, static_cast<int>(panel.points.size()) + 1);
    if (c.hideIsolinesAndGrid) {
        engine.settings().isolinesVisible = false;
        engine.settings().gridPointsVisible = false;
    }
    for (const FeedPoint& p : panel.points)
        engine.AddNode(p.x, p.depth, p.value);
    // The engine is first rebuilt with the nodes, then given shared limits and log scale. It is
    // then rebuilt again and its levels computed, in the same order the contour verb uses.
    engine.Rebuild(true);
    // Panels with sharedLimits all use the comparison's userMin and userMax, so equal colours mean
    // equal values across them.
    if (panel.sharedLimits) {
        engine.settings().useUserLimits = true;
        engine.settings().userMin = c.userMin;
        engine.settings().userMax = c.userMax;
    }
    // The warning appears only when log scale was asked for, could not be set, and the panel has
    // points. An empty panel stays silent.
    if (panel.setLogScale && panel.logScale && !engine.setLogScale(true) && !panel.points.empty())
        std::cerr << "tesk: " << panel.title << ": values at or below 0: linear colour scale used\n";
    engine.Rebuild(false);
    engine.ComputeLevels();
    // When the engine cannot draw, a blank panel of the same size carries only a centred title, 14
    // px from its top.
    if (engine.canDraw())
        return drawSection(engine, po);
    // An empty panel still shows its title, as the window does.
    SectionPicture empty;
    empty.width = o.width;
    empty.height = o.panelHeight;
    empty.items.push_back(textItem(o.width / 2.0, 14.0, panel.title.empty() ? "(empty)" : panel.title + " (no section)", 1, 9.0));
    return empty;
}

// Reads the chosen profile into a document, optionally adds a second data set, builds the
// comparison selected by pair, and stacks the three panel pictures into one output.
int runCompare(const CompareOptions& o)
{
    Document doc;
    // Any code other than Ok from reading the profile is returned as is.
    if (const int code = readProfileForPicture(o.input, o.read, o.profile, o.output, doc); code != Ok)
        return code;
    // The second file's bytes are converted to cp1251 text before loadSecondDataSet reads them.
    if (!o.second.empty())
        loadSecondDataSet(doc, fileTextToCp1251(readFileBytes(o.second)), o.second);
    // No main display here: its node count is taken as large, which keeps the overlays on.
    const int mainNodes = 9;
    PairedComparison c;
    // "amn-mna" compares families 1 and 2 and "abmn-mnab" families 3 and 4. Any other accepted
    // value, which is only "amnb-amna", falls to CombineOppositePoles.
    if (o.pair == "amn-mna")
        c = CompareFamilyPair(doc, 1, 2, o.parameter, o.ipWindow, mainNodes);
    else if (o.pair == "abmn-mnab")
        c = CompareFamilyPair(doc, 3, 4, o.parameter, o.ipWindow, mainNodes);
    else if (o.pair == "sets")
        c = CompareDataSets(doc, o.parameter, o.ipWindow, mainNodes);
    else
        c = CombineOppositePoles(doc, mainNodes);
    // Only the first two panels are checked. DataError results when both have no points.
    if (c.panels[0].points.empty() && c.panels[1].points.empty()) {
        std::cerr << "tesk: " << o.input << ": " << c.caption << ": no node to compare on profile " << o.profile
                  << '\n';
        return DataError;
    }
    if (c.skipped > 0)
        std::cerr << "tesk: " << c.skipped << " pole pairs without U/I or with a zero denominator skipped\n";

    // The three panels stacked from top to bottom in one picture.
    SectionPicture all;
    all.width = o.width;
    // The output is three panels high; for example, panelHeight 300 gives 900.
    all.height = 3.0 * o.panelHeight;
    for (size_t k = 0; k < 3; ++k) {
        SectionPicture one = drawPanel(c, k, o);
        // Panel k is moved down by k panel heights. With panelHeight 300, the third panel (k = 2)
        // moves 600 px.
        const double shift = static_cast<double>(k) * o.panelHeight;
        for (PictureItem& item : one.items) {
            // Every point of every item is shifted, then the item is moved into the combined
            // picture.
            for (PicturePoint& p : item.points)
                p.y += shift;
            all.items.push_back(std::move(item));
        }
    }
    writePicture(all, o.output);
    // The summary gives the node count of each panel in top-to-bottom order.
    std::cout << c.caption << ": " << c.panels[0].points.size() << ", " << c.panels[1].points.size() << ", "
              << c.panels[2].points.size() << " nodes\n";
    return Ok;
}

} // namespace

void addCompareVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<CompareOptions>();
    CLI::App* verb = app.add_subcommand(
        "compare", "Draw two pseudo-sections of a line and their difference as three stacked panels");
    verb->add_option("IN", o->input, "Data or project file")->required();
    verb->add_option("-o,--output", o->output, "OUT.svg or OUT.png")->required();
    // IsMember limits pair to the four names, so runCompare's final else branch only sees
    // "amnb-amna".
    verb->add_option("--pair", o->pair,
                     "amn-mna (families 1 and 2), abmn-mnab (families 3 and 4), sets (first and second data "
                     "set) or amnb-amna (pole pairs combined)")
        ->capture_default_str()
        ->check(CLI::IsMember({"amn-mna", "abmn-mnab", "sets", "amnb-amna"}));
    verb->add_option("--second", o->second, "Project file of the repeated survey: the second data set");
    addParameterOption(verb, o->parameter);
    verb->add_option("--profile", o->profile, "Profile 1 ... P")->capture_default_str();
    verb->add_option("--ip-window", o->ipWindow, "IP selector: 0 chargeability, k window k")->check(CLI::Range(0, 30));
    verb->add_option("--levels", o->levels, "Number of isolines N (N + 1 bands)")->check(CLI::Range(1, 200));
    addReadOptions(verb, o->read);
    verb->add_option("--width", o->width, "Picture width in pixels")->check(CLI::Range(200, 20000));
    verb->add_option("--panel-height", o->panelHeight, "Height of each panel in pixels")->check(CLI::Range(150, 20000));
    verb->callback([o, &action] { action = [o] { return runCompare(*o); }; });
}

} // namespace tesk::cli

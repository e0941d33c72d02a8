// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/PictureOutput.h"
#include "cli/Verbs.h"

#include "core/app/FileDispatch.h"
#include "core/display/GraphPicture.h"
#include "core/display/GraphView.h"
#include "core/display/MultiGraph.h"
#include "core/display/PanelRedraw.h"
#include "core/display/PseudoSectionEngine.h"
#include "core/display/PseudoSectionFeed.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/DisplayState.h"
#include "core/model/Messages.h"

#include <iostream>
#include <memory>

namespace tesk::cli {

namespace {

// Registers the "render" sub-command and runs it; the parsed options sit in one shared
// RenderOptions that the stored action reads after parsing. runRender reads the file with the
// chosen profile made active, then hands off to renderScheme or renderGraphs, or builds the
// pseudo-section itself. For that it feeds points into a PseudoSectionEngine, rebuilds it, picks
// the colour scale and computes the levels before drawing. Every path either writes one picture to
// the output path and returns Ok, or returns DataError with one line on stderr when the data give
// nothing to draw.
struct RenderOptions {
    std::string input;
    std::string output;
    ReadOptions read;
    std::string view = "pseudo";
    std::string xyz; ///< also the pseudo-section's nodes as an XYZ file
    int parameter = 1;
    int profile = 1;
    int ipWindow = 0;
    int graphType = 1;
    bool norm = false;
    int levels = 15;
    int width = 900;
    int height = 450;
};

// Uses a fresh default DisplayState, so --parameter and --ip-window do not reach the scheme. A
// plan that does not draw, or that has no points, gives DataError and writes no picture.
int renderScheme(Document& doc, const RenderOptions& o)
{
    DisplayState display;
    const SchemePlan plan = prepareScheme(doc, display, Language::English);
    if (!plan.draw || plan.points.empty()) {
        std::cerr << "tesk: " << o.input << ": no placed measurement on profile " << o.profile << '\n';
        return DataError;
    }
    SchemePictureOptions po;
    po.width = o.width;
    po.height = o.height;
    writePicture(drawSchemePicture(plan, po), o.output);
    return Ok;
}

int renderGraphs(Document& doc, const RenderOptions& o)
{
    DisplayState display;
    display.parameter = parameterAt(o.parameter);
    display.ipSelector = o.ipWindow;
    display.graphType = o.graphType;
    const GraphPlan plan = prepareGraphView(doc, display, FamilyFilter{}, o.graphType, o.norm, true, Language::English);
    // Points are summed over every main curve, so a plan whose curves are all empty counts as
    // nothing to draw even when plan.draw is set.
    size_t points = 0;
    for (const GraphCurve& c : plan.main)
        points += c.points.size();
    if (!plan.draw || points == 0) {
        std::cerr << "tesk: " << o.input << ": parameter " << o.parameter << " gives no graph point on profile "
                  << o.profile << '\n';
        return DataError;
    }
    // The picture's colours do not depend on a run: a fixed seed for the random style.
    const MultiGraph look(1);
    GraphPictureOptions po;
    po.width = o.width;
    po.height = o.height;
    writePicture(drawGraphs(plan, look, po), o.output);
    return Ok;
}

int runRender(const RenderOptions& o)
{
    // Checked before the file is read, because the XYZ nodes come only from the engine that the
    // pseudo path builds.
    if (!o.xyz.empty() && o.view != "pseudo") {
        std::cerr << "tesk: --xyz writes the nodes of the pseudo view only\n";
        return UsageError;
    }
    Document doc;
    // readProfileForPicture has already printed its one-line refusal, so its non-Ok code is passed
    // up unchanged.
    if (const int code = readProfileForPicture(o.input, o.read, o.profile, o.output, doc); code != Ok)
        return code;
    if (o.view == "scheme")
        return renderScheme(doc, o);
    if (o.view == "graphs")
        return renderGraphs(doc, o);
    // The --view check allows only three names, so falling past scheme and graphs means the pseudo
    // view.
    const std::vector<FeedPoint> points = pseudoSectionFeed(doc, o.parameter, o.ipWindow, FamilyFilter{});
    PseudoSectionEngine engine;
    engine.settings().levels = o.levels;
    // The node limit is raised to at least one more than the point count, so every fed point can
    // be added. For example, 500 points and a limit of 300 give 501, while a limit of 1000 is
    // kept.
    engine.settings().nodeLimit = std::max<int>(engine.settings().nodeLimit, static_cast<int>(points.size()) + 1);
    for (const FeedPoint& p : points)
        engine.AddNode(p.x, p.depth, p.value);
    // The engine is rebuilt before the log scale is requested and again after it, and
    // ComputeLevels runs last, so the levels follow whichever scale ends up in force.
    engine.Rebuild(true);
    // When setLogScale refuses, the section is still drawn on the linear scale; only a warning is
    // printed.
    if (isLogColourScale(o.parameter) && !engine.setLogScale(true))
        std::cerr << "tesk: values at or below 0: linear colour scale used\n";
    engine.Rebuild(false);
    engine.ComputeLevels();
    if (!engine.canDraw()) {
        std::cerr << "tesk: " << o.input << ": parameter " << o.parameter << " gives no pseudo-section on profile "
                  << o.profile << " (" << points.size() << " points)\n";
        return DataError;
    }
    SectionPictureOptions po;
    po.width = o.width;
    po.height = o.height;
    // The title is found by its offset from TitlePseudoFirst, so parameter k takes the k-th
    // message after it; for example, parameter 3 gives TitlePseudoFirst + 3.
    po.title = std::string(message(static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + o.parameter),
                                   Language::English));
    // Plot x is a distance from the profile origin; the labels read positions.
    po.xOffset = doc.profiles[static_cast<size_t>(doc.activeProfile)].refX;
    writePicture(drawSection(engine, po), o.output);
    // The XYZ file is written after the picture, from the nodes of the same engine, and the saved
    // path is reported on stderr.
    if (!o.xyz.empty()) {
        const std::vector<XyzPoint> nodes = engine.xyzPoints();
        std::cerr << "wrote " << saveFile(*findFormat("xyz"), o.xyz, XyzOptions{nodes}) << '\n';
    }
    return Ok;
}

} // namespace

void addRenderVerb(CLI::App& app, VerbAction& action)
{
    // Kept in a shared_ptr because both the parse callback and the action it stores use the
    // options after this function returns.
    auto o = std::make_shared<RenderOptions>();
    CLI::App* verb =
        app.add_subcommand("render", "Draw a file's measurements as a pseudo-section, array-scheme or graph picture");
    verb->add_option("IN", o->input, "Data or project file")->required();
    verb->add_option("-o,--output", o->output, "OUT.svg or OUT.png")->required();
    addParameterOption(verb, o->parameter);
    verb->add_option("--view", o->view, "View: pseudo (the pseudo-section), scheme (the array scheme) or graphs")
        ->capture_default_str()
        ->check(CLI::IsMember({"pseudo", "scheme", "graphs"}));
    verb->add_option("--graph-type", o->graphType,
                     "Graphs: 0 levels, 1 transmitters, 2 combined transmitters, 3 receivers, 4 combined receivers")
        ->capture_default_str()
        ->check(CLI::Range(0, GraphTypeCount - 1));
    verb->add_flag("--norm", o->norm, "Graphs of types 2 and 4: normalise each curve to the common level");
    verb->add_option("--profile", o->profile, "Profile 1 ... P")->capture_default_str();
    verb->add_option("--ip-window", o->ipWindow, "IP selector: 0 chargeability, k window k")->check(CLI::Range(0, 30));
    verb->add_option("--levels", o->levels, "Number of isolines N (N + 1 bands)")->check(CLI::Range(1, 200));
    addReadOptions(verb, o->read);
    verb->add_option("--xyz", o->xyz, "Pseudo view: also write the section's nodes as an XYZ file (.dat)");
    verb->add_option("--width", o->width, "Picture width in pixels")->check(CLI::Range(200, 20000));
    verb->add_option("--height", o->height, "Picture height in pixels")->check(CLI::Range(150, 20000));
    // The callback only stores the action when the sub-command is parsed; runRender runs later,
    // when the caller invokes action.
    verb->callback([o, &action] { action = [o] { return runRender(*o); }; });
}

} // namespace tesk::cli

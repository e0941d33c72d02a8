// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/PictureOutput.h"
#include "cli/Verbs.h"

#include "core/display/PseudoSectionEngine.h"
#include "core/display/SectionPicture.h"
#include "core/numeric/FileIo.h"

#include <iostream>
#include <memory>


namespace tesk::cli {

namespace {

// Options of the contour verb. limits is used only when it holds exactly two values, MIN then MAX.
struct ContourOptions {
    std::string input;
    std::string output;
    int levels = 15;
    bool log = false;
    std::vector<double> limits;
    int width = 900;
    int height = 450;
    bool noGrid = false;
    std::string title;
};

int runContour(const ContourOptions& o)
{
    // The output name is checked before the points file is read, so a bad name costs no input
    // work.
    if (std::string problem = pictureOutputProblem(o.output); !problem.empty()) {
        std::cerr << "tesk: " << problem << '\n';
        return UsageError;
    }
    // --levels has no range validator, so values below 1 are rejected here.
    if (o.levels < 1) {
        std::cerr << "tesk: --levels must be at least 1\n";
        return UsageError;
    }
    const std::vector<XyzPoint> points = readXyzPoints(readFileBytes(o.input));
    PseudoSectionEngine engine;
    ContourSettings& s = engine.settings();
    s.levels = o.levels;
    s.gridPointsVisible = !o.noGrid;
    if (o.limits.size() == 2) {
        s.useUserLimits = true;
        s.userMin = o.limits[0];
        s.userMax = o.limits[1];
    }
    // The node list is cleared before adding, so the engine holds only this file's points.
    engine.ClearNodes();
    bool full = false;
    // Every point is offered even after one is refused. The warning then reports how many the
    // engine kept.
    for (const XyzPoint& p : points)
        if (engine.AddNode(p.x, p.y, p.value) != AddNodeResult::Stored)
            full = true;
    if (full)
        std::cerr << "tesk: only the first " << engine.nodes().size() << " points are drawn\n";
    // The first rebuild uses the nodes alone. The log scale is set between the two rebuilds, and
    // levels are computed only after the second.
    engine.Rebuild(true);
    // Log spacing needs positive values, as in the window.
    if (o.log && !engine.setLogScale(true))
        std::cerr << "tesk: log scale needs values above 0; linear levels used\n";
    engine.Rebuild(false);
    engine.ComputeLevels();
    // Fewer than three usable points, or points all on one line, give DataError and no file.
    if (!engine.canDraw()) {
        std::cerr << "tesk: " << o.input << ": the points give no contour picture (fewer than 3 or all on one line)\n";
        return DataError;
    }
    SectionPictureOptions po;
    po.width = o.width;
    po.height = o.height;
    po.title = o.title;
    writePicture(drawSection(engine, po), o.output);
    return Ok;
}

} // namespace

void addContourVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<ContourOptions>();
    CLI::App* verb = app.add_subcommand("contour", "Draw scattered x y value points as a filled contour section");
    verb->add_option("POINTS", o->input, "XYZ file or any text of three numeric columns (x y value)")->required();
    verb->add_option("-o,--output", o->output, "OUT.svg or OUT.png")->required();
    verb->add_option("--levels", o->levels, "Number of isolines N (N + 1 bands)")->capture_default_str();
    verb->add_flag("--log", o->log, "Space the levels logarithmically");
    verb->add_option("--limits", o->limits, "Contour between MIN and MAX")->expected(2);
    verb->add_option("--width", o->width, "Picture width in pixels")->check(CLI::Range(200, 20000));
    verb->add_option("--height", o->height, "Picture height in pixels")->check(CLI::Range(150, 20000));
    verb->add_option("--title", o->title, "Title above the section");
    verb->add_flag("--no-grid", o->noGrid, "Do not mark the points");
    verb->callback([o, &action] { action = [o] { return runContour(*o); }; });
}

} // namespace tesk::cli

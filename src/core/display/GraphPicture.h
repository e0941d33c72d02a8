// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/GraphView.h"
#include "core/display/MultiGraph.h"
#include "core/display/PanelRedraw.h"
#include "core/display/SectionPicture.h"

#include <vector>

namespace tesk {

/// Size and state of a graph-view picture.
struct GraphPictureOptions {
    double width = 900.0;
    double height = 450.0;
    std::vector<bool> curveVisible;        ///< per main curve; missing entries count as visible
    const MultiGraph* twin = nullptr;      ///< look of the twin curves; null: a curve set with the defaults
    double valueMin = 0.0, valueMax = 0.0; ///< a held value range when valueMax > valueMin, else automatic
    double legendMaxWidth = 220.0;         ///< pixels
};

/// The graph view as a picture: value axis logarithmic when plan.logValueAxis (values at or
/// below 0 then left out), curves coloured by RebuildCurves of main (its curveCount taken from
/// the plan), lines broken at breakAfter and clipped to the plot, markers (outline 3 pixels
/// wide for selected rows), the twin curves dotted, a legend of the listed visible curves (as
/// many lines as fit, then a line telling how many more) and the title. Empty when !plan.draw.
SectionPicture drawGraphs(const GraphPlan& plan, const MultiGraph& main, const GraphPictureOptions& options);

/// Size of an array-scheme picture.
struct SchemePictureOptions {
    double width = 900.0;
    double height = 450.0;
    double defaultMarkerSize = 4.0; ///< marker of the rows without an MN-length class, pixels
};

/// The array-scheme view as a picture: open markers (blue for selected rows, red otherwise)
/// at plot x and pseudo-depth, depth growing downwards, labels offset by refX, no legend.
SectionPicture drawSchemePicture(const SchemePlan& plan, const SchemePictureOptions& options);

} // namespace tesk

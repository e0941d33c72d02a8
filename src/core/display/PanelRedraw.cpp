// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/PanelRedraw.h"

#include "core/model/Geometry.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Returns a pointer into doc.profiles, or nullptr when activeProfile is outside the vector (for
// example -1). The pointer stays valid only while doc.profiles is not resized.
const apr* activeProfile(const Document& doc)
{
    if (doc.activeProfile < 0 || doc.activeProfile >= static_cast<int>(doc.profiles.size()))
        return nullptr;
    return &doc.profiles[static_cast<size_t>(doc.activeProfile)];
}

bool canDraw(const Document& doc) { return !doc.cableSet.empty() && !doc.measurements.empty(); }

// A value counts as placed only when it is finite and is not the NoValue marker. Coordinates,
// ranks and selection flags all pass through this test.
bool placed(double v) { return std::isfinite(v) && !isNoValue(v); }

// A fresh row holds NoValue in column 18, which is no selection.
bool isSelected(double flag) { return placed(flag) && flag != 0; }

} // namespace

PseudoSectionPlan preparePseudoSection(Document& doc, DisplayState& display, const FamilyFilter& filter,
                                       Language lang)
{
    PseudoSectionPlan plan;
    const apr* profile = activeProfile(doc);
    if (!canDraw(doc) || !profile)
        return plan;
    plan.draw = true;
    const int parameter = indexOf(display.parameter);
    plan.points = pseudoSectionFeed(doc, parameter, display.ipSelector, filter);
    const int count = static_cast<int>(plan.points.size());
    // The triangles are rebuilt when the display is dirty, the document revision differs from the
    // one last drawn, or the point count changed. For example, a clean display at the same
    // revision with 120 points both times keeps the old triangulation.
    plan.retriangulate = display.dirty || doc.revision != display.drawnRevision || count != display.lastPointCount;
    // The log flag is pushed to the view only when the parameter changed or the previous view was
    // not the pseudo-section (view 1). Otherwise a log setting the user chose stays untouched.
    plan.setLogScale = parameter != display.lastParameter || display.lastView != 1;
    plan.logScale = isLogColourScale(parameter);
    // The title id is TitlePseudoFirst offset by the parameter index, so the title messages must
    // be numbered consecutively in parameter order.
    plan.title = std::string(message(static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + parameter), lang));
    plan.labelOffset = profile->refX;
    plan.xMax = profile->length - profile->startDist;

    // The display state is updated only after a plan is built. An early return leaves it
    // unchanged, so the first call that can draw still sees the old revision and count.
    display.dirty = false;
    display.drawnRevision = doc.revision;
    display.lastParameter = parameter;
    display.lastView = 1;
    display.lastPointCount = count;
    return plan;
}

int schemeMarkerSize(const Document& doc, const MeasurementRow& row)
{
    // The MnClass column holds an index into doc.mnClasses. A negative, out-of-range or unplaced
    // index gives size 0, the default marker. A fractional index is truncated by the cast.
    const double c = row[col::MnClass];
    if (!placed(c) || c < 0 || c >= static_cast<double>(doc.mnClasses.size()))
        return 0;
    const double r = doc.mnClasses[static_cast<size_t>(c)];
    if (!placed(r))
        return 0;
    // For example, rank 2 gives 3 pixels and rank 9 is capped at 7.
    return static_cast<int>(std::min(r + 1.0, 7.0));
}

SchemePlan prepareScheme(Document& doc, DisplayState& display, Language lang)
{
    SchemePlan plan;
    const apr* profile = activeProfile(doc);
    if (!canDraw(doc) || !profile)
        return plan;
    plan.draw = true;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        MeasurementRow& r = doc.measurements[i];
        // Every row is reset to -1 first, so a row of another profile keeps no stale index from an
        // earlier view. selectByClick and selectInRectangle treat -1 as not drawn.
        r[col::PlotPoint] = -1;
        // Rows never placed (no plot x or depth) have nothing to show.
        if (r[col::Profile] != doc.activeProfile || !placed(r[col::PlotX]) || !placed(r[col::PseudoDepth]))
            continue;
        // The row's index equals the position of its point in plan.points.
        r[col::PlotPoint] = static_cast<double>(plan.points.size());
        plan.points.push_back({r[col::PlotX], r[col::PseudoDepth], static_cast<int>(i), isSelected(r[col::Selected]),
                               schemeMarkerSize(doc, r)});
    }
    plan.title = std::string(message(MsgId::TitleScheme, lang));
    plan.labelOffset = profile->refX;
    plan.xMax = profile->length - profile->startDist;
    // View 0 marks the scheme, so the next preparePseudoSection sets the log flag again.
    display.lastView = 0;
    return plan;
}

ClickSelection selectByClick(Document& doc, double x, double depth, int currentRow, bool rightButton)
{
    ClickSelection out;
    const int n = static_cast<int>(doc.measurements.size());
    if (n == 0)
        return out;
    const int start = (currentRow >= 0 && currentRow < n) ? currentRow : 0;
    auto matches = [&](int i) {
        const MeasurementRow& r = doc.measurements[static_cast<size_t>(i)];
        return r[col::PlotPoint] != -1 && std::fabs(r[col::PlotX] - x) < 1e-4 &&
               std::fabs(r[col::PseudoDepth] - depth) < 1e-4;
    };
    for (int k = 0; k < n; ++k) {
        // The search wraps around. For example, with n = 5 and start 3 the rows are visited as 3,
        // 4, 0, 1, 2.
        const int i = (start + k) % n;
        // The left button skips currentRow, so a lone match at currentRow gives row -1. The right
        // button can take currentRow itself.
        if (!matches(i) || (!rightButton && i == currentRow))
            continue;
        out.row = i;
        break;
    }
    if (out.row >= 0 && rightButton) {
        double& flag = doc.measurements[static_cast<size_t>(out.row)][col::Selected];
        // NoValue or 0 becomes 1; any other value becomes 0.
        flag = isSelected(flag) ? 0 : 1;
        out.toggled = true;
    }
    return out;
}

int selectInRectangle(Document& doc, double x0, double y0, double x1, double y1)
{
    // The corners are ordered so that a drag in any direction works. Points lying on an edge are
    // excluded by the strict comparisons below.
    const double xl = std::min(x0, x1), xh = std::max(x0, x1), yl = std::min(y0, y1), yh = std::max(y0, y1);
    int added = 0;
    for (MeasurementRow& r : doc.measurements) {
        const double x = r[col::PlotX], y = r[col::PseudoDepth];
        if (r[col::PlotPoint] == -1 || !placed(r[col::PlotPoint]) || !(x > xl && x < xh && y > yl && y < yh))
            continue;
        // Only rows that were not already selected are counted. Rows already selected are set to 1
        // again without counting.
        if (!isSelected(r[col::Selected]))
            ++added;
        r[col::Selected] = 1;
    }
    return added;
}

std::vector<ElectrodeMark> electrodeMarks(const Document& doc, int row)
{
    std::vector<ElectrodeMark> marks;
    if (row < 0 || row >= static_cast<int>(doc.measurements.size()))
        return marks;
    const MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
    const double profile = r[col::Profile];
    if (!placed(profile))
        return marks;
    const char roles[4] = {'A', 'B', 'M', 'N'};
    for (int k = 0; k < 4; ++k) {
        // Assumes the A, B, M and N columns are consecutive. An electrode index outside the cable
        // set marks an absent electrode and is skipped.
        const int e = r.electrode(col::A + k);
        if (e < 0 || e >= static_cast<int>(doc.cableSet.size()))
            continue;
        const double x = distanceFromProfileOrigin(doc, static_cast<int>(profile), e);
        if (!placed(x))
            continue;
        // The label is the cable-set entry's ind, as a compact number.
        marks.push_back({roles[k], x, CompactNumber(doc.cableSet[static_cast<size_t>(e)].ind, 0, true)});
    }
    return marks;
}

std::string cursorPositionText(double x, double y) { return CompactNumber(x, 0, true) + " " + CompactNumber(y, 0, true); }

} // namespace tesk

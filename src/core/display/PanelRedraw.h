// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/DisplayState.h"
#include "core/display/PseudoSectionFeed.h"
#include "core/model/Document.h"

#include <string>
#include <vector>

namespace tesk {

/// What the display panel draws in the pseudo-section view, decided before drawing.
struct PseudoSectionPlan {
    bool draw = false;           ///< false without a cable set or rows: nothing is drawn
    std::vector<FeedPoint> points;
    bool retriangulate = false;  ///< the point count changed or the display was dirty
    bool setLogScale = false;    ///< the log flag is set (parameter or view changed)
    bool logScale = false;       ///< its value when set
    std::string title;
    std::string xCaption = "X,m";
    std::string yCaption = "sp,m";
    double labelOffset = 0.0;    ///< the active profile's refX
    double xMin = 0.0, xMax = 0.0; ///< horizontal range: 0 ... length - startDist
};

/// Feeds the pseudo-section of the active profile and decides how to redraw it; clears the
/// dirty flag and remembers the parameter, view and point count in display.
PseudoSectionPlan preparePseudoSection(Document& doc, DisplayState& display, const FamilyFilter& filter,
                                       Language lang);

/// A point of the array-scheme view.
struct ArraySchemePoint {
    double x = 0.0;       ///< plot x, column 14
    double depth = 0.0;   ///< pseudo-depth, column 17
    int row = -1;         ///< data row
    bool selected = false; ///< outline blue when selected, red otherwise
    int size = 0;         ///< marker size in pixels, 0 for the default marker
};

/// What the display panel draws in the array-scheme view.
struct SchemePlan {
    bool draw = false;
    std::vector<ArraySchemePoint> points;
    std::string title;
    double labelOffset = 0.0;
    double xMin = 0.0, xMax = 0.0;
};

/// One point per placed row of the active profile (no family filter); column 26 of each row
/// gets its point index, -1 when not drawn. Remembers the view in display.
SchemePlan prepareScheme(Document& doc, DisplayState& display, Language lang);

/// Marker size of a row in the scheme: min(r + 1, 7) with r its MN-length rank, 0 without one.
int schemeMarkerSize(const Document& doc, const MeasurementRow& row);

/// Result of a click on a plotted point.
struct ClickSelection {
    int row = -1;         ///< the row the grid moves to, -1 when no match
    bool toggled = false; ///< its selection flag was toggled
};

/// A click on the plotted point (x, depth): searches the drawn rows (column 26 != -1) within
/// 1e-4 in columns 14 and 17, from currentRow to the end, then from the first row. Left button:
/// the first match that is not currentRow, so repeated clicks cycle. Right button: the first
/// match, whose column 18 is toggled.
ClickSelection selectByClick(Document& doc, double x, double depth, int currentRow, bool rightButton);

/// A rectangle drawn with Alt: every drawn row (column 26 != -1) whose plotted point (columns 14,
/// 17) lies strictly inside gets selection flag 1. Returns how many rows were not selected before.
int selectInRectangle(Document& doc, double x0, double y0, double x1, double y1);

/// An electrode of the current measurement marked on the views.
struct ElectrodeMark {
    char role = 'A';     ///< 'A', 'B', 'M' or 'N'
    double x = 0.0;      ///< distance from the origin of the row's profile
    std::string label;   ///< the electrode's number on the switching unit
    /// Sources (A, B) are drawn red, receivers (M, N) blue.
    bool source() const { return role == 'A' || role == 'B'; }
};

/// The electrodes present in a row, in the order A, B, M, N; empty for a row out of range.
std::vector<ElectrodeMark> electrodeMarks(const Document& doc, int row);

/// Status-bar text of a cursor position: x and y as compact numbers joined by a blank.
std::string cursorPositionText(double x, double y);

} // namespace tesk

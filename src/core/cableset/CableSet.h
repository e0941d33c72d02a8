// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/Document.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Columns of the cable grid in their order. "Y" is hidden for the 2-D survey types.
enum class CableColumn : int { Number = 0, X, Y, Z, Ind, Ext, Elev };
inline constexpr int CableColumnCount = 7;

/// Header text of a cable-grid column ("#", "X", "Y", "Z", "ind", "ext", "elev").
const char* cableColumnTitle(CableColumn c);
/// Width of a cable-grid column in pixels.
int cableColumnWidth(CableColumn c);
/// True when the "Y" column is shown (3-D survey types).
bool cableYShown(const Document& doc);
/// True when a cell of the column may be edited as text ("#" never, "Y" only for
/// the 3-D survey types, "ext" is a check box).
bool cableColumnEditable(const Document& doc, CableColumn c);
/// The column at a displayed position (0-based) when "Y" is shown or hidden.
CableColumn cableColumnAtDisplayed(int displayed, bool yShown);
/// Text of a cable-grid cell: "#" is position + 1; coordinates with one extra
/// decimal (adaptive), "ind" with none; "ext" is "1" or "0".
std::string cableCellText(const Document& doc, int electrode, CableColumn c);
/// Rows drawn in red: an electrode that repeats the number of an earlier one, or
/// its x, y and z all together.
std::vector<bool> repeatedElectrodes(const Document& doc);

/// First number of the cable electrodes: 0 for switching types 0 and 1, 1 for 2 and 3.
int electrodeNumberBase(SwitchingType switchingType);

/// What a cable-set command did: whether the document changed (views must be
/// redone) and the message the caller must show, if any.
struct CableOutcome {
    bool changed = false;
    std::optional<MsgId> message;
};

/// "Create automatically": replaces the cable set by electrodeCount electrodes plus
/// nonCableSourcesPerSide non-cable sources on each side, spacing parsed from the
/// spacing text (no range test), runs the geometry processing and "Set profile".
/// Does nothing while measured data are present (message CloseProject). Rows are
/// kept; with removeLostRows those rowsLostByNewCable counts are removed first.
CableOutcome createCableSet(Document& doc, bool removeLostRows = false);

/// Rows that "Create automatically" would leave naming electrodes the new cable
/// set lacks (0 while measured data are present, as the command refuses then):
/// the question the window asks before it runs.
int rowsLostByNewCable(const Document& doc);

/// The spacing field is entered: savedSpacing := spacing text read in 0.1 ... 500.
void enterSpacing(Document& doc);
/// The Return key in the spacing field with the given text. A valid spacing (0.1 ...
/// 500) scales every step between neighbours by new/saved, the first electrode
/// staying put. Otherwise the saved spacing's text is put back. Measurements are
/// re-placed in both cases. Returns true when the positions changed.
bool rescaleSpacing(Document& doc, std::string_view text);

/// Edit of a text cell of the cable grid. Returns false when the edit is rejected
/// (not a number, a non-whole or disallowed cable-electrode number, a column that
/// cannot be edited); an accepted edit re-runs the geometry processing.
bool validateCableCell(Document& doc, CableColumn c, int electrode, std::string_view text);

/// The "ext" check box of an electrode. When it becomes set, the number becomes at
/// least 1 and, when the protocol has rows, NonSwitchingReceivers is returned.
CableOutcome setElectrodeExt(Document& doc, int electrode, bool ext);

/// Question of a fill-down command: message id and default answer.
struct FillDownQuestion {
    MsgId question = MsgId::IncrementNextRows;
    std::string defaultAnswer;
};
/// Whether a right click on a data cell of the column starts a fill-down, and the
/// question to ask ("X": the spacing, "Y" (3-D only), "Z": "0", "ind": "1").
std::optional<FillDownQuestion> prepareFillDown(const Document& doc, CableColumn c, int electrode);
/// Fill-down with the user's answer: from the electrode to the last, each value is
/// the previous electrode's value plus the increment ("Z" clamped at 0, "ind" by a
/// rounded step and at least 1 for cable electrodes). The first electrode has no
/// predecessor and keeps its value. Returns false when the answer is not a number.
bool applyFillDown(Document& doc, CableColumn c, int electrode, std::string_view answer);
/// Renumbers the cable electrodes in list order from the switching type's base;
/// non-cable electrodes keep their numbers.
void renumberCableElectrodes(Document& doc);
/// Shift + right click on "elev": the elevation becomes the mean of its neighbours.
/// Returns false without a change for the first and the last electrode.
bool averageElevation(Document& doc, int electrode);

/// "c_e_s": cable electrodes, non-cable electrodes, switching type + 1.
std::string protocolName(const Document& doc);

/// Horizontal projection of the positions along the (sloping) cable: xHoriz of
/// every electrode from its x and the elevation differences.
void computeHorizontalPositions(Document& doc);
/// The same projection without touching the cable: one position per electrode.
std::vector<double> horizontalPositions(const elecarray& cable);
/// Horizontal positions for files that give x beside the elevation: the cable's
/// xHoriz when it is the projection of its x over its relief (neighbours' steps
/// agree within 1 %, as a file's own horizontal positions do after the relief
/// check), otherwise the projection worked out anew.
std::vector<double> horizontalPositionsForExport(const elecarray& cable);

/// Colour of a point of the cable chart.
enum class CablePointColour : int { Black = 0, Blue = 1, Red = 2 };
/// Shape of a point of the cable chart.
enum class CablePointShape : int { Circle = 0, DownTriangle = 1, Cross = 2 };

/// One electrode on the cable chart.
struct CablePoint {
    int electrode = -1;
    double x = 0.0;
    double y = 0.0;
    CablePointColour colour = CablePointColour::Black;
    CablePointShape shape = CablePointShape::Circle;
    std::string label; ///< the electrode number
};

/// Everything the cable chart shows, in data coordinates.
struct CableChart {
    std::vector<CablePoint> points; ///< electrodes with finite coordinates, cable order
    double xMin = 0.0, xMax = 1.0;  ///< horizontal axis range
    double yMin = 0.0, yMax = 1.0;  ///< vertical axis range
    bool yInverted = false;         ///< vertical axis runs downwards
};

/// `drawCableChart` without the drawing: the points at horizontal positions worked out from x and elev
/// (Land 2D: horizontal/elev, cross-borehole: x/z, other types: x/y map), colours,
/// shapes, labels and axes. highlight is the electrode drawn red while
/// highlightShown ("Cable table/graph" checked); -1 for none.
CableChart drawCableChart(const Document& doc, int highlight, bool highlightShown);

/// Status-bar text of a cursor position on the cable chart: "x y".
std::string cableCursorText(double x, double y);

/// Right click on an electrode of the chart: toggles its onProfile mark.
bool toggleOnProfile(Document& doc, int electrode);

} // namespace tesk

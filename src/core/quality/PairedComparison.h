// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/PseudoSectionFeed.h"
#include "core/model/Document.h"

#include <array>
#include <string>
#include <vector>

namespace tesk {

/// One of the three panels of the opposite pseudo-sections window.
struct ComparisonPanel {
    std::string title;
    std::string xCaption = "X,m";
    std::string yCaption = "sp,m";
    /// Nodes in the order added; node k (0-based) is node k + 1 of columns 34/36.
    std::vector<FeedPoint> points;
    bool setLogScale = false;  ///< the panel's log data scale is set (else left as it is)
    bool logScale = false;     ///< its value when set
    bool sharedLimits = false; ///< user limits on, from userMin to userMax (panels 1 and 2)
    bool applyRange = false;   ///< the axis ranges below replace automatic scaling
};

/// What a paired comparison hands to the window (and to pictures): caption, three
/// panels, the colour limits that panels 1 and 2 share and the common axis ranges.
struct PairedComparison {
    std::string caption;
    std::array<ComparisonPanel, 3> panels;
    /// Isolines and grid points switched off in all panels (the main panel had < 9 nodes).
    bool hideIsolinesAndGrid = false;
    /// Shared colour limits of panels 1 and 2: the smallest and largest node value of
    /// the non-empty ones; NoValue when both are empty (limits left as they were).
    double userMin = NoValue, userMax = NoValue;
    /// Axis ranges over the nodes of panels 1 and 2; NoValue when both are empty.
    double xMin = NoValue, xMax = NoValue, yMin = NoValue, yMax = NoValue;
    /// Pole pairs left out: a missing U/I, plot place or a zero or infinite denominator.
    int skipped = 0;
};

/// Window caption before any command.
inline constexpr const char* OppositeSectionsCaption = "Встречные псевдоразрезы";

/// Forward against reverse family (f1, f2) = (1, 2) "AMN&&BMN" or (3, 4) "ABMN&&MNAB ":
/// rows of the active profile with family f1 (panel 1) or f2 (panel 2) and a displayed
/// value of the parameter (signed, as it stands). Rows at exactly the same plot x and
/// pseudo-depth (no tolerance) share a node holding the mean of the node and the value:
/// geometric for parameters 0, 1, 2, 8 when both are positive, else arithmetic. Panel 3
/// gets 100 (v1 - v2) / max(|v1|, |v2|, 1e-10) where both panels have a node at exactly the
/// same place. Each row that feeds panel 1 or 2 gets column 34 = its node (from 1) and
/// column 36 = the panel; other rows keep theirs. mainPanelNodes: nodes in the main display.
PairedComparison CompareFamilyPair(Document& doc, int f1, int f2, int parameter, int ipSelector, int mainPanelNodes);

/// "Two data set ": as CompareFamilyPair over every family, panel 1 from DisplayValue and
/// panel 2 from SecondValue. A row in both panels keeps panel 2's columns 34 and 36.
PairedComparison CompareDataSets(Document& doc, int parameter, int ipSelector, int mainPanelNodes);

/// "AMNB&&AMNA": each pole row I (one current electrode absent, pole P_I) is paired with
/// every later row J with the same receiver pair (m, n), pole P_J on the other side of it,
/// pole distances d (in electrode indices, to the nearer receiver) differing by exactly
/// one and |AM - BN| >= 0.001 m. Panel 1 gets |(R_I + R_J) 2 pi / (1/AM - 1/AN - 1/BM +
/// 1/BN)|, panel 2 |(R_I - R_J) 2 pi / (1/AM - 1/AN + 1/BM - 1/BN)|, at x = graph x of I and
/// depth |depth_I + depth_J| / 2, merged by geometric mean. A pair without U/I, without a
/// place or with a zero denominator is skipped and counted. Panel 3 stays empty; columns
/// 34 and 36 and the scale flags are untouched.
PairedComparison CombineOppositePoles(const Document& doc, int mainPanelNodes);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <array>
#include <vector>

namespace tesk {

/// The array-family check boxes of the "Show" group; all shown by default.
/// Family 10 is always drawn, 7 and codes above 10 never.
struct FamilyFilter {
    std::array<bool, 10> shown{true, true, true, true, true, true, true, false, true, true};
    /// True when a row of this family code is drawn.
    bool accepts(double code) const;
};

/// A point of the pseudo-section: plot x, pseudo-depth and the displayed value.
struct FeedPoint {
    double x = 0.0;
    double depth = 0.0;
    double value = 0.0;
};

/// The pseudo-section points of the active profile for a displayed parameter: rows of other
/// profiles, of filtered families and without a value are skipped; rows within 1e-5 in x and
/// depth share a point whose value is the running mean (geometric for resistance-like
/// parameters, arithmetic otherwise). Sets column 26 of every row to its point, -1 when not drawn.
std::vector<FeedPoint> pseudoSectionFeed(Document& doc, int parameter, int ipSelector, const FamilyFilter& filter);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/DisplayState.h"
#include "core/model/Document.h"

namespace tesk {

/// Plot x, graph x, pseudo-depth and source mid-point of a row, then K,
/// synthetic U/I, observed U/I and apparent resistivity (columns 6, 7, 10, 14,
/// 16, 17, 23, 29). U/I and apparent resistivity keep their sign (K is signed).
void PlaceMeasurement(Document& doc, int row);
/// The second half of PlaceMeasurement alone: K, synthetic U/I, observed U/I and
/// apparent resistivity, for a row that is placed again before it is shown.
void PlaceMeasurementValues(Document& doc, int row);
/// Recomputes the profiles, places every row and counts a change of the document.
void refreshAllMeasurements(Document& doc);

/// The IP selector's value that shows the chargeability worked out from the
/// windows (WindowChargeability) instead of the one the file states.
inline constexpr int kWindowChargeabilitySelector = col::IpWindowCount + 1;

/// Value of a displayed parameter for a row; NoValue when an input has none.
/// The polarizability parameters show, by ipSelector: 0 the row's chargeability,
/// k = 1 ... 30 window k, kWindowChargeabilitySelector the window chargeability.
double DisplayValue(const Document& doc, int row, int parameter, int ipSelector);
/// Second-data-set value of a displayed parameter for a row; NoValue when none.
double SecondValue(const Document& doc, int row, int parameter, int ipSelector);

} // namespace tesk

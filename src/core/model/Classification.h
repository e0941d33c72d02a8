// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

namespace tesk {

/// Signed source-receiver spacing (column 31) of one row along its profile.
/// A row with a complete source pair and an incomplete receiver pair keeps its value.
void GetDataSp(const Document& doc, MeasurementRow& row);
/// Spacing, spacing class, MN-length class and level of every row.
void ProcessGeom(Document& doc);
/// ProcessGeom followed by the source and receiver groups.
void classifyMeasurements(Document& doc);

/// MN-length class tolerance search: the class index of each length, the class
/// list (before ranking) and the tolerance that left at most 9 classes.
struct MnClassing {
    std::vector<int> index;
    std::vector<double> classes;
    double tolerance = 0.01;
};
/// First step of the MN-length classes: double the tolerance from 0.01 until at
/// most 9 classes remain.
MnClassing classifyLengths(const std::vector<double>& lengths);

} // namespace tesk

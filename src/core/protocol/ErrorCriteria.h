// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/SettingsValues.h"

namespace tesk
{


/// The "Select datum with" bounds of the "Errors" settings page, as numbers
/// (NoValue when a field is not a number: that bound then rejects nothing).
struct ErrorCriteria {
    double rhoMin = 0.1;      ///< apparent resistivity must exceed this
    double rhoMax = 100000.0; ///< ... and stay below this
    double voltageMin = 0.1;  ///< voltage, mV
    double voltageMax = 3000.0;
    double weightMin = 0.5; ///< a weight below this needs re-measuring
    /// The settings texts read as numbers.
    static ErrorCriteria of(const Settings& settings);
};

/// True when the row must be measured again: with a voltage, U outside
/// (Umin, Umax), apparent resistivity outside (rhoMin, rhoMax) (a missing one
/// counts as too high) or weight below the minimum; with only an apparent
/// resistivity the same without the voltage terms; with neither, false.
bool needsRemeasuring(const MeasurementRow& row, const ErrorCriteria& criteria);

/// The re-measurement test of a row, also stored in its column 22 (1 or 0).
bool GetNewIzmer(Document& doc, int row, const ErrorCriteria& criteria);

} // namespace tesk

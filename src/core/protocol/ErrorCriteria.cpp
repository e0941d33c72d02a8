// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ErrorCriteria.h"

#include "core/model/SettingsValues.h"

namespace tesk
{

namespace
{

// A bound that is not a number never rejects: comparisons with it are skipped.
bool below(double v, double bound)
{
    return hasValue(bound) && v < bound;
}
bool above(double v, double bound)
{
    return hasValue(bound) && v > bound;
}

} // namespace

ErrorCriteria ErrorCriteria::of(const Settings& s)
{
    return {settingNumber(s.rhoMin), settingNumber(s.rhoMax), settingNumber(s.voltageMin), settingNumber(s.voltageMax),
            settingNumber(s.weightMin)};
}

bool needsRemeasuring(const MeasurementRow& r, const ErrorCriteria& c)
{
    const double u = r[col::Voltage];
    const double rho = r[col::AppRes];
    const double w = r[col::Weight];
    if (isNoValue(u) && isNoValue(rho))
        return false;
    if (hasValue(u) && (below(u, c.voltageMin) || above(u, c.voltageMax)))
        return true;
    // A missing apparent resistivity counts as above the upper bound.
    if (isNoValue(rho) || below(rho, c.rhoMin) || above(rho, c.rhoMax))
        return true;
    return hasValue(w) && below(w, c.weightMin);
}

bool GetNewIzmer(Document& doc, int row, const ErrorCriteria& criteria)
{
    MeasurementRow& r = doc.measurements[static_cast<std::size_t>(row)];
    const bool again = needsRemeasuring(r, criteria);
    r[col::Rejected] = again ? 1.0 : 0.0;
    return again;
}

} // namespace tesk

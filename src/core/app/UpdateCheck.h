// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"

#include <string>

namespace tesk {

/// A calendar date as the update check compares it.
struct CalendarDate {
    int year = 0;
    int month = 0; ///< 1 ... 12
    int day = 0;   ///< 1 ... 31
};

/// Day count of the update comparison: year·360 + month·30 + day.
constexpr long long updateDayNumber(CalendarDate d)
{
    return static_cast<long long>(d.year) * 360 + static_cast<long long>(d.month) * 30 + d.day;
}

/// True when the download package is newer than the program file.
constexpr bool isPackageNewer(CalendarDate package, CalendarDate program)
{
    return updateDayNumber(package) > updateDayNumber(program);
}

/// "Last version : " followed by the package's year, month and day, separated by blanks.
std::string lastVersionText(CalendarDate package, Language lang);

} // namespace tesk

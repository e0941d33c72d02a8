// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/UpdateCheck.h"

#include <gtest/gtest.h>

using namespace tesk;

TEST(UpdateCheck, DayNumberRule)
{
    struct Case {
        CalendarDate package, program;
        bool newer;
    };
    const Case cases[] = {
        {{2026, 3, 2}, {2026, 3, 1}, true},
        {{2026, 3, 1}, {2026, 3, 1}, false},
        {{2025, 12, 30}, {2026, 1, 1}, false},
        {{2026, 1, 2}, {2025, 12, 31}, true},
        // Months count 30 days and years 360: 31 December and 1 January are the
        // same day, and so are 31 January and 1 February.
        {{2026, 1, 1}, {2025, 12, 31}, false},
        {{2026, 1, 31}, {2026, 2, 1}, false},
        {{2026, 2, 1}, {2026, 1, 31}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPackageNewer(c.package, c.program), c.newer)
            << c.package.year << "-" << c.package.month << "-" << c.package.day;
    EXPECT_EQ(updateDayNumber({2026, 2, 3}), 2026 * 360 + 2 * 30 + 3);
}

TEST(UpdateCheck, LastVersionText)
{
    EXPECT_EQ(lastVersionText({2024, 11, 5}, Language::English), "Last version : 2024 11 5");
    EXPECT_EQ(lastVersionText({2024, 11, 5}, Language::Russian), "Последняя версия : 2024 11 5");
}

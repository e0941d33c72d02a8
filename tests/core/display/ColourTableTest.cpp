// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ColourTable.h"

#include <gtest/gtest.h>

using namespace tesk;

// Only lines after [Colors] are read. A name may hold spaces, and the numbers may be split by
// commas or blanks. A line without '=' or with fewer than three numbers is dropped, and tokens
// after the third number are ignored. Text with no section header gives an empty table.
TEST(ColourTable, ReadsTheColorsSectionOnly)
{
    const std::string text = "[Other]\r\nIgnored=1 2 3\r\n[Colors]\r\nLight Blue=173,216,230\r\nno equals sign\r\n"
                             "Short=1 2\r\nBlack= 0 0 0 extra 9\r\n";
    const ColourTable t = readAttribIni(text);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].name, "Light Blue");
    EXPECT_EQ(t[0].colour, rgbColour(173, 216, 230));
    EXPECT_EQ(findColour(t, "Black"), rgbColour(0, 0, 0));
    EXPECT_FALSE(findColour(t, "Ignored"));
    EXPECT_TRUE(readAttribIni("Black=0 0 0\n").empty()); // no section
}

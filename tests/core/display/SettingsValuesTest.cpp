// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Values out of range in the display's settings files: refused or clamped where
// they are read, never cast blindly.
#include "core/display/ColourTable.h"
#include "core/display/ContourSettings.h"
#include "core/display/LevelFile.h"

#include <gtest/gtest.h>

using namespace tesk;

TEST(SettingsValues, ContourValuesOutOfRange)
{
    // Colours that are no 24-bit value keep the colour in force; counts, margins
    // and flags are clamped.
    ContourSettings s;
    s.maxContour = rgbColour(1, 2, 3);
    ASSERT_TRUE(LoadSettings(" 2e19 -1 2e7 -5 16777216 16777215 1e12 -1e300 1e300 2.5 7 -3 1e40 0 -1e40 1", s));
    EXPECT_EQ(s.minContour, ContourSettings{}.minContour);
    EXPECT_EQ(s.maxContour, rgbColour(1, 2, 3));
    EXPECT_EQ(s.minIsoline, ContourSettings{}.minIsoline);
    EXPECT_EQ(s.thirdContour, ContourSettings{}.thirdContour);
    EXPECT_EQ(s.twoThirdsContour, 16777215u);
    EXPECT_EQ(s.levels, 1000);
    EXPECT_EQ(s.marginLeft, -10000);
    EXPECT_EQ(s.marginRight, 10000);
    EXPECT_EQ(s.marginTop, 3);
    EXPECT_EQ(s.marginBottom, 7);
    EXPECT_TRUE(s.useUserLimits);
    EXPECT_TRUE(s.isolinesVisible);
    EXPECT_FALSE(s.logScale);
    EXPECT_TRUE(s.gridPointsVisible);
}

TEST(SettingsValues, LevelFlagsAndColourComponents)
{
    const LevelFileData data = parseLevelFile("1 1e300 \"R0 G0 B0\" Solid 0 \"R1 G2 B3\" x\r\n2 -1e300 Black Solid 0 Black x\r\n",
                                              {{"Black", colour::Black}});
    ASSERT_EQ(data.flags.size(), 2u);
    EXPECT_EQ(data.flags[0], 1000000);
    EXPECT_EQ(data.flags[1], -1000000);
    try {
        parseLevelFile("1 1 \"R0 G0 B0\" Solid 0 \"\x1B]0;x\x07" + std::string(200, 'q') + "\" x\r\n", {});
        FAIL() << "read";
    } catch (const LevelFileError& e) {
        const std::string what = e.what();
        EXPECT_LT(what.size(), 160u) << what;
        EXPECT_EQ(what.find('\x1B'), std::string::npos);
        EXPECT_NE(what.find("\\x1B]0;x\\x07"), std::string::npos) << what;
        EXPECT_EQ(e.line(), 1);
    }
    // Components beyond a byte are clamped, not wrapped round.
    const ColourTable table = readAttribIni("[Colors]\nBig=99999999999999999999 -5 300\nDark=256 1 2\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].colour, rgbColour(0, 0, 255));
    EXPECT_EQ(table[1].colour, rgbColour(255, 1, 2));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Palette.h"

#include <gtest/gtest.h>

using namespace tesk;

TEST(Palette, FillRampThroughFourStops)
{
    const auto p = fillPalette(colour::Blue, colour::Green, colour::Yellow, colour::Red);
    ASSERT_EQ(p.size(), 201u);
    EXPECT_EQ(p[0], colour::Blue);
    EXPECT_EQ(p[66], colour::Green);
    EXPECT_EQ(p[133], colour::Yellow);
    EXPECT_EQ(p[200], colour::Red);
    EXPECT_EQ(p[33], rgbColour(0, 64, 128)); // mid-way blue -> green (0,128,0), halves to even
    // Bands take entries round(k * 200 / N), the lowest and highest are the end stops.
    const auto bands = bandColours(p, 3);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0], colour::Blue);
    EXPECT_EQ(bands[1], p[67]);
    EXPECT_EQ(bands[2], p[133]);
    EXPECT_EQ(bands[3], colour::Red);
}

TEST(Palette, IsolineRampAndEntries)
{
    const auto p = isolinePalette(colour::Blue, colour::Red);
    EXPECT_EQ(p[0], colour::Blue);
    EXPECT_EQ(p[200], colour::Red);
    EXPECT_EQ(p[100], rgbColour(128, 0, 128)); // 127.5 goes to the even 128
    const auto iso = isolineColours(p, 4); // entries 0, 40, 80, 120
    ASSERT_EQ(iso.size(), 4u);
    EXPECT_EQ(iso[0], colour::Blue);
    EXPECT_EQ(iso[3], p[120]);
    EXPECT_EQ(redOf(rgbColour(1, 2, 3)), 1);
    EXPECT_EQ(rgbColour(1, 2, 3), 0x030201u); // red in the low byte
}

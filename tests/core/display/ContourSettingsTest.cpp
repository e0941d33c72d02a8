// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ContourSettings.h"

#include <gtest/gtest.h>

using namespace tesk;

// The saved form is a blank-led list of whole numbers in a fixed order. The default object must
// produce exactly this text.
TEST(ContourSettings, DefaultsText)
{
    // Colours with red in the low byte: blue 16711680, red 255, green 32768, yellow 65535.
    EXPECT_EQ(SaveSettings(ContourSettings{}),
              " 16711680 255 16711680 255 32768 65535 15 25 70 1 20 0 1 0 1 1 123456789 123456789");
}

// Saving, loading and saving again must give identical text. The two user limits come back within
// 1e-9 and 1e-12, so the saved form carries enough digits for them.
TEST(ContourSettings, RoundTripAndPartialTexts)
{
    ContourSettings s;
    s.minContour = rgbColour(1, 2, 3);
    s.twoThirdsContour = rgbColour(9, 8, 7);
    s.levels = 7;
    s.marginLeft = 11;
    s.marginRight = 90;
    s.marginTop = 3;
    s.marginBottom = 4;
    s.useUserLimits = true;
    s.isolinesVisible = false;
    s.logScale = true;
    s.gridPointsVisible = false;
    s.userMax = 1234.56789;
    s.userMin = 0.001;
    ContourSettings back;
    ASSERT_TRUE(LoadSettings(SaveSettings(s), back));
    EXPECT_EQ(SaveSettings(back), SaveSettings(s));
    EXPECT_NEAR(back.userMax, 1234.56789, 1e-9);
    EXPECT_NEAR(back.userMin, 0.001, 1e-12);

    // Without the limits the previous limits stay; one limit NoValue resets both.
    ContourSettings keep;
    keep.userMin = 2;
    keep.userMax = 3;
    // Sixteen values and no limits: the seventh token sets levels to 5 and the ninth sets
    // marginRight to 2. The earlier userMin of 2 is kept.
    ASSERT_TRUE(LoadSettings(" 0 0 0 0 0 0 5 1 2 3 4 1 1 1 1 1", keep));
    EXPECT_EQ(keep.levels, 5);
    EXPECT_EQ(keep.marginRight, 2);
    EXPECT_EQ(keep.userMin, 2);
    ASSERT_TRUE(LoadSettings(" 0 0 0 0 0 0 5 1 2 3 4 1 1 1 1 1 123456789 7", keep));
    EXPECT_EQ(keep.userMin, NoValue);
    EXPECT_EQ(keep.userMax, NoValue);

    ContourSettings untouched;
    // Three tokens are too few, so LoadSettings fails. The target's saved text still equals the
    // default text, so no field was half-written.
    EXPECT_FALSE(LoadSettings(" 1 2 3", untouched));
    EXPECT_EQ(SaveSettings(untouched), SaveSettings(ContourSettings{}));
}

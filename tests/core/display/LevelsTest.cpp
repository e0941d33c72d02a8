// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Levels.h"

#include "core/numeric/NoValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tesk;

TEST(Levels, SpacingRoundingAndZeroSnap)
{
    // N = 15 over 0 ... 160: exactly 10, 20 ... 150.
    const std::vector<double> l15 = computeLevels(0, 160, 15, false);
    ASSERT_EQ(l15.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(l15[i], 10.0 * (i + 1));
    // N = 4 over -15 ... 15: -9 -3 3 9, the level between a negative and a positive neighbour is 0;
    // the next one sees the new 0 as its predecessor and stays.
    EXPECT_EQ(computeLevels(-15, 15, 4, false), (std::vector<double>{-9, 0, 3, 9}));
    // Rounding to the decade of the smaller of magnitude and gap: 0 ... 1 in 7 steps of 0.125.
    const std::vector<double> frac = computeLevels(0, 1, 7, false);
    EXPECT_EQ(frac.front(), 0.1);
    EXPECT_EQ(frac[3], 0.5);
    EXPECT_EQ(frac.back(), 0.9);
    EXPECT_TRUE(computeLevels(0, 1, 0, false).empty());
}

TEST(Levels, LogarithmicSpacing)
{
    const std::vector<double> l = computeLevels(10, 1000, 3, true);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_NEAR(l[0], 30, 1e-9); // 31.6 rounded to the decade of its gap
    EXPECT_NEAR(l[1], 100, 1e-9);
    EXPECT_NEAR(l[2], 300, 1e-9);
    // Log asked with lo <= 0 falls back to linear spacing.
    EXPECT_EQ(computeLevels(-10, 30, 3, true), (std::vector<double>{0, 10, 20}));
}

TEST(Levels, NearlyConstantRangeIsWidened)
{
    // Linear: b = 2b, a = a/2 -> 2.5 ... 10.
    const std::vector<double> lin = computeLevels(5, 5 + 1e-8, 4, false);
    EXPECT_NEAR(lin.front(), 4.0, 1e-12);
    EXPECT_NEAR(lin.back(), 9.0, 1e-12);
    // Log: one decade each way -> spaced between 0.5 and 50.
    const std::vector<double> lg = computeLevels(5, 5 + 1e-8, 1, true);
    EXPECT_NEAR(lg[0], 5.0, 1e-12);
    // 1.58, 5, 15.8 before rounding.
    EXPECT_EQ(computeLevels(5, 5 + 1e-8, 3, true), (std::vector<double>{2, 5, 20}));
    // All zero: a = b after widening, b := 1.
    EXPECT_EQ(computeLevels(0, 0, 1, false), (std::vector<double>{0.5}));
}

TEST(ValueRange, UserLimitsAndConstantValues)
{
    struct Case {
        const char* name;
        double dataMin, dataMax;
        bool use;
        double userMin, userMax;
        bool log;
        double lo, hi;
        double userMinAfter, userMaxAfter;
    };
    const Case cases[] = {
        {"ten nodes all 5", 5, 5, false, NoValue, NoValue, false, 0.05, 500, 5, 5},
        {"constant, log", 5, 5, false, NoValue, NoValue, true, 0.05, 500, 5, 5},
        {"constant negative stays ascending", -5, -5, false, NoValue, NoValue, false, -500, -0.05, -5, -5},
        {"user limits with log", 0.3, 40000, true, 10, 1000, true, 10, 1000, 10, 1000},
        {"user minimum <= 0 with log", 2, 80, true, 0, 1000, true, 2, 80, 2, 80},
        {"user minimum <= 0 linear is fine", 2, 80, true, 0, 1000, false, 0, 1000, 0, 1000},
        {"descending user limits", 2, 80, true, 50, 40, false, 2, 80, 2, 80},
        {"unset user minimum", 2, 80, true, NoValue, 40, false, 2, 80, 2, 80},
        {"limits off", 2, 80, false, 10, 40, false, 2, 80, 2, 80},
        // A homogeneous line spans 5 % of its magnitude about its middle, not its noise.
        {"homogeneous line", 99.997, 100.006, false, NoValue, NoValue, false, 100.0015 - 2.50015, 100.0015 + 2.50015,
         100.0015 - 2.50015, 100.0015 + 2.50015},
        {"homogeneous negative line", -100.006, -99.997, false, NoValue, NoValue, false, -100.0015 - 2.50015,
         -100.0015 + 2.50015, -100.0015 - 2.50015, -100.0015 + 2.50015},
        {"5.1 % of the magnitude is kept", 95, 100.1, false, NoValue, NoValue, false, 95, 100.1, 95, 100.1},
        {"narrow user limits are the user's", 2, 80, true, 99.997, 100.006, false, 99.997, 100.006, 99.997, 100.006},
    };
    for (const Case& c : cases) {
        double umin = c.userMin, umax = c.userMax;
        const ValueRange r = valueRange(c.dataMin, c.dataMax, c.use, umin, umax, c.log);
        // Within rounding of the widening arithmetic.
        const auto tol = [](double v) { return 1e-12 * std::max(1.0, std::fabs(v)); };
        EXPECT_NEAR(r.lo, c.lo, tol(c.lo)) << c.name;
        EXPECT_NEAR(r.hi, c.hi, tol(c.hi)) << c.name;
        EXPECT_NEAR(umin, c.userMinAfter, tol(c.userMinAfter)) << c.name;
        EXPECT_NEAR(umax, c.userMaxAfter, tol(c.userMaxAfter)) << c.name;
    }
    // Levels of the constant case spread over 0.05 ... 500 on both scales.
    const std::vector<double> lin = computeLevels(0.05, 500, 15, false);
    EXPECT_NEAR(lin.front(), 30.0, 1e-9);
    const std::vector<double> lg = computeLevels(0.05, 500, 15, true);
    EXPECT_NEAR(lg.front(), 0.09, 1e-12);
    EXPECT_NEAR(lg.back(), 300.0, 1e-9);
}

TEST(ValueRange, LogScaleRefusedWithValuesAtOrBelowZero)
{
    EXPECT_FALSE(logScaleAllowed({-1, 10}, 5));
    EXPECT_FALSE(logScaleAllowed({0, 10}, 5));
    EXPECT_FALSE(logScaleAllowed({1, 10}, 0));
    EXPECT_TRUE(logScaleAllowed({1, 10}, 1));
    EXPECT_TRUE(logScaleAllowed({1, 10}, NoValue));
}

TEST(Levels, NudgingMovesNodesOffLevels)
{
    std::vector<double> values = {10, 20, 25, 0, -30};
    const std::vector<double> levels = {-30, 0, 10, 20};
    EXPECT_EQ(nudgeValues(values, levels), 4);
    EXPECT_EQ(values[0], 10 + 10 / 100000.0 + 1e-20);
    EXPECT_EQ(values[1], 20 + 20 / 100000.0);
    EXPECT_EQ(values[2], 25);
    EXPECT_EQ(values[3], 1e-20);
    EXPECT_EQ(values[4], -30 - 30 / 100000.0);
    for (double v : values)
        for (double L : levels)
            EXPECT_NE(v, L);
}

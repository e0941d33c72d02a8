// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/NoValue.h"
#include "core/numeric/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;

TEST(MedianOf, Cases)
{
    EXPECT_EQ(medianOf({}), NoValue);
    EXPECT_EQ(medianOf({3}), NoValue);
    EXPECT_EQ(medianOf({3, NoValue, NoValue}), NoValue) << "cut at the first NoValue";
    EXPECT_EQ(medianOf({1, 3}), 3) << "upper median";
    EXPECT_EQ(medianOf({5, 1, 3}), 3);
    // 9 values: the two largest are dropped, 7 remain, position 3.
    EXPECT_EQ(medianOf({9, 8, 7, 6, 5, 4, 3, 2, 1}), 4);
    EXPECT_EQ(medianOf({5, 5, 5, 5, 5, 5, 5, 5}), 5);
    EXPECT_EQ(medianOf({2, NAN, 1, 4, 3}), 3) << "NaN sorts last and does not upset the sort";
}

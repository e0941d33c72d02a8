// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/XyzFile.h"

#include <gtest/gtest.h>

using namespace tesk;

// Writing negates y (2 becomes -2, 0 stays 0) and marks that with the "X -Y  Z" header. Each
// number gets 14 decimals, a four-digit exponent and a leading space when it is not negative, and
// each line ends in CRLF.
TEST(XyzFile, WritesHeaderAndNegatedDepth)
{
    const std::vector<XyzPoint> pts = {{1.5, 2, 100}, {-3, 0, -0.25}};
    const std::string text = writeXyzFile(pts);
    EXPECT_EQ(text, "X -Y  Z\r\n"
                    " 1.50000000000000E+0000 -2.00000000000000E+0000  1.00000000000000E+0002\r\n"
                    "-3.00000000000000E+0000  0.00000000000000E+0000 -2.50000000000000E-0001\r\n");
    // The -Y header makes the reader negate y again, so 2 comes back as 2.
    const std::vector<XyzPoint> back = readXyzPoints(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].y, 2.0);
    EXPECT_EQ(back[1].value, -0.25);
}

TEST(XyzFile, ReadsPlainColumns)
{
    const std::vector<XyzPoint> pts = readXyzPoints("x y value\n1 2 3\n4\t5\t6 extra\nbad line\n7,5 8 *\n9 10 11\n");
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].y, 2.0); // no header: not negated
    EXPECT_EQ(pts[1].value, 6.0);
    EXPECT_EQ(pts[2].x, 9.0);
}

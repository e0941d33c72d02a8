// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/TqipFile.h"

#include "core/formats/FormatRegistry.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(TqipFile, TranslatesWindowsAndValues)
{
    // The first T value is the delay before the first window, and the rest are consecutive window
    // widths in ms. So the windows run 10–30, 30–70 and 70–150 ms, with centres 0.02, 0.05 and
    // 0.11 s and widths 0.02, 0.04 and 0.08 s.
    const std::string text = "TQIP export\r\n"
                             "T = 10, 20, 40, 80\r\n"
                             "c1 c2 p1 p2 vp res i sd sp mx ip1 ip2 ip3\r\n"
                             "0 3 1 2 50 -12.5 0.1 2 -3 8 20 10 5\r\n"
                             "0 6 2 4 50 12.5 0.1 2 -3 8 20 10\r\n"; // 12 numbers: still more than 11
    const Document doc = ReadTqipFile(text, {}, "x.dat").document;
    ASSERT_EQ(doc.measurements.size(), 2u);
    ASSERT_EQ(doc.ipWindows.size(), 3u);
    EXPECT_NEAR(doc.ipWindows[0].width, 0.02, 1e-15) << "milliseconds to seconds";
    EXPECT_NEAR(doc.ipWindows[0].centre, 0.02, 1e-15);
    EXPECT_NEAR(doc.ipWindows[2].width, 0.08, 1e-15);
    EXPECT_NEAR(doc.ipWindows[2].centre, 0.11, 1e-15);
    const MeasurementRow* r = nullptr;
    // The row is found by its value, so the check does not depend on the order in which the reader
    // stores rows.
    for (const MeasurementRow& m : doc.measurements)
        if (m[col::AppRes] == -12.5)
            r = &m;
    ASSERT_TRUE(r) << "the apparent resistivity keeps its sign";
    EXPECT_NEAR((*r)[col::Weight], 0.98, 1e-12) << "1 - 0.5 sd / vp";
    // The current 0.1 is stored as 100, a factor of 1000. The IP numbers come out ten times
    // smaller: ip1 20 gives 2 and ip3 5 gives 0.5.
    EXPECT_NEAR((*r)[col::MeasuredCurrent], 100, 1e-12);
    EXPECT_EQ((*r)[col::SP], -3);
    EXPECT_NEAR((*r)[col::ipWindow(1)], 2, 1e-12);
    EXPECT_NEAR((*r)[col::ipWindow(3)], 0.5, 1e-12);
}

TEST(TqipFile, OtherFilesAreNotItsOwn)
{
    // Text without the TQIP header lines is refused with FormatError.
    EXPECT_THROW(ReadTqipFile("Line 1\r\n1.0\r\n1\r\n", {}, "x.dat"), FormatError);
    try {
        // The header lines are present, but the data line has only four numbers. The error reason
        // names 11, the count a data line must exceed.
        ReadTqipFile("tqip\r\nt=1,2\r\nc1 c2 p1 p2\r\n0 3 1 2\r\n", {}, "x.dat");
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(e.reason().find("11"), std::string::npos) << e.what();
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ResultTable.h"

#include "core/formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;

namespace {

// Returns the cable x of the electrode in column c, or NoValue when the row stores -1.
double xOf(const Document& doc, const MeasurementRow& r, int c)
{
    const int e = r.electrode(c);
    return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
}

TEST(ResultTable, RowsByArrayType)
{
    // Positions are scaled by L * ED. The ws row has L 2 and ED 1, so C1 0, C2 3, P1 1 and P2 2
    // land at 0, 6, 2 and 4. The wa row has L 1 and ED 2, so P1 3 and P2 4 land at 6 and 8, C1 2
    // lands at 4, and C2 9 is not placed.
    const std::string text = "Survey 7 table\r\n"
                             "Typ C1 C2 P1 P2 L ED K Result St-dev\r\n"
                             "ws 0 3 1 2 2 1 18.85 -37.7 0.04\r\n"  // four electrodes, scaled by L * ED = 2
                             "wa 2 9 3 4 1 2 18.85 56.55 2\r\n"     // Wenner: no B, weight clamped to 0
                             "xx 0 3 1 2 2 1 18.85 37.7 0.04\r\n"   // unknown type: no row
                             "ws 0 3\r\n"                           // too short
                             "Re1 = 2.5\r\nRe2= 0.5\r\nRe99 = 1\r\n";
    const ReadResult r = ReadResultTable(text, {}, "x.2dm");
    const Document& doc = r.document;
    ASSERT_EQ(doc.measurements.size(), 2u);
    // A table read this way is marked with Universal switching.
    EXPECT_EQ(doc.switchingType, SwitchingType::Universal);
    bool ws = false, wa = false;
    for (const MeasurementRow& m : doc.measurements) {
        // The two rows are told apart by B, since only the ws row has B at x = 6.
        if (xOf(doc, m, col::B) == 6) {
            ws = true;
            EXPECT_EQ(xOf(doc, m, col::A), 0);
            EXPECT_EQ(xOf(doc, m, col::M), 2);
            EXPECT_EQ(xOf(doc, m, col::N), 4);
            EXPECT_NEAR(m[col::ObservedUI], -2.0, 1e-12) << "R / K, sign kept";
            EXPECT_NEAR(m[col::Weight], 0.8, 1e-12) << "1 - sqrt(0.04)";
            EXPECT_EQ(m[col::MeasuredCurrent], 1) << "no iab column";
        } else {
            wa = true;
            EXPECT_EQ(m.electrode(col::A), -1) << "one current electrode";
            EXPECT_EQ(xOf(doc, m, col::B), 4);
            EXPECT_EQ(xOf(doc, m, col::M), 6);
            EXPECT_EQ(xOf(doc, m, col::N), 8);
            // R / K; its sign follows the order the lone current electrode is stored in.
            EXPECT_NEAR(std::fabs(m[col::ObservedUI]), 3.0, 1e-12);
            EXPECT_EQ(m[col::Weight], 0);
        }
    }
    EXPECT_TRUE(ws && wa);
    // There are five electrodes at x 0, 2, 4, 6 and 8. The Re lines give grounding resistances in
    // kOhm by 1-based electrode number.
    ASSERT_EQ(doc.cableSet.size(), 5u);
    EXPECT_EQ(doc.cableSet[0].groundRes, 2500) << "Re1: the first electrode, kOhm to Ohm";
    EXPECT_EQ(doc.cableSet[1].groundRes, 500);
    EXPECT_EQ(doc.cableSet[4].groundRes, 0) << "Re99 names no electrode";
}

// Types and grounding lines are told apart whatever their case.
TEST(ResultTable, CaseOfTypesAndGroundingLines)
{
    // WS and Ws are both read as the ws type. RE1 and rE2 are grounding lines, and x3 is not.
    const std::string text = "Typ C1 C2 P1 P2 K Result\r\n"
                             "WS 0 3 1 2 18.85 37.7\r\n"
                             "Ws 1 4 2 3 18.85 37.7\r\n"
                             "XS 1 4 2 3 18.85 37.7\r\n" // unknown type: no row
                             "RE1 = 1.5\r\nrE2=0.25\r\nx3 = 9\r\n";
    const Document doc = ReadResultTable(text, {}, "x.2dm").document;
    EXPECT_EQ(doc.measurements.size(), 2u);
    ASSERT_EQ(doc.cableSet.size(), 5u);
    EXPECT_EQ(doc.cableSet[0].groundRes, 1500);
    EXPECT_EQ(doc.cableSet[1].groundRes, 250);
    EXPECT_EQ(doc.cableSet[2].groundRes, 0) << "no \"re\" before the \"=\"";
}

TEST(ResultTable, WithoutKTheResultIsApparentResistivity)
{
    // Without a K column, Result goes to AppRes rather than being divided into U/I, and Iab fills
    // the measured current.
    const Document doc = ReadResultTable("C1 C2 P1 P2 Iab Result\r\n0 3 1 2 50 120\r\n", {}, "x.2dm").document;
    ASSERT_EQ(doc.measurements.size(), 1u);
    EXPECT_EQ(doc.measurements[0][col::AppRes], 120);
    EXPECT_EQ(doc.measurements[0][col::MeasuredCurrent], 50);
}

TEST(ResultTable, NotATableIsAnError)
{
    // line is the line number the FormatError must report.
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"no header here\r\n1 2 3\r\n", 0},
        {"Result 1 2\r\nResult C1 P1\r\n", 2},      // a header without data lines
        {"x\r\nC1 C2 Result\r\n0 3 5\r\n", 2},      // no M or N
    };
    for (const Case& c : cases) {
        try {
            ReadResultTable(c.text, {}, "x.2dm");
            FAIL() << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << ": " << e.what();
        }
    }
    // looksLikeResultTable takes the first line naming Result as the header, so Result 5 hides the
    // real header below it.
    EXPECT_FALSE(looksLikeResultTable("Result 5\r\nC1 C2 P1 P2 K Result\r\n"))
        << "the first line naming result is the header";
}

} // namespace

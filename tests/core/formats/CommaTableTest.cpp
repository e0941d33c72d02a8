// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/CommaTable.h"

#include "core/formats/FormatRegistry.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The name field "line one" contains a blank, and i, u and q after it must still be read from
// their own columns; of the three data lines, only the one with every position at 99999 gives no
// row.
TEST(CommaTable, TextFieldsWithBlanksStayOneField)
{
    const std::string text = "a,b,m,n,name,i,u,q\r\n"
                             "0,3,1,2,line one,0.1,-0.5,0.04\r\n"
                             "0,99999,1.25,2,x,0.2,0.5,4\r\n"  // B far away: a pole
                             "99999,99999,99999,99999,v,0.1,0.5,0.04\r\n"; // no position: no row
    const Document doc = ReadCommaTable(text, {}, "x.csv").document;
    ASSERT_EQ(doc.measurements.size(), 2u);
    EXPECT_EQ(doc.switchingType, SwitchingType::Universal);
    int poles = 0;
    for (const MeasurementRow& m : doc.measurements) {
        if (m.electrode(col::A) < 0) {
            ++poles;
            EXPECT_EQ(m[col::Weight], 0) << "1 - sqrt(4) clamped";
            EXPECT_EQ(doc.cableSet[static_cast<size_t>(m.electrode(col::M))].x, 1.25);
        } else {
            EXPECT_NEAR(m[col::ObservedUI], -5, 1e-12) << "u / i after the joined text field";
            EXPECT_EQ(m[col::MeasuredCurrent], 0.1);
            // Weight is 1 − √q: q = 0.04 gives 1 − 0.2 = 0.8, while q = 4 on the pole row gives
            // −1, which is clamped to 0.
            EXPECT_NEAR(m[col::Weight], 0.8, 1e-12);
        }
    }
    EXPECT_EQ(poles, 1);
}

// However many words a text field has, the values after it keep their columns.
TEST(CommaTable, TextFieldsOfManyWords)
{
    // The last name holds commas as well as blanks; each row must still give u / i = −0.5 / 0.1 =
    // −5 and a current of 0.1.
    const char* names[] = {"x", "Mixed / non conventional", "a b c d e f g h i j", "p, q ,r"};
    for (const char* name : names) {
        const std::string text = std::string("a,b,m,n,name,i,u,q\r\n0,3,1,2,") + name + ",0.1,-0.5,0.04\r\n";
        const Document doc = ReadCommaTable(text, {}, "x.csv").document;
        ASSERT_EQ(doc.measurements.size(), 1u) << name;
        EXPECT_NEAR(doc.measurements[0][col::ObservedUI], -5, 1e-12) << name;
        EXPECT_EQ(doc.measurements[0][col::MeasuredCurrent], 0.1) << name;
    }
}

TEST(CommaTable, HeaderWithoutPositionsIsNotATable)
{
    // x and y name no electrode positions, so reading throws FormatError. looksLikeCommaTable also
    // refuses a header whose positions sit beside another table's value names, and it accepts
    // upper-case A, B, M, N.
    EXPECT_THROW(ReadCommaTable("x,y,i,u\r\n1,2,3,4\r\n", {}, "x.csv"), FormatError);
    EXPECT_FALSE(looksLikeCommaTable("time,a,b,m,n,vmn_[mV],iab_[mA]\r\n")) << "another table's value names";
    EXPECT_TRUE(looksLikeCommaTable("A,B,M,N,I,U\r\n"));
}

} // namespace

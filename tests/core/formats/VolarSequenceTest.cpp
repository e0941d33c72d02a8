// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VolarSequence.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {
// The fixed header that every sequence starts with: rule lines of 61 #, a title line and the
// column line TYP A M N B L, each ending in CRLF.
const std::string kHeader = std::string(61, '#') + "\r\n" + std::string(37, ' ') + "TEMAT: abcde270610\r\n" +
                            std::string(61, '#') + "\r\nTYP    A   M   N   B          L\r\n" + std::string(61, '#') +
                            "\r\n";
}

TEST(VolarSequence, SourceLinesWithAndWithoutA)
{
    Document doc = lineDocument(12); // ind = index + 1
    // Each line holds a type, then A M N B as electrode numbers, then 1. The type is WS when A
    // exists and WA when it is absent. An absent M or N is simply left out, so row(10, 11, -1, 8)
    // gives WS 11 9 12 1.
    doc.measurements = {row(0, 1, 2, 3), row(-1, 4, 6, 7), row(-1, 4, -1, 9), row(10, 11, -1, 8)};
    doc.measurements[0][col::Selected] = 0; // written whatever the selection
    std::vector<std::string> warnings;
    EXPECT_EQ(volarSequence(doc, BuildExportRows(doc, col::A, true), &warnings),
              kHeader + "WS 1 3 4 2 1 \r\nWA 5 7 8 1 \r\nWA 5 10 1 \r\nWS 11 9 12 1 \r\n");
    EXPECT_TRUE(warnings.empty());
}

TEST(VolarSequence, RowsWithoutBAreLeftOut)
{
    Document doc = lineDocument(6);
    // The first two rows have no B, so they are dropped and counted together in one warning. Only
    // the last row is written.
    doc.measurements = {row(0, -1, 2, 3), row(-1, -1, 2, 3), row(0, 1, 2, 3)};
    std::vector<std::string> warnings;
    EXPECT_EQ(volarSequence(doc, BuildExportRows(doc, col::A, true), &warnings), kHeader + "WS 1 3 4 2 1 \r\n");
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "2 rows were left out: the VOLAR sequence has no code for an absent B electrode."});
    doc.measurements.clear();
    // A null warnings pointer is accepted.
    EXPECT_EQ(volarSequence(doc, {}, nullptr), kHeader) << "an empty protocol: the header lines only";
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Kelx64Sequence.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

TEST(Kelx64Sequence, CoordinatesOfCableElectrodesThenEveryRowWithZeroForAnAbsentA)
{
    Document doc = lineDocument(5, 2.5);
    doc.cableSet[0].ext = 1; // a non-cable source: no coordinate line, but rows may use it
    doc.cableSet[0].ind = -1;
    doc.cableSet[1].y = 1.234;
    doc.cableSet[1].z = 0.005; // two decimals, rounded as "%.2f" rounds
    doc.cableSet[2].x = -0.5;
    doc.cableSet[3].ind = 30;
    doc.measurements = {row(-1, 1, 2, 3), row(0, 1, 3, 4), row(1, 2, 3, 4)};
    doc.measurements[1][col::Selected] = 0; // written whatever the selection
    std::vector<std::string> warnings;
    const std::string expected = "# X Y Z\r\n"
                                 "1 2.50 1.23 0.01\r\n"
                                 "2 -0.50 0.00 0.00\r\n"
                                 "3 7.50 0.00 0.00\r\n"
                                 "4 10.00 0.00 0.00\r\n"
                                 "# A B M N\r\n"
                                 "1 0 2 3 30\r\n"
                                 "2 -1 2 30 5\r\n"
                                 "3 2 3 30 5\r\n";
    EXPECT_EQ(kelx64Sequence(doc, BuildExportRows(doc, col::A, true), &warnings), expected);
    EXPECT_TRUE(warnings.empty());
}

TEST(Kelx64Sequence, RowsWithoutBMOrNAreLeftOutAndTheRunningNumberGoesOn)
{
    Document doc = lineDocument(6);
    doc.measurements = {row(0, -1, 2, 3), row(-1, 1, 2, 3), row(-1, 1, -1, 3), row(0, 1, 2, -1), row(0, 1, 4, 5)};
    std::vector<std::string> warnings;
    const std::string text = kelx64Sequence(doc, BuildExportRows(doc, col::A, true), &warnings);
    EXPECT_EQ(text.substr(text.find("# A B M N\r\n")), "# A B M N\r\n1 0 2 3 4\r\n2 1 2 5 6\r\n");
    EXPECT_EQ(warnings,
              std::vector<std::string>{
                  "3 rows were left out: the KELx64 sequence has no code for an absent B, M or N electrode."});

    doc.measurements.clear();
    EXPECT_EQ(kelx64Sequence(doc, BuildExportRows(doc, col::A, true), nullptr).substr(text.find("# A B M N")),
              "# A B M N\r\n")
        << "an empty protocol: the header lines only";
}

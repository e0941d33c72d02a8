// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/ElectrodeTable.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;

// The second electrode of a three-electrode fixture line is read column by column: the Number cell
// is one-based ("2" for index 1), the X cell is padded to "2.50", and the Comment cell shows the
// text just stored.
TEST(ElectrodeTableTest, CellsShowPositionCoordinatesAndNumber)
{
    Document doc = test::lineDocument(3, 2.5);
    doc.cableSet[1].z = 1.25;
    doc.cableSet[1].comment = "wet";
    EXPECT_EQ(electrodeTableCellText(doc, 1, ElectrodeTableColumn::Number), "2");
    EXPECT_EQ(electrodeTableCellText(doc, 1, ElectrodeTableColumn::X), "2.50") << "one decimal more than the number needs";
    EXPECT_EQ(electrodeTableCellText(doc, 1, ElectrodeTableColumn::Ind), "2");
    EXPECT_EQ(electrodeTableCellText(doc, 1, ElectrodeTableColumn::Comment), "wet");
    // Index 3 is one past the end of the three electrodes, so the cell text is empty instead of
    // failing.
    EXPECT_EQ(electrodeTableCellText(doc, 3, ElectrodeTableColumn::X), "");
}

// setElectrodeComment stores text and returns true only when the document has at least one
// measurement row and the text differs from the current one. With no rows, a repeat of the same
// text, or index 4 past the four electrodes, it returns false.
TEST(ElectrodeTableTest, CommentIsStoredOnlyWithAProtocol)
{
    Document doc = test::lineDocument(4);
    EXPECT_FALSE(setElectrodeComment(doc, 2, "loose"));
    EXPECT_EQ(doc.cableSet[2].comment, "");
    doc.measurements.push_back(test::row(0, 1, 2, 3));
    EXPECT_TRUE(setElectrodeComment(doc, 2, "loose"));
    EXPECT_EQ(doc.cableSet[2].comment, "loose");
    EXPECT_FALSE(setElectrodeComment(doc, 2, "loose"));
    EXPECT_FALSE(setElectrodeComment(doc, 4, "none"));
}

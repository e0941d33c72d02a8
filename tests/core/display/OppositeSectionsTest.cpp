// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/OppositeSections.h"

#include "core/model/MeasurementRow.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Rows 0, 2 and 3 sit on node 4 of the top panel, row 1 on node 4 of the middle one.
Document sections()
{
    Document doc = test::lineDocument(8);
    for (int i = 0; i < 5; ++i) {
        MeasurementRow r = test::row(i, i + 1, i + 2, i + 3);
        r[col::PairedResult1] = 5;
        r[col::PairedResult2] = i == 1 ? OppositeMiddlePanel : OppositeTopPanel;
        r[col::Selected] = 0;
        doc.measurements.push_back(r);
    }
    doc.measurements[4][col::PairedResult1] = 2;
    return doc;
}

} // namespace

TEST(OppositeSections, LeftClicksStepThroughTheRowsOfANode)
{
    Document doc = sections();
    EXPECT_EQ(rowsAtSectionNode(doc, OppositeTopPanel, 4), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(rowsAtSectionNode(doc, OppositeMiddlePanel, 4), (std::vector<int>{1}));
    EXPECT_TRUE(rowsAtSectionNode(doc, OppositeTopPanel, 0).empty());

    // From elsewhere the first row; then each click the next, round to the first again.
    int current = 4;
    std::vector<int> visited;
    for (int k = 0; k < 4; ++k) {
        const SectionNodeClick c = sectionNodeClick(doc, OppositeTopPanel, 4, current, false);
        EXPECT_FALSE(c.toggled);
        visited.push_back(c.row);
        current = c.row;
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 2, 3, 0}));
    EXPECT_EQ(sectionNodeClick(doc, OppositeTopPanel, 7, 0, false).row, -1) << "a node without rows";
}

TEST(OppositeSections, RightClickTogglesTheFirstRowsFlagKeepingItsLowBits)
{
    Document doc = sections();
    doc.measurements[0][col::Selected] = 0x84; // high bit dropped, low 7 bits kept
    const SectionNodeClick c = sectionNodeClick(doc, OppositeTopPanel, 4, 2, true);
    EXPECT_EQ(c.row, 0);
    EXPECT_TRUE(c.toggled);
    EXPECT_EQ(doc.measurements[0][col::Selected], 0x05);
    sectionNodeClick(doc, OppositeTopPanel, 4, 2, true);
    EXPECT_EQ(doc.measurements[0][col::Selected], 0x04);
}

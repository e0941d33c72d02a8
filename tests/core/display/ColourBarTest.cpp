// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ColourBar.h"

#include <gtest/gtest.h>

using namespace tesk;

TEST(ColourBar, CellsTicksAndLabels)
{
    const std::vector<double> levels = {0.25, 0.5, 0.75};
    const std::vector<ColourRef> fill = {1, 2, 3, 4};
    const std::vector<ColourRef> iso = {7, 8, 9};
    const ColourBarModel m = colourBarModel(levels, fill, iso, 500, 20, 220, 10);
    EXPECT_EQ(m.left, 510);
    EXPECT_EQ(m.right, 525);
    EXPECT_EQ(m.labelX, 531);
    ASSERT_EQ(m.cells.size(), 4u);
    EXPECT_EQ(m.cells[0].bottom, 220); // band 0 at the bottom
    EXPECT_EQ(m.cells[3].top, 20);     // highest band on top
    EXPECT_EQ(m.cells[3].colour, 4u);
    ASSERT_EQ(m.ticks.size(), 3u);
    EXPECT_EQ(m.ticks[0].y, 170);
    EXPECT_EQ(m.ticks[2].colour, 9u);
    EXPECT_EQ(m.ticks[1].text, "0.5"); // one decimal: the gap 0.25 has its first digit there
}

TEST(ColourBar, LabelDecimalsAndZero)
{
    struct Case {
        std::vector<double> levels;
        size_t i;
        const char* text;
    };
    const Case cases[] = {
        {{10, 20, 30}, 1, "20"},
        {{0.001, 0.002}, 0, "0.001"},
        {{-9, 0, 3}, 1, "0"},
        {{100, 100.5}, 1, "100.5"}, // the gap decides
        {{1500, 2500}, 1, "2500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelLabel(c.levels, c.i), c.text);
}

TEST(ColourBar, OverlappingLabelsAreSkipped)
{
    std::vector<double> levels;
    for (int i = 1; i <= 19; ++i)
        levels.push_back(i);
    const std::vector<ColourRef> fill(20, 0), iso(19, 0);
    // 20 cells over 100 pixels: 5 pixels apart, labels 12 high: every third one shows.
    const ColourBarModel m = colourBarModel(levels, fill, iso, 0, 0, 100, 12);
    std::vector<size_t> shown;
    for (size_t i = 0; i < m.ticks.size(); ++i)
        if (m.ticks[i].labelShown)
            shown.push_back(i);
    EXPECT_EQ(shown, (std::vector<size_t>{0, 3, 6, 9, 12, 15, 18}));
}

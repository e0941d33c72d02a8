// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/PseudoSectionEngine.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace tesk;

namespace {

// A small section: 3 levels of 6 nodes, value = x * 10 + depth.
void addSection(PseudoSectionEngine& e)
{
    // Clearing first lets the helper reset an engine that already holds nodes.
    e.ClearNodes();
    // Eighteen nodes, with values from 6 (x 0.5, depth 1) to 68 (x 6.5, depth 3).
    for (int l = 1; l <= 3; ++l)
        for (int i = 0; i < 6; ++i)
            e.AddNode(i + 0.5 * l, l, 10.0 * (i + 0.5 * l) + l);
}

} // namespace

TEST(PseudoSectionEngine, NodeLimitReportsOnceThenDrops)
{
    PseudoSectionEngine e;
    // With a limit of 4 the fourth node is still stored but reported as LimitReached, and later
    // nodes are dropped.
    e.settings().nodeLimit = 4;
    EXPECT_EQ(e.AddNode(0, 0, 1), AddNodeResult::Stored);
    EXPECT_EQ(e.AddNode(1, 0, 2.5), AddNodeResult::Stored);
    EXPECT_EQ(e.AddNode(0, 1, 3), AddNodeResult::Stored);
    EXPECT_EQ(e.AddNode(1, 1, 4), AddNodeResult::LimitReached);
    EXPECT_EQ(e.AddNode(2, 2, 5), AddNodeResult::Dropped);
    ASSERT_EQ(e.nodes().size(), 4u);
    // Each node keeps its value as a text label, here 2.5.
    EXPECT_EQ(e.nodes()[1].label, "2.5");
    e.ClearNodes();
    EXPECT_TRUE(e.nodes().empty());
    // The default holds far more than the old fixed store.
    PseudoSectionEngine big;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(big.AddNode(i % 100, i / 100, i), AddNodeResult::Stored);
}

TEST(PseudoSectionEngine, RebuildLevelsAndNudging)
{
    PseudoSectionEngine e;
    addSection(e);
    e.AddNode(20, 5, 60); // range 6 ... 68, N = 5: 16.3 26.7 37 47.3 57.7 rounded to 20 ... 60
    e.settings().levels = 5;
    // Rebuild(true) triangulates and records the data range; ComputeLevels is called separately
    // afterwards.
    e.Rebuild(true);
    EXPECT_GT(e.triangles().size(), 10u);
    EXPECT_EQ(e.dataMin(), 6.0);
    EXPECT_EQ(e.dataMax(), 68.0);
    // Without user limits the user fields take the data range.
    EXPECT_EQ(e.settings().userMin, 6.0);
    EXPECT_EQ(e.settings().userMax, 68.0);
    e.ComputeLevels();
    EXPECT_EQ(e.levels(), (std::vector<double>{20, 30, 40, 50, 60}));
    // The node of value 60 lay on level 60, so it is raised by 60 / 100000 plus 1e-20, and no node
    // value equals a level afterwards.
    EXPECT_EQ(e.nodes().back().value, 60 + 60 / 100000.0 + 1e-20); // lay on a level: nudged
    // N levels give N + 1 fill colours and N isoline colours.
    EXPECT_EQ(e.fillColours().size(), 6u);
    EXPECT_EQ(e.isolineColours().size(), 5u);
    for (const dVertex3d& n : e.nodes())
        for (double L : e.levels())
            EXPECT_NE(n.value, L);
    EXPECT_TRUE(e.canDraw());
    EXPECT_GT(e.bands().size(), e.triangles().size());
    // One isoline per level while isolines are visible.
    EXPECT_EQ(e.isolines().size(), 5u);
    e.settings().isolinesVisible = false;
    EXPECT_TRUE(e.isolines().empty());
}

TEST(PseudoSectionEngine, UserLimitsLogScaleAndRefusal)
{
    PseudoSectionEngine e;
    addSection(e);
    e.Rebuild(true);
    // Log spacing of 3 levels between 10 and 1000 gives 10^1.5, 10^2 and 10^2.5, about 31.6, 100
    // and 316, rounded to 30, 100 and 300.
    e.settings().useUserLimits = true;
    e.settings().userMin = 10;
    e.settings().userMax = 1000;
    // setLogScale reports whether the scale was accepted; the positive user minimum allows it.
    EXPECT_TRUE(e.setLogScale(true));
    e.settings().levels = 3;
    e.Rebuild(false);
    e.ComputeLevels();
    EXPECT_EQ(e.levels(), (std::vector<double>{30, 100, 300}));
    // A value <= 0 sets the effective minimum: log scale cannot be switched on.
    e.settings().useUserLimits = false;
    // After Rebuild(false) the value -4 is in the data range and, without user limits, is the
    // effective minimum, so switching log scale on is refused.
    e.setNodeValue(0, -4);
    e.setLogScale(false);
    e.Rebuild(false);
    EXPECT_FALSE(e.setLogScale(true));
    EXPECT_FALSE(e.settings().logScale);
}

TEST(PseudoSectionEngine, CollinearOrFewNodesDrawNothing)
{
    PseudoSectionEngine e;
    // Ten nodes at one depth are collinear, so there is no triangle, no level and nothing to draw.
    for (int i = 0; i < 10; ++i)
        e.AddNode(i, 2.0, i);
    e.Rebuild(true);
    e.ComputeLevels();
    EXPECT_TRUE(e.triangles().empty());
    EXPECT_TRUE(e.levels().empty());
    EXPECT_FALSE(e.canDraw());
    EXPECT_TRUE(e.bands().size() == 0 && e.isolines().empty());
    // Two nodes cannot form a triangle.
    PseudoSectionEngine two;
    two.AddNode(0, 0, 1);
    two.AddNode(1, 1, 2);
    two.Rebuild(true);
    EXPECT_FALSE(two.canDraw());
}

TEST(PseudoSectionEngine, LevelFileNeedsTheColourTable)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesk_engine_lvl";
    std::filesystem::create_directories(dir);
    const std::string lvl = (dir / "a.lvl").string();
    // Two levels, 25 and 45, with colours given by name or as quoted RGB text; the names need the
    // colour table.
    writeFileAtomically(lvl, "LVL\r\n25 1 Black x 0 \"R0 G255 B0\" x\r\n45 0 Black x 0 Black x\r\n");
    PseudoSectionEngine e;
    addSection(e);
    e.settings().levelFile = lvl;
    e.Rebuild(true);
    e.ComputeLevels();
    EXPECT_FALSE(e.usingLevelFile()); // no "attrib.ini": level files are not used
    // Without the table the computed levels are used, here 15 of them.
    EXPECT_EQ(e.levels().size(), 15u);
    e.setColourTable({{"Black", rgbColour(0, 0, 0)}}, true);
    e.ComputeLevels();
    ASSERT_TRUE(e.usingLevelFile());
    EXPECT_EQ(e.levels(), (std::vector<double>{25, 45}));
    // Two levels from the file give three fill colours.
    EXPECT_EQ(e.fillColours().size(), 3u);
    ASSERT_EQ(e.isolines().size(), 1u); // the second level's flag is 0
    EXPECT_EQ(e.isolines()[0].level, 0);
    // A broken file falls back to computed levels and says why.
    writeFileAtomically(lvl, "25 1 Purple x 0 Black x\r\n");
    e.ComputeLevels();
    EXPECT_FALSE(e.usingLevelFile());
    EXPECT_NE(e.levelFileError().find("Purple"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(PseudoSectionEngine, LogAxisTransformAndXyz)
{
    PseudoSectionEngine e;
    e.AddNode(10, 1, 5);
    e.AddNode(100, 2, 6);
    e.AddNode(1000, 4, 7);
    // A base-10 log x axis replaces each x with its logarithm, 100 becoming 2, and keeps the
    // original in xOrig; the linear y axis leaves y unchanged.
    e.setAxisScales({true, 10}, {false, 10});
    EXPECT_DOUBLE_EQ(e.nodes()[1].x, 2.0);
    EXPECT_EQ(e.nodes()[1].xOrig, 100.0);
    EXPECT_EQ(e.nodes()[2].y, 4.0);
    // The XYZ text carries the transformed x, so 1000 comes back as 3.
    const std::vector<XyzPoint> back = readXyzPoints(e.xyzText());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_DOUBLE_EQ(back[2].x, 3.0);
    EXPECT_DOUBLE_EQ(back[2].y, 4.0);
}

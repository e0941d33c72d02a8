// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/UndoRing.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;

TEST(UndoRing, NothingToUndoWithOneSnapshotOrEmptyCable)
{
    UndoRing ring;
    ring.clearUndo();
    Document empty;
    EXPECT_FALSE(ring.takeSnapshot(empty));
    Document doc = test::lineDocument(4);
    EXPECT_TRUE(ring.takeSnapshot(doc));
    EXPECT_FALSE(ring.takeSnapshot(doc)) << "unchanged";
    doc.cableSet[0].x = 9;
    EXPECT_FALSE(ring.undo(doc)) << "the only snapshot has no predecessor";
    EXPECT_EQ(doc.cableSet[0].x, 9);
}

TEST(UndoRing, OnlyComparedFieldsCount)
{
    UndoRing ring;
    Document doc = test::lineDocument(4);
    doc.measurements = {test::row(0, 1, 2, 3)};
    ring.takeSnapshot(doc);
    doc.cableSet[1].z = 3;                 // depth is not compared
    doc.measurements[0][col::Selected] = 1; // nor the selection flag
    doc.measurements[0][col::K] = 5;
    EXPECT_FALSE(ring.takeSnapshot(doc));
    doc.measurements[0][col::ObservedUI] = 2;
    EXPECT_TRUE(ring.takeSnapshot(doc));
    EXPECT_EQ(ring.snapshots()[1].cableSet[1].z, 3) << "captured with the next real change";
}

TEST(UndoRing, WalksBackAndOverwritesOldestWithoutLooping)
{
    UndoRing ring;
    Document doc = test::lineDocument(4);
    for (int g = 1; g <= 22; ++g) {
        doc.cableSet[0].x = g;
        ASSERT_TRUE(ring.takeSnapshot(doc));
    }
    EXPECT_EQ(ring.snapshots()[0].stamp, 22) << "the 22nd snapshot overwrites generation 1";
    int steps = 0;
    while (ring.undo(doc)) {
        ++steps;
        EXPECT_EQ(doc.cableSet[0].x, 22 - steps);
    }
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(doc.cableSet[0].x, 2);
    // After an undo the restored snapshot is the newest: no snapshot until a change.
    EXPECT_FALSE(ring.takeSnapshot(doc));
    doc.cableSet[0].x = 100;
    EXPECT_TRUE(ring.takeSnapshot(doc));
    EXPECT_TRUE(ring.undo(doc));
    EXPECT_EQ(doc.cableSet[0].x, 2);
}

// A command's step holds even when it touched only columns the timer does not
// compare (a current index); redo walks forward again until a new step is taken.
TEST(UndoRing, EveryPushedStepUndoesAloneAndRedoes)
{
    UndoRing ring;
    Document doc = test::lineDocument(4);
    doc.measurements = {test::row(0, 1, 2, 3)};
    doc.measurements[0][col::Current] = 1;
    ASSERT_TRUE(ring.pushSnapshot(doc));
    doc.measurements[0][col::Current] = 2; // the current alone
    ASSERT_TRUE(ring.pushSnapshot(doc));
    doc.measurements[0][col::ObservedUI] = 7;
    ASSERT_TRUE(ring.pushSnapshot(doc));
    EXPECT_FALSE(ring.canRedo());

    ASSERT_TRUE(ring.undo(doc));
    EXPECT_EQ(doc.measurements[0][col::Current], 2) << "one step back: only the U/I edit is undone";
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], NoValue);
    ASSERT_TRUE(ring.undo(doc));
    EXPECT_EQ(doc.measurements[0][col::Current], 1);
    EXPECT_FALSE(ring.undo(doc));

    ASSERT_TRUE(ring.redo(doc));
    EXPECT_EQ(doc.measurements[0][col::Current], 2);
    ASSERT_TRUE(ring.redo(doc));
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], 7);
    EXPECT_FALSE(ring.redo(doc));
    // Undo and redo again along the same chain.
    ASSERT_TRUE(ring.undo(doc));
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], NoValue);

    // A new step forgets what could be redone.
    doc.measurements[0][col::Current] = 3;
    ring.pushSnapshot(doc);
    EXPECT_FALSE(ring.canRedo());
    EXPECT_FALSE(ring.redo(doc));
    EXPECT_EQ(doc.measurements[0][col::Current], 3);
    ASSERT_TRUE(ring.undo(doc));
    EXPECT_EQ(doc.measurements[0][col::Current], 2);
}

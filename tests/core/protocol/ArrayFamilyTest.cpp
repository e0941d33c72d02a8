// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ArrayFamily.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

// Each case gives the electrode indices of A, B, M and N on a 12-electrode line at 5 m and the
// expected family code; in this table every layout that fits no rule expects 0.
TEST(ClassifyArrayFamily, EveryRule)
{
    // Electrodes 0 ... 11 at 5 m; positions along the profile are 5 * index.
    const Document doc = lineDocument(12, 5.0);
    struct Case {
        const char* name;
        // An index of -1 marks an unused electrode, which is how the pole layouts are written.
        int A, B, M, N;
        int family;
    };
    const Case cases[] = {
        {"pole-pole, source first", -1, 2, -1, 5, 8},
        {"pole-pole, source beyond the receiver", -1, 7, -1, 3, 9},
        {"pole-pole not in normal form", 7, -1, 3, -1, 9},
        {"pole-dipole, source before MN", -1, 1, 3, 4, 1},
        {"pole-dipole, source after MN", -1, 8, 3, 4, 2},
        {"pole-dipole, source between M and N", -1, 4, 3, 5, 0},
        {"Wenner alpha", 0, 9, 3, 6, 5},
        {"symmetric dipole pair (generated as dipole-dipole)", 2, 3, 1, 4, 5},
        {"gradient, AB = 9 MN", 0, 9, 2, 3, 6},
        {"AB = 5 MN is not gradient, ratio above 3", 0, 5, 6, 7, 0},
        {"dipole-dipole", 0, 1, 2, 3, 3},
        {"dipole-dipole with AB = 3 MN", 0, 3, 4, 5, 3},
        {"dipole-dipole with AB = 4 MN", 0, 4, 5, 6, 0},
        {"receiver dipole first", 5, 6, 0, 1, 4},
        {"overlapping dipoles", 0, 2, 1, 4, 0},
        {"both sources and one receiver", 0, 1, -1, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyArrayFamily(doc, row(c.A, c.B, c.M, c.N)), c.family) << c.name;
}

TEST(ClassifyArrayFamily, UsesDistancesAlongTheRowsProfile)
{
    // An irregular line: the Wenner test is on real positions within 1 mm, and
    // the second profile starts at the far end, so AM becomes MA there.
    Document doc = lineDocument(6, 1.0);
    // Electrodes 2 and 3 are moved 0.4 mm to the right and electrode 5 stands at 10 m, so the
    // spacings are no longer equal.
    const double x[] = {0, 1, 2.0004, 3.0004, 4, 10};
    for (size_t i = 0; i < 6; ++i)
        doc.cableSet[i].x = x[i];
    apr reversed;
    reversed.electrodes = {5};
    doc.profiles.push_back(reversed);
    // The profiles are recomputed after the positions and the second profile are set, and before
    // any row is classified.
    recomputeProfiles(doc);

    // A at 0 and B at 10 against M at 2.0004 and N at 3.0004: AB = 10 and MN = 1.
    EXPECT_EQ(ClassifyArrayFamily(doc, row(0, 5, 2, 3)), 6) << "mid 5 vs 2.5004";
    EXPECT_EQ(ClassifyArrayFamily(doc, row(1, 4, 2, 3)), 5) << "midpoints 2.5 and 2.5004";
    EXPECT_EQ(ClassifyArrayFamily(doc, row(0, 4, 1, 2)), 0) << "midpoints 2 and 1.5002, AB/MN = 4";

    MeasurementRow poles = row(-1, 1, -1, 4);
    EXPECT_EQ(ClassifyArrayFamily(doc, poles), 8);
    // The same poles are now read on the second profile, which starts at electrode 5 (x = 10): B
    // is 9 m away and N is 6 m away, so the source is the farther electrode.
    poles[col::Profile] = 1;
    EXPECT_EQ(ClassifyArrayFamily(doc, poles), 9) << "from electrode 5, A is farther than M";

    EXPECT_EQ(arrayFamilyCaption(9), "MA");
    EXPECT_EQ(arrayFamilyCaption(5), "Wenner");
    EXPECT_EQ(arrayFamilyCaption(7), "Other");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Geometry.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;
using tesk::test::lineDocument;

// Checks geometricFactor against closed-form values on a straight line of surface electrodes, its
// image term for buried electrodes, and its two failure values: NoValue when the factor is
// undefined and 1e19 for an index it rejects. It also covers electrode distances with absent
// electrodes and recomputeProfiles setting a profile's origin and extent.
TEST(GeometricFactor, SurfaceArrays)
{
    Document doc = lineDocument(48, 1.0);
    struct Case {
        const char* name;
        int A, B, M, N;
        double K;
    };
    const double pi = 3.14159265358979323846;
    // K = 2π / (1/AM - 1/AN - 1/BM + 1/BN) with the terms of an absent electrode dropped;
    // dipole-dipole n=1 gives 1/2 - 1/3 - 1 + 1/2 = -1/3, so K = -6π and can be negative.
    const Case cases[] = {
        {"Wenner a=1", 0, 3, 1, 2, 2 * pi * 1},
        {"pole-dipole", 0, -1, 2, 3, 2 * pi / (1.0 / 2 - 1.0 / 3)},
        {"pole-pole", 0, -1, 4, -1, 2 * pi * 4},
        {"dipole-dipole n=1", 0, 1, 2, 3, 2 * pi / (1.0 / 2 - 1.0 / 3 - 1.0 / 1 + 1.0 / 2)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(geometricFactor(doc, c.A, c.B, c.M, c.N), c.K, 1e-9) << c.name;
}

TEST(GeometricFactor, BuriedPoleDipoleUsesImages)
{
    Document doc = lineDocument(2, 3.0);
    const double h = 2.0, a = 3.0;
    for (elecrec& e : doc.cableSet) {
        e.z = h;
        e.zImage = -h;
    }
    // Each term averages the direct and image inverse distances; the image distance is √(3² + 4²)
    // = 5, so K = 2π / (0.5/3 + 0.5/5) ≈ 23.56.
    double expected = TwoPi / (0.5 / a + 0.5 / std::sqrt(a * a + 4 * h * h));
    EXPECT_NEAR(geometricFactor(doc, 0, -1, 1, -1), expected, 1e-9);
}

TEST(GeometricFactor, UndefinedAndInvalid)
{
    Document doc = lineDocument(48, 1.0);
    EXPECT_EQ(geometricFactor(doc, 0, -1, 0, 1), NoValue) << "AM = 0";
    EXPECT_EQ(geometricFactor(doc, 0, 1, 2, 2), NoValue) << "M = N: the sum vanishes";
    // Index 300 beyond the 48 electrodes, and -2, which is not the absent marker -1, both give
    // 1e19 rather than NoValue.
    EXPECT_EQ(geometricFactor(doc, 300, 1, 2, 3), 1e19);
    EXPECT_EQ(geometricFactor(doc, 0, -2, 2, 3), 1e19);
}

TEST(Distances, AbsentElectrodes)
{
    Document doc = lineDocument(4, 2.0);
    EXPECT_DOUBLE_EQ(electrodeDistance(doc, 0, 3), 6.0);
    EXPECT_EQ(electrodeDistance(doc, -1, 3), NoValue);
    EXPECT_DOUBLE_EQ(distanceFromProfileOrigin(doc, 0, 2), 4.0);
    EXPECT_EQ(distanceFromProfileOrigin(doc, 0, -1), NoValue);
}

TEST(RecomputeProfiles, OriginAtMinimumCornerAndEmptyProfile)
{
    Document doc = lineDocument(3, 5.0);
    // Positions become 20, 5 and 10, so x = 5 is the new origin and the profile runs 15 m to x =
    // 20.
    doc.cableSet[0].x = 20; // origin moves to the electrode nearest the corner (5, 0, 0)
    doc.profiles.push_back(apr{});
    recomputeProfiles(doc);
    const apr& p = doc.profiles[0];
    EXPECT_DOUBLE_EQ(p.x0, 5.0);
    EXPECT_DOUBLE_EQ(p.x1, 20.0);
    EXPECT_DOUBLE_EQ(p.refX, 5.0);
    EXPECT_DOUBLE_EQ(p.length, 15.0);
    EXPECT_DOUBLE_EQ(p.startDist, 0.0);
    EXPECT_DOUBLE_EQ(doc.profiles[1].startDist, 1e10) << "an empty profile keeps the working values";
    EXPECT_DOUBLE_EQ(doc.profiles[1].length, -1e10);
}

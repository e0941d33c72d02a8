// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Bands.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;

namespace {

// Sets both the current and the original coordinates to the same point, so the geometry is the
// same whichever pair contourBands reads.
dVertex3d node(double x, double y, double v)
{
    dVertex3d n;
    n.x = n.xOrig = x;
    n.y = n.yOrig = y;
    n.value = v;
    return n;
}

// Shoelace area of polygon i over points starts[i] to starts[i+1] - 1, closing the last point back
// onto the first. starts therefore needs one more entry than there are polygons. The absolute
// value makes winding direction irrelevant.
double polygonArea(const BandPolygons& b, size_t i)
{
    double a = 0.0;
    const std::uint32_t s = b.starts[i], e = b.starts[i + 1];
    for (std::uint32_t k = s; k < e; ++k) {
        const PlanePoint& p = b.points[k];
        const PlanePoint& q = b.points[k + 1 < e ? k + 1 : s];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2.0;
}

} // namespace

// Value equals x over a triangle of area 8 cut at x = 1 and x = 3, giving one polygon per band.
// Band k must be numbered k, and every corner must lie within its band's level range. The areas
// must add back to the whole triangle.
TEST(Bands, TriangleSplitAlongLinearValue)
{
    // value = x over a right triangle (0,0) (4,0) (0,4); levels 1 and 3.
    const std::vector<dVertex3d> nodes = {node(0, 0, 0), node(4, 0, 4), node(0, 4, 0)};
    Triangle t;
    t.v = {0, 1, 2};
    const std::vector<Triangle> tris = {t};
    const std::vector<double> levels = {1, 3};
    const BandPolygons b = contourBands(nodes, tris, levels);
    ASSERT_EQ(b.size(), 3u);
    // Area where x < 1: 8 - 9/2 = 3.5; 1 < x < 3: 4.5 - 0.5 = 4; x > 3: 0.5.
    const double expected[] = {3.5, 4.0, 0.5};
    double total = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b.band[i], static_cast<int>(i));
        EXPECT_NEAR(polygonArea(b, i), expected[i], 1e-12);
        total += polygonArea(b, i);
        // Every corner of band k lies between its levels.
        for (std::uint32_t k = b.starts[i]; k < b.starts[i + 1]; ++k) {
            const double x = b.points[k].x;
            EXPECT_GE(x, i == 0 ? 0.0 : levels[i - 1] - 1e-12);
            EXPECT_LE(x, i == 2 ? 4.0 : levels[i] + 1e-12);
        }
    }
    EXPECT_NEAR(total, 8.0, 1e-12);
}

// Node values 1, 2 and 1.5 keep the first triangle wholly below level 5, so it becomes one band-0
// polygon of three points. The second triangle, with values 2, 50 and 1.5, crosses all three
// levels and yields bands 0 to 3, for five polygons in all. The two half-unit triangles add up to
// area 1. With no levels, no polygons are produced.
TEST(Bands, WholeTrianglesOutsideTheLevels)
{
    const std::vector<dVertex3d> nodes = {node(0, 0, 1), node(1, 0, 2), node(0, 1, 1.5), node(1, 1, 50)};
    Triangle below, above;
    below.v = {0, 1, 2};
    above.v = {1, 3, 2};
    const std::vector<Triangle> tris = {below, above};
    const std::vector<double> levels = {5, 6, 7};
    const BandPolygons b = contourBands(nodes, tris, levels);
    // First triangle all below level 0: one polygon of band 0. Second crosses every level.
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b.band[0], 0);
    EXPECT_EQ(b.starts[1], 3u);
    EXPECT_EQ(b.band.back(), 3);
    double total = 0.0;
    for (size_t i = 0; i < b.size(); ++i)
        total += polygonArea(b, i);
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_EQ(contourBands(nodes, tris, std::vector<double>{}).size(), 0u);
}

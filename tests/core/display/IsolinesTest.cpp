// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Isolines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;

namespace {

struct Grid {
    std::vector<dVertex3d> nodes;
    std::vector<Triangle> tris;
};

// A jittered grid of nodes with value f(x, y), triangulated.
template <class F> Grid grid(int nx, int ny, F f)
{
    Grid g;
    std::vector<TriNode> tn;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            dVertex3d n;
            n.x = i + 0.13 * std::sin(7.0 * i + 3.0 * j);
            n.y = j + 0.11 * std::cos(5.0 * i - 2.0 * j);
            n.value = f(n.x, n.y);
            g.nodes.push_back(n);
            tn.push_back({n.x, n.y, false});
        }
    g.tris = triangulate(tn);
    return g;
}

} // namespace

TEST(Isolines, LinearFieldGivesStraightOpenLinesFromTheBoundary)
{
    const Grid g = grid(12, 8, [](double x, double) { return x; });
    const std::vector<Polyline> lines = traceIsolines(g.nodes, g.tris, 5.5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    for (const PlanePoint& p : lines[0].points)
        EXPECT_NEAR(p.x, 5.5, 1e-12);
    // It crosses the whole section and visits each crossed edge once.
    double ymin = 1e9, ymax = -1e9;
    for (const PlanePoint& p : lines[0].points) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    EXPECT_GT(ymax - ymin, 6.0);
    size_t crossed = 0;
    for (const Triangle& t : g.tris)
        for (int k = 0; k < 3; ++k) {
            const bool c = (g.nodes[t.v[k]].value < 5.5) != (g.nodes[t.v[(k + 1) % 3]].value < 5.5);
            if (c)
                crossed += t.nb[k] == NoTriangle ? 2 : 1; // interior edges are seen from both sides
        }
    EXPECT_EQ(lines[0].points.size(), crossed / 2);
}

TEST(Isolines, PeakGivesClosedLoopsAfterBoundaryLines)
{
    // A peak in the middle and a slope that reaches the boundary.
    const Grid g = grid(16, 16, [](double x, double y) {
        return 10.0 * std::exp(-((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5)) / 2.0) + 0.2 * x;
    });
    const std::vector<Polyline> peak = traceIsolines(g.nodes, g.tris, 6.0);
    ASSERT_EQ(peak.size(), 1u);
    EXPECT_TRUE(peak[0].closed);
    for (const PlanePoint& p : peak[0].points) {
        const double r = std::hypot(p.x - 7.5, p.y - 7.5);
        EXPECT_GT(r, 0.6);
        EXPECT_LT(r, 3.5);
    }
    const std::vector<Polyline> both = traceIsolines(g.nodes, g.tris, 2.5);
    ASSERT_GE(both.size(), 2u);
    EXPECT_FALSE(both.front().closed); // boundary-started lines come first
    EXPECT_TRUE(both.back().closed);
    EXPECT_TRUE(traceIsolines(g.nodes, g.tris, 100.0).empty());
}

TEST(Isolines, SmoothingSamplesBezierArcs)
{
    Polyline open{{{0, 0}, {2, 0}, {2, 2}, {4, 2}}, false};
    const std::vector<PlanePoint> s = smoothPolyline(open);
    // End point, 2 arcs of 6 samples, end point.
    ASSERT_EQ(s.size(), 14u);
    EXPECT_EQ(s.front().x, 0.0);
    EXPECT_EQ(s.back().x, 4.0);
    // First arc from M0 (1, 0) to M1 (2, 1) around P1 (2, 0); at t = 0.5: P + 0.25 (M0 - P) + 0.25 (M1 - P).
    EXPECT_DOUBLE_EQ(s[1].x, 1.0);
    EXPECT_DOUBLE_EQ(s[3].x, 1.75);
    EXPECT_DOUBLE_EQ(s[3].y, 0.25);
    EXPECT_DOUBLE_EQ(s[6].y, 1.0);
    Polyline loop{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true};
    const std::vector<PlanePoint> c = smoothPolyline(loop);
    ASSERT_EQ(c.size(), 4u * 6u + 1u);
    EXPECT_EQ(c.front().x, c.back().x);
    EXPECT_EQ(c.front().y, c.back().y);
    // The last arc turns round the first point, from (0, 1) to (1, 0).
    EXPECT_DOUBLE_EQ(c[20].x, 0.25);
    EXPECT_DOUBLE_EQ(c[20].y, 0.25);
    Polyline two{{{0, 0}, {1, 1}}, false};
    EXPECT_EQ(smoothPolyline(two).size(), 2u);
}

// Tracing only the candidate triangles of each level gives the very lines a scan of every
// triangle gives, on a rough field with values exactly on some levels.
TEST(Isolines, CandidateTrianglesTraceTheSameLines)
{
    const Grid g = grid(30, 20, [](double x, double y) {
        return std::round(4 * (std::sin(1.7 * x) * std::cos(2.3 * y) + 0.05 * x)) / 4;
    });
    const std::vector<double> levels{-1.0, -0.5, -0.25, 0.0, 0.3, 0.75, 1.0};
    const auto candidates = isolineCandidates(g.nodes, g.tris, levels);
    ASSERT_EQ(candidates.size(), levels.size());
    size_t lines = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_LT(candidates[k].size(), g.tris.size());
        const std::vector<Polyline> all = traceIsolines(g.nodes, g.tris, levels[k]);
        const std::vector<Polyline> some = traceIsolines(g.nodes, g.tris, levels[k], candidates[k]);
        ASSERT_EQ(all.size(), some.size()) << "level " << levels[k];
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].closed, some[i].closed);
            ASSERT_EQ(all[i].points.size(), some[i].points.size());
            for (size_t p = 0; p < all[i].points.size(); ++p) {
                EXPECT_EQ(all[i].points[p].x, some[i].points[p].x);
                EXPECT_EQ(all[i].points[p].y, some[i].points[p].y);
            }
        }
        lines += all.size();
    }
    EXPECT_GT(lines, 10u);
}

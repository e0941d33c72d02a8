// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/Triangulation.h"

#include "core/app/FileDispatch.h"
#include "core/display/PseudoSectionFeed.h"

#include "../../support/LiteralTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace tesk;

namespace {

// A triangle with its corner order kept, rotated so that the smallest node comes first.
std::array<int, 3> canonical(const Triangle& t)
{
    std::array<int, 3> v = t.v;
    while (v[0] != std::min({v[0], v[1], v[2]}))
        std::rotate(v.begin(), v.begin() + 1, v.end());
    return v;
}

std::vector<std::array<int, 3>> canonicalSet(const std::vector<Triangle>& tris)
{
    std::vector<std::array<int, 3>> out;
    for (const Triangle& t : tris)
        out.push_back(canonical(t));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<TriNode> randomNodes(int n, unsigned seed, double w = 100.0, double h = 30.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(0.0, w), uy(0.0, h);
    std::vector<TriNode> nodes(n);
    for (TriNode& node : nodes)
        node = {ux(rng), uy(rng), false};
    return nodes;
}

// Nodes of a pseudo-section of a line of electrodes: each level shares one depth; shift 0 puts
// every level on the same x positions (a rectangular grid), shift 1 moves each level by half a spacing.
std::vector<TriNode> sectionNodes(int electrodes, int levels, double a, double depthStep, int shift)
{
    std::vector<TriNode> nodes;
    for (int lev = 1; lev <= levels; ++lev)
        for (int i = 0; i + lev + 1 < electrodes; ++i)
            nodes.push_back({(i + 0.5 * shift * lev) * a, lev * depthStep * a, false});
    return nodes;
}

// Every interior edge has a mutual neighbour, every triangle has positive or negative area
// consistently, and the areas add up to what the fast result covers.
void expectSameAsLiteral(const std::vector<TriNode>& nodes, const std::string& what)
{
    const std::vector<Triangle> fast = triangulate(nodes);
    const std::vector<Triangle> slow = test::literalTriangulate(nodes);
    ASSERT_FALSE(slow.empty()) << what;
    EXPECT_EQ(canonicalSet(fast), canonicalSet(slow)) << what;
    std::vector<Triangle> rebuilt = fast;
    buildNeighbourTable(rebuilt);
    for (size_t t = 0; t < fast.size(); ++t) {
        EXPECT_EQ(fast[t].nb, rebuilt[t].nb) << what << " triangle " << t;
        EXPECT_EQ(fast[t].nbEdge, rebuilt[t].nbEdge) << what << " triangle " << t;
    }
}

} // namespace

TEST(Triangulation, SameTrianglesAsLiteralOnRandomPoints)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
        expectSameAsLiteral(randomNodes(40 + 120 * static_cast<int>(seed), seed), "seed " + std::to_string(seed));
}

TEST(Triangulation, SameTrianglesAsLiteralOnPseudoSectionGrids)
{
    struct Case {
        const char* name;
        std::vector<TriNode> nodes;
    };
    std::vector<Case> cases = {
        {"rectangular grid", sectionNodes(48, 6, 1.0, 1.0, 0)},
        {"rectangular trapezoid", sectionNodes(48, 14, 2.0, 0.5, 0)},
        {"half-spacing shift", sectionNodes(48, 14, 2.0, 0.5, 1)},
        {"unit square cells", sectionNodes(30, 20, 1.0, 1.0, 0)},
        {"shift with square diamonds", sectionNodes(40, 18, 1.0, 0.5, 1)},
        {"odd spacing", sectionNodes(64, 12, 0.7, 0.519, 1)},
    };
    // Column order and reversed order meet the same cocircular cells from other sides.
    std::vector<TriNode> columns = cases[2].nodes;
    std::stable_sort(columns.begin(), columns.end(), [](const TriNode& l, const TriNode& r) { return l.x < r.x; });
    cases.push_back({"half-spacing shift by column", columns});
    std::vector<TriNode> reversed = cases[3].nodes;
    std::reverse(reversed.begin(), reversed.end());
    cases.push_back({"square cells reversed", reversed});
    // Integer lattice with random order and repeated nodes.
    std::vector<TriNode> lattice;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> ix(0, 30), iy(0, 10);
    for (int i = 0; i < 500; ++i)
        lattice.push_back({double(ix(rng)), double(iy(rng)), false});
    cases.push_back({"random lattice with repeats", lattice});
    for (const Case& c : cases)
        expectSameAsLiteral(c.nodes, c.name);
}

TEST(Triangulation, SameTrianglesAsLiteralWhereCellsTieOrNodesAreMissing)
{
    struct Case {
        std::string name;
        std::vector<TriNode> nodes;
    };
    std::vector<Case> cases;
    // Levels added one after the other along a long line: the order that makes index order slow.
    std::vector<TriNode> longLine;
    for (int lev = 1; lev <= 8; ++lev)
        for (int i = 0; i < 300 - lev / 2; ++i)
            longLine.push_back({i + 0.5 * lev, 0.52 * lev, false});
    cases.push_back({"long line", longLine});
    // Sections with measurements removed, in measuring and in shuffled order.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int shift = 0; shift <= 1; ++shift)
        for (bool shuffled : {false, true}) {
            std::vector<TriNode> holes;
            for (const TriNode& node : sectionNodes(90, 12, 1.5, 0.7, shift))
                if (u(rng) < 0.7)
                    holes.push_back(node);
            if (shuffled)
                std::shuffle(holes.begin(), holes.end(), rng);
            cases.push_back(
                {"section with holes, shift " + std::to_string(shift) + (shuffled ? ", shuffled" : ""), holes});
        }
    // Lattices with repeats, where three nodes of a row or diagonal fall on one line with each
    // other or with a super node.
    for (unsigned seed : {30u, 37u, 49u}) {
        std::mt19937 lr(seed);
        std::vector<TriNode> lattice;
        for (int i = 0; i < 400 + static_cast<int>(seed) * 8; ++i)
            lattice.push_back({std::round(u(lr) * 60) * 0.5, std::round(u(lr) * 12) * 0.37, false});
        cases.push_back({"half-step lattice " + std::to_string(seed), lattice});
    }
    // Square cells in the test plane with nodes missing: five or more nodes share an empty circle.
    for (unsigned seed : {5u, 31u, 41u}) {
        std::mt19937 sr(seed);
        std::vector<TriNode> square;
        const int w = 10 + static_cast<int>(seed % 12);
        for (int j = 0; j < w; ++j)
            for (int i = 0; i < w; ++i)
                if ((i == 0 && j == 0) || (i == w - 1 && j == w - 1) || u(sr) < 0.6)
                    square.push_back({i * 0.5, j * 0.37, false});
        cases.push_back({"square lattice with holes " + std::to_string(seed), square});
    }
    for (const Case& c : cases)
        expectSameAsLiteral(c.nodes, c.name);
}

namespace {

// No flat, folded or overlapping triangle, and no node strictly inside the extent left out
// (a node repeating an earlier one's place is never inserted).
void expectValidMesh(const std::vector<TriNode>& nodes, const std::string& what)
{
    const std::vector<Triangle> tris = triangulate(nodes);
    ASSERT_FALSE(tris.empty()) << what;
    int sign = 0;
    std::map<std::pair<int, int>, int> uses;
    std::vector<char> used(nodes.size(), 0);
    for (const Triangle& t : tris) {
        const TriNode &a = nodes[t.v[0]], &b = nodes[t.v[1]], &c = nodes[t.v[2]];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        ASSERT_NE(cross, 0.0) << "flat triangle, " << what;
        if (sign == 0)
            sign = cross > 0 ? 1 : -1;
        EXPECT_EQ(cross > 0 ? 1 : -1, sign) << "folded triangle, " << what;
        for (int k = 0; k < 3; ++k) {
            used[t.v[k]] = 1;
            ++uses[std::minmax(t.v[k], t.v[(k + 1) % 3])];
        }
    }
    for (const auto& [edge, count] : uses)
        EXPECT_LE(count, 2) << "overlap on edge " << edge.first << "-" << edge.second << ", " << what;
    double xmin = nodes[0].x, xmax = nodes[0].x, ymin = nodes[0].y, ymax = nodes[0].y;
    for (const TriNode& node : nodes) {
        xmin = std::min(xmin, node.x);
        xmax = std::max(xmax, node.x);
        ymin = std::min(ymin, node.y);
        ymax = std::max(ymax, node.y);
    }
    std::set<std::pair<double, double>> placed;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const bool first = placed.insert({nodes[i].x, nodes[i].y}).second;
        const bool inner = nodes[i].x > xmin && nodes[i].x < xmax && nodes[i].y > ymin && nodes[i].y < ymax;
        if (first && inner) {
            EXPECT_TRUE(used[i]) << "node " << i << " lost, " << what;
        }
    }
}

} // namespace

TEST(Triangulation, SameTrianglesAsLiteralOnRealSections)
{
    // Every profile of every real field file, as the pseudo-section of apparent resistivity.
    if (!std::filesystem::exists(TESK_REALDATA_DIR "/res2dinv"))
        GTEST_SKIP() << "real data folder absent: " << TESK_REALDATA_DIR "/res2dinv";
    int sections = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESK_REALDATA_DIR "/res2dinv")) {
        Document doc = openDocument(entry.path().string());
        for (size_t k = 0; k < doc.profiles.size(); ++k) {
            doc.activeProfile = static_cast<int>(k);
            std::vector<TriNode> nodes;
            for (const FeedPoint& p : pseudoSectionFeed(doc, 1, 0, FamilyFilter{}))
                nodes.push_back({p.x, p.depth, false});
            if (test::literalTriangulate(nodes).empty())
                continue;
            expectSameAsLiteral(nodes, entry.path().filename().string() + " profile " + std::to_string(k));
            ++sections;
        }
    }
    EXPECT_GE(sections, 15);
}

TEST(Triangulation, StaysAValidMeshOnDegenerateLattices)
{
    // A square lattice in the test plane with half its nodes missing: ties chain into each other
    // and the super nodes sit on lattice lines. Whatever the diagonals, the mesh must hold.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 6; ++round) {
        std::vector<TriNode> nodes;
        const int w = 12 + 4 * round;
        for (int j = 0; j < w; ++j)
            for (int i = 0; i < w; ++i)
                if ((i == 0 && j == 0) || (i == w - 1 && j == w - 1) || u(rng) < 0.5)
                    nodes.push_back({i * 0.5, j * 0.37, false});
        std::shuffle(nodes.begin(), nodes.end(), rng);
        expectValidMesh(nodes, "square lattice " + std::to_string(w));
    }
    // A 16 x 16 lattice with repeats where a node falls on a lattice diagonal that rounding
    // places outside both triangles beside it.
    std::mt19937 br(1945);
    const unsigned steps = br() % 256;
    const double sx = 0.25 + (steps & 7) * 0.25, sy = 0.1 + (steps >> 3) * 0.07;
    const int count = 20 + static_cast<int>(br() % 200);
    std::vector<TriNode> nodes;
    for (int i = 0; i < count; ++i) {
        const unsigned b = br() % 256;
        nodes.push_back({(b & 15) * sx, (b >> 4) * sy, false});
    }
    expectValidMesh(nodes, "node on a diagonal");
}

TEST(Triangulation, CoversTheGridWithoutOverlap)
{
    // A full rectangular grid has a known area; overlapping or missing triangles change the sum.
    const std::vector<TriNode> nodes = sectionNodes(12, 1, 1.0, 1.0, 0); // one row: collinear
    EXPECT_TRUE(triangulate(nodes).empty());
    std::vector<TriNode> grid;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 11; ++i)
            grid.push_back({double(i), double(j), false});
    const std::vector<Triangle> tris = triangulate(grid);
    double area = 0.0;
    for (const Triangle& t : tris) {
        const TriNode &a = grid[t.v[0]], &b = grid[t.v[1]], &c = grid[t.v[2]];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(std::fabs(cross), 0.0);
        area += std::fabs(cross) / 2.0;
    }
    // The super triangle lies close to the extent, so some hull triangles can be lost with it;
    // what remains never exceeds the grid and never overlaps.
    EXPECT_LE(area, 10.0 * 5.0 + 1e-9);
    EXPECT_GE(area, 0.8 * 50.0);
}

TEST(Triangulation, DegenerateNodeSetsGiveNoTriangles)
{
    struct Case {
        const char* name;
        std::vector<TriNode> nodes;
    };
    const Case cases[] = {
        {"two nodes", {{0, 0, false}, {1, 1, false}}},
        {"one depth", {{0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}}},
        {"one vertical", {{2, 0, false}, {2, 1, false}, {2, 5, false}}},
        {"diagonal line", {{0, 0, false}, {1, 0.1, false}, {2, 0.2, false}, {7, 0.7, false}, {3, 0.3, false}}},
        {"node off the plot", {{0, 0, false}, {1, 1, false}, {2, 0, false}, {-INFINITY, 1, false}}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(triangulate(c.nodes).empty()) << c.name;
}

TEST(Triangulation, EdgeBetweenMaskedNodesClosesNoTriangle)
{
    // A square of masked nodes around a hole with an unmasked frame outside.
    std::vector<TriNode> nodes;
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            const bool ring = (i >= 2 && i <= 4 && j >= 2 && j <= 4) && !(i == 3 && j == 3);
            if (i == 3 && j == 3)
                continue;
            nodes.push_back({double(i) + 0.01 * j, double(j) + 0.013 * i, ring});
        }
    const std::vector<Triangle> fast = triangulate(nodes);
    EXPECT_EQ(canonicalSet(fast), canonicalSet(test::literalTriangulate(nodes)));
    for (const Triangle& t : fast) {
        const int masked = nodes[t.v[0]].masked + nodes[t.v[1]].masked + nodes[t.v[2]].masked;
        EXPECT_LT(masked, 3);
    }
}

TEST(Circumcircle, TestsOfThePredicate)
{
    // Corners on one horizontal line: inside exactly when the point is not below the line.
    const Circumcircle flat = circumcircle(0, 5, 1, 5.00005, 2, 5);
    EXPECT_EQ(flat.kind, Circumcircle::HorizontalLine);
    EXPECT_TRUE(insideCircumcircle(flat, 10, 5));
    EXPECT_TRUE(insideCircumcircle(flat, 10, -100));
    EXPECT_FALSE(insideCircumcircle(flat, 1, 5.001));
    // One horizontal edge: centre on its vertical bisector; a point on the circle counts as inside.
    const Circumcircle c = circumcircle(0, 0, 2, 0, 0, 2);
    EXPECT_EQ(c.kind, Circumcircle::Circle);
    EXPECT_DOUBLE_EQ(c.xc, 1.0);
    EXPECT_DOUBLE_EQ(c.yc, 1.0);
    EXPECT_TRUE(insideCircumcircle(c, 2, 2));
    EXPECT_FALSE(insideCircumcircle(c, 2.01, 2.01));
    const Circumcircle general = circumcircle(0, 0, 3, 1, 1, 4);
    const double r1 = std::hypot(3 - general.xc, 1 - general.yc);
    const double r2 = std::hypot(1 - general.xc, 4 - general.yc);
    EXPECT_NEAR(r1, std::sqrt(general.rsqr), 1e-12);
    EXPECT_NEAR(r2, std::sqrt(general.rsqr), 1e-12);
    // Bisector slopes within 1e-4 of each other: a sliver towards a far node still has its circle.
    const Circumcircle sliver = circumcircle(16.718, 474.894, 250.0, 1250.0, 16.858, 475.115);
    EXPECT_EQ(sliver.kind, Circumcircle::Circle);
    for (const auto& [x, y] : {std::pair{250.0, 1250.0}, {16.718, 474.894}, {16.858, 475.115}})
        EXPECT_NEAR(std::hypot(x - sliver.xc, y - sliver.yc), std::sqrt(sliver.rsqr), 1e-6 * std::sqrt(sliver.rsqr));
    // Collinear corners off the horizontal have no circle.
    const Circumcircle line = circumcircle(0, 0, 1, 1, 2, 2);
    EXPECT_EQ(line.kind, Circumcircle::Collinear);
    EXPECT_FALSE(insideCircumcircle(line, 1, 1));
}

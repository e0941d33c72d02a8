// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Pseudo-section engine at 4 000, 20 000 and 100 000 nodes, and the literal triangulation at
// 4 000 nodes for the speed ratio.
#include "core/display/PseudoSectionEngine.h"

#include "support/LiteralTriangulation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace tesk;

namespace {

struct Node {
    // x is the position along the line, y the depth and v the value.
    double x, y, v;
};

// A section of n nodes on the given number of levels (each sharing one depth, shifted by half a
// spacing from the previous), inserted level by level, with a smooth field and a little noise.
std::vector<Node> sectionNodes(int n, int levels)
{
    // Level l keeps perLevel - l/2 nodes; the levels/2 term makes up for that shrinkage. For n =
    // 4000 and 30 levels, perLevel = 133 + 15 + 1 = 149, so level 1 has 149 nodes, level 30 has
    // 134, and 4 245 in all, cut off at 4 000.
    const int perLevel = n / levels + levels / 2 + 1;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> noise(0.0, 1.0);
    std::vector<Node> out;
    for (int l = 1; l <= levels && static_cast<int>(out.size()) < n; ++l)
        for (int i = 0; i < perLevel - l / 2 && static_cast<int>(out.size()) < n; ++i) {
            // Depth grows by 0.52 per level, and the field 100·(1.5 + sin·cos) stays between 50
            // and 250 before noise in [0, 1) is added.
            const double x = i + 0.5 * l, d = 0.52 * l;
            out.push_back({x, d, 100.0 * (1.5 + std::sin(x / 40.0) * std::cos(d / 4.0)) + noise(rng)});
        }
    return out;
}

std::vector<TriNode> triNodes(const std::vector<Node>& nodes)
{
    std::vector<TriNode> out;
    for (const Node& n : nodes)
        out.push_back({n.x, n.y, false});
    return out;
}

void fill(PseudoSectionEngine& e, const std::vector<Node>& nodes)
{
    // Set to 1 000 000, above the largest size of 100 000, before any node is added.
    e.settings().nodeLimit = 1000000;
    e.ClearNodes();
    for (const Node& n : nodes)
        e.AddNode(n.x, n.y, n.v);
}

void BM_Triangulate(benchmark::State& state)
{
    const auto nodes = triNodes(sectionNodes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state)
        benchmark::DoNotOptimize(triangulate(nodes));
    state.counters["nodes"] = static_cast<double>(nodes.size());
}

void BM_TriangulateRandom(benchmark::State& state)
{
    // Uniform nodes over a 500 by 40 area with their own seed, unlike the regular levels of
    // sectionNodes.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<TriNode> nodes(static_cast<size_t>(state.range(0)));
    for (TriNode& n : nodes)
        n = {u(rng) * 500.0, u(rng) * 40.0, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(triangulate(nodes));
}

void BM_LiteralTriangulate(benchmark::State& state)
{
    const auto nodes = triNodes(sectionNodes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state)
        benchmark::DoNotOptimize(test::literalTriangulate(nodes));
}

void BM_Levels(benchmark::State& state)
{
    PseudoSectionEngine e;
    fill(e, sectionNodes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    // Rebuild(true) runs once untimed, so each timed round times Rebuild(false) followed by
    // ComputeLevels.
    e.Rebuild(true);
    for (auto _ : state) {
        e.Rebuild(false);
        e.ComputeLevels();
        benchmark::DoNotOptimize(e.levels().data());
    }
}

void BM_Bands(benchmark::State& state)
{
    PseudoSectionEngine e;
    fill(e, sectionNodes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    // Rebuild(true) and ComputeLevels run once beforehand, so only the bands are timed;
    // BM_Isolines does the same for the isolines.
    e.Rebuild(true);
    e.ComputeLevels();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.bands());
}

void BM_Isolines(benchmark::State& state)
{
    PseudoSectionEngine e;
    fill(e, sectionNodes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    e.Rebuild(true);
    e.ComputeLevels();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.isolines());
}

// Node counts with a long section (30 levels) and a deeper one (100 levels).
void sizes(benchmark::internal::Benchmark* b)
{
    // Six combinations: 4 000, 20 000 and 100 000 nodes at 30 levels and again at 100 levels.
    for (int levels : {30, 100})
        for (int n : {4000, 20000, 100000})
            b->Args({n, levels});
    b->ArgNames({"nodes", "levels"});
}

// Everything a redraw computes: nodes, triangulation, levels, bands and isolines.
void BM_AllStages(benchmark::State& state)
{
    const auto nodes = sectionNodes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // A new engine in every round, so filling it is timed along with the later stages.
        PseudoSectionEngine e;
        fill(e, nodes);
        e.Rebuild(true);
        e.ComputeLevels();
        benchmark::DoNotOptimize(e.bands());
        benchmark::DoNotOptimize(e.isolines());
    }
}

} // namespace

BENCHMARK(BM_Triangulate)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateRandom)->Arg(4000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Registered only at 4 000 nodes, the size compared against BM_Triangulate.
BENCHMARK(BM_LiteralTriangulate)->Args({4000, 30})->Args({4000, 100})->ArgNames({"nodes", "levels"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Levels)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bands)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isolines)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllStages)->Apply(sizes)->Unit(benchmark::kMillisecond);

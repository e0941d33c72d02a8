// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The array generator on a 256-electrode cable, every type and subtype: what a
// type change costs (levels, default selection, generation, scheme points) and
// what a check-box click costs (generation and scheme points only).
#include "core/protocol/ArrayGenerator.h"

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

GeneratorInputs cable256()
{
    GeneratorInputs in;
    in.electrodeCount = 256;
    in.spacing = 5.0;
    in.cableShift = 16;
    in.current = 0.001;
    return in;
}

void subtypeArgs(benchmark::internal::Benchmark* b)
{
    for (int type = 0; type < ArrayTypeCount; ++type)
        for (int subtype = 0; subtype < static_cast<int>(arraySubtypeCaptions(type).size()); ++subtype)
            b->Args({type, subtype});
}

void BM_TypeChange(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0)), subtype = static_cast<int>(state.range(1));
    ArrayGenerator g;
    g.setInputs(cable256());
    size_t points = 0;
    for (auto _ : state) {
        g.BuildLevels(type, subtype);
        g.ApplyDefaultSelection(type);
        g.Generate(type, subtype);
        Scheme s = g.DrawScheme(type, subtype);
        points = s.points.size();
        benchmark::DoNotOptimize(s.points.data());
    }
    state.counters["quadruples"] = g.generatedCount();
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_TypeChange)->Apply(subtypeArgs)->Unit(benchmark::kMicrosecond);

void BM_CheckBoxClick(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0)), subtype = static_cast<int>(state.range(1));
    ArrayGenerator g;
    g.setInputs(cable256());
    g.restoreSelection(type, subtype);
    g.BuildLevels(type, subtype);
    g.ApplyDefaultSelection(type);
    bool on = false;
    for (auto _ : state) {
        g.setChecked(0, 0, on = !on);
        Scheme s = g.DrawScheme(type, subtype);
        benchmark::DoNotOptimize(s.points.data());
    }
    state.counters["quadruples"] = g.generatedCount();
}
BENCHMARK(BM_CheckBoxClick)->Apply(subtypeArgs)->Unit(benchmark::kMicrosecond);

} // namespace

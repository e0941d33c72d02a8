// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Offset removal of every row ("Alt + Ctrl" on the decay chart): 10 000 rows with
// 10 to 20 IP windows each, decays that level off at a constant with noise.
#include "core/display/IpDecay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace tesk;

namespace {

Document decays(int rows)
{
    Document doc;
    // Twenty windows of growing width, as a time-domain receiver lays them out (s).
    double start = 0.04;
    for (int k = 0; k < 20; ++k) {
        const double width = 0.02 * std::pow(1.25, k);
        doc.ipWindows.push_back({width, start + width / 2});
        start += width;
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> windows(10, 20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (int i = 0; i < rows; ++i) {
        MeasurementRow r;
        r[col::ObservedUI] = 0.5 + 50 * unit(rng);
        const double level = 3 * unit(rng), amplitude = 2 + 20 * unit(rng), power = 0.3 + 0.6 * unit(rng);
        const int n = windows(rng);
        for (int k = 1; k <= n; ++k) {
            const double t = doc.ipWindows[static_cast<size_t>(k - 1)].centre;
            r[col::ipWindow(k)] = (level + amplitude * std::pow(t / 0.05, -power)) * (1 + noise(rng));
        }
        r[col::Chargeability] = WindowChargeability(doc, r);
        doc.measurements.push_back(r);
    }
    return doc;
}

void BM_RemoveDecayOffsetAll(benchmark::State& state)
{
    const Document original = decays(static_cast<int>(state.range(0)));
    DecayOffsetSummary summary;
    for (auto _ : state) {
        Document doc = original; // the copy takes about a millisecond of the figure
        summary = RemoveDecayOffsetAll(doc, noProgress());
        benchmark::DoNotOptimize(doc.measurements.data());
    }
    state.counters["applied"] = summary.applied;
    state.counters["discarded"] = summary.discarded;
    state.counters["skipped"] = summary.skipped;
}
BENCHMARK(BM_RemoveDecayOffsetAll)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoveDecayOffsetOneRow(benchmark::State& state)
{
    const Document original = decays(64);
    Document doc = original;
    int row = 0;
    for (auto _ : state) {
        doc.measurements[static_cast<size_t>(row)] = original.measurements[static_cast<size_t>(row)];
        benchmark::DoNotOptimize(RemoveDecayOffset(doc, row));
        row = (row + 1) % 64;
    }
}
BENCHMARK(BM_RemoveDecayOffsetOneRow)->Unit(benchmark::kMicrosecond);

} // namespace

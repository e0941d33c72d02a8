// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Paired comparisons on 100 000 pole-dipole rows over 256 electrodes: forward and reverse
// families, both data sets, and the pole pairs combined.
#include "core/model/Placement.h"
#include "core/quality/PairedComparison.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tesk;

namespace {

Document survey(int rows)
{
    const int n = 256;
    Document doc = test::lineDocument(n, 2.0);
    // A fixed seed gives every run the same survey.
    std::mt19937 rng(7);
    // pick stops at n - 2 so that m + 1, the second potential electrode, is at most 255.
    std::uniform_int_distribution<int> pick(0, n - 2), side(0, 1), spacing(1, 40);
    std::lognormal_distribution<double> resistance(0.0, 1.0);
    while (static_cast<int>(doc.measurements.size()) < rows) {
        const int m = pick(rng);
        const bool forward = side(rng) == 0;
        // Forward rows put the pole 1 to 40 electrodes left of m, reverse rows put it 1 to 40
        // right of m + 1: with m = 10 and a spacing of 3, forward gives 7 and reverse gives 14.
        const int pole = forward ? m - spacing(rng) : m + 1 + spacing(rng);
        // Draws whose pole falls outside 0 to 255 are dropped and drawn again, so the loop ends
        // with exactly `rows` rows.
        if (pole < 0 || pole >= n)
            continue;
        MeasurementRow r = test::row(-1, pole, m, m + 1);
        r[col::ObservedUI] = resistance(rng);
        // The second value is the first times 0.9 + 0.2·r/3 for a fresh lognormal r; r = 1.5 gives
        // a factor of exactly 1.0, and the factor always stays above 0.9.
        r[col::SecondUI] = r[col::ObservedUI] * (0.9 + 0.2 * resistance(rng) / 3);
        // Family codes 1 and 2 are the pair that BM_CompareFamilyPair compares.
        r[col::Family] = forward ? 1 : 2;
        doc.measurements.push_back(r);
    }
    // Placement runs only after every row is in the document.
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

const Document& start()
{
    static const Document doc = survey(100000);
    return doc;
}

void report(benchmark::State& state, const PairedComparison& c)
{
    // Reads panels 0 to 2 of the last result of the timed loop.
    state.counters["nodes1"] = static_cast<double>(c.panels[0].points.size());
    state.counters["nodes2"] = static_cast<double>(c.panels[1].points.size());
    state.counters["nodes3"] = static_cast<double>(c.panels[2].points.size());
}

void BM_CompareFamilyPair(benchmark::State& state)
{
    // The copy into a non-const Document is made once, before the loop, and is not timed.
    Document doc = start();
    PairedComparison c;
    for (auto _ : state) {
        // Arguments 1 and 2 are the forward and reverse family codes set in survey.
        c = CompareFamilyPair(doc, 1, 2, 1, 0, 100);
        benchmark::DoNotOptimize(c.panels[2].points.data());
    }
    report(state, c);
}
BENCHMARK(BM_CompareFamilyPair)->Unit(benchmark::kMillisecond);

void BM_CompareDataSets(benchmark::State& state)
{
    Document doc = start();
    PairedComparison c;
    for (auto _ : state) {
        c = CompareDataSets(doc, 2, 0, 100);
        benchmark::DoNotOptimize(c.panels[2].points.data());
    }
    report(state, c);
}
BENCHMARK(BM_CompareDataSets)->Unit(benchmark::kMillisecond);

void BM_CombineOppositePoles(benchmark::State& state)
{
    const Document& doc = start();
    PairedComparison c;
    for (auto _ : state) {
        c = CombineOppositePoles(doc, 100);
        benchmark::DoNotOptimize(c.panels[1].points.data());
    }
    report(state, c);
}
BENCHMARK(BM_CombineOppositePoles)->Unit(benchmark::kMillisecond);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// 100 000 rows over 96 electrodes, a random mix of dipole-dipole, pole-dipole and Wenner.
#include "core/model/Placement.h"
#include "core/model/Classification.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tesk;

namespace {

// Each attempt draws a start a, a step s in 1..6, a factor k in 1..8 and a kind, and any candidate
// reaching past electrode 95 is dropped, so the loop keeps drawing until it has enough rows.
Document survey(int rows)
{
    const int n = 96;
    Document doc = test::lineDocument(n, 2.0);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pick(0, n - 1), kind(0, 2);
    while (static_cast<int>(doc.measurements.size()) < rows) {
        int a = pick(rng), s = 1 + pick(rng) % 6, k = 1 + pick(rng) % 8;
        switch (kind(rng)) {
        case 0:
            if (a + 2 * s + k * s < n)
                doc.measurements.push_back(test::row(a, a + s, a + s + k * s, a + 2 * s + k * s));
            break;
        case 1:
            if (a + k * s + s < n)
                doc.measurements.push_back(test::row(-1, a, a + k * s, a + k * s + s));
            break;
        default:
            if (a + 3 * s < n)
                doc.measurements.push_back(test::row(a, a + 3 * s, a + s, a + 2 * s));
        }
    }
    return doc;
}

void BM_PlaceAll(benchmark::State& state)
{
    Document doc = survey(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
            PlaceMeasurement(doc, i);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlaceAll)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ClassifyMeasurements(benchmark::State& state)
{
    Document doc = survey(static_cast<int>(state.range(0)));
    // Placement runs once, before timing, so the loop below measures classification alone.
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    for (auto _ : state) {
        // spacingClasses is emptied each iteration so every call classifies from scratch instead
        // of reusing the previous run's classes.
        doc.spacingClasses.clear();
        classifyMeasurements(doc);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClassifyMeasurements)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

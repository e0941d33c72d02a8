// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Averaging of paired rows on 100 000 rows over 256 electrodes, 30 % of them paired
// with an earlier row: reciprocals for AverageReciprocals, repeats for AverageRepeats.
#include "core/model/Placement.h"
#include "core/quality/Averaging.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>

using namespace tesk;

namespace {

Document survey(int rows, bool reciprocals)
{
    const int n = 256;
    Document doc = test::lineDocument(n, 2.0);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::lognormal_distribution<double> resistance(0.0, 1.5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // With 100 000 rows this gives paired = 30 000, so the first loop fills 70 000 forward rows
    // and the second appends 30 000 copies.
    const int paired = rows * 3 / 10;
    // Four distinct electrodes anywhere on the line: configurations hardly ever repeat by chance.
    while (static_cast<int>(doc.measurements.size()) < rows - paired) {
        const int a = pick(rng), b = pick(rng), m = pick(rng), nn = pick(rng);
        if (a == b || a == m || a == nn || b == m || b == nn || m == nn)
            continue;
        MeasurementRow r = test::row(a, b, m, nn);
        r[col::ObservedUI] = resistance(rng);
        doc.measurements.push_back(r);
    }
    // The distribution is fixed while only forward rows exist, so a copy is always made from a
    // forward row and never from another copy.
    std::uniform_int_distribution<size_t> earlier(0, doc.measurements.size() - 1);
    for (int i = 0; i < paired; ++i) {
        MeasurementRow r = doc.measurements[earlier(rng)];
        // Swapping A with M and B with N turns the copy into the reciprocal configuration; without
        // the swap it stays the same quadruple and so becomes a repeat for AverageRepeats.
        if (reciprocals) {
            std::swap(r[col::A], r[col::M]);
            std::swap(r[col::B], r[col::N]);
        }
        // The copy's resistance is scaled by a factor in [0.9, 1.1), so each pair differs by up to
        // about 10 %.
        r[col::ObservedUI] *= 0.9 + 0.2 * unit(rng);
        doc.measurements.push_back(r);
    }
    // Shuffling keeps partners from sitting next to each other, and it runs before placement so
    // each PlaceMeasurement call sees the row's final index.
    std::shuffle(doc.measurements.begin(), doc.measurements.end(), rng);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

void BM_AverageReciprocals(benchmark::State& state)
{
    const Document start = survey(static_cast<int>(state.range(0)), true);
    int pairs = 0;
    for (auto _ : state) {
        // The copy is made outside the timed region because averaging changes the document, and
        // every iteration has to start from the same survey.
        state.PauseTiming();
        Document doc = start;
        state.ResumeTiming();
        pairs = AverageReciprocals(doc, Language::English).pairs;
        benchmark::DoNotOptimize(doc.measurements.data());
    }
    state.counters["pairs"] = pairs;
}

void BM_AverageRepeats(benchmark::State& state)
{
    const Document start = survey(static_cast<int>(state.range(0)), false);
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = start;
        state.ResumeTiming();
        removed = AverageRepeats(doc, Language::English).removedRows;
        benchmark::DoNotOptimize(doc.measurements.data());
    }
    state.counters["removed"] = removed;
}

} // namespace

BENCHMARK(BM_AverageReciprocals)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageRepeats)->Arg(100000)->Unit(benchmark::kMillisecond);

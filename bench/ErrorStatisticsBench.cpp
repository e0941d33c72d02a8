// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Error statistics of 100 000 rows over 256 electrodes: 70 % forward rows (dipole-dipole and
// pole-dipole, whose overlapping sources and receivers form pole sets) and 30 % reciprocals.
#include "core/quality/ErrorStatistics.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace tesk;

namespace {

// With 100 000 rows, 70 000 forward rows are generated first, and the remaining 30 000 are
// reciprocal copies of them.
Document reciprocalSurvey(int rows)
{
    const int n = 256;
    Document doc = test::lineDocument(n, 2.0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto add = [&](int a, int b, int m, int nn) {
        MeasurementRow r = test::row(a, b, m, nn);
        // exp(6u-3) spreads resistances log-uniformly between about 0.05 and 20.
        r[col::ObservedUI] = std::exp(6.0 * u(rng) - 3.0);
        // The pseudo-depth is half the gap between the larger source index and the larger receiver
        // index: with 10, 12, 18, 20 it is 0.5 × |12 − 20| = 4.
        r[col::PseudoDepth] = 0.5 * std::fabs(static_cast<double>(std::max(a, b) - std::max(m, nn)));
        // About 10 % of rows get no weight; the second draw happens only for the others.
        r[col::Weight] = u(rng) < 0.1 ? NoValue : u(rng);
        doc.measurements.push_back(r);
    };
    const int forward = rows * 7 / 10;
    std::uniform_int_distribution<int> el(0, n - 1);
    while (static_cast<int>(doc.measurements.size()) < forward) {
        const int a = el(rng), s = 1 + el(rng) % 8, k = 1 + el(rng) % 30;
        // About 30 % of attempts make pole-dipole rows (A=-1, B=a, M=a+k, N=M+1), and the rest
        // make dipole-dipole rows with step s; any candidate past electrode 255 is dropped.
        if (u(rng) < 0.3) {
            const int m = a + k;
            if (m + 1 < n)
                add(-1, a, m, m + 1);
        } else if (a + s + k * s + s < n) {
            add(a, a + s, a + s + k * s, a + s + k * s + s);
        }
    }
    // pick covers only the forward rows, so a reciprocal is never copied from another reciprocal.
    std::uniform_int_distribution<int> pick(0, forward - 1);
    while (static_cast<int>(doc.measurements.size()) < rows) {
        MeasurementRow r = doc.measurements[static_cast<std::size_t>(pick(rng))];
        // Swapping A with M and B with N gives the reciprocal, and its resistance is scaled by a
        // factor in [0.975, 1.025).
        std::swap(r[col::A], r[col::M]);
        std::swap(r[col::B], r[col::N]);
        r[col::ObservedUI] *= 1.0 + 0.05 * (u(rng) - 0.5);
        doc.measurements.push_back(r);
    }
    return doc;
}

Document& survey()
{
    // The document is non-const because ReciprocalErrors and selectAboveThreshold take a mutable
    // Document; it is built once and shared by every benchmark here.
    static Document doc = reciprocalSurvey(100000);
    return doc;
}

void BM_FindReciprocalSets(benchmark::State& state)
{
    const Document& doc = survey();
    std::size_t sets = 0, poleSets = 0;
    for (auto _ : state) {
        const auto found = findReciprocalSets(doc);
        sets = found.size();
        poleSets = static_cast<std::size_t>(
            std::count_if(found.begin(), found.end(), [](const ReciprocalSet& s) { return s.l1 >= 0; }));
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["rows"] = static_cast<double>(doc.measurements.size());
    state.counters["sets"] = static_cast<double>(sets);
    state.counters["poleSets"] = static_cast<double>(poleSets);
}
BENCHMARK(BM_FindReciprocalSets)->Unit(benchmark::kMillisecond);

void BM_ReciprocalErrors(benchmark::State& state)
{
    Document& doc = survey();
    // The arguments 0, 1 and 2 run each ErrorStatisticMode in turn.
    const auto mode = static_cast<ErrorStatisticMode>(state.range(0));
    std::size_t bars = 0, sets = 0;
    for (auto _ : state) {
        const ErrorStatistics s = ReciprocalErrors(doc, mode, Language::English);
        bars = s.bars.size();
        sets = s.sets.size();
        benchmark::DoNotOptimize(s.overall);
    }
    state.counters["bars"] = static_cast<double>(bars);
    state.counters["sets"] = static_cast<double>(sets);
}
BENCHMARK(BM_ReciprocalErrors)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WeightVariance(benchmark::State& state)
{
    const Document& doc = survey();
    for (auto _ : state) {
        const ErrorStatistics s = WeightVariance(doc, Language::English);
        benchmark::DoNotOptimize(s.overall);
    }
}
BENCHMARK(BM_WeightVariance)->Unit(benchmark::kMillisecond);

void BM_SelectAboveThreshold(benchmark::State& state)
{
    Document& doc = survey();
    // Statistics are computed once, before the loop, and their overall value serves as the
    // threshold.
    const ErrorStatistics s = ReciprocalErrors(doc, static_cast<ErrorStatisticMode>(state.range(0)), Language::English);
    for (auto _ : state) {
        state.PauseTiming();
        // Selected flags are cleared outside the timed region so each call starts with no row
        // selected.
        for (MeasurementRow& r : doc.measurements)
            r[col::Selected] = 0.0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(selectAboveThreshold(doc, s, s.overall));
    }
}
BENCHMARK(BM_SelectAboveThreshold)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

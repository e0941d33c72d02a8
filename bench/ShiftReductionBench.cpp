// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Shift reduction on 20 000 rows over 96 electrodes: pole-dipole in both directions and
// dipole-dipole over a homogeneous half-space, 2 % noise, three receivers shifted; the
// whole command and the link building alone.
#include "core/cableset/CableSet.h"
#include "core/model/Placement.h"
#include "core/quality/ShiftReduction.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tesk;

namespace {

Document survey(int rows)
{
    // 96 electrodes, indexed 0 to 95 in the loops below.
    const int n = 96;
    Document doc;
    doc.electrodeCount = n;
    doc.spacing = "5";
    doc.currentsTable = {0.001, 0.005};
    createCableSet(doc);
    // Rows are kept only while fewer than rows exist and all indices fit. A = -1 passes the a < n
    // test for pole-dipole. For example, p = 90, k = 5, s = 2 gives m = 95 and nn = 97, so the row
    // is dropped.
    auto add = [&](int a, int b, int m, int nn) {
        if (static_cast<int>(doc.measurements.size()) < rows && m >= 0 && nn < n && a < n && b < n)
            doc.measurements.push_back(test::row(a, b, m, nn));
    };
    // Pole-dipole rows take the receiver dipole on either side of the current electrode p. Forward
    // rows use M = p + k; backward rows use N = p - k.
    for (int s = 1; s <= 4; ++s)
        for (int k = 1; k <= 20; ++k)
            for (int p = 0; p < n; ++p) {
                add(-1, p, p + k, p + k + s);
                add(-1, p, p - k - s, p - k);
            }
    // Dipole-dipole rows: s = 1, level = 1, a = 0 gives A 0, B 1, M 2, N 3.
    for (int s = 1; s <= 10; ++s)
        for (int level = 1; level <= 15; ++level)
            for (int a = 0; a < n; ++a)
                add(a, a + s, a + s + level * s, a + 2 * s + level * s);
    std::mt19937 rng(5);
    // A lognormal with median 1 and sigma 0.02 gives about 2 % multiplicative noise.
    std::lognormal_distribution<double> noise(0.0, 0.02);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i) {
        // The row is placed first so its K is available. It is placed again after ObservedUI is
        // set.
        PlaceMeasurement(doc, i);
        MeasurementRow& r = doc.measurements[static_cast<size_t>(i)];
        double shift = 1.0;
        // One factor is applied per matching electrode. For example, M = 17 gives 1.3, and M = 17
        // with N = 40 gives 1.3 × 0.8 = 1.04.
        for (auto [electrode, factor] : {std::pair{17, 1.3}, std::pair{40, 0.8}, std::pair{71, 1.15}})
            if (r.electrode(col::M) == electrode || r.electrode(col::N) == electrode)
                shift *= factor;
        // Chosen so that K times ObservedUI is 100 before shift and noise, which models the
        // homogeneous half-space.
        r[col::ObservedUI] = 100.0 / r[col::K] * shift * noise(rng);
        PlaceMeasurement(doc, i);
    }
    return doc;
}

void BM_ReduceShifts(benchmark::State& state)
{
    const Document start = survey(static_cast<int>(state.range(0)));
    ShiftReductionResult result;
    for (auto _ : state) {
        // ReduceShifts changes the document, so each iteration works on an untimed fresh copy.
        state.PauseTiming();
        Document doc = start;
        state.ResumeTiming();
        result = ReduceShifts(doc);
        benchmark::DoNotOptimize(doc.measurements.data());
    }
    state.counters["rows"] = static_cast<double>(start.measurements.size());
    // Links and variables come from the last iteration's result.
    state.counters["links"] = result.links;
    state.counters["variables"] = result.variables;
}

void BM_BuildShiftLinks(benchmark::State& state)
{
    const Document doc = survey(static_cast<int>(state.range(0)));
    size_t links = 0;
    for (auto _ : state) {
        // buildShiftLinks takes the document as a constant, so no copy per iteration is needed.
        links = buildShiftLinks(doc).size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
}

} // namespace

BENCHMARK(BM_ReduceShifts)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildShiftLinks)->Arg(20000)->Unit(benchmark::kMillisecond);

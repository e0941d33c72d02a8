// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Undo snapshots of a 100 000-row survey on 256 electrodes: the comparison alone (timer tick
// with nothing changed), comparison plus copy (the last row changed) and an undo.
#include "core/model/UndoRing.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace tesk;

namespace {

// Every column filled as a measured dipole-dipole survey with IP windows would fill it.
Document survey(int rows)
{
    // Electrodes lie 2.0 apart, which is why every position and spacing below is multiplied by
    // 2.0.
    const int n = 256;
    Document doc = test::lineDocument(n, 2.0);
    for (int i = 0; i < n; ++i) {
        // Elevation and ground resistance differ from electrode to electrode, so the cable set is
        // not made of identical values either.
        doc.cableSet[static_cast<size_t>(i)].elev = 100.0 + 3.0 * std::sin(i * 0.05);
        doc.cableSet[static_cast<size_t>(i)].groundRes = 800.0 + i;
    }
    // A fixed seed makes each run build the same survey, so timings can be compared between runs.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, n - 1), spacing(1, 8), level(1, 10);
    std::lognormal_distribution<double> resistivity(4.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (static_cast<int>(doc.measurements.size()) < rows) {
        const int a = pick(rng), s = spacing(rng), k = level(rng);
        // A draw is thrown away when its last electrode would lie past the line; a = 200, s = 8, k
        // = 10 reaches 296 ≥ 256 and is drawn again.
        if (a + 2 * s + k * s >= n)
            continue;
        // A = a, B = a+s, M = a+s+ks, N = a+2s+ks; a = 10, s = 2, k = 3 gives electrodes 10, 12,
        // 18 and 20.
        MeasurementRow r = test::row(a, a + s, a + s + k * s, a + 2 * s + k * s);
        // This is the dipole-dipole factor π·k(k+1)(k+2)·(dipole length), with the length s·2.0; k
        // = 1, s = 1 gives 12π ≈ 37.7.
        const double K = std::numbers::pi * k * (k + 1) * (k + 2) * s * 2.0;
        const double rho = resistivity(rng);
        const double current = 0.01;
        r[col::Carried0] = static_cast<double>(doc.measurements.size());
        r[col::Current] = 3;
        r[col::K] = K;
        r[col::SyntheticUI] = 1.0 / K;
        // Voltage is derived back from the drawn resistivity as rho·I/K, scaled by 1000, so the
        // row's values agree with each other.
        r[col::Voltage] = 1000.0 * rho / K * current;
        r[col::AppRes] = rho;
        r[col::SourceGroup] = a;
        r[col::Level] = k - 1;
        r[col::PlotX] = (a + 1.5 * s + 0.5 * k * s) * 2.0;
        r[col::GraphX] = r[col::PlotX];
        r[col::PseudoDepth] = 0.2 * k * s * 2.0;
        r[col::Selected] = 0;
        r[col::Weight] = 1;
        r[col::Family] = 3;
        r[col::Rejected] = 0;
        r[col::ObservedUI] = rho / K;
        r[col::MeterValue] = r[col::Voltage] * (1.0 + 0.01 * unit(rng));
        r[col::Chargeability] = 5.0 + 10.0 * unit(rng);
        r[col::PlotPoint] = static_cast<double>(doc.measurements.size());
        r[col::SpacingClass] = s - 1;
        r[col::ReceiverGroup] = a + s + k * s;
        r[col::SourceMid] = (a + 0.5 * s) * 2.0;
        r[col::Spacing] = (k + 1) * s * 2.0;
        r[col::MnClass] = s - 1;
        r[col::SP] = -20.0 + 40.0 * unit(rng);
        r[col::SecondUI] = r[col::ObservedUI] * (1.0 + 0.02 * (unit(rng) - 0.5));
        r[col::SecondChargeability] = r[col::Chargeability] + unit(rng);
        r[col::MeasuredCurrent] = 1000.0 * current * (1.0 + 0.001 * unit(rng));
        // IP windows decay from the chargeability by exp(-0.1 w), so no two windows of a row are
        // equal.
        for (int w = 1; w <= col::IpWindowCount; ++w)
            r[col::ipWindow(w)] = r[col::Chargeability] * std::exp(-0.1 * w);
        doc.measurements.push_back(r);
    }
    return doc;
}

// The last compared column of the last row: a comparison finds it only after every other value.
double& lastValue(Document& doc)
{
    return doc.measurements.back()[col::IpLast];
}

void BM_SnapshotUnchanged(benchmark::State& state)
{
    // The first snapshot is taken before the loop, so each timed call compares an unchanged
    // document and must decline to take a copy.
    const Document doc = survey(static_cast<int>(state.range(0)));
    UndoRing ring;
    ring.takeSnapshot(doc);
    for (auto _ : state)
        if (ring.takeSnapshot(doc))
            state.SkipWithError("an unchanged document was taken");
    // Items are counted as rows, which makes the throughput per row comparable across sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SnapshotUnchanged)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SnapshotLastRowChanged(benchmark::State& state)
{
    Document doc = survey(static_cast<int>(state.range(0)));
    UndoRing ring;
    for (auto _ : state) {
        // Two slots only: a full ring would hold 21 copies of the rows.
        state.PauseTiming();
        // The baseline is retaken after each clear, and the last value is changed after it, so the
        // timed snapshot finds the only difference at the very end.
        ring.clearUndo();
        ring.takeSnapshot(doc);
        // The value keeps growing over the passes; it still differs from the baseline just taken.
        lastValue(doc) += 1.0;
        state.ResumeTiming();
        if (!ring.takeSnapshot(doc))
            state.SkipWithError("a change in the last row was missed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SnapshotLastRowChanged)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Undo(benchmark::State& state)
{
    Document doc = survey(static_cast<int>(state.range(0)));
    UndoRing ring;
    ring.takeSnapshot(doc);
    for (auto _ : state) {
        state.PauseTiming();
        // The change and its snapshot stay outside the timing, so each pass measures the undo
        // alone.
        lastValue(doc) += 1.0;
        ring.takeSnapshot(doc);
        state.ResumeTiming();
        if (!ring.undo(doc))
            state.SkipWithError("nothing undone");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Undo)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

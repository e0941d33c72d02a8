// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// "Create automatically" with 256 electrodes and the view refreshes that follow it.
#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"
#include "core/cableset/Profiles.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

// Builds a workbench with two non-cable sources per side and dipole-dipole rows, then calls
// createCableSet once so cableSet is filled before any benchmark reads it.
Workbench workbench(int electrodes, int rows)
{
    Workbench wb;
    wb.document.electrodeCount = electrodes;
    wb.document.nonCableSourcesPerSide = 2;
    wb.document.spacing = "2";
    // Dipole-dipole rows over the cable, as a planned protocol would hold.
    for (int a = 0; static_cast<int>(wb.document.measurements.size()) < rows; a = (a + 1) % (electrodes - 8))
        for (int n = 1; n <= 6 && static_cast<int>(wb.document.measurements.size()) < rows; ++n)
            wb.document.measurements.push_back(test::row(a, a + 1, a + 1 + n, a + 2 + n));
    // Row electrodes stay inside the cable because a wraps at electrodes-8: with 256 electrodes a
    // is at most 247, and the highest electrode a+2+6 is 255.
    createCableSet(wb.document);
    return wb;
}

void BM_CreateCableSet(benchmark::State& state)
{
    Workbench wb = workbench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // The document already has its cable set from workbench(), so each iteration times
        // creating the set again over an existing one, with 0 or 10 000 protocol rows.
        CableOutcome out = createCableSet(wb.document);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CreateCableSet)->Args({256, 0})->Args({256, 10000})->Unit(benchmark::kMicrosecond);

// Everything the page redraws after a change: chart model, grid texts and red rows.
void BM_CableViews(benchmark::State& state)
{
    Workbench wb = workbench(static_cast<int>(state.range(0)), 0);
    Document& doc = wb.document;
    for (auto _ : state) {
        CableChart chart = drawCableChart(doc, 10, true);
        std::vector<bool> red = repeatedElectrodes(doc);
        // The lengths of every cell text are summed so that the result of each cableCellText call
        // is used.
        size_t chars = 0;
        for (int e = 0; e < static_cast<int>(doc.cableSet.size()); ++e)
            for (int c = 0; c < CableColumnCount; ++c)
                chars += cableCellText(doc, e, static_cast<CableColumn>(c)).size();
        benchmark::DoNotOptimize(chart);
        benchmark::DoNotOptimize(red);
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_CableViews)->Arg(256)->Unit(benchmark::kMicrosecond);

// A cell edit re-places and re-classifies every row of the protocol.
void BM_CellEdit(benchmark::State& state)
{
    Workbench wb = workbench(256, static_cast<int>(state.range(0)));
    double z = 0;
    for (auto _ : state) {
        // z toggles between 1 and 0, so electrode 100's Z cell gets "1" and "0" in turn and every
        // call is a real change.
        z = z == 0 ? 1 : 0;
        benchmark::DoNotOptimize(validateCableCell(wb.document, CableColumn::Z, 100, z == 0 ? "0" : "1"));
    }
}
BENCHMARK(BM_CellEdit)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LandReliefCheck(benchmark::State& state)
{
    Workbench wb = workbench(256, 0);
    for (size_t i = 0; i < wb.document.cableSet.size(); ++i)
        wb.document.cableSet[i].elev = static_cast<double>(i % 7);
    // The elevations 0 to 6 repeat along the cable, and they are restored before each call so that
    // whatever landReliefCheck does to them does not carry into the next iteration.
    const elecarray original = wb.document.cableSet;
    for (auto _ : state) {
        wb.document.cableSet = original;
        benchmark::DoNotOptimize(landReliefCheck(wb.document));
    }
}
BENCHMARK(BM_LandReliefCheck)->Unit(benchmark::kMicrosecond);

} // namespace

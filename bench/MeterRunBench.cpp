// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// A protocol run of 10 000 rows on the simulated generator and meter, no device latency.
#include "core/instruments/MeterRun.h"
#include "core/model/SwitchingTypes.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

// Dipole-dipole rows over 64 electrodes, repeated until the protocol holds `rows`, all selected.
Document protocol(int rows)
{
    Document doc = test::lineDocument(64, 5.0);
    doc.currentsTable = switchingCurrentTable(SwitchingType::Kelx64);
    for (int a = 0; static_cast<int>(doc.measurements.size()) < rows; a = (a + 1) % 50)
        for (int n = 1; n <= 6 && static_cast<int>(doc.measurements.size()) < rows; ++n) {
            MeasurementRow r = test::row(a, a + 1, a + 1 + n, a + 2 + n);
            r[col::Selected] = 1;
            doc.measurements.push_back(r);
        }
    return doc;
}

void runBench(benchmark::State& state, SimulatedEarth earth)
{
    const Document planned = protocol(static_cast<int>(state.range(0)));
    std::vector<int> order(planned.measurements.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    earth.noise = 0.01;
    int measured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = planned;
        state.ResumeTiming();
        SimulatedMeter device(doc, earth);
        MeterSettings settings; // 5 stacks at 4.88 Hz: 20 492 samples per trace
        measured = runProtocol(doc, order, device, settings, 64, "", {}).rowsMeasured;
        benchmark::DoNotOptimize(doc.measurements.data());
    }
    state.counters["rows"] = measured;
}

void BM_SimulatedRunHomogeneous(benchmark::State& state) { runBench(state, SimulatedEarth{}); }
BENCHMARK(BM_SimulatedRunHomogeneous)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SimulatedRunTwoLayers(benchmark::State& state)
{
    SimulatedEarth earth;
    earth.thickness = 5;
    earth.rho2 = 10;
    runBench(state, earth);
}
BENCHMARK(BM_SimulatedRunTwoLayers)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

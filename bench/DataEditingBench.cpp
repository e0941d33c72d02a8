// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/DisplayState.h"
#include "core/model/Placement.h"
#include "core/quality/DataEditing.h"

#include "support/DocumentFixtures.h"
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tesk;

namespace {

// 100 000 dipole-dipole rows over 256 electrodes, every other one selected.
Document editedSurvey()
{
    Document doc = test::lineDocument(test::kSyntheticElectrodes, test::kSyntheticSpacing);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ui(0.01, 50);
    int k = 0;
    test::dipoleDipole(100000, [&](int a, int b, int m, int n) {
        MeasurementRow r = test::row(a, b, m, n);
        r[col::ObservedUI] = ui(rng);
        // k starts at 0, so rows 1, 3, 5 and so on are selected, which is half of them.
        r[col::Selected] = (k++ % 2) ? 1 : 0;
        r[col::SP] = ui(rng);
        doc.measurements.push_back(r);
    });
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

const Document& survey()
{
    // The survey is built once, on first use, and shared by all four benchmarks; the ones that
    // change it work on a copy.
    static const Document doc = editedSurvey();
    return doc;
}

void BM_RemoveSelectedHalf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made outside the timed region because RemoveSelected changes the document.
        Document doc = survey();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RemoveSelected(doc));
    }
    // Items count every row of the shared survey, selected or not, for each iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(survey().measurements.size()));
}
BENCHMARK(BM_RemoveSelectedHalf)->Unit(benchmark::kMillisecond);

void BM_SelectByElectrode(benchmark::State& state)
{
    // A local copy keeps the shared survey's Selected flags untouched by the selection calls.
    Document doc = survey();
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectByElectrode(doc, 100, ElectrodeRole::Any));
}
BENCHMARK(BM_SelectByElectrode)->Unit(benchmark::kMillisecond);

void BM_ParameterHistogram(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParameterHistogram(survey(), indexOf(Parameter::AppRes), 0));
}
BENCHMARK(BM_ParameterHistogram)->Unit(benchmark::kMillisecond);

void BM_ShowSPData(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowSPData(survey()));
}
BENCHMARK(BM_ShowSPData)->Unit(benchmark::kMillisecond);

} // namespace

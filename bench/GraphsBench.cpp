// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The graph view of 100 000 dipole-dipole rows over 256 electrodes (see GraphSurvey.h).
#include "core/display/GraphPicture.h"
#include "core/display/GraphView.h"
#include "core/model/Classification.h"
#include "core/model/Placement.h"

#include "support/GraphSurvey.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tesk;

namespace {

// Built once on the first call by this function-local static and shared by all four benchmarks, so
// generating the 100 000 rows is never timed.
Document& bigSurvey()
{
    static Document doc = test::graphSurvey(100000);
    return doc;
}

void BM_PrepareGraphView(benchmark::State& state)
{
    Document& doc = bigSurvey();
    // DenseRange(0, 4) registers five runs, passing type 0, 1, 2, 3 and 4 in turn.
    const int type = static_cast<int>(state.range(0));
    DisplayState display;
    display.parameter = parameterAt(2);
    // Holds the curve count of the last timed plan, reported as a counter after the loop.
    size_t curves = 0;
    for (auto _ : state) {
        const GraphPlan plan = prepareGraphView(doc, display, FamilyFilter{}, type, true, false, Language::English);
        curves = plan.main.size();
        benchmark::DoNotOptimize(plan.main.data());
    }
    state.counters["rows"] = static_cast<double>(doc.measurements.size());
    state.counters["curves"] = static_cast<double>(curves);
    // Items are iterations times rows, so the reported rate is rows per second: 10 iterations over
    // 100 000 rows count as 1 000 000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(doc.measurements.size()));
}
BENCHMARK(BM_PrepareGraphView)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_NormCoefficients(benchmark::State& state)
{
    Document& doc = bigSurvey();
    for (auto _ : state)
        benchmark::DoNotOptimize(normCoefficients(doc, static_cast<int>(state.range(0))));
}
// Registers two runs, passing 2 and then 4 as the second argument of normCoefficients.
BENCHMARK(BM_NormCoefficients)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DrawGraphs(benchmark::State& state)
{
    Document& doc = bigSurvey();
    DisplayState display;
    display.parameter = parameterAt(2);
    // The plan is prepared once, with type 1 and the two flags the other way round from
    // BM_PrepareGraphView, so the loop times drawGraphs alone.
    const GraphPlan plan = prepareGraphView(doc, display, FamilyFilter{}, 1, false, true, Language::English);
    const MultiGraph look;
    size_t items = 0;
    for (auto _ : state) {
        const SectionPicture pic = drawGraphs(plan, look, GraphPictureOptions{});
        items = pic.items.size();
        benchmark::DoNotOptimize(pic.items.data());
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DrawGraphs)->Unit(benchmark::kMillisecond);

void BM_GraphsSvg(benchmark::State& state)
{
    Document& doc = bigSurvey();
    DisplayState display;
    display.parameter = parameterAt(2);
    // Plan and picture are both built before the loop, so only writeSvg is timed; the bytes
    // counter is the length of the last string written.
    const GraphPlan plan = prepareGraphView(doc, display, FamilyFilter{}, 1, false, true, Language::English);
    const SectionPicture pic = drawGraphs(plan, MultiGraph{}, GraphPictureOptions{});
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = writeSvg(pic);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GraphsSvg)->Unit(benchmark::kMillisecond);

} // namespace

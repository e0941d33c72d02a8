// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The graph view on screen: 100 000 rows in about 2 000 curves built into the display
// panel and painted, and a repaint (hover, legend change).
#include "gui/DocumentController.h"
#include "gui/display/DisplayPanel.h"
#include "gui/display/GraphPanel.h"

#include "support/GraphSurvey.h"
#include "support/GuiTestApp.h"

#include <QApplication>
#include <QChartView>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

Workbench& bench()
{
    static Workbench wb = [] {
        Workbench w;
        w.document = test::graphSurvey(100000);
        w.display.parameter = parameterAt(2);
        return w;
    }();
    return wb;
}

void BM_GraphViewBuildAndPaint(benchmark::State& state)
{
    test::guiApp();
    Workbench& wb = bench();
    gui::DocumentController controller(wb);
    gui::DisplayPanel panel(controller);
    panel.resize(1200, 600);
    panel.show();
    size_t curves = 0;
    for (auto _ : state) {
        wb.display.dirty = true;
        panel.setViewMode(2);
        benchmark::DoNotOptimize(panel.graphs()->chart()->grab());
        curves = panel.graphs()->plan().main.size();
        state.PauseTiming();
        panel.setViewMode(0); // the scheme, so the next round builds the curves again
        state.ResumeTiming();
    }
    state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_GraphViewBuildAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_GraphViewRepaint(benchmark::State& state)
{
    test::guiApp();
    Workbench& wb = bench();
    gui::DocumentController controller(wb);
    gui::DisplayPanel panel(controller);
    panel.resize(1200, 600);
    panel.show();
    panel.setViewMode(2);
    QWidget* viewport = panel.graphs()->chart()->viewport();
    for (auto _ : state)
        benchmark::DoNotOptimize(viewport->grab());
    state.counters["curves"] = static_cast<double>(panel.graphs()->plan().main.size());
}
BENCHMARK(BM_GraphViewRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

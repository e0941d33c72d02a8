// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The pseudo-section chart on screen: a full draw (contours built and filled) and a repaint
// (hover, rubber band), for sections of 20 000 and 100 000 nodes on 30 levels.
#include "gui/display/PseudoSectionView.h"

#include "support/GuiTestApp.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

using tesk::gui::PseudoSectionView;

namespace {

QApplication& benchApp() { return tesk::test::guiApp(); }

void fill(PseudoSectionView& v, int nodes)
{
    v.engine().settings().nodeLimit = nodes + 1;
    v.ClearNodes();
    const int levels = 30;
    for (int l = 1; l <= levels; ++l)
        for (int i = 0; i < nodes / levels; ++i) {
            const double x = i + 0.5 * l, d = 0.52 * l;
            v.AddNode(x, d, 100.0 * (1.5 + std::sin(x / 40.0) * std::cos(d / 4.0)));
        }
    v.Rebuild(true);
    v.ComputeLevels();
}

void BM_DrawAndPaint(benchmark::State& state)
{
    benchApp();
    PseudoSectionView v;
    v.resize(900, 450);
    fill(v, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        v.Draw();
        benchmark::DoNotOptimize(v.grab());
    }
}

// Argument 2: 1 with the grid-point overlay (one chart marker per node), 0 without.
void BM_Repaint(benchmark::State& state)
{
    benchApp();
    PseudoSectionView v;
    v.resize(900, 450);
    fill(v, static_cast<int>(state.range(0)));
    v.engine().settings().gridPointsVisible = state.range(1) != 0;
    v.applySettings();
    benchmark::DoNotOptimize(v.grab());
    for (auto _ : state)
        benchmark::DoNotOptimize(v.grab());
}

} // namespace

BENCHMARK(BM_DrawAndPaint)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Repaint)
    ->Args({20000, 1})
    ->Args({100000, 1})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

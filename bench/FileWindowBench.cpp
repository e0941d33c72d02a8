// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The window's file commands on a 100 000-row file: open to the first paint of
// the protocol page, and saving the document as a project.
#include "gui/app/MainWindow.h"
#include "gui/app/ShellStartup.h"

#include "support/GuiTestApp.h"
#include "support/SyntheticSurvey.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

struct Files {
    QTemporaryDir dir;
    QString data;   ///< random resistances: contours of white noise, the hardest case
    QString ground; ///< a layered ground with a block: contours as real lines give them
    Files()
    {
        data = dir.filePath("line.t2d");
        std::ofstream(data.toStdString(), std::ios::binary) << tesk::test::dipoleDipoleColumnText(100000);
        ground = dir.filePath("ground.t2d");
        std::ofstream(ground.toStdString(), std::ios::binary) << tesk::test::dipoleDipoleGroundColumnText(100000);
    }
};

Files& files()
{
    static Files f;
    return f;
}

void quietDialogs(tesk::gui::MainWindow& w)
{
    tesk::gui::ShellDialogs d;
    d.message = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    w.setDialogs(d);
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    tesk::test::guiApp();
    Files& f = files();
    for (auto _ : state) {
        state.PauseTiming();
        auto* w = new tesk::gui::MainWindow;
        quietDialogs(*w);
        w->resize(1200, 800);
        w->show();
        w->pages()->setCurrentIndex(static_cast<int>(state.range(0)));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        bool painted = false;
        if (!w->openPath(state.range(1) ? f.ground : f.data, 4)) {
            state.SkipWithError("the file did not open");
            break;
        }
        tesk::gui::afterFirstPaint(w, [&] { painted = true; });
        w->update();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(w->workbench().document.measurements.size());
        w->workbench().markSaved();
        delete w;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// Arguments: the page in front, 0 "Cable set" (as at start) or 2 "Protocol" (pseudo-section
// drawn); the file, 0 random resistances or 1 a layered ground.
BENCHMARK(BM_OpenToFirstPaint)
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->ArgNames({"page", "ground"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_SaveAsProject(benchmark::State& state)
{
    tesk::test::guiApp();
    Files& f = files();
    tesk::gui::MainWindow w;
    quietDialogs(w);
    if (!w.openPath(f.data, 4)) {
        state.SkipWithError("the file did not open");
        return;
    }
    const QString out = f.dir.filePath("saved.qpx");
    for (auto _ : state) {
        if (!w.saveTo(out, 1)) {
            state.SkipWithError("the project was not written");
            break;
        }
    }
    w.workbench().markSaved();
}
BENCHMARK(BM_SaveAsProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SaveCoreOnly(benchmark::State& state)
{
    Files& f = files();
    tesk::Document doc = tesk::openDocument(f.data.toStdString());
    const std::string out = f.dir.filePath("core.qpx").toStdString();
    for (auto _ : state)
        tesk::saveDocument(*tesk::findFormat("project"), doc, out);
}
BENCHMARK(BM_SaveCoreOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenCoreOnly(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::openDocument(f.data.toStdString()));
}
BENCHMARK(BM_OpenCoreOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

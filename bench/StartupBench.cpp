// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Start-up speed: the main window from construction to its first paint, and the
// whole program from process start to its first painted window.
#include "gui/app/MainWindow.h"
#include "gui/app/ShellStartup.h"

#include "support/GuiTestApp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QApplication& benchApp() { return tesk::test::guiApp(); }

void BM_MainWindowToFirstPaint(benchmark::State& state)
{
    benchApp();
    for (auto _ : state) {
        bool painted = false;
        auto* w = new tesk::gui::MainWindow;
        tesk::gui::afterFirstPaint(w, [&] { painted = true; });
        w->show();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        delete w;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real program with "--screenshot": start, read settings, build the window,
// paint, grab and save the picture, close and write the settings.
void BM_ProgramStartToFirstPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string home = dir.path().toStdString();
    const std::string command = "TESK_SETTINGS_DIR='" + home + "/settings' XDG_DATA_HOME='" + home +
                                "/data' XDG_DATA_DIRS='" + home + "/system' '" TESK_APP_PATH "' --screenshot '" +
                                home + "/shot.png' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
    }
}
BENCHMARK(BM_ProgramStartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

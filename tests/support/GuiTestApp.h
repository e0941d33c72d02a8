// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tesk::test {

/// The one application object of a GUI test program, made on first use.
inline QApplication& guiApp()
{
    static int argc = 1;
    static char arg0[] = "teskprotocol-test";
    static char* argv[] = {arg0, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

/// Runs the event loop until done() holds or timeoutMs passed; the final done().
template <typename F> bool waitFor(F done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

} // namespace tesk::test

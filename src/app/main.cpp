// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/SwitchingTypes.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ShellStartup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QStandardPaths>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// "--screenshot FILE": save a picture of the main window after its first paint and quit.
QString screenshotPath(const QStringList& args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size())
            return args[i + 1];
        if (args[i].startsWith("--screenshot="))
            return args[i].mid(13);
    }
    return {};
}

// The arguments that name the file to open: the program name and the options
// ("--edition X", "--screenshot FILE" and their "=" forms) left out.
QStringList fileArguments(const QStringList& args)
{
    QStringList files;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--edition" || a == "--screenshot") {
            ++i;
            continue;
        }
        if (a.startsWith("--edition=") || a.startsWith("--screenshot="))
            continue;
        files << a;
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    tesk::Edition edition;
    try {
        // argv[0] keeps the name the program was started by (a "plw" link), unlike
        // the resolved application file path.
        edition = tesk::resolveEdition(args.empty() ? std::string() : args[0], args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "teskprotocol: %s\n", e.what());
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("TeskProtocol");

    // The settings file is named after the name the program was started by.
    QString executable = QString::fromLocal8Bit(argv[0]);
    executable = executable.contains('/') ? QFileInfo(executable).absoluteFilePath()
                                          : QStandardPaths::findExecutable(executable);
    if (executable.isEmpty() || !QFileInfo::exists(executable))
        executable = QApplication::applicationFilePath();
    auto window = tesk::gui::startShell(edition, executable);
    window->show();
    window->openStartFile(fileArguments(QApplication::arguments()));

    const QString shot = screenshotPath(QApplication::arguments());
    int shotResult = 0;
    if (!shot.isEmpty()) {
        tesk::gui::afterFirstPaint(window.get(), [&] {
            QDir().mkpath(QFileInfo(shot).absolutePath());
            if (!window->grab().save(shot)) {
                std::fprintf(stderr, "teskprotocol: cannot write %s\n", qPrintable(shot));
                shotResult = 1;
            }
            window->close();
        });
    }
    int rc = QApplication::exec();
    return rc != 0 ? rc : shotResult;
}

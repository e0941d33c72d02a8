// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "gui/app/MainWindow.h"

#include "../../support/GuiTestApp.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tesk::test {

/// Message boxes of a window, recorded instead of shown.
struct RecordedDialogs {
    QStringList messages;
    QStringList questions;
    QList<QUrl> opened;
    bool answer = true; ///< answer to every question

    void attach(gui::MainWindow& w)
    {
        gui::ShellDialogs d;
        d.message = [this](const QString& t) { messages << t; };
        d.question = [this](const QString& t) {
            questions << t;
            return answer;
        };
        d.openUrl = [this](const QUrl& u) { opened << u; };
        w.setDialogs(d);
    }
};

} // namespace tesk::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "gui/app/MainWindow.h"

#include "../../support/GuiTestApp.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tesk::test {

/// Message boxes of a window, recorded instead of shown.
struct RecordedDialogs {
    QStringList messages;
    QStringList questions;
    QList<QUrl> opened;
    bool answer = true; ///< answer to every question
    int chosenButton = 2; ///< button chosen in every box with named buttons ("Cancel" of save/discard/cancel)

    void attach(gui::MainWindow& w)
    {
        gui::ShellDialogs d;
        d.message = [this](const QString& t) { messages << t; };
        d.question = [this](const QString& t) {
            questions << t;
            return answer;
        };
        d.openUrl = [this](const QUrl& u) { opened << u; };
        d.askText = [](const QString&, const QString& defaultAnswer) { return std::optional<QString>(defaultAnswer); };
        d.choose = [this](const QString&, const QString& text, const QStringList&) {
            questions << text;
            return chosenButton;
        };
        w.setDialogs(d);
    }
};

} // namespace tesk::test

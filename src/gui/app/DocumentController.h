// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/model/ChangeStep.h"

#include <QObject>

namespace tesk::gui {

/// The one way a change reaches the views: commands run on the workbench end
/// here, the core change step runs once, and the views hear a few precise
/// signals. Pages connect to the controller, never to each other.
class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(Workbench& wb, QObject* parent = nullptr);

    Workbench& workbench() { return m_wb; }

    /// Runs a command on the document, then the change step for `what`, then the signals.
    template <class Command>
    auto run(Change what, Command&& command)
    {
        if constexpr (std::is_void_v<decltype(command(m_wb.document))>) {
            command(m_wb.document);
            finish(what);
        } else {
            auto result = command(m_wb.document);
            finish(what);
            return result;
        }
    }

    /// Takes a changed copy of the open document (a command that must not touch
    /// the document until it succeeded and has run its own change steps) and
    /// tells the views what changed.
    void adopt(Document changed, Change what);
    /// Puts a loaded document in place of the open one (undo ring cleared).
    void replaceDocument(Document loaded);
    /// A command changed the document: runs the change step and tells the views.
    void finish(Change what, QObject* origin = nullptr);
    /// Signals for a change whose step already ran (a page's own command); the
    /// page that made it is `origin` and has already shown it.
    void announce(Change what, QObject* origin = nullptr);

signals:
    /// A new document replaced the old one: every view refills.
    void documentReplaced();
    /// Electrodes or profiles changed.
    void cableChanged(QObject* origin);
    /// Rows were added, removed, reordered or edited.
    void rowsChanged(QObject* origin);
    /// The display must be redrawn.
    void displayChanged(QObject* origin);
    /// Settings values changed (protocol name, parameter, switching tables).
    void settingsChanged();
    /// The current measurement row of the grid or the display (-1: none).
    void currentRowChanged(int row, QObject* origin);

private:
    Workbench& m_wb;
};

} // namespace tesk::gui

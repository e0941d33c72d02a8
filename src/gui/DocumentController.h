// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/model/ChangeStep.h"

#include <QObject>

#include <cstdint>
#include <type_traits>

namespace tesk::gui {

/// The one door of every change. Pages and windows see the workbench read-only
/// and hand each change to run(): the controller brackets it with undo snapshots,
/// runs the core change step once (which counts the revision), and tells the
/// views what changed. Pages connect to the controller, never to each other.
class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(Workbench& wb, QObject* parent = nullptr);

    /// What every view reads.
    const Workbench& workbench() const { return m_wb; }
    const Document& document() const { return m_wb.document; }

    /// Runs a command on the document: an undo snapshot before and after, the
    /// change step for `what`, then the signals. `origin` is the view that made
    /// the change and shows it already (it gets no signal for it); null for none.
    /// Returns what the command returns.
    template <class Command> auto run(Change what, Command&& command, QObject* origin = nullptr)
    {
        begin();
        if constexpr (std::is_void_v<decltype(command(m_wb.document))>) {
            command(m_wb.document);
            end(what, origin);
        } else {
            auto result = command(m_wb.document);
            end(what, origin);
            return result;
        }
    }
    /// Runs a command that says itself what it changed (Change::None when it
    /// refused or found nothing to do), so a refused edit counts as no change.
    template <class Command> void runChecked(Command&& command, QObject* origin = nullptr)
    {
        begin();
        const Change what = command(m_wb.document);
        end(what, origin);
    }
    /// The same for a command that needs the whole workbench (the generator, the
    /// settings or the display state beside the document).
    template <class Command> auto runOnWorkbench(Change what, Command&& command, QObject* origin = nullptr)
    {
        begin();
        if constexpr (std::is_void_v<decltype(command(m_wb))>) {
            command(m_wb);
            end(what, origin);
        } else {
            auto result = command(m_wb);
            end(what, origin);
            return result;
        }
    }
    /// Changes the display state (view, parameter, filters, levels; the command
    /// marks it dirty when the picture must be built anew): no change of the
    /// document, the views redraw.
    template <class Command> void changeDisplay(Command&& command, QObject* origin = nullptr)
    {
        command(m_wb.display);
        emit displayChanged(origin);
    }
    /// Stores a display value that the next redraw uses; no view is told now.
    template <class Command> void storeDisplay(Command&& command) { command(m_wb.display); }
    /// A view's drawing, which writes what the plots derive (each row's plotted
    /// point, the display's caches): no data of the document change, nothing is
    /// counted and no view is told. Returns what the drawing returns.
    template <class Command> auto draw(Command&& command) { return command(m_wb.document, m_wb.display); }
    /// Changes settings values or the language: no change of the document.
    template <class Command> void changeSettings(Command&& command)
    {
        command(m_wb);
        emit settingsChanged();
    }

    /// The "Arrays" page's working lists (levels, cells, quadruples): the page's
    /// own state, which the workbench keeps for "Add array to protocol"; a
    /// protocol built from it still goes through run().
    ArrayGenerator& generator() { return m_wb.generator; }

    /// Puts a loaded document in place of the open one (the undo ring starts anew).
    void replaceDocument(Document loaded);
    /// "UnDo": back to the snapshot before the newest; false when there is none.
    bool undo();
    /// Takes an undo snapshot when the document changed since the last one.
    void takeSnapshot();
    /// The current measurement row of the grid or the display (-1: none).
    void setCurrentRow(int row, QObject* origin = nullptr);
    /// The open document is now saved (or freshly opened).
    void markSaved();

signals:
    /// A new document replaced the old one: every view refills.
    void documentReplaced();
    /// Electrodes or profiles changed (rowsChanged follows).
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
    void begin();
    void end(Change what, QObject* origin);
    void announce(Change what, QObject* origin);

    Workbench& m_wb;
    std::uint64_t m_revisionBefore = 0; ///< the document's revision when the running command began
};

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/DocumentController.h"

#include <algorithm>

namespace tesk::gui {

// Holds the workbench by reference, so the workbench must outlive the controller.
DocumentController::DocumentController(Workbench& wb, QObject* parent) : QObject(parent), m_wb(wb) {}

void DocumentController::begin()
{
    // The snapshot before the command is what undo returns to. The revision is kept so end() can
    // restore it if the command lowered it.
    m_wb.undoRing.takeSnapshot(m_wb.document);
    m_revisionBefore = m_wb.document.revision;
}

void DocumentController::end(Change what, QObject* origin)
{
    // A command that put a changed copy in place keeps the count going up.
    m_wb.document.revision = std::max(m_wb.document.revision, m_revisionBefore);
    // finishChange runs once per command, after the revision is restored, and the second snapshot
    // records the result.
    finishChange(m_wb.document, what);
    m_wb.undoRing.takeSnapshot(m_wb.document);
    announce(what, origin);
}

void DocumentController::replaceDocument(Document loaded)
{
    m_wb.replaceDocument(std::move(loaded));
    // A loaded document starts with an empty undo history and skips begin/end, so no snapshot or
    // change step is taken for it.
    m_wb.undoRing.clearUndo();
    emit documentReplaced();
    emit settingsChanged();
    emit displayChanged(nullptr);
}

bool DocumentController::undo()
{
    // When there is nothing to undo, the document and the views stay as they are.
    if (!m_wb.undoRing.undo(m_wb.document))
        return false;
    // After an undo the whole document counts as replaced, with no origin, so every view refills.
    finishChange(m_wb.document, Change::Document);
    announce(Change::Document, nullptr);
    return true;
}

void DocumentController::takeSnapshot()
{
    m_wb.undoRing.takeSnapshot(m_wb.document);
}

void DocumentController::setCurrentRow(int row, QObject* origin)
{
    emit currentRowChanged(row, origin);
}

void DocumentController::markSaved()
{
    m_wb.markSaved();
}

void DocumentController::announce(Change what, QObject* origin)
{
    switch (what) {
    // Change::None returns before the display is marked dirty, so a refused command redraws
    // nothing.
    case Change::None:
        return;
    case Change::Document:
        emit documentReplaced();
        break;
    case Change::Cable:
        emit cableChanged(origin);
        emit rowsChanged(origin);
        break;
    case Change::Rows:
    case Change::Values:
        emit rowsChanged(origin);
        break;
    }
    // Every other change marks the picture for rebuilding before displayChanged is sent.
    m_wb.display.dirty = true;
    emit displayChanged(origin);
}

} // namespace tesk::gui

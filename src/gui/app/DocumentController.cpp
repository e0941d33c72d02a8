// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/DocumentController.h"

namespace tesk::gui {

DocumentController::DocumentController(Workbench& wb, QObject* parent) : QObject(parent), m_wb(wb) {}

void DocumentController::replaceDocument(Document loaded)
{
    m_wb.replaceDocument(std::move(loaded));
    m_wb.undoRing.clearUndo();
    emit documentReplaced();
    emit settingsChanged();
    emit displayChanged(nullptr);
}

void DocumentController::adopt(Document changed, Change what)
{
    // The revision keeps counting from the open document's, so views see a change;
    // the core command that made the copy already derived what follows from it.
    changed.revision = m_wb.document.revision;
    m_wb.document = std::move(changed);
    markChanged(m_wb.document);
    announce(what);
}

void DocumentController::finish(Change what, QObject* origin)
{
    finishChange(m_wb.document, what);
    announce(what, origin);
}

void DocumentController::announce(Change what, QObject* origin)
{
    switch (what) {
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
    m_wb.display.dirty = true;
    emit displayChanged(origin);
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/ElectrodeTableView.h"

#include "gui/DocumentController.h"

#include "core/cableset/ElectrodeTable.h"
#include "core/numeric/Codepage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>

namespace tesk::gui {

namespace {

// The comment column as a plain int, so it can be compared with QTableWidgetItem::column() in
// refresh and commentEdited.
constexpr int CommentColumn = static_cast<int>(ElectrodeTableColumn::Comment);

} // namespace

// Builds headers and widths from the core table description, then the pop-up. It connects
// itemChanged before the first refresh; refresh raises m_filling, so the items it creates and
// fills do not reach commentEdited as user edits.
ElectrodeTableView::ElectrodeTableView(DocumentController& controller, QWidget* parent)
    : QTableWidget(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("AdvStringGrid2");
    setColumnCount(ElectrodeTableColumnCount);
    QStringList titles;
    // Header text and width come from the same column index, so the titles list lines up with the
    // columns set by setColumnCount.
    for (int c = 0; c < ElectrodeTableColumnCount; ++c) {
        const auto column = static_cast<ElectrodeTableColumn>(c);
        titles << QString::fromLatin1(electrodeTableTitle(column));
        setColumnWidth(c, electrodeTableWidth(column));
    }
    setHorizontalHeaderLabels(titles);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    m_popup = new QMenu(this);
    m_popup->setObjectName("PopupMenu2");
    // Each entry pairs an action's object name with its caption and the role number passed on by
    // selectByElectrodeRequested.
    const struct {
        const char* name;
        QString caption;
        int role;
    } items[] = {
        {"N61", tr("Select the measurement with the electrode"), 0},
        {"N62", tr("Select the measurement with the electrode (currentl)"), 1},
        {"N63", tr("Select the measurement with the electrode (potential)"), 2},
    };
    for (const auto& item : items) {
        QAction* a = m_popup->addAction(item.caption);
        a->setObjectName(item.name);
        // The role is copied into a plain int so the lambda does not capture a reference into the
        // local array, which is gone when the constructor returns.
        const int role = item.role;
        connect(a, &QAction::triggered, this, [this, role] {
            // m_popupElectrode stays -1 until openPopupAt accepts a cell, so an action triggered
            // before any right click emits nothing.
            if (m_popupElectrode >= 0)
                emit selectByElectrodeRequested(m_popupElectrode, role);
        });
    }
    connect(this, &QTableWidget::itemChanged, this, &ElectrodeTableView::commentEdited);
    refresh();
}

// Cells already present are reused and only missing ones are created, so after setRowCount every
// cell is rewritten. Cell text comes from the core in code page 1251 and is converted to UTF-8 for
// Qt.
void ElectrodeTableView::refresh()
{
    // Every setText below fires itemChanged; the flag makes commentEdited ignore them.
    m_filling = true;
    const Document& doc = m_wb.document;
    const int n = static_cast<int>(doc.cableSet.size());
    setRowCount(n);
    for (int e = 0; e < n; ++e) {
        for (int c = 0; c < ElectrodeTableColumnCount; ++c) {
            const std::string text = electrodeTableCellText(doc, e, static_cast<ElectrodeTableColumn>(c));
            QTableWidgetItem* cell = item(e, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                setItem(e, c, cell);
            }
            cell->setText(QString::fromStdString(cp1251ToUtf8(text)));
            // Every cell is enabled and selectable; only the comment column is also editable.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == CommentColumn)
                flags |= Qt::ItemIsEditable;
            cell->setFlags(flags);
        }
    }
    m_filling = false;
}

bool ElectrodeTableView::openPopupAt(int line, int column, const QPoint& globalPos)
{
    if (column <= 0 || line < 0 || line >= static_cast<int>(m_wb.document.cableSet.size()))
        return false;
    m_popupElectrode = line;
    m_popup->popup(globalPos);
    return true;
}

void ElectrodeTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // The scroll area hands the viewport's event on with the viewport's position.
    const QModelIndex index = indexAt(event->pos());
    // A click outside any cell, or one openPopupAt refuses, leaves the event unaccepted.
    if (index.isValid() && openPopupAt(index.row(), index.column(), event->globalPos()))
        event->accept();
}

// The edited text is converted back to code page 1251 and handed to setElectrodeComment inside
// runChecked; the lambda reports Change::Values only when the comment was stored.
void ElectrodeTableView::commentEdited(QTableWidgetItem* cell)
{
    if (m_filling || cell->column() != CommentColumn)
        return;
    const int electrode = cell->row();
    const std::string comment = utf8ToCp1251(cell->text().toStdString());
    bool stored = false;
    m_controller.runChecked(
        [&](Document& d) {
            // The assignment inside the condition keeps the result for the check after runChecked
            // returns.
            return (stored = setElectrodeComment(d, electrode, comment)) ? Change::Values : Change::None;
        },
        this);
    if (stored)
        return;
    // Not stored (no protocol yet): the cell shows the electrode's comment again.
    QSignalBlocker block(this);
    cell->setText(QString::fromStdString(cp1251ToUtf8(
        electrodeTableCellText(m_wb.document, cell->row(), ElectrodeTableColumn::Comment))));
}

} // namespace tesk::gui

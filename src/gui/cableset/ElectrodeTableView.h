// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"

#include <QTableWidget>

class QMenu;

namespace tesk::gui {

class DocumentController;

/// The electrode table of the "Protocol" page (`AdvStringGrid2`): "#", "X", "Y",
/// "Z", "Ind", "Comment"; only "Comment" can be edited. A right click on a data
/// cell opens `PopupMenu2` with the three selection commands for that electrode.
class ElectrodeTableView : public QTableWidget {
    Q_OBJECT
public:
    explicit ElectrodeTableView(DocumentController& controller, QWidget* parent = nullptr);

    /// The pop-up of the selection commands (`N61`, `N62`, `N63`).
    QMenu* popupMenu() const { return m_popup; }
    /// A right click on cell (line, column) of the data: makes its electrode the one
    /// the pop-up works on and opens it at globalPos. False for the first column
    /// or a line without an electrode (nothing opens).
    bool openPopupAt(int line, int column, const QPoint& globalPos);
    /// The electrode the pop-up works on (-1 before the first right click).
    int popupElectrode() const { return m_popupElectrode; }

public slots:
    /// Lists the cable set again.
    void refresh();

signals:
    /// "Select the measurement with the electrode …": role 0 any, 1 current, 2 potential.
    void selectByElectrodeRequested(int electrode, int role);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void commentEdited(QTableWidgetItem* item);

    DocumentController& m_controller;

    const Workbench& m_wb;
    QMenu* m_popup = nullptr;
    int m_popupElectrode = -1;
    bool m_filling = false;
};

} // namespace tesk::gui

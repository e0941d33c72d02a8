// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/TableImport.h"

#include <QDialog>

class QTableView;
class QToolButton;

namespace tesk::gui {

class ImportGridModel;

/// "Export text data" (`Texpdfrm`): the cells of a text table or worksheet in
/// `AdvStringGrid1`, a type and a unit drop-down over each column, the start
/// line green and the end line red. "OK" accepts; "Start" and "End" take the
/// current line. The grid and its lines stay from one import to the next.
class TableImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit TableImportWindow(QWidget* parent = nullptr);

    /// The grid the window shows and edits.
    ImportGrid& grid() { return m_grid; }
    /// Shows the grid again after it was loaded or changed from outside.
    void reload();
    /// The grid line of the current cell, -1 when there is none.
    int currentLine() const;

    QTableView* view() const { return m_view; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* startButton() const { return m_start; }
    QToolButton* endButton() const { return m_end; }

private:
    ImportGrid m_grid;
    ImportGridModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_start = nullptr;
    QToolButton* m_end = nullptr;
};

} // namespace tesk::gui

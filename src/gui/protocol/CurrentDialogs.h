// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/protocol/Currents.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QTableWidget;

namespace tesk::gui {

class DocumentController;

/// "Select current": the current list in mA pre-set to the clicked row's current.
class SelectCurrentDialog : public QDialog {
    Q_OBJECT
public:
    SelectCurrentDialog(const std::vector<std::string>& items, int preset, QWidget* parent = nullptr);
    /// The list (`ComboBox1`).
    QComboBox* list() const { return m_list; }
    /// Index of the current chosen in the list.
    int chosen() const;

private:
    QComboBox* m_list = nullptr;
};

/// "Ввод тока": one line per current pair of the protocol; only the current is
/// edited, from the grid's current list. Dragging with the left button in the
/// current column from one entry to another copies the first entry's current
/// over the range. Closing the window sets every row of each pair to the pair's
/// current.
class CurrentPairsDialog : public QDialog {
    Q_OBJECT
public:
    CurrentPairsDialog(DocumentController& controller, QWidget* parent = nullptr);

    /// The grid (`StringGrid1`).
    QTableWidget* grid() const { return m_grid; }
    const std::vector<abi>& pairs() const { return m_pairs; }
    /// Gives an entry (0-based) the current of a table index, as the list does.
    void setCurrent(int entry, int currentIndex);
    /// The drag from entry r1 to entry r2 (0-based).
    void dragCopy(int r1, int r2);
    /// Rows whose current changed when the window closed.
    int rowsChanged() const { return m_rowsChanged; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLine(int entry);

    DocumentController& m_controller;
    const Document& m_doc;
    std::vector<abi> m_pairs;
    QTableWidget* m_grid = nullptr;
    int m_dragFrom = -1;
    int m_rowsChanged = 0;
    bool m_applied = false;
};

} // namespace tesk::gui

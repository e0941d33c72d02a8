// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/cableset/Coordinates.h"

#include <QDialog>

class QComboBox;
class QTableWidget;
class QToolButton;

namespace tesk::gui {

class DocumentController;

/// The "Coordinates" window (`Tcrdfrm`): the rows of a topography file in
/// `AdvStringGrid1` with a role drop-down in the header cell of each data column,
/// "N" (row number) in front and the match mark "V" behind. `SpeedButton1` marks
/// the rows that match electrodes, `SpeedButton2` applies them and closes the
/// window. The rows and roles stay until the next file with data lines.
class CoordinatesWindow : public QDialog {
    Q_OBJECT
public:
    explicit CoordinatesWindow(DocumentController& controller, QWidget* parent = nullptr);

    /// Reads a topography file into the window; false (window unchanged) when it
    /// has no data line. Throws IoError when it cannot be read.
    bool readFile(const QString& path);
    /// The table on show.
    const CoordinateTable& table() const { return m_table; }
    /// Sets the role of a data column (0-based), as its drop-down does.
    void setRole(int column, CoordinateRole role);

    QTableWidget* grid() const { return m_grid; }
    QToolButton* checkButton() const { return m_check; }
    QToolButton* applyButton() const { return m_apply; }

signals:
    /// Coordinates were applied to the cable set; changedX when a position moved.
    void applied(int electrodesChanged, bool changedX);

private:
    void fill();
    void showMarks();
    void checkRows();
    void applyRows();

    DocumentController& m_controller;

    const Workbench& m_wb;
    CoordinateTable m_table;
    QTableWidget* m_grid = nullptr;
    QToolButton* m_check = nullptr;
    QToolButton* m_apply = nullptr;
    std::vector<QComboBox*> m_roleBoxes;
};

} // namespace tesk::gui

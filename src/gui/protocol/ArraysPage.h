// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/protocol/ArrayGenerator.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace tesk::gui {

class DocumentController;

class SchemeView;

/// File dialog and message box of the generator page; tests replace them.
struct ArraysDialogs {
    /// Save dialog: returns the chosen file name and the chosen filter's
    /// extension (".txt"), or an empty name when cancelled.
    std::function<QString(QString& extension)> saveFileName;
    /// Modal error box.
    std::function<void(const QString&)> error;
    /// Text question with caption and default answer (the ABEM channel count);
    /// nullopt when cancelled.
    std::function<std::optional<QString>(const QString& caption, const QString& question, const QString& answer)> askText;
};

/// The array generator as a page of the main window ("Arrays"): the page
/// "Settings" with the type and subtype boxes and the array picture, and the
/// page "Scheme" with the scheme chart above the level grid. The generator's
/// levels, cells and quadruples live here; the chosen type and subtype go to the
/// workbench settings ("common141", "common142").
class ArraysPage : public QWidget {
    Q_OBJECT
public:
    explicit ArraysPage(DocumentController& controller, QWidget* parent = nullptr);
    ~ArraysPage() override;

    /// The generator and its working lists; protocol assembly reads the
    /// generated set from here.
    const ArrayGenerator& generator() const { return m_generator; }
    /// The same generator for the protocol commands (they build its default levels when it has none).
    ArrayGenerator& generator() { return m_generator; }
    /// The level grid (header in the horizontal header, one row per level).
    QTableWidget* grid() const { return m_grid; }
    /// The scheme chart.
    SchemeView* schemeView() const { return m_scheme; }
    /// Replaces the file dialog and the message box.
    void setDialogs(ArraysDialogs dialogs);
    /// Rebuilds or regenerates as when the page is shown.
    void refresh();
    /// "Save protocol": asks for a file and writes the generated set.
    void saveProtocol();

signals:
    /// The scheme was redrawn: the generated set or the selected cell changed.
    void generatedSetChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onTypeChanged(int index);
    void onSubtypeChanged(int index);
    void onItemChanged(QTableWidgetItem* item);
    void onCurrentCellChanged(int row, int column);
    void fillSubtypes();
    /// Type and subtype boxes and the picture follow the generator, without regenerating.
    void showSelection();
    void fillGrid();
    void drawScheme();
    void storeSelection();

    DocumentController& m_controller;

    const Workbench& m_wb;
    ArrayGenerator& m_generator; ///< the workbench's generator
    ArraysDialogs m_dialogs;
    bool m_updating = false;
    bool m_everShown = false;

    QTabWidget* m_pages = nullptr;
    QComboBox* m_typeBox = nullptr;
    QComboBox* m_subtypeBox = nullptr;
    QLabel* m_picture = nullptr;
    QToolButton* m_saveButton = nullptr;
    SchemeView* m_scheme = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_cursor = nullptr;
};

} // namespace tesk::gui

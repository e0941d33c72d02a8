// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/SwitchingTypes.h"
#include "core/app/Workbench.h"

#include <QTabWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace tesk::gui {

class DocumentController;

/// The "Settings" page: sub-pages "General", "Graphics" and "Errors". Every
/// control writes its value into the workbench as soon as it changes.
class SettingsPage : public QTabWidget {
    Q_OBJECT
public:
    explicit SettingsPage(DocumentController& controller, QWidget* parent = nullptr);

    /// The sub-pages, for the widgets of other components.
    QWidget* generalPage() const { return m_general; }
    QWidget* graphicsPage() const { return m_graphics; }
    QWidget* errorsPage() const { return m_errors; }
    /// The column of the "Graphics" sheet (a widget with a vertical layout ending in a
    /// stretch), where the display panel adds its controls.
    QWidget* graphicsColumn() const { return m_graphicsColumn; }

    /// Shows the workbench's values in the controls.
    void refresh();
    /// Refills the current and frequency lists and the receiver fields after a
    /// switching type was applied.
    void applySwitchingView(const SwitchingTypeView& view);

private:
    QWidget* buildGeneral();
    QWidget* buildGraphics();
    QWidget* buildErrors();
    QLineEdit* bindText(const char* objectName, std::string Settings::*field);

    DocumentController& m_controller;

    const Workbench& m_workbench;
    QWidget* m_general = nullptr;
    QWidget* m_graphics = nullptr;
    QWidget* m_errors = nullptr;
    QWidget* m_graphicsColumn = nullptr;
    QComboBox* m_currentBox = nullptr;     // ComboBox4
    QComboBox* m_frequencyBox = nullptr;   // ComboBox5
    QComboBox* m_portBox = nullptr;        // ComboBox20
    QComboBox* m_parameterBox = nullptr;   // ComboBox9
    QLineEdit* m_protocolName = nullptr;   // Edit9
    QWidget* m_portRow[2] = {};            // label and box of the port
    QWidget* m_protocolNameRow[2] = {};    // label and field of the protocol name
    QGroupBox* m_receiverGroup = nullptr;
    std::vector<std::pair<QLineEdit*, std::string Settings::*>> m_textFields;
};

} // namespace tesk::gui

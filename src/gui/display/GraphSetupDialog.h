// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/MultiGraph.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tesk::gui {

/// "Graphics setup" (objectName "TsetMG"): the colouring of the curves of a
/// graph. Every change is copied into the graph at once and announced, so
/// the curves follow while the window is open.
class GraphSetupDialog : public QDialog {
    Q_OBJECT
public:
    GraphSetupDialog(MultiGraph& graph, QWidget* parent = nullptr);

    /// Replaces the colour picker (tests): gets the current colour, returns the chosen one or nullopt.
    void setColourPicker(std::function<std::optional<ColourRef>(ColourRef)> picker) { m_picker = std::move(picker); }
    /// Replaces the series options editor (tests): gets the text, returns the edited one or nullopt.
    void setOptionsEditor(std::function<std::optional<std::string>(const std::string&)> editor)
    {
        m_optionsEditor = std::move(editor);
    }

signals:
    /// The graph's appearance changed.
    void changed();

private:
    QPushButton* colourButton(const char* name, ColourRef* target);
    void load();
    void showColour(QPushButton* button, ColourRef colour);
    void applyStyle();
    void store();

    MultiGraph& m_graph;
    std::function<std::optional<ColourRef>(ColourRef)> m_picker;
    std::function<std::optional<std::string>(const std::string&)> m_optionsEditor;
    QComboBox* m_style = nullptr;
    QCheckBox* m_lineFixed = nullptr;
    QCheckBox* m_pointerFixed = nullptr;
    QCheckBox* m_borderFixed = nullptr;
    QGroupBox* m_palette = nullptr;
    QLabel* m_stopLabels[4] = {};
    std::vector<std::pair<QPushButton*, ColourRef*>> m_colourButtons;
    QPushButton* m_stopButtons[4] = {};
    QPushButton* m_constantButton = nullptr;
    QPushButton* m_lineButton = nullptr;
    QPushButton* m_pointerButton = nullptr;
    QPushButton* m_borderButton = nullptr;
    bool m_loading = false;
};

} // namespace tesk::gui

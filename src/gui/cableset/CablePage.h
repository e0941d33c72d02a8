// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace tesk::gui {

class DocumentController;

class CableChartView;
class ProfileSelector;

/// Message and input boxes of the cable page; tests replace them.
struct CableDialogs {
    std::function<void(const QString&)> message; ///< modal message box
    /// Modal text question with a default answer; nullopt when cancelled.
    std::function<std::optional<QString>(const QString& question, const QString& defaultAnswer)> askText;
    /// Yes/No question; true for Yes.
    std::function<bool(const QString& question)> confirm;
};

/// The "Cable set" page: survey parameters, "Create automatically", the cable grid
/// (`AdvStringGrid3`) and the cable chart (`Chart1`). Every command runs in core
/// through the controller; the page shows the document as the controller tells.
class CablePage : public QWidget {
    Q_OBJECT
public:
    explicit CablePage(DocumentController& controller, QWidget* parent = nullptr);

    /// Menu "Cable set" → "Create automatic" (`N18`).
    QAction* createAutomaticAction() const { return m_createAction; }
    /// Menu "Cable set" → "Set profile" (`N19`).
    QAction* setProfileAction() const { return m_setProfileAction; }
    /// The tool-bar profile selector this page keeps in step with the document.
    void setProfileSelector(ProfileSelector* selector);
    /// Replaces the message and input boxes.
    void setDialogs(CableDialogs dialogs);
    /// "Cable table/graph": the current electrode is drawn red only while checked.
    void setHighlightShown(bool shown);
    /// Chart clicks are ignored while the "Protocol" page is active.
    void setChartClicksEnabled(bool enabled);

    /// The cable grid (`AdvStringGrid3`).
    QTableWidget* grid() const { return m_grid; }
    /// The cable chart (`Chart1`).
    CableChartView* chartView() const { return m_chart; }
    /// Right mouse button on grid cell (row, column); row -1 is the header row.
    /// Runs the fill-down and renumbering commands.
    void gridRightClick(int row, CableColumn column, bool shift);

public slots:
    /// Rings the electrodes of a measurement row on the chart (none for -1).
    void showMeasurement(int row);
    /// Shows the document again (after a load or a change made elsewhere).
    void refresh();
    /// "Create automatically".
    void createAutomatic();
    /// "Set profile".
    void setProfile();

signals:
    /// Cursor coordinates over the cable chart, for status panel 1.
    void cursorPositionChanged(const QString& text);
    /// New protocol file name for the receiver settings ("c_e_s.txt").
    void protocolNameChanged(const QString& name);
    /// Right click on the fifth displayed column: the pop-up of the elevation commands.
    void elevationMenuRequested(int electrode, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void refreshControls();
    void refreshGrid();
    void refreshChart();
    void refreshAll();
    void cellEdited(QTableWidgetItem* item);
    void spacingReturn();
    void chartClicked(int electrode, Qt::MouseButton button);
    void profileChosen();
    void showMessage(std::optional<MsgId> id);
    int currentElectrode() const;

    DocumentController& m_controller;

    const Workbench& m_wb;
    CableDialogs m_dialogs;
    QComboBox* m_surveyType = nullptr;
    QSpinBox* m_electrodes = nullptr;
    QLineEdit* m_spacing = nullptr;
    QSpinBox* m_nonCable = nullptr;
    QSpinBox* m_shift = nullptr;
    QToolButton* m_createButton = nullptr;
    QAction* m_createAction = nullptr;
    QAction* m_setProfileAction = nullptr;
    QTableWidget* m_grid = nullptr;
    CableChartView* m_chart = nullptr;
    QPointer<ProfileSelector> m_profileSelector;
    bool m_highlightShown = true;
    bool m_filling = false;
};

} // namespace tesk::gui

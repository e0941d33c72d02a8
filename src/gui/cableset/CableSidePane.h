// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"

#include <QStackedWidget>

namespace tesk::gui {

class DocumentController;

class CableChartView;
class ElectrodeTableView;

/// The left pane of the "Protocol" page: the cable chart or the electrode table,
/// as "Cable table/graph" chooses. The chart rings the electrodes of the current
/// measurement.
class CableSidePane : public QStackedWidget {
    Q_OBJECT
public:
    explicit CableSidePane(DocumentController& controller, QWidget* parent = nullptr);

    CableChartView* chart() const { return m_chart; }
    ElectrodeTableView* table() const { return m_table; }
    /// True: the cable chart; false: the electrode table.
    void setChartShown(bool shown);
    bool chartShown() const { return currentIndex() == 0; }

public slots:
    /// Draws the chart and lists the table again.
    void refresh();
    /// Rings the electrodes of a row on the chart (none for -1).
    void showMeasurement(int row);

private:
    DocumentController& m_controller;
    const Workbench& m_wb;
    CableChartView* m_chart = nullptr;
    ElectrodeTableView* m_table = nullptr;
};

} // namespace tesk::gui

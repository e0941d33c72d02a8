// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/CableSidePane.h"

#include "gui/DocumentController.h"

#include "core/cableset/CableSet.h"
#include "gui/cableset/CableChartView.h"
#include "gui/cableset/ElectrodeTableView.h"

namespace tesk::gui {

// The chart is added first and the table second, so index 0 is the chart and index 1 the table;
// setChartShown() and chartShown() rely on this order.
CableSidePane::CableSidePane(DocumentController& controller, QWidget* parent)
    : QStackedWidget(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("CableSidePane");
    m_chart = new CableChartView(this);
    m_chart->setObjectName("ProtocolCableChart");
    // On this page the chart only shows; the cable page's chart edits.
    m_chart->setClicksEnabled(false);
    m_table = new ElectrodeTableView(controller, this);
    addWidget(m_chart);
    addWidget(m_table);
    refresh();
}

void CableSidePane::setChartShown(bool shown)
{
    // Both views are refreshed after switching, whichever one is now visible.
    setCurrentIndex(shown ? 0 : 1);
    refresh();
}

void CableSidePane::refresh()
{
    // -1 and false draw the chart with no current electrode and no highlight.
    m_chart->showModel(drawCableChart(m_wb.document, -1, false));
    m_table->refresh();
}

void CableSidePane::showMeasurement(int row) { m_chart->markMeasurement(m_wb.document, row); }

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Quality control of the window: averaging reciprocals and repeats ("Options") and the
// error statistics of "Display" in the error window.
#include "gui/app/MainWindow.h"

#include "gui/app/DocumentController.h"
#include "gui/display/DisplayPanel.h"
#include "gui/quality/ErrorWindow.h"

#include "core/quality/Averaging.h"

#include <QAction>
#include <QMenu>

namespace tesk::gui {

namespace {

QString toQt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

struct StatisticItem {
    const char* name;
    const char* caption;
    ErrorStatisticMode mode;
    bool weights;
};
const StatisticItem kStatistics[] = {
    {"N46", QT_TRANSLATE_NOOP("tesk::gui::MainWindow", "The average error for the spacings"),
     ErrorStatisticMode::Spacings, false},
    {"N47", QT_TRANSLATE_NOOP("tesk::gui::MainWindow", "The average error for the electrodes"),
     ErrorStatisticMode::Electrodes, false},
    {"N48", QT_TRANSLATE_NOOP("tesk::gui::MainWindow", "The average error for the measurements"),
     ErrorStatisticMode::Measurements, false},
    {"N65", QT_TRANSLATE_NOOP("tesk::gui::MainWindow", "The average variance of the electrodes"),
     ErrorStatisticMode::Electrodes, true},
};

} // namespace

void MainWindow::buildQualityActions()
{
    QMenu* options = menu(MainMenu::Options);
    QAction* reciprocals = options->addAction(tr("Average reciprocity measurements"));
    reciprocals->setObjectName("AverageReciprocalsAction");
    connect(reciprocals, &QAction::triggered, this, [this] { averageMeasurements(false); });
    QAction* repeats = options->addAction(tr("Average repeats"));
    repeats->setObjectName("AverageRepeatsAction");
    connect(repeats, &QAction::triggered, this, [this] { averageMeasurements(true); });

    QMenu* display = menu(MainMenu::Display);
    display->addSeparator();
    for (const StatisticItem& item : kStatistics) {
        QAction* a = display->addAction(tr(item.caption));
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, [this, item] { showErrorStatistic(item.mode, item.weights); });
    }
}

bool MainWindow::averageMeasurements(bool repeats)
{
    Document& doc = m_workbench.document;
    const AveragingResult r = repeats ? AverageRepeats(doc, m_workbench.language)
                                      : AverageReciprocals(doc, m_workbench.language);
    if (!r.ran)
        return false;
    m_controller->announce(r.removedRows > 0 ? Change::Rows : Change::Values, nullptr);
    if (m_errors && m_errors->isVisible())
        m_errors->recompute();
    showMessage(toQt(r.message));
    return r.pairs > 0;
}

bool MainWindow::showErrorStatistic(ErrorStatisticMode mode, bool weights)
{
    if (!m_errors) {
        m_errors = new ErrorWindow(m_workbench.document, m_workbench.language, this);
        DocumentController* c = m_controller;
        connect(m_errors, &ErrorWindow::currentRowRequested, c, [c](int row) { emit c->currentRowChanged(row, nullptr); });
        connect(m_errors, &ErrorWindow::documentChanged, c, [c] { c->announce(Change::Values, nullptr); });
        connect(m_errors, &ErrorWindow::closed, this, [this] {
            if (m_display) {
                m_display->setPartnerMarks({});
                m_display->redraw();
            }
        });
        connect(m_errors, &ErrorWindow::partnersMarked, this, [this](const std::vector<std::pair<int, QColor>>& rows) {
            if (m_display)
                m_display->setPartnerMarks(rows);
        });
    }
    std::string message;
    if (!m_errors->compute(mode, weights, &message)) {
        showMessage(toQt(message));
        return false;
    }
    return true;
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Quality control of the window: averaging reciprocals and repeats ("Options") and the
// error statistics of "Display" in the error window.
#include "gui/app/MainWindow.h"
#include "gui/QtText.h"

#include "gui/DocumentController.h"
#include "gui/display/DisplayPanel.h"
#include "gui/display/OppositeSectionsWindow.h"
#include "gui/display/PseudoSectionView.h"
#include "gui/quality/ElectrodeHealthWindow.h"
#include "gui/quality/ErrorWindow.h"

#include "core/numeric/NoValue.h"
#include "core/quality/Averaging.h"
#include "core/quality/PairedComparison.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <QStatusBar>

namespace tesk::gui {

namespace {

// Builds and runs the quality commands of the "Options" and "Display" menus. Averaging runs
// through runChecked, which records Rows when rows were removed, Values when only values changed
// and nothing when it did not run. The error, health and opposite-sections windows are created on
// first use and reused afterwards. Each of them has its current-row request forwarded to the
// controller. A comparison is computed inside a controller run and its three panels are fed point
// by point into the pseudo-section views. The error window marks partner rows in the display panel
// and clears them when it closes.
struct StatisticItem {
    const char* name;
    const char* caption;
    ErrorStatisticMode mode;
    bool weights;
};
// QT_TRANSLATE_NOOP only marks a caption for translation; tr() in buildQualityActions translates
// it under the same context when the menu is built.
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

struct ComparisonItem {
    const char* name;
    const char* caption; ///< "&&" shows one ampersand
    PairedCommand command;
};
// These captions pass through fromLatin1, not tr(), so they appear untranslated in every language.
const ComparisonItem kComparisons[] = {
    {"AmnBmnAction", "AMN&&BMN", PairedCommand::PoleDipoles},
    {"AbmnMnabAction", "ABMN&&MNAB ", PairedCommand::Dipoles},
    {"TwoDataSetsAction", "Two data set ", PairedCommand::DataSets},
    {"AmnbAmnaAction", "AMNB&&AMNA", PairedCommand::OppositePoles},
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
        // The lambda copies the item, so each action keeps its own mode and weights after the loop
        // ends.
        connect(a, &QAction::triggered, this, [this, item] { showErrorStatistic(item.mode, item.weights); });
    }
    QAction* health = display->addAction(tr("Electrode health"));
    health->setObjectName("ElectrodeHealthAction");
    connect(health, &QAction::triggered, this, [this] { showElectrodeHealth(); });
    display->addSeparator();
    for (const ComparisonItem& item : kComparisons) {
        QAction* a = display->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, [this, item] { showComparison(item.command); });
    }
}

void MainWindow::showElectrodeHealth()
{
    // The window is built once against the document; refresh recomputes it from the current data
    // on every call.
    if (!m_health)
        m_health = new ElectrodeHealthWindow(m_workbench.document, this);
    m_health->refresh();
    m_health->show();
    m_health->raise();
}

bool MainWindow::showComparison(PairedCommand command)
{
    const int parameter = indexOf(m_workbench.display.parameter);
    const int ip = m_workbench.display.ipSelector;
    // Without a display panel, the comparisons get 0 main nodes.
    const int mainNodes = m_display ? static_cast<int>(m_display->pseudoSection()->engine().nodes().size()) : 0;
    // The comparisons keep their results in the rows (columns 34 and 36).
    const PairedComparison cmp = m_controller->run(Change::Values, [&](Document& doc) {
        switch (command) {
        case PairedCommand::PoleDipoles:
            // The family numbers are passed straight to the core: 1 and 2 for pole-dipoles, 3 and
            // 4 for dipoles.
            return CompareFamilyPair(doc, 1, 2, parameter, ip, mainNodes);
        case PairedCommand::Dipoles:
            return CompareFamilyPair(doc, 3, 4, parameter, ip, mainNodes);
        case PairedCommand::DataSets:
            return CompareDataSets(doc, parameter, ip, mainNodes);
        case PairedCommand::OppositePoles:
            // Breaking out leads to the return after the switch, which also covers any unlisted
            // value, so the lambda always returns a comparison.
            break;
        }
        return CombineOppositePoles(doc, mainNodes);
    });
    if (!m_opposite) {
        m_opposite = new OppositeSectionsWindow(*m_controller, this);
        DocumentController* c = m_controller;
        connect(m_opposite, &OppositeSectionsWindow::currentRowRequested, c, [c](int row) { c->setCurrentRow(row); });
    }
    m_opposite->setWindowTitle(toQt(cmp.caption));
    // Exactly three panels are drawn, one per view of the window.
    for (int k = 0; k < 3; ++k) {
        const ComparisonPanel& p = cmp.panels[static_cast<size_t>(k)];
        PseudoSectionView* view = m_opposite->panel(k);
        view->setTitles(toQt(p.title), toQt(p.xCaption), toQt(p.yCaption));
        ContourSettings& settings = view->engine().settings();
        // Hiding is written into the view's own settings and is not switched back on here, so it
        // stays off for later comparisons in the same window.
        if (cmp.hideIsolinesAndGrid) {
            settings.isolinesVisible = false;
            settings.gridPointsVisible = false;
        }
        view->ClearNodes();
        for (const FeedPoint& f : p.points)
            view->AddNode(f.x, f.depth, f.value);
        // The view is rebuilt once from the new nodes and again after the shared limits and log
        // scale are set, so levels are computed from the final settings.
        view->Rebuild(true);
        if (p.sharedLimits) {
            settings.useUserLimits = true;
            settings.userMin = cmp.userMin;
            settings.userMax = cmp.userMax;
        }
        if (p.setLogScale)
            view->engine().setLogScale(p.logScale);
        view->Rebuild(false);
        view->ComputeLevels();
        view->Draw();
        // The horizontal range is applied only when both bounds hold values; otherwise the view
        // keeps the range of its data.
        if (p.applyRange && hasValue(cmp.xMin) && hasValue(cmp.xMax))
            view->setHorizontalRange(cmp.xMin, cmp.xMax);
    }
    // The count is shown for 5000 ms; with 0 skipped pairs nothing is shown.
    if (cmp.skipped > 0)
        statusBar()->showMessage(tr("%1 pole pairs left out: no U/I, no place or a zero denominator").arg(cmp.skipped),
                                 5000);
    // Window-modal: the main window takes no input while the comparison is open.
    m_opposite->setWindowModality(Qt::WindowModal);
    m_opposite->show();
    m_opposite->raise();
    return true;
}

bool MainWindow::averageMeasurements(bool repeats)
{
    AveragingResult r;
    const Language lang = m_workbench.language;
    m_controller->runChecked([&](Document& doc) {
        r = repeats ? AverageRepeats(doc, lang) : AverageReciprocals(doc, lang);
        // If nothing ran, no change is recorded; removed rows, for example 3, make it Rows;
        // otherwise only values changed.
        return !r.ran ? Change::None : r.removedRows > 0 ? Change::Rows : Change::Values;
    });
    if (!r.ran)
        return false;
    // A visible error window is recomputed so its statistic matches the averaged data.
    if (m_errors && m_errors->isVisible())
        m_errors->recompute();
    showMessage(toQt(r.message));
    // Returns false when averaging ran but merged no pair, even though its message was shown.
    return r.pairs > 0;
}

bool MainWindow::showErrorStatistic(ErrorStatisticMode mode, bool weights)
{
    if (!m_errors) {
        m_errors = new ErrorWindow(*m_controller, m_workbench.language, this);
        DocumentController* c = m_controller;
        connect(m_errors, &ErrorWindow::currentRowRequested, c, [c](int row) { c->setCurrentRow(row); });
        // Closing the error window removes the partner marks and redraws the display, so no stale
        // highlight remains.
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
    // compute fills the message when it fails, for example when no reciprocal set exists; that
    // text is shown and nothing else changes.
    if (!m_errors->compute(mode, weights, &message)) {
        showMessage(toQt(message));
        return false;
    }
    return true;
}

} // namespace tesk::gui

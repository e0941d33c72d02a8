// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The generator and meter of the PLW edition: the "PLW-NIX" page and the electrode resistances.
#include "gui/app/MainWindow.h"

#include "gui/DocumentController.h"
#include "gui/instruments/ElectrodeResistanceWindow.h"
#include "gui/instruments/MeterPage.h"
#include "gui/protocol/ProtocolGridView.h"

#include "core/instruments/MeterRun.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

namespace tesk::gui {

// Puts the PLW edition's meter into the main window. buildMeterActions places a MeterPage on the
// "PLW-NIX" page and feeds it the grid's row order and a Yes/No/Cancel question. It turns its
// signals into controller value changes, current-row moves and an undo snapshot per finished run.
// showElectrodeResistances derives grounding resistances from the document and shows them in a
// window created on first use. buildMeterActions uses m_controller, m_grid and m_dialogs.choose,
// so these must already exist when it runs.
void MainWindow::buildMeterActions()
{
    m_meter = new MeterPage(*m_controller, this);
    pageContainer(MainPage::Plw)->layout()->addWidget(m_meter);
    m_meter->setRecordingFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The meter visits rows in the order the grid shows them; a line that maps to no row
    // (rowAtLine below 0) is skipped.
    m_meter->setGridOrder([this] {
        std::vector<int> rows;
        const int lines = m_grid->table()->model()->rowCount();
        for (int line = 0; line < lines; ++line)
            if (const int row = m_grid->rowAtLine(line); row >= 0)
                rows.push_back(row);
        return rows;
    });
    m_meter->setQuestion([this](const QString& text) {
        // Returns the index of the chosen button: 0 Yes, 1 No, 2 Cancel, or -1 when the box is
        // closed.
        return m_dialogs.choose(windowTitle(), text, {tr("Yes"), tr("No"), tr("Cancel")});
    });
    DocumentController* c = m_controller;
    // The edit itself does nothing; the run only reports Change::Values so views redraw the values
    // the meter already wrote.
    connect(m_meter, &MeterPage::rowsMeasured, c, [c] { c->run(Change::Values, [](Document&) {}); });
    connect(m_meter, &MeterPage::currentRowRequested, c, [c](int row) { c->setCurrentRow(row); });
    connect(m_meter, &MeterPage::runFinished, this, [this](const QString& status) {
        m_statusPanels[2]->setText(status);
        // The snapshot is taken once per finished run rather than per row, so a whole run is one
        // undo step.
        m_workbench.undoRing.takeSnapshot(m_workbench.document);
    });

    QMenu* cable = menu(MainMenu::CableSet);
    QAction* resistances = cable->addAction(tr("Electrodes resistance"));
    resistances->setObjectName("N98");
    connect(resistances, &QAction::triggered, this, [this] { showElectrodeResistances(); });

    // The PLW edition connects to its device once the window is up.
    if (m_edition == Edition::Plw && m_workbench.document.switchingType == SwitchingType::Universal)
        QTimer::singleShot(0, m_meter, [this] { m_meter->connectDevice(); });
}

bool MainWindow::showElectrodeResistances()
{
    if (m_edition != Edition::Plw)
        return false;
    const std::vector<double> ohms = electrodeGroundingResistances(m_workbench.document);
    // Returns false with nothing shown when no electrode got a value, for example when no row has
    // a line resistance.
    if (std::none_of(ohms.begin(), ohms.end(), [](double r) { return hasValue(r); }))
        return false;
    // Created once and reused; each call refills it from the document and brings it to the front.
    if (!m_resistances)
        m_resistances = new ElectrodeResistanceWindow(this);
    m_resistances->showResistances(m_workbench.document, ohms);
    m_resistances->show();
    m_resistances->raise();
    return true;
}

} // namespace tesk::gui

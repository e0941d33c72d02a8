// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/CoordinatesWindow.h"

#include "gui/DocumentController.h"

#include "core/numeric/Codepage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

QTableWidgetItem* centred(const QString& text)
{
    // Items are enabled only, so they are neither editable nor selectable.
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

CoordinatesWindow::CoordinatesWindow(DocumentController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("Tcrdfrm");
    setWindowTitle(tr("Coordinates"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    m_check = new QToolButton(this);
    m_check->setObjectName("SpeedButton1");
    m_check->setText(tr("Check"));
    m_check->setToolTip(tr("Mark the rows that match electrodes"));
    m_apply = new QToolButton(this);
    m_apply->setObjectName("SpeedButton2");
    m_apply->setText(tr("Apply"));
    m_apply->setToolTip(tr("Take the new positions and elevations and close"));
    tools->addWidget(m_check);
    tools->addWidget(m_apply);
    tools->addStretch();
    layout->addLayout(tools);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName("AdvStringGrid1");
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_grid);
    connect(m_check, &QToolButton::clicked, this, &CoordinatesWindow::checkRows);
    connect(m_apply, &QToolButton::clicked, this, &CoordinatesWindow::applyRows);
}

bool CoordinatesWindow::readFile(const QString& path)
{
    // On a read failure the table and the grid keep their previous contents.
    if (!readlnfFile(path.toStdString(), m_table))
        return false;
    fill();
    return true;
}

void CoordinatesWindow::setRole(int column, CoordinateRole role)
{
    // A column without a role box is ignored. setCurrentIndex() emits currentIndexChanged, so the
    // lambda in fill() updates m_table.roles too.
    if (column < 0 || column >= static_cast<int>(m_roleBoxes.size()))
        return;
    m_roleBoxes[static_cast<size_t>(column)]->setCurrentIndex(static_cast<int>(role));
}

// Line 0 plays the fixed header row: "N", a role drop-down per data column, "V".
void CoordinatesWindow::fill()
{
    // The grid gets c + 2 columns: row numbers, c data columns and the match mark column. Data row
    // r sits on grid line r + 1.
    const int c = m_table.columns;
    const int rows = static_cast<int>(m_table.rows.size());
    m_grid->clear();
    m_roleBoxes.clear();
    m_grid->setColumnCount(c + 2);
    m_grid->setRowCount(rows + 1);
    m_grid->setItem(0, 0, centred(QStringLiteral("N")));
    m_grid->setItem(0, c + 1, centred(QStringLiteral("V")));
    QStringList roles;
    for (const std::string& r : coordinateRoleNames())
        roles << QString::fromStdString(r);
    for (int k = 0; k < c; ++k) {
        auto* box = new QComboBox(m_grid);
        box->setObjectName(QString("RoleBox%1").arg(k + 1));
        box->addItems(roles);
        // The initial role is selected before connecting, so loading the table does not write its
        // own roles back.
        box->setCurrentIndex(static_cast<int>(m_table.roles[static_cast<size_t>(k)]));
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, k](int index) { m_table.roles[static_cast<size_t>(k)] = static_cast<CoordinateRole>(index); });
        m_grid->setCellWidget(0, k + 1, box);
        m_roleBoxes.push_back(box);
    }
    for (int r = 0; r < rows; ++r) {
        m_grid->setItem(r + 1, 0, centred(QString::number(r + 1)));
        const auto& texts = m_table.rows[static_cast<size_t>(r)];
        for (int k = 0; k < c; ++k)
            m_grid->setItem(r + 1, k + 1, centred(QString::fromStdString(cp1251ToUtf8(texts[static_cast<size_t>(k)]))));
        // An empty item is created in the mark column so showMarks() can set its text later.
        m_grid->setItem(r + 1, c + 1, centred(QString()));
    }
    m_grid->setColumnWidth(0, 40);
    m_grid->setColumnWidth(c + 1, 30);
    for (int k = 0; k < c; ++k)
        m_grid->setColumnWidth(k + 1, 90);
}

void CoordinatesWindow::showMarks()
{
    const int c = m_table.columns;
    for (size_t r = 0; r < m_table.rows.size(); ++r) {
        // A row with no entry in matched is shown unmarked.
        const bool v = r < m_table.matched.size() && m_table.matched[r];
        if (QTableWidgetItem* item = m_grid->item(static_cast<int>(r) + 1, c + 1))
            item->setText(v ? QStringLiteral("v") : QString());
    }
}

void CoordinatesWindow::checkRows()
{
    // checkCoordinates() fills m_table.matched, which showMarks() then shows as "v".
    checkCoordinates(m_wb.document, m_table);
    showMarks();
}

void CoordinatesWindow::applyRows()
{
    // The x positions are saved first, so any moved x can be detected after the command.
    std::vector<double> before;
    for (const elecrec& e : m_wb.document.cableSet)
        before.push_back(e.x);
    // A new x moves K and the plotted positions: the whole geometry follows.
    const int changed = m_controller.run(
        Change::Cable, [this](Document& d) { return applyCoordinates(d, m_table); }, this);
    bool movedX = false;
    // Electrodes are compared up to the shorter of the two lengths.
    for (size_t i = 0; i < before.size() && i < m_wb.document.cableSet.size(); ++i)
        movedX = movedX || before[i] != m_wb.document.cableSet[i].x;
    // The dialog closes first; applied is emitted only when at least one value changed.
    accept();
    if (changed > 0)
        emit applied(changed, movedX);
}

} // namespace tesk::gui

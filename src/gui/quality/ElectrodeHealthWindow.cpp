// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/quality/ElectrodeHealthWindow.h"

#include "gui/quality/ErrorWindow.h"

#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <QChart>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::gui {

// A Tool window holding the bar chart and the list of worst electrodes.
ElectrodeHealthWindow::ElectrodeHealthWindow(const Document& doc, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_doc(doc)
{
    setObjectName("ElectrodeHealthWindow");
    setWindowTitle(tr("Electrode health"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_quantity = new QComboBox;
    m_quantity->setObjectName("HealthQuantityBox");
    m_quantity->addItems({tr("Reciprocal error"), tr("Repeat error, %"), tr("Grounding resistance, Ohm")});
    top->addWidget(new QLabel(tr("Bars")));
    top->addWidget(m_quantity);
    top->addStretch(1);
    layout->addLayout(top);
    m_chart = new ErrorChart(this);
    layout->addWidget(m_chart, 1);
    m_worst = new QLabel;
    m_worst->setObjectName("WorstElectrodesLabel");
    m_worst->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_worst);
    resize(760, 480);
    // Switching the quantity only redraws from the stored health data; it does not compute it
    // again.
    connect(m_quantity, &QComboBox::currentIndexChanged, this, [this] { showBars(); });
}

void ElectrodeHealthWindow::refresh()
{
    // The only place the health data is computed; showBars works from this stored copy, so the
    // chart stays empty until refresh runs.
    m_health = electrodeHealth(m_doc);
    QStringList lines;
    // The text lists a missing-reciprocals note, then each worst electrode's reason, or a single
    // fallback line when neither applies.
    if (!m_health.reciprocalsFound)
        lines << tr("The data hold no reciprocal measurements.");
    for (const WorstElectrode& w : m_health.worst)
        lines << QString::fromStdString(w.reason);
    if (lines.isEmpty())
        lines << tr("No electrode stands out.");
    m_worst->setText(lines.join('\n'));
    showBars();
}

void ElectrodeHealthWindow::setQuantity(int quantity) { m_quantity->setCurrentIndex(quantity); }

QString ElectrodeHealthWindow::worstText() const { return m_worst->text(); }

void ElectrodeHealthWindow::showBars()
{
    // The index follows the order of the items added to the combo box: 0 reciprocal error, 1
    // repeat error, 2 grounding resistance.
    const int q = m_quantity->currentIndex();
    std::vector<ErrorBar> bars;
    std::vector<int> worst;
    for (const WorstElectrode& w : m_health.worst)
        worst.push_back(w.electrode);
    double sum = 0;
    int count = 0;
    for (const ElectrodeHealthEntry& e : m_health.electrodes) {
        const double v = q == 0 ? e.reciprocalError : q == 1 ? e.repeatError : e.groundRes;
        // An electrode with no value for the chosen quantity gets no bar.
        if (!hasValue(v))
            continue;
        ErrorBar b;
        b.x = e.x;
        b.value = v;
        b.group = e.electrode;
        // The electrodes named below are red, the others blue.
        const bool bad = std::find(worst.begin(), worst.end(), e.electrode) != worst.end();
        b.colour = bad ? BarRed : BarBlue;
        bars.push_back(b);
        // The mean counts positive values only, though zero bars are still drawn. For example
        // values 0, 2 and 4 give a mean of 3.
        if (v > 0) {
            sum += v;
            ++count;
        }
    }
    // With no positive value the mean is 0, and ErrorChart::setBars then puts the line at the axis
    // floor.
    const double mean = count > 0 ? sum / count : 0.0;
    m_chart->setCaptions(QStringLiteral("X,m"), m_quantity->currentText());
    m_chart->setBars(bars, mean);
    m_chart->chart()->setTitle(m_quantity->currentText() + QStringLiteral(" — ") +
                               tr("%1 electrodes, mean %2").arg(bars.size()).arg(QString::fromStdString(CompactNumber(mean, 3, true))));
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/instruments/ElectrodeResistanceWindow.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tesk::gui {

ElectrodeResistanceWindow::ElectrodeResistanceWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("ElectrodeResistanceWindow");
    // The system's own caption, the same in both languages.
    setWindowTitle(QStringLiteral("Сопротивления электродов"));
    resize(700, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->legend()->hide();
    m_view = new QChartView(chart, this);
    m_view->setObjectName("ElectrodeResistanceChart");
    layout->addWidget(m_view);
}

void ElectrodeResistanceWindow::showResistances(const Document& doc, const std::vector<double>& ohms)
{
    QChart* chart = m_view->chart();
    // Each call rebuilds the chart from scratch: old series and axes are removed, and m_bars is
    // cleared so that bars() returns null if the call ends early.
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    m_bars = {};
    std::array<QLineSeries*, 3> upper{new QLineSeries, new QLineSeries, new QLineSeries};
    std::array<QLineSeries*, 3> lower{new QLineSeries, new QLineSeries, new QLineSeries};
    double lo = 1e300, hi = 0, first = 1e300, last = -1e300;
    // Only indices present in both ohms and the cable set count, and only known positive values
    // set the range.
    for (size_t e = 0; e < ohms.size() && e < doc.cableSet.size(); ++e)
        if (hasValue(ohms[e]) && ohms[e] > 0) {
            lo = std::min(lo, ohms[e]);
            hi = std::max(hi, ohms[e]);
        }
    // With no positive value, the chart is left empty and without axes.
    if (hi <= 0)
        return;
    // A log axis has no zero: the bars stand on a floor below the smallest value.
    const double floor = std::pow(10.0, std::floor(std::log10(lo)));
    // Example: a smallest value of 320 has log10 ≈ 2.5, floored to 2, so the bars stand on 100.
    for (size_t e = 0; e < ohms.size() && e < doc.cableSet.size(); ++e) {
        const double r = ohms[e];
        if (isNoValue(r) || r <= 0)
            continue;
        const double x = doc.cableSet[e].ind;
        // Band boundaries: 4999 goes to band 0 (black), 5000 to band 1 (blue), 10000 to band 2
        // (red).
        const size_t band = r < 5000 ? 0 : r < 10000 ? 1 : 2;
        // Each bar is a rectangle 0.7 wide around the electrode number. Its upper outline runs
        // floor, r, r, floor, while its lower outline stays on the floor at the same four x
        // values, so the area between them fills the bar.
        for (double px : {x - 0.35, x - 0.35, x + 0.35, x + 0.35})
            lower[band]->append(px, floor);
        upper[band]->append(x - 0.35, floor);
        upper[band]->append(x - 0.35, r);
        upper[band]->append(x + 0.35, r);
        upper[band]->append(x + 0.35, floor);
        first = std::min(first, x);
        last = std::max(last, x);
    }
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("N"));
    x->setRange(first - 1, last + 1);
    x->setLabelFormat("%d");
    auto* y = new QLogValueAxis;
    y->setBase(10);
    y->setLabelFormat("%g");
    y->setTitleText(QStringLiteral("Ohm"));
    // The top is the next power of ten above hi·1.01. Both hi = 12000 and hi = 10000 (giving
    // 10100) yield 10^5, so a value lying exactly on a decade still has room above it.
    y->setRange(floor, std::pow(10.0, std::ceil(std::log10(hi * 1.01))));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const QColor colours[3] = {Qt::black, Qt::blue, Qt::red};
    // All three band series are added even when a band has no bars, so bars(b) is non-null after
    // any call that gets this far.
    for (size_t b = 0; b < 3; ++b) {
        auto* area = new QAreaSeries(upper[b], lower[b]);
        area->setObjectName(QString("ResistanceBars%1").arg(b));
        area->setColor(colours[b]);
        area->setBorderColor(colours[b]);
        chart->addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
        m_bars[b] = area;
    }
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/quality/HistogramWindow.h"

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

// Builds a dialog holding only a chart view, with no margins. The chart starts empty;
// showHistogram fills it on each call.
HistogramWindow::HistogramWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("Tdistrfrm");
    // The system's own caption, the same in both languages.
    setWindowTitle(QStringLiteral("Гистограмма параметра"));
    resize(600, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(new QChart, this);
    m_view->setObjectName("HistogramChart");
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->legend()->hide();
    layout->addWidget(m_view);
}

void HistogramWindow::showHistogram(const ParameterHistogramData& data)
{
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    // Cleared before the shown check, so bars() returns null after a histogram that is not shown.
    m_bars = nullptr;
    if (!data.shown)
        return;
    // Each bar is a step of the outline: up at its left edge, down at its right.
    const size_t n = data.position.size();
    auto* outline = new QLineSeries;
    // Starts at 1 so the vertical axis keeps a nonzero range even when every count is zero.
    int highest = 1;
    for (size_t k = 0; k < n; ++k) {
        const double p = data.position[k];
        // Bars span a third of the way to their neighbours on either side.
        const double prev = k > 0 ? data.position[k - 1] : (n > 1 ? 2 * p - data.position[1] : p - 1);
        const double next = k + 1 < n ? data.position[k + 1] : (n > 1 ? 2 * p - data.position[n - 2] : p + 1);
        double left, right;
        if (data.logAxis) {
            // On a log axis the third is taken of the ratio, so bars look evenly spaced. For
            // example, p = 10 and next = 1000 give right = 10·100^(1/3) ≈ 46.4.
            left = p * std::pow(prev / p, 1.0 / 3);
            right = p * std::pow(next / p, 1.0 / 3);
        } else {
            // Linear case: p = 20, prev = 10 and next = 40 give left ≈ 16.7 and right ≈ 26.7.
            left = p - (p - prev) / 3;
            right = p + (next - p) / 3;
        }
        const double h = data.count[k];
        outline->append(left, 0);
        outline->append(left, h);
        outline->append(right, h);
        outline->append(right, 0);
        highest = std::max(highest, data.count[k]);
    }
    m_bars = new QAreaSeries(outline);
    m_bars->setObjectName("HistogramBars");
    m_bars->setColor(QColor(70, 110, 200));
    m_bars->setBorderColor(QColor(30, 60, 140));
    chart->addSeries(m_bars);
    QAbstractAxis* x;
    if (data.logAxis) {
        auto* log = new QLogValueAxis;
        log->setBase(10);
        log->setLabelFormat("%g");
        log->setMinorTickCount(0);
        log->setMinorGridLineVisible(false);
        x = log;
    } else {
        x = new QValueAxis;
    }
    x->setGridLineVisible(false);
    auto* y = new QValueAxis;
    // Ten percent headroom above the tallest bar, before nice numbers round the ends outward.
    y->setRange(0, highest * 1.1);
    y->applyNiceNumbers();
    y->setLabelFormat("%d");
    y->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    m_bars->attachAxis(x);
    m_bars->attachAxis(y);
    const auto& points = outline->points();
    // The first outline point is the first bar's left edge and the last is the last bar's right
    // edge, so the horizontal axis fits the bars exactly.
    double lo = points.front().x(), hi = points.back().x();
    x->setRange(lo, hi);
}

} // namespace tesk::gui

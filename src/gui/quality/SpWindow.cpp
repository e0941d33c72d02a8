// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/quality/SpWindow.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace tesk::gui {

// Qt::Window makes this a top-level window even when it has a parent. The three series and both
// axes are made once here; showGraph only replaces their points.
SpWindow::SpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("TForm7");
    // The system's own caption, the same in both languages.
    setWindowTitle(QStringLiteral("График ЕП"));
    resize(700, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->legend()->hide();
    m_view = new QChartView(chart, this);
    m_view->setObjectName("SpChart");
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);

    m_points = new QScatterSeries;
    m_points->setObjectName("SpPoints");
    m_points->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_points->setMarkerSize(4); // a radius of 2 pixels
    m_points->setColor(QColor(40, 40, 40));
    m_points->setBorderColor(QColor(40, 40, 40));
    m_mean = new QLineSeries;
    m_mean->setObjectName("SpMeanLine");
    QPen pen(Qt::red);
    pen.setWidth(2);
    m_mean->setPen(pen);
    m_mean->setColor(Qt::red);
    m_meanMarks = new QScatterSeries;
    m_meanMarks->setObjectName("SpMeanMarks");
    m_meanMarks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_meanMarks->setMarkerSize(7);
    m_meanMarks->setColor(Qt::white);
    m_meanMarks->setBorderColor(Qt::red);
    // Added in this order so the dark readings lie under the red line, and the line under its
    // white markers.
    chart->addSeries(m_points);
    chart->addSeries(m_mean);
    chart->addSeries(m_meanMarks);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("X, m"));
    auto* y = new QValueAxis;
    y->setTitleText(tr("SP, mV"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Every series is attached to both axes, so the ranges set in showGraph apply to all three.
    for (QXYSeries* s : {static_cast<QXYSeries*>(m_points), static_cast<QXYSeries*>(m_mean),
                         static_cast<QXYSeries*>(m_meanMarks)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

void SpWindow::showGraph(const SpGraph& graph)
{
    // Readings pair graph.x[i] with graph.y[i], and means pair meanX[i] with meanY[i]. Each loop
    // runs over the length of its x vector.
    QList<QPointF> points, mean;
    for (size_t i = 0; i < graph.x.size(); ++i)
        points.append(QPointF(graph.x[i], graph.y[i]));
    for (size_t i = 0; i < graph.meanX.size(); ++i)
        mean.append(QPointF(graph.meanX[i], graph.meanY[i]));
    m_points->replace(points);
    m_mean->replace(mean);
    m_meanMarks->replace(mean);
    // With no readings the series are emptied, but the axes keep the ranges from the previous
    // call.
    if (points.isEmpty())
        return;
    auto xs = std::minmax_element(graph.x.begin(), graph.x.end());
    auto ys = std::minmax_element(graph.y.begin(), graph.y.end());
    // Margins are 5% of the x spread and 10% of the y spread, never less than 1. For example, x
    // from 0 to 200 gives dx = 10 and a range of −10 to 210 before nice numbers. A single reading
    // gets ±1 on both axes.
    const double dx = std::max(1.0, (*xs.second - *xs.first) * 0.05);
    const double dy = std::max(1.0, (*ys.second - *ys.first) * 0.1);
    QChart* chart = m_view->chart();
    // The ranges come from the readings alone; mean points are not used to widen them.
    for (auto [orientation, lo, hi] : {std::tuple{Qt::Horizontal, *xs.first - dx, *xs.second + dx},
                                       std::tuple{Qt::Vertical, *ys.first - dy, *ys.second + dy}}) {
        // axes(orientation).first() is the single axis the constructor added for that side, which
        // is a QValueAxis.
        auto* axis = static_cast<QValueAxis*>(chart->axes(orientation).first());
        axis->setRange(lo, hi);
        axis->applyNiceNumbers();
    }
}

} // namespace tesk::gui

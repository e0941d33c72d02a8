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

namespace tesk::gui {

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
    m_mean->setPointsVisible(true);
    m_mean->setMarkerSize(6);
    m_mean->setColor(Qt::red);
    chart->addSeries(m_points);
    chart->addSeries(m_mean);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("X, m"));
    auto* y = new QValueAxis;
    y->setTitleText(tr("SP, mV"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QXYSeries* s : {static_cast<QXYSeries*>(m_points), static_cast<QXYSeries*>(m_mean)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

void SpWindow::showGraph(const SpGraph& graph)
{
    QList<QPointF> points, mean;
    for (size_t i = 0; i < graph.x.size(); ++i)
        points.append(QPointF(graph.x[i], graph.y[i]));
    for (size_t i = 0; i < graph.meanX.size(); ++i)
        mean.append(QPointF(graph.meanX[i], graph.meanY[i]));
    m_points->replace(points);
    m_mean->replace(mean);
    if (points.isEmpty())
        return;
    auto xs = std::minmax_element(graph.x.begin(), graph.x.end());
    auto ys = std::minmax_element(graph.y.begin(), graph.y.end());
    const double dx = std::max(1.0, (*xs.second - *xs.first) * 0.05);
    const double dy = std::max(1.0, (*ys.second - *ys.first) * 0.1);
    QChart* chart = m_view->chart();
    chart->axes(Qt::Horizontal).first()->setRange(*xs.first - dx, *xs.second + dx);
    chart->axes(Qt::Vertical).first()->setRange(*ys.first - dy, *ys.second + dy);
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/CableChartView.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QLegend>
#include <QLegendMarker>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

namespace tesk::gui {

namespace {

// Marker image side and click tolerance, both in pixels.
constexpr int kMarker = 11;
constexpr double kHitRadius = 8.0;

QColor colourOf(CablePointColour c)
{
    switch (c) {
    case CablePointColour::Red:
        return Qt::red;
    case CablePointColour::Blue:
        return Qt::blue;
    default:
        return Qt::black;
    }
}

QString nameOf(CablePointColour c, CablePointShape s)
{
    // Indexed by the enum values, so the order of each array must follow CablePointColour and
    // CablePointShape.
    static const char* const colours[] = {"black", "blue", "red"};
    static const char* const shapes[] = {"circle", "triangle", "cross"};
    return QStringLiteral("%1 %2").arg(QLatin1String(colours[static_cast<int>(c)]),
                                        QLatin1String(shapes[static_cast<int>(s)]));
}

// Draws the point mark into an 11 by 11 transparent image, where m = 10 is the last pixel. The
// circle spans 1 to 10 each way, and the triangle has its flat side on top at y = 1 with its tip
// at (5.5, 10). The cross is two 2-pixel diagonals.
QImage markerImage(CablePointColour c, CablePointShape s)
{
    QImage img(kMarker, kMarker, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = colourOf(c);
    const double m = kMarker - 1;
    switch (s) {
    case CablePointShape::Circle:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(1, 1, m - 1, m - 1));
        break;
    case CablePointShape::DownTriangle: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const QPointF tri[] = {{0.5, 1}, {m + 0.5, 1}, {kMarker / 2.0, m}};
        p.drawPolygon(tri, 3);
        break;
    }
    case CablePointShape::Cross:
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(1, 1), QPointF(m, m));
        p.drawLine(QPointF(1, m), QPointF(m, 1));
        break;
    }
    return img;
}

} // namespace

// The view owns the chart and both axes. Labels are plain scene items, so they are moved again
// whenever the plot area changes.
CableChartView::CableChartView(QWidget* parent) : QChartView(new QChart, parent)
{
    setObjectName("Chart1");
    setRenderHint(QPainter::Antialiasing);
    // Tracking makes moves without a pressed button reach mouseMoveEvent, which emits cursorMoved.
    setMouseTracking(true);
    chart()->legend()->hide();
    m_axisX = new QValueAxis(chart());
    m_axisY = new QValueAxis(chart());
    m_axisX->setTitleText("X,m");
    m_axisY->setTitleText("Z,m");
    chart()->addAxis(m_axisX, Qt::AlignBottom);
    chart()->addAxis(m_axisY, Qt::AlignLeft);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { placeLabels(); });
}

void CableChartView::showModel(const CableChart& model)
{
    // The model is copied; labels, marks and hit tests all read this copy.
    m_model = model;
    chart()->removeAllSeries();
    qDeleteAll(m_labels);
    m_labels.clear();

    // One series per colour and shape; the key orders them as colour, then shape.
    QMap<int, QScatterSeries*> series;
    for (const CablePoint& p : m_model.points) {
        // Example: colour 2 with shape 1 gives key 17. QMap visits keys in order, so series are
        // added by colour, then by shape, with room for up to eight shapes per colour.
        const int key = static_cast<int>(p.colour) * 8 + static_cast<int>(p.shape);
        // The first access adds a null entry, which the following lines fill.
        QScatterSeries*& s = series[key];
        if (!s) {
            s = new QScatterSeries(chart());
            s->setName(nameOf(p.colour, p.shape));
            s->setColor(colourOf(p.colour));
            s->setMarkerSize(kMarker);
            s->setLightMarker(markerImage(p.colour, p.shape));
        }
        s->append(p.x, p.y);
        // One label per point, in the order of m_model.points; placeLabels pairs labels and points
        // by index.
        auto* label = new QGraphicsSimpleTextItem(QString::fromStdString(p.label), chart());
        label->setZValue(10);
        m_labels.append(label);
    }
    for (QScatterSeries* s : series) {
        chart()->addSeries(s);
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
    }
    m_axisX->setRange(m_model.xMin, m_model.xMax);
    m_axisY->setRange(m_model.yMin, m_model.yMax);
    m_axisY->setReverse(m_model.yInverted);
    placeLabels();
    // The series went with removeAllSeries; the marks follow the new points.
    m_sourceMarks = m_receiverMarks = nullptr;
    // The electrodes marked before are looked up again among the new points.
    setMeasurementMarks(m_marked[0], m_marked[1]);
}

// A row out of range clears both marks. A and B electrodes become red source rings and M and N
// electrodes blue receiver rings; negative numbers are skipped.
void CableChartView::markMeasurement(const Document& doc, int row)
{
    std::vector<int> sources, receivers;
    if (row >= 0 && static_cast<size_t>(row) < doc.measurements.size()) {
        const MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
        for (int c : {col::A, col::B})
            if (r.electrode(c) >= 0)
                sources.push_back(r.electrode(c));
        for (int c : {col::M, col::N})
            if (r.electrode(c) >= 0)
                receivers.push_back(r.electrode(c));
    }
    setMeasurementMarks(sources, receivers);
}

// The two ring series are made once per model, after the point series, so they lie on top. They
// use 19-pixel markers with a transparent fill and a 2-pixel coloured edge.
void CableChartView::setMeasurementMarks(const std::vector<int>& sources, const std::vector<int>& receivers)
{
    m_marked[0] = sources;
    m_marked[1] = receivers;
    QScatterSeries** targets[2] = {&m_sourceMarks, &m_receiverMarks};
    const QColor colours[2] = {Qt::red, Qt::blue};
    for (int k = 0; k < 2; ++k) {
        QScatterSeries*& s = *targets[k];
        if (!s) {
            s = new QScatterSeries(chart());
            s->setObjectName(k == 0 ? "SourceMarks" : "ReceiverMarks");
            s->setMarkerSize(kMarker + 8);
            s->setColor(Qt::transparent);
            s->setBorderColor(colours[k]);
            s->setPen(QPen(colours[k], 2));
            chart()->addSeries(s);
            s->attachAxis(m_axisX);
            s->attachAxis(m_axisY);
            if (!chart()->legend()->markers(s).isEmpty())
                chart()->legend()->markers(s).front()->setVisible(false);
        }
        s->clear();
        // Each marked electrode is matched against every point, so one electrode that appears on
        // several points gets several rings.
        for (const int e : m_marked[k])
            for (const CablePoint& p : m_model.points)
                if (p.electrode == e)
                    s->append(p.x, p.y);
    }
}

void CableChartView::placeLabels()
{
    const QRectF plot = chart()->plotArea();
    for (qsizetype i = 0; i < m_labels.size() && i < static_cast<qsizetype>(m_model.points.size()); ++i) {
        const CablePoint& p = m_model.points[static_cast<size_t>(i)];
        QPointF at = chart()->mapToPosition(QPointF(p.x, p.y));
        QGraphicsSimpleTextItem* label = m_labels[i];
        // Centred over the point and lifted by kMarker pixels; hidden when the point lies outside
        // the plot area.
        label->setPos(at.x() - label->boundingRect().width() / 2, at.y() - kMarker - label->boundingRect().height() / 2);
        label->setVisible(plot.contains(at));
    }
}

// Takes the first point with that electrode and maps it from chart to scene to view pixels;
// returns (-1, -1) when there is none.
QPoint CableChartView::pointPosition(int electrode) const
{
    for (const CablePoint& p : m_model.points)
        if (p.electrode == electrode) {
            QPointF inChart = chart()->mapToPosition(QPointF(p.x, p.y));
            return mapFromScene(chart()->mapToScene(inChart));
        }
    return {-1, -1};
}

// Returns the nearest point within kHitRadius pixels; because of <=, a later point at the same
// distance wins. Example: points 3 and 6 pixels away give the one at 3, and none within 8 pixels
// gives -1.
int CableChartView::electrodeAt(const QPoint& pos) const
{
    int best = -1;
    double bestDistance = kHitRadius;
    for (const CablePoint& p : m_model.points) {
        const QPoint at = pointPosition(p.electrode);
        const double d = std::hypot(at.x() - pos.x(), at.y() - pos.y());
        if (d <= bestDistance) {
            bestDistance = d;
            best = p.electrode;
        }
    }
    return best;
}

void CableChartView::mousePressEvent(QMouseEvent* event)
{
    if (m_clicksEnabled && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        const int e = electrodeAt(event->position().toPoint());
        if (e >= 0) {
            emit electrodeClicked(e, event->button());
            // A hit is consumed, so the chart does not also handle the press.
            event->accept();
            return;
        }
    }
    QChartView::mousePressEvent(event);
}

void CableChartView::mouseMoveEvent(QMouseEvent* event)
{
    // View pixels are mapped to the scene, then to chart coordinates.
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    if (!chart()->series().isEmpty() && chart()->plotArea().contains(inChart)) {
        // Converted with the first series' axes; every series here is attached to the same two
        // axes.
        const QPointF v = chart()->mapToValue(inChart, chart()->series().first());
        emit cursorMoved(v.x(), v.y());
    }
    QChartView::mouseMoveEvent(event);
}

} // namespace tesk::gui

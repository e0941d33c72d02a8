// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/SchemeView.h"

#include <QChart>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk::gui {

// Linear map between metres and chart scene positions over the plot area; the
// depth axis points down.
struct Mapping {
    // The plot area in chart coordinates, plus the current axis ranges: x0..x1 along X and z0..z1
    // for depth, with z0 at the top edge.
    QRectF area;
    double x0, x1, z0, z1;
    // Linear in both axes; for example an area with left 100 and width 400 and an X range of 0..10
    // puts x = 5 at 300. The X span is never zero when it comes from setScheme, since the margin
    // there is at least 0.5 m on each side.
    QPointF toScene(double x, double z) const
    {
        return {area.left() + (x - x0) / (x1 - x0) * area.width(), area.top() + (z - z0) / (z1 - z0) * area.height()};
    }
    // The inverse of toScene: a chart position back to metres, used for the cursor text.
    QPointF toValue(QPointF s) const
    {
        return {x0 + (s.x() - area.left()) / area.width() * (x1 - x0),
                z0 + (s.y() - area.top()) / area.height() * (z1 - z0)};
    }
};

namespace {

// Marker sizes above this share the largest image, and points this many pixels outside the plot
// area are skipped.
constexpr int MaxMarkerSize = 12;

QString qt(const std::string& s) { return QString::fromStdString(s); }

// Marker images: fill (grey / black) x outline (blue / red) x size.
QImage marker(int position, bool selected, int size)
{
    // The radius is the size clamped to 1..12, plus one, so sizes 0 and 1 look alike and size 20
    // draws as 12. For size 5 the radius is 6 and the image is 14 pixels square; the extra pixel
    // on each side leaves room for the outline pen.
    const int radius = std::clamp(size, 1, MaxMarkerSize) + 1;
    QImage img(2 * radius + 2, 2 * radius + 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected ? Qt::red : Qt::blue, 1.0));
    // Position 1 is filled black and every other position grey.
    p.setBrush(position == 1 ? QColor(Qt::black) : QColor(Qt::gray));
    p.drawEllipse(QPointF(radius + 1, radius + 1), radius, radius);
    return img;
}

} // namespace

/// Paints every scheme point inside the chart's plot area in one pass.
class SchemePointsItem : public QGraphicsItem {
public:
    // Renders all 2 × 2 × 13 = 52 marker images once, so paint only copies images and never draws
    // ellipses.
    explicit SchemePointsItem(SchemeView* view) : m_view(view)
    {
        for (int position = 0; position < 2; ++position)
            for (int selected = 0; selected < 2; ++selected)
                for (int size = 0; size <= MaxMarkerSize; ++size)
                    m_markers[static_cast<size_t>(index(position, selected != 0, size))] =
                        marker(position, selected != 0, size);
    }

    // Slot of a style in m_markers, grouped by position, then selection, then size. For example
    // position 1, selected, size 3 gives (2 + 1) × 13 + 3 = 42; a size outside 0..12 is clamped.
    static int index(int position, bool selected, int size)
    {
        return (position * 2 + (selected ? 1 : 0)) * (MaxMarkerSize + 1) + std::clamp(size, 0, MaxMarkerSize);
    }

    // The item covers exactly the plot area, so any change of that area must be announced through
    // geometryChanged first.
    QRectF boundingRect() const override { return m_view->chart()->plotArea(); }

    void geometryChanged() { prepareGeometryChange(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const Mapping map = m_view->mapping();
        const QRectF area = map.area;
        const auto& points = m_view->scheme().points;
        if (points.empty() || area.width() < 1 || area.height() < 1)
            return;
        painter->save();
        painter->setClipRect(area);
        // One more than the truncated size, so that a point on the right or bottom edge still has
        // a cell in the grid below.
        const int w = static_cast<int>(area.width()) + 1, h = static_cast<int>(area.height()) + 1;
        // A marker drawn again on the same pixel in the same style changes nothing.
        std::vector<std::uint16_t> last(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int pass = 0; pass < 2; ++pass) { // the selected cell's points on top
            for (const SchemePoint& p : points) {
                if (p.selected != (pass == 1))
                    continue;
                const QPointF at = map.toScene(p.x, p.z);
                // Pixel offsets inside the plot area; they index the grid of the last style drawn
                // on each pixel.
                const int ix = static_cast<int>(at.x() - area.left()), iy = static_cast<int>(at.y() - area.top());
                // Points slightly outside the area are still drawn so their clipped part shows;
                // points farther out than a marker can reach are skipped.
                if (ix < -MaxMarkerSize || iy < -MaxMarkerSize || ix > w + MaxMarkerSize || iy > h + MaxMarkerSize)
                    continue;
                const int style = index(p.position, p.selected, p.size);
                // The style is stored plus one because 0 means nothing drawn yet. Only the last
                // style per pixel is kept, so a different style drawn in between lets a repeat
                // through again.
                if (ix >= 0 && iy >= 0 && ix < w && iy < h) {
                    std::uint16_t& seen = last[static_cast<size_t>(iy) * static_cast<size_t>(w) + static_cast<size_t>(ix)];
                    if (seen == style + 1)
                        continue;
                    seen = static_cast<std::uint16_t>(style + 1);
                }
                const QImage& img = m_markers[static_cast<size_t>(style)];
                // The image is centred on the point.
                painter->drawImage(QPointF(at.x() - img.width() / 2.0, at.y() - img.height() / 2.0), img);
            }
        }
        painter->restore();
    }

private:
    SchemeView* m_view;
    std::array<QImage, 4 * (MaxMarkerSize + 1)> m_markers;
};

SchemeView::SchemeView(QWidget* parent) : QChartView(parent)
{
    setObjectName("schemeChart");
    auto* chart = new QChart;
    chart->setTitle("Data survey");
    chart->legend()->hide();
    m_axisX = new QValueAxis;
    m_axisX->setTitleText("X,m");
    m_axisZ = new QValueAxis;
    m_axisZ->setTitleText("psZ,m");
    // Reversed so depth grows downward, which matches Mapping, where z0 lies at the top.
    m_axisZ->setReverse(true);
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisZ, Qt::AlignLeft);
    setChart(chart);
    // The chart itself is drawn without antialiasing; the marker images carry their own.
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
    m_points = new SchemePointsItem(this);
    // Keeps the points above the chart's own items.
    m_points->setZValue(10);
    chart->scene()->addItem(m_points);
    // boundingRect reads the plot area, so the item must prepare for the geometry change before it
    // repaints.
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        m_points->geometryChanged();
        m_points->update();
    });
    // Starts with an empty scheme so the axes have ranges and the item can paint before any data
    // arrives.
    setScheme({});
}

SchemeView::~SchemeView() = default;

void SchemeView::setScheme(Scheme scheme)
{
    m_scheme = std::move(scheme);
    // An empty scheme keeps these unit ranges.
    double x0 = 0, x1 = 1, z0 = 0, z1 = 1;
    if (!m_scheme.points.empty()) {
        x0 = z0 = std::numeric_limits<double>::max();
        x1 = z1 = std::numeric_limits<double>::lowest();
        for (const SchemePoint& p : m_scheme.points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
    }
    // A margin so that the outer markers are whole.
    const double mx = std::max((x1 - x0) * 0.03, 0.5), mz = std::max((z1 - z0) * 0.05, 0.5);
    // For example X points from 0 to 100 give a 3 m margin and a range of -3..103, and Z points
    // all at 5 give a 0.5 m margin and a range of 4.5..5.5. The depth range never starts above the
    // surface at 0.
    m_axisX->setRange(x0 - mx, x1 + mx);
    m_axisZ->setRange(std::max(0.0, z0 - mz), z1 + mz);
    m_points->geometryChanged();
    m_points->update();
}

// Built from the axes' ranges at the moment of the call, so painting and hit testing follow any
// range change.
Mapping SchemeView::mapping() const
{
    return {chart()->plotArea(), m_axisX->min(), m_axisX->max(), m_axisZ->min(), m_axisZ->max()};
}

QPointF SchemeView::valueAt(const QPoint& widgetPos) const
{
    // Widget position to scene, then to chart coordinates, the space in which plotArea is given.
    return mapping().toValue(chart()->mapFromScene(mapToScene(widgetPos)));
}

int SchemeView::pointAt(const QPoint& widgetPos) const
{
    const QPointF scenePos = chart()->mapFromScene(mapToScene(widgetPos));
    const Mapping map = mapping();
    int best = -1;
    // The capture radius is 6 pixels, compared squared. The `<=` test makes the later index win a
    // tie.
    double bestDistance = 6.0 * 6.0;
    for (size_t i = 0; i < m_scheme.points.size(); ++i) {
        const SchemePoint& p = m_scheme.points[i];
        const QPointF at = map.toScene(p.x, p.z);
        const double dx = at.x() - scenePos.x(), dy = at.y() - scenePos.y();
        if (dx * dx + dy * dy <= bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void SchemeView::mouseMoveEvent(QMouseEvent* event)
{
    // The base class handles the event first; the text and tooltip are only added on top of it.
    QChartView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // Outside the plot area nothing is emitted, and any tooltip stays as it was.
    if (!chart()->plotArea().contains(chart()->mapFromScene(mapToScene(pos))))
        return;
    const QPointF v = valueAt(pos);
    emit cursorMoved(qt(schemeCursorText(v.x(), v.y())));
    const int i = pointAt(pos);
    if (i >= 0) {
        const SchemePoint& p = m_scheme.points[static_cast<size_t>(i)];
        QToolTip::showText(event->globalPosition().toPoint(), qt(schemePointHint(p.x, p.z)), this);
    } else {
        QToolTip::hideText();
    }
}

} // namespace tesk::gui

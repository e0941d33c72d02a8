// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/GraphPanel.h"

#include "gui/DocumentController.h"
#include "picture/PicturePainter.h"

#include "core/model/MeasurementRow.h"
#include "core/numeric/NoValue.h"
#include "core/protocol/ProtocolGrid.h"

#include <QChart>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk::gui {

namespace {

// Both the hover tip and a press use this radius, so a tip and a click pick the same point.
constexpr double kPointRadius = 6.0; // pixels around a drawn point that still hit it

} // namespace

// Mouse tracking is set on both the view and its viewport, so MouseMove reaches GraphPanel's
// viewport filter with no button held; hover tips and the brush outline depend on that.
GraphChart::GraphChart(QWidget* parent) : QChartView(parent)
{
    setObjectName("GraphChart");
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// Maps the chart's plot area from chart item coordinates through the scene into viewport pixels.
// toPixel, toValue, renderCurves and drawForeground all work in these pixels.
QRectF GraphChart::plotRect() const
{
    const QRectF area = chart()->plotArea();
    return QRectF(mapFromScene(chart()->mapToScene(area.topLeft())),
                  mapFromScene(chart()->mapToScene(area.bottomRight())));
}

// x is linear and y is linear or log10, with pixel y flipped because it grows downward. Example:
// xMin 0, xMax 100, plot left 50, width 400 gives x 25 → 50 + 0.25·400 = 150. On a log axis from 1
// to 100, y 10 lands half way up. The ranges must not be empty, and log bounds must be positive;
// fitAxes keeps both true.
QPointF GraphChart::toPixel(double x, double y) const
{
    const QRectF r = plotRect();
    const double fx = (x - xMin) / (xMax - xMin);
    double fy;
    if (logY)
        fy = (std::log10(y) - std::log10(yMin)) / (std::log10(yMax) - std::log10(yMin));
    else
        fy = (y - yMin) / (yMax - yMin);
    return {r.left() + fx * r.width(), r.bottom() - fy * r.height()};
}

// Inverse of toPixel. It gives the cursor readout and the value corners of the rubber rectangle.
QPointF GraphChart::toValue(QPointF pixel) const
{
    const QRectF r = plotRect();
    const double fx = (pixel.x() - r.left()) / r.width();
    const double fy = (r.bottom() - pixel.y()) / r.height();
    const double x = xMin + fx * (xMax - xMin);
    const double y = logY ? std::pow(10.0, std::log10(yMin) + fy * (std::log10(yMax) - std::log10(yMin)))
                          : yMin + fy * (yMax - yMin);
    return {x, y};
}

namespace {

// A marker drawn once per curve, then copied pixel by pixel: tens of thousands of
// QPainter ellipses would take the repaint far past what a hover may cost.
QImage markerImage(const SeriesOptions& look, const QColor& fill, const QColor& border, bool selected)
{
    // A markerSize below 1 is drawn with radius 1.
    const int r = std::max(1, look.markerSize);
    // Beside the 2r shape this leaves room for the outline: a 3-pixel selected pen sticks out 1.5
    // pixels on each side. Example: r 4 gives a 13×13 image centred at 6.5.
    const int size = 2 * r + 5;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen outline(border);
    outline.setWidthF(selected ? 3.0 : 1.0);
    p.setPen(outline);
    p.setBrush(fill);
    const QPointF at(size / 2.0, size / 2.0);
    // "square" and "triangle" are matched by name, and any other name draws a circle. The triangle
    // points right, with its apex at (centre x + r, centre y).
    if (look.marker == "square")
        p.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
    else if (look.marker == "triangle")
        p.drawPolygon(QPolygonF({QPointF(at.x() - r, at.y() - r), QPointF(at.x() + r, at.y()), QPointF(at.x() - r, at.y() + r)}));
    else
        p.drawEllipse(at, r, r);
    return img;
}

// Source-over of a premultiplied marker centred at (cx, cy).
void stamp(QImage& target, const QImage& marker, int cx, int cy)
{
    const int w = marker.width(), h = marker.height();
    // The marker's top-left corner is placed so that its middle falls on the given point.
    const int x0 = cx - w / 2, y0 = cy - h / 2;
    // The start and stop of both loops clip the marker to the target, so a point near the edge
    // writes only the pixels that exist. The target must be a 32-bit premultiplied image, as the
    // cached layer is.
    for (int y = std::max(0, -y0); y < h && y0 + y < target.height(); ++y) {
        auto* dst = reinterpret_cast<quint32*>(target.scanLine(y0 + y));
        const auto* src = reinterpret_cast<const quint32*>(marker.constScanLine(y));
        for (int x = std::max(0, -x0); x < w && x0 + x < target.width(); ++x) {
            const quint32 s = src[x];
            // In a 32-bit ARGB pixel, alpha is the top byte. A fully transparent source pixel
            // leaves the target alone, and a fully opaque one replaces it outright.
            const quint32 a = s >> 24;
            if (a == 0)
                continue;
            if (a == 255) {
                dst[x0 + x] = s;
                continue;
            }
            const quint32 d = dst[x0 + x];
            const quint32 inv = 255 - a;
            const auto blend = [&](int shift) {
                // For premultiplied colours each channel becomes src + dst·(255−a)/255, and the
                // +127 rounds. Example: a 128, target channel 200 → (200·127 + 127)/255 = 100,
                // plus the source channel.
                return ((((d >> shift) & 0xff) * inv + 127) / 255 + ((s >> shift) & 0xff)) << shift;
            };
            dst[x0 + x] = blend(24) | blend(16) | blend(8) | blend(0);
        }
    }
}

} // namespace

// Redraws the cached curve layer. Twin lines go first, then main lines, both with antialiasing
// off, and then each shown curve's markers are stamped over all the lines.
void GraphChart::renderCurves(QImage& layer) const
{
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    const QRectF area = plotRect();
    // The clip is the plot area widened by 3 pixels, so lines and markers on the border are not
    // cut in half.
    painter.setClipRect(area.adjusted(-3, -3, 3, 3));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A point is drawn only if both coordinates are finite. On a log axis y must also be positive,
    // because log10 of zero or less has no pixel.
    const auto drawable = [&](const GraphPoint& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && (!logY || p.y > 0);
    };
    // Every curve of a set shares one appearance.
    const SeriesOptions look = styles->empty() ? SeriesOptions{} : styles->front().options;
    QPolygonF run;
    // Gathers runs of drawable points and draws each run as one polyline. A run ends at a break
    // flag, at the last point or at an undrawable point. Example: A, B, NaN, C, D with
    // breakAfter[3] set draws only A–B, because the C and D runs have one point each.
    const auto drawCurve = [&](const GraphCurve& c, const QColor& line, bool dotted) {
        QPen pen(line, look.lineWidth, dotted ? Qt::DotLine : Qt::SolidLine);
        // With a cosmetic pen the line width stays in device pixels whatever the painter's
        // transform.
        pen.setCosmetic(true);
        painter.setPen(pen);
        run.clear();
        for (size_t i = 0; i < c.points.size(); ++i) {
            if (drawable(c.points[i]))
                run << toPixel(c.points[i].x, c.points[i].y);
            const bool broken = i < c.breakAfter.size() && c.breakAfter[i];
            if (broken || i + 1 == c.points.size() || !drawable(c.points[i])) {
                if (run.size() > 1)
                    painter.drawPolyline(run);
                run.clear();
            }
        }
    };
    // Curves beyond the number of styles are not drawn. m_visible is indexed by the same i and is
    // sized to the main curves by GraphPanel::show.
    const size_t n = std::min(plan->main.size(), styles->size());
    // While soloCurve is set (a button held on a point), only that index is drawn, both its main
    // curve and its twin.
    const auto shown = [&](size_t i) { return (*visible)[i] && (soloCurve < 0 || soloCurve == static_cast<int>(i)); };
    // Twins are dotted, in their main curve's line colour, and drawn first so the solid main lines
    // cover them.
    for (size_t i = 0; i < n && i < plan->twin.size(); ++i)
        if (shown(i))
            drawCurve(plan->twin[i], toQColor((*styles)[i].line), true);
    for (size_t i = 0; i < n; ++i)
        if (shown(i))
            drawCurve(plan->main[i], toQColor((*styles)[i].line), false);
    // The painter is finished before stamp writes straight into the image's scan lines.
    painter.end();
    // Markers over every line, each curve in its own colours.
    const QRect clip = area.adjusted(-3, -3, 3, 3).toAlignedRect();
    for (size_t i = 0; i < n; ++i) {
        if (!shown(i))
            continue;
        const CurveStyle& st = (*styles)[i];
        // Up to four marker images per curve, built only when first needed. The first index is the
        // triangle flag and the second the selected flag.
        QImage marks[2][2]; // [triangle][selected]
        for (const GraphPoint& p : plan->main[i].points) {
            if (!drawable(p))
                continue;
            // A selected row's marker gets a thick outline.
            const bool selected = doc && p.row >= 0 && static_cast<size_t>(p.row) < doc->measurements.size() &&
                                  (std::llround(doc->measurements[static_cast<size_t>(p.row)][col::Selected]) & 0xff) != 0;
            // With marker "none", selected rows still get a marker so the selection stays visible.
            if (look.marker == "none" && !selected)
                continue;
            const QPointF at = toPixel(p.x, p.y);
            if (!clip.contains(at.toPoint()))
                continue;
            // setTriangleRows keeps this list sorted, which binary_search requires.
            const bool triangle = triangleRows && std::binary_search(triangleRows->begin(), triangleRows->end(), p.row);
            QImage& marker = marks[triangle][selected];
            if (marker.isNull()) {
                SeriesOptions shape = look;
                if (triangle)
                    shape.marker = "triangle";
                marker = markerImage(shape, toQColor(st.fill), toQColor(st.border), selected);
            }
            stamp(layer, marker, static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
        }
    }
}

// The base class paints first. Then come the cached curve layer, the electrode marks, the brush
// circle and the rubber rectangle, all in viewport pixels.
void GraphChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (!plan || !styles || !visible)
        return;
    painter->save();
    // Painting in widget pixels: the scene of a chart view is its viewport.
    painter->resetTransform();
    const QRectF area = plotRect();
    // The curves change far less often than the view repaints (hover, brush, rubber band).
    const QSize size = viewport()->size();
    // The layer is re-rendered only when this key or the viewport size changes. GraphPanel bumps
    // layerVersion after any change to the plan, styles, visibility, triangle rows or selection.
    // Geometry, solo curve and axis ranges are compared here directly.
    const std::tuple key{layerVersion, size.width(), size.height(), area.left(), area.top(), area.width(), area.height(),
                         soloCurve, xMin, xMax, yMin, yMax};
    if (m_layer.size() != size || key != m_layerKey) {
        m_layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        renderCurves(m_layer);
        m_layerKey = key;
    }
    painter->drawImage(0, 0, m_layer);
    // Electrode marks of the current measurement on the lower edge of the plot.
    if (marks) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        for (const ElectrodeMark& m : *marks) {
            const QColor c = m.source() ? Qt::red : Qt::blue;
            // Uses the same linear x mapping as toPixel, without the label offset. Source
            // electrodes are red and the rest blue, each with its label up and to the right.
            const double px = area.left() + (m.x - xMin) / (xMax - xMin) * area.width();
            painter->setPen(c);
            painter->setBrush(c);
            painter->drawEllipse(QPointF(px, area.bottom()), 4.0, 4.0);
            painter->drawText(QPointF(px + 5, area.bottom() - 5), QString::fromStdString(m.label));
        }
    }
    // brushRadius is above zero only while Alt is held outside a rubber drag.
    if (brushRadius > 0) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(brushAt, brushRadius, brushRadius);
    }
    // The two corners are equal, and nothing is drawn, whenever no Alt drag is in progress.
    if (rubberFrom != rubberTo) {
        painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(rubberFrom, rubberTo).normalized());
    }
    painter->restore();
}

GraphPanel::GraphPanel(DocumentController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_doc(controller.document())
{
    setObjectName("GraphView");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The chart takes the stretch and the legend list beside it is at most 110 pixels wide.
    m_chart = new GraphChart(this);
    auto* chart = new QChart;
    chart->legend()->hide(); // the legend is the list beside the chart
    m_chart->setChart(chart);
    m_legend = new QListWidget(this);
    m_legend->setObjectName("GraphLegend");
    m_legend->setMaximumWidth(110);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_legend);
    // m_anchor gets no points here; the axes attach to it, while the curves themselves are painted
    // by GraphChart from the pointers set below.
    m_anchor = new QScatterSeries;
    chart->addSeries(m_anchor);
    // The chart reads these panel members at paint time through pointers, so every change to them
    // must be followed by a layerVersion bump or a viewport update.
    m_chart->plan = &m_plan;
    m_chart->styles = &m_styles;
    m_chart->visible = &m_visible;
    m_chart->marks = &m_marks;
    m_chart->doc = &m_doc;
    m_chart->triangleRows = &m_triangleRows;
    applyAxes();
    // Events of both viewports go to eventFilter: legend wheels and all chart mouse input.
    m_chart->viewport()->installEventFilter(this);
    m_legend->viewport()->installEventFilter(this);
    connect(m_legend, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Refills and check syncs set m_updatingLegend, so only the user's clicks change
        // visibility.
        if (m_updatingLegend)
            return;
        // Legend rows skip curves not shown in the legend, so the curve index is read from
        // UserRole, not from the row.
        const int curve = item->data(Qt::UserRole).toInt();
        if (curve >= 0 && curve < static_cast<int>(m_visible.size()))
            m_visible[static_cast<size_t>(curve)] = item->checkState() == Qt::Checked;
        ++m_chart->layerVersion;
        m_chart->viewport()->update();
    });
}

// The x axis is made once. The y axis is rebuilt on first use, when log mode changes or when it
// was hidden: the old one is detached from the anchor, removed and deleted before the new one is
// added.
void GraphPanel::applyAxes()
{
    QChart* chart = m_chart->chart();
    const bool wantLog = m_plan.logValueAxis;
    if (!m_axisX) {
        auto* x = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        m_anchor->attachAxis(x);
        m_axisX = x;
    }
    if (!m_axisY || m_logY != wantLog || !m_axisY->isVisible()) {
        if (m_axisY) {
            m_anchor->detachAxis(m_axisY);
            chart->removeAxis(m_axisY);
            delete m_axisY;
        }
        if (wantLog) {
            auto* y = new QLogValueAxis;
            y->setLabelFormat("%g");
            y->setMinorTickCount(-1);
            m_axisY = y;
        } else {
            m_axisY = new QValueAxis;
        }
        chart->addAxis(m_axisY, Qt::AlignLeft);
        m_anchor->attachAxis(m_axisY);
        m_logY = wantLog;
    }
    m_chart->logY = m_logY;
}

// Sets the chart's value ranges and then the axis ranges. A valid fixed x range from the plan is
// used as given. Otherwise x spans the finite x of the main curves only: no points gives 0…1 and a
// single value v gives v−1…v+1.
void GraphPanel::fitAxes()
{
    GraphChart& c = *m_chart;
    if (m_plan.fixedX && m_plan.xMax > m_plan.xMin) {
        c.xMin = m_plan.xMin;
        c.xMax = m_plan.xMax;
    } else if (!m_plan.fixedX || m_plan.xMax <= m_plan.xMin) {
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        for (const GraphCurve& curve : m_plan.main)
            for (const GraphPoint& p : curve.points)
                if (std::isfinite(p.x)) {
                    lo = std::min(lo, p.x);
                    hi = std::max(hi, p.x);
                }
        if (lo > hi) {
            lo = 0;
            hi = 1;
        } else if (lo == hi) {
            lo -= 1;
            hi += 1;
        }
        c.xMin = lo;
        c.xMax = hi;
    }
    // When the value axis is fixed, the chart's previous y range is kept.
    if (!m_fixedY) {
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        // y spans the main curves and the twins, ignoring non-finite values and, on a log axis,
        // values that are not positive.
        for (const std::vector<GraphCurve>* set : {&m_plan.main, &m_plan.twin})
            for (const GraphCurve& curve : *set)
                for (const GraphPoint& p : curve.points)
                    if (std::isfinite(p.y) && (!m_logY || p.y > 0)) {
                        lo = std::min(lo, p.y);
                        hi = std::max(hi, p.y);
                    }
        if (lo > hi) {
            lo = m_logY ? 1 : 0;
            hi = m_logY ? 10 : 1;
        }
        // Example: data from 3 to 450 gives 1…1000. A single value 10 gives 10…10, which the next
        // check widens to 10…100.
        if (m_logY) {
            // Whole decades keep the log axis readable.
            lo = std::pow(10.0, std::floor(std::log10(lo)));
            hi = std::pow(10.0, std::ceil(std::log10(hi)));
            if (hi <= lo)
                hi = lo * 10;
        } else {
            // Adds 5% padding: 10…30 becomes 9…31. A single value v is padded by max(1, |v|·0.1),
            // so 5 gives 4…6. With no points, 0…1 becomes −0.05…1.05.
            const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(lo) * 0.1);
            lo -= pad;
            hi += pad;
        }
        c.yMin = lo;
        c.yMax = hi;
    }
    // The chart keeps unshifted x internally. Only the axis labels and the cursor readout add
    // labelOffset.
    c.labelOffset = m_plan.labelOffset;
    m_axisX->setRange(c.xMin + c.labelOffset, c.xMax + c.labelOffset);
    m_axisY->setRange(c.yMin, c.yMax);
}

void GraphPanel::show(GraphPlan plan, std::vector<CurveStyle> styles)
{
    // Compared before the move, while m_plan still holds the old plan.
    const bool countChanged = plan.main.size() != m_plan.main.size();
    m_plan = std::move(plan);
    m_styles = std::move(styles);
    // Legend checks survive a redraw unless the curve count changes or the plan asks for a rebuild
    // or a visibility reset.
    if (countChanged || m_plan.rebuild || m_plan.resetVisibility || m_visible.size() != m_plan.main.size())
        m_visible.assign(m_plan.main.size(), true);
    m_chart->chart()->setTitle(QString::fromStdString(m_plan.title));
    // Must come before the captions and fitAxes: it may replace the y axis, and fitAxes depends on
    // m_logY.
    applyAxes();
    if (m_plan.resetValueAxis)
        m_fixedY = false;
    m_axisX->setTitleText(QString::fromStdString(m_plan.xCaption));
    m_axisY->setTitleText(QString::fromStdString(m_plan.yCaption));
    fitAxes();
    if (!m_plan.marksShown)
        m_marks.clear();
    refillLegend();
    ++m_chart->layerVersion;
    m_chart->viewport()->update();
}

void GraphPanel::setStyles(std::vector<CurveStyle> styles)
{
    m_styles = std::move(styles);
    refillLegend();
    ++m_chart->layerVersion;
    m_chart->viewport()->update();
}

// Fixing keeps the current y range. Unfixing refits at once from the current plan.
void GraphPanel::setValueAxisFixed(bool fixed)
{
    m_fixedY = fixed;
    if (!fixed)
        fitAxes();
}

void GraphPanel::setMarks(const std::vector<ElectrodeMark>& marks)
{
    // Marks are drawn over the cached layer, so setting them needs only a repaint and no
    // layerVersion bump.
    m_marks = m_plan.marksShown ? marks : std::vector<ElectrodeMark>{};
    m_chart->viewport()->update();
}

void GraphPanel::setTriangleRows(std::vector<int> rows)
{
    // Sorted so renderCurves can use binary_search.
    std::sort(rows.begin(), rows.end());
    m_triangleRows = std::move(rows);
    ++m_chart->layerVersion;
    m_chart->viewport()->update();
}

// The brush radius stays between 3 and 30 pixels.
void GraphPanel::setBrushRadius(int r) { m_brushRadius = std::clamp(r, 3, 30); }

// Lists only the curves flagged for the legend. Each item is checked from m_visible and coloured
// with its curve's line colour, and the guard stops itemChanged from treating this as a user
// click.
void GraphPanel::refillLegend()
{
    m_updatingLegend = true;
    m_legend->clear();
    for (size_t i = 0; i < m_plan.main.size(); ++i) {
        if (!m_plan.main[i].inLegend)
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(m_plan.main[i].title), m_legend);
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_visible[i] ? Qt::Checked : Qt::Unchecked);
        if (i < m_styles.size())
            item->setForeground(toQColor(m_styles[i].line));
    }
    m_updatingLegend = false;
}

// Updates the checks in place, keeping the list and its current row. It relies on m_visible
// covering every stored curve index.
void GraphPanel::syncLegendChecks()
{
    m_updatingLegend = true;
    for (int k = 0; k < m_legend->count(); ++k) {
        QListWidgetItem* item = m_legend->item(k);
        const int curve = item->data(Qt::UserRole).toInt();
        item->setCheckState(m_visible[static_cast<size_t>(curve)] ? Qt::Checked : Qt::Unchecked);
    }
    m_updatingLegend = false;
}

void GraphPanel::legendWheel(bool down)
{
    // The curves of the legend move their run of visible ones; the others keep theirs.
    std::vector<bool> listed(m_plan.main.size(), false);
    for (size_t i = 0; i < m_plan.main.size(); ++i)
        listed[i] = m_plan.main[i].inLegend;
    // When the visible curves do not change, the legend's current row stays as it is.
    std::vector<bool> moved = legendWheelOverCurves(m_visible, listed, down);
    if (moved == m_visible)
        return;
    m_visible = std::move(moved);
    syncLegendChecks();
    const int row = m_legend->currentRow();
    // The current row moves one step the same way, clamped to the list. Example: row 0 scrolled up
    // stays at 0.
    const int next = std::clamp(row + (down ? 1 : -1), 0, std::max(0, m_legend->count() - 1));
    m_legend->setCurrentRow(next);
    m_legend->scrollToItem(m_legend->item(next));
    ++m_chart->layerVersion;
    m_chart->viewport()->update();
}

// Gives the core hit and brush functions the chart's current mapping, so they measure distances on
// the points as painted.
GraphToPixel GraphPanel::pixelMapping() const
{
    return [this](double x, double y, double& px, double& py) {
        const QPointF p = m_chart->toPixel(x, y);
        px = p.x();
        py = p.y();
    };
}

GraphHit GraphPanel::hitTest(QPointF pixel, double radius) const
{
    return graphPointAtPixel(m_plan, m_visible, pixelMapping(), pixel.x(), pixel.y(), radius);
}

QString GraphPanel::tipAt(QPoint pixel) const
{
    // An empty string means no point is within kPointRadius pixels, and the hover code then hides
    // the tooltip.
    const GraphHit h = hitTest(pixel, kPointRadius);
    if (h.curve < 0)
        return {};
    return QString::fromStdString(
        graphPointTip(m_doc, m_plan.main[static_cast<size_t>(h.curve)].points[static_cast<size_t>(h.point)]));
}

void GraphPanel::brushSelect(QPointF pixel, bool select)
{
    int brushed = 0;
    // Only counts a change when something was brushed. brushed is captured by reference, so the
    // repaint below happens only in that case, as the Selected flags alter the markers.
    m_controller.runChecked(
        [&](Document& d) {
            brushed =
                brushGraphPoints(d, m_plan, m_visible, pixelMapping(), pixel.x(), pixel.y(), m_brushRadius, select);
            return brushed > 0 ? Change::Values : Change::None;
        },
        this);
    if (brushed > 0) {
        ++m_chart->layerVersion;
        m_chart->viewport()->update();
    }
}

bool GraphPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_legend->viewport()) {
        if (event->type() == QEvent::Wheel) {
            // A wheel over the legend is consumed, so it steps the visible curves instead of
            // scrolling the list.
            legendWheel(static_cast<QWheelEvent*>(event)->angleDelta().y() < 0);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_chart->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF pos = me->position();
        const QPointF v = m_chart->toValue(pos);
        // The readout adds labelOffset so it matches the axis labels.
        emit cursorMoved(v.x() + m_plan.labelOffset, v.y());
        if (me->modifiers() & Qt::AltModifier) {
            // Holding Alt shows the brush circle, except during a rubber drag, where the
            // rectangle's far corner follows the cursor instead.
            m_chart->brushRadius = m_rubber ? 0 : m_brushRadius;
            m_chart->brushAt = pos;
            if (m_rubber)
                m_chart->rubberTo = pos.toPoint();
            m_chart->viewport()->update();
        } else if (m_chart->brushRadius > 0) {
            m_chart->brushRadius = 0;
            m_chart->viewport()->update();
        }
        // Tips appear only while neither the left nor the right button is held.
        if (!(me->buttons() & Qt::LeftButton) && !(me->buttons() & Qt::RightButton)) {
            const QString tip = tipAt(pos.toPoint());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(me->globalPosition().toPoint(), tip, m_chart);
        }
        // Not consumed, so QChartView still sees the move.
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        m_pressPos = me->position().toPoint();
        // Alt+press starts the rubber band and brushes at once at the press point: left selects
        // and right frees.
        if (me->modifiers() & Qt::AltModifier) {
            // Alt: the brush selects (left) or frees (right) what it covers; dragging draws a rectangle.
            m_rubber = true;
            m_chart->rubberFrom = m_chart->rubberTo = m_pressPos;
            brushSelect(me->position(), me->button() == Qt::LeftButton);
            return true;
        }
        const GraphHit h = hitTest(me->position(), kPointRadius);
        // A press away from any point passes on to QChartView.
        if (h.curve < 0)
            return false;
        const GraphPoint& p = m_plan.main[static_cast<size_t>(h.curve)].points[static_cast<size_t>(h.point)];
        // While the button is held only the pressed curve and its twin are drawn.
        m_chart->soloCurve = h.curve;
        // A right click also toggles the point's row in the Selected flags; a left click only
        // moves the grid.
        if (me->button() == Qt::RightButton && p.row >= 0) {
            m_controller.run(
                Change::Values, [row = p.row](Document& d) { toggleSelectionFlag(d, row); }, this);
        }
        if (p.row >= 0)
            emit currentRowRequested(p.row);
        ++m_chart->layerVersion;
        m_chart->viewport()->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_rubber) {
            m_rubber = false;
            const QPoint to = me->position().toPoint();
            m_chart->rubberFrom = m_chart->rubberTo = QPoint();
            // A drag of 3 pixels or less, in Manhattan length, leaves only the brush applied at
            // press. Example: press (10,10) and release (12,11) give 3, so no rectangle select.
            if ((to - m_pressPos).manhattanLength() > 3) {
                const QPointF a = m_chart->toValue(m_pressPos), b = m_chart->toValue(to);
                m_controller.runChecked(
                    [&](Document& d) {
                        return selectGraphPointsInRectangle(d, m_plan, m_visible, a.x(), a.y(), b.x(), b.y()) > 0
                                   ? Change::Values
                                   : Change::None;
                    },
                    this);
            }
            m_chart->viewport()->update();
            return true;
        }
        // Ends the solo drawing set by the press, so all shown curves return.
        if (m_chart->soloCurve >= 0) {
            m_chart->soloCurve = -1;
            ++m_chart->layerVersion;
            m_chart->viewport()->update();
            return true;
        }
        return false;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        if (we->modifiers() & Qt::AltModifier) {
            // Alt may turn the wheel sideways on some systems.
            const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
            setBrushRadius(m_brushRadius + (delta > 0 ? 1 : -1));
            m_chart->brushRadius = m_brushRadius;
            m_chart->viewport()->update();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/quality/ErrorWindow.h"

#include "gui/DocumentController.h"

#include "core/model/MeasurementRow.h"

#include <QChart>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk::gui {

namespace {

// A zero bar still shows as a stub on the log axis.
constexpr double kLogFloorFraction = 0.5;
constexpr double kLineGrab = 4.0; // pixels around the line that pick it up

// Colours of a set's other measurements, by position in the bar's list.
const QColor kPartnerColours[8] = {Qt::black, Qt::yellow, Qt::green, QColor(192, 192, 192),
                                   QColor(128, 0, 128), Qt::cyan, QColor(128, 0, 128), Qt::white};

} // namespace

// A chart with a linear X axis and a base-10 log Y axis; the bars and the line are painted by hand
// in drawForeground.
ErrorChart::ErrorChart(QWidget* parent) : QChartView(parent)
{
    setObjectName("ErrorChart");
    auto* chart = new QChart;
    chart->legend()->hide();
    m_axisX = new QValueAxis;
    m_axisX->setTitleText(QStringLiteral("N"));
    m_axisY = new QLogValueAxis;
    m_axisY->setTitleText(QStringLiteral("ε"));
    m_axisY->setLabelFormat("%g");
    m_axisY->setMinorTickCount(-1);
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    // An empty series keeps the axes laid out.
    auto* anchor = new QScatterSeries;
    chart->addSeries(anchor);
    anchor->attachAxis(m_axisX);
    anchor->attachAxis(m_axisY);
    setChart(chart);
    setMouseTracking(true);
}

// The plot area in viewport pixels. Every pixel mapping, hit test and paint step below works in
// this space.
QRectF ErrorChart::plotRect() const
{
    const QRectF area = chart()->plotArea();
    return QRectF(mapFromScene(chart()->mapToScene(area.topLeft())), mapFromScene(chart()->mapToScene(area.bottomRight())));
}

double ErrorChart::toPixelX(double x) const
{
    const QRectF r = plotRect();
    // Linear; m_xMin and m_xMax always differ after setBars because they are padded by a positive
    // step.
    return r.left() + (x - m_xMin) / (m_xMax - m_xMin) * r.width();
}

double ErrorChart::toPixelY(double v) const
{
    const QRectF r = plotRect();
    // Values below the axis floor are clamped to it, so a zero bar's top lies on the bottom edge.
    // For example with an axis of 0.01..10, a value of 0.1 sits one third of the height above the
    // bottom.
    const double lv = std::log10(std::max(v, m_yMin));
    return r.bottom() - (lv - std::log10(m_yMin)) / (std::log10(m_yMax) - std::log10(m_yMin)) * r.height();
}

double ErrorChart::fromPixelY(double py) const
{
    const QRectF r = plotRect();
    const double f = (r.bottom() - py) / r.height();
    // The inverse of toPixelY, used while the line is dragged.
    return std::pow(10.0, std::log10(m_yMin) + f * (std::log10(m_yMax) - std::log10(m_yMin)));
}

void ErrorChart::setBars(const std::vector<ErrorBar>& bars, double line)
{
    // Old highlights are dropped because their indices refer to the previous bars.
    m_bars = bars;
    m_highlights.clear();
    double lo = std::numeric_limits<double>::max(), hi = 0, xlo = std::numeric_limits<double>::max(),
           xhi = std::numeric_limits<double>::lowest();
    for (const ErrorBar& b : m_bars) {
        // Only positive values can set the lower end of a log axis.
        if (b.value > 0)
            lo = std::min(lo, b.value);
        hi = std::max(hi, b.value);
        xlo = std::min(xlo, b.x);
        xhi = std::max(xhi, b.x);
    }
    // A positive line is included so it is always inside the axis.
    if (line > 0) {
        lo = std::min(lo, line);
        hi = std::max(hi, line);
    }
    // With no positive value at all the axis falls back to 0.1..1.
    if (!(hi > 0)) {
        lo = 0.1;
        hi = 1;
    } else if (lo > hi) {
        lo = hi / 10;
    }
    // The axis is widened to whole decades. For example lo 0.03 and hi 4: 0.015 floors to 0.01 and
    // 4 ceils to 10, giving 0.01..10. Halving lo keeps the smallest positive bar visible as a
    // stub.
    m_yMin = std::pow(10.0, std::floor(std::log10(lo * kLogFloorFraction)));
    m_yMax = std::pow(10.0, std::ceil(std::log10(hi)));
    if (m_yMax <= m_yMin)
        m_yMax = m_yMin * 10;
    // Half the smallest step between neighbouring bars.
    std::vector<double> xs;
    for (const ErrorBar& b : m_bars)
        xs.push_back(b.x);
    std::sort(xs.begin(), xs.end());
    double step = std::numeric_limits<double>::max();
    // Equal x values are skipped, so two bars at one position do not give a zero width.
    for (size_t i = 1; i < xs.size(); ++i)
        if (xs[i] > xs[i - 1])
            step = std::min(step, xs[i] - xs[i - 1]);
    // Fewer than two distinct positions give a step of 1. For example positions 0, 2, 2 and 5 give
    // a step of 2 and a bar width of 1.
    if (step == std::numeric_limits<double>::max())
        step = 1.0;
    m_barWidth = step * 0.5;
    if (xlo > xhi) {
        xlo = 0;
        xhi = 1;
    }
    // One step of padding on each side keeps the outer bars clear of the axis ends.
    m_xMin = xlo - step;
    m_xMax = xhi + step;
    m_axisX->setRange(m_xMin, m_xMax);
    m_axisY->setRange(m_yMin, m_yMax);
    // A non-positive line value is put at the axis floor.
    m_line = line > 0 ? line : m_yMin;
    viewport()->update();
}

void ErrorChart::setCaptions(const QString& x, const QString& y)
{
    m_axisX->setTitleText(x);
    m_axisY->setTitleText(y);
}

void ErrorChart::setLine(double value)
{
    // Dragging past the plot stops the line at the axis ends.
    m_line = std::clamp(value, m_yMin, m_yMax);
    viewport()->update();
}

void ErrorChart::setHighlights(std::vector<std::pair<int, QColor>> marks)
{
    m_highlights = std::move(marks);
    viewport()->update();
}

QPointF ErrorChart::barTop(int index) const
{
    // An index out of range gives (0,0).
    if (index < 0 || static_cast<size_t>(index) >= m_bars.size())
        return {};
    const ErrorBar& b = m_bars[static_cast<size_t>(index)];
    return {toPixelX(b.x), toPixelY(b.value)};
}

int ErrorChart::barAt(QPointF pixel) const
{
    const QRectF r = plotRect();
    // Hits count within at least 2 pixels of a bar's centre, from 2 pixels above its top down to
    // the bottom edge. The first bar in the list that matches wins.
    const double halfWidth = std::max(2.0, std::fabs(toPixelX(m_barWidth) - toPixelX(0)) / 2);
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const double cx = toPixelX(m_bars[i].x);
        if (std::fabs(pixel.x() - cx) <= halfWidth && pixel.y() >= toPixelY(m_bars[i].value) - 2 && pixel.y() <= r.bottom())
            return static_cast<int>(i);
    }
    return -1;
}

void ErrorChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    // The transform is reset so the painter works in the viewport pixels plotRect returns, clipped
    // to the plot area.
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->resetTransform();
    const QRectF area = plotRect();
    painter->setClipRect(area);
    // Each bar is at least 2 pixels wide, even when many bars are packed closely.
    const double halfWidth = std::max(1.0, std::fabs(toPixelX(m_barWidth) - toPixelX(0)) / 2);
    for (const ErrorBar& b : m_bars) {
        const QColor c(b.colour.r, b.colour.g, b.colour.b);
        const double top = toPixelY(b.value);
        painter->fillRect(QRectF(toPixelX(b.x) - halfWidth, top, 2 * halfWidth, area.bottom() - top), c);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Each mark is a circle of radius 4 at the top of its bar.
    for (const auto& [index, colour] : m_highlights) {
        painter->setPen(Qt::black);
        painter->setBrush(colour);
        painter->drawEllipse(barTop(index), 4.0, 4.0);
    }
    // The line is drawn last, so it stays over the bars and marks.
    painter->setPen(QPen(Qt::black, 2));
    const double y = toPixelY(m_line);
    painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    painter->restore();
}

void ErrorChart::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // A press near the line starts a drag and wins over a bar under it. Bars react only to the
    // left button, and every other press goes to the base class.
    if (std::fabs(pos.y() - toPixelY(m_line)) <= kLineGrab && plotRect().contains(pos)) {
        m_dragging = true;
        return;
    }
    const int bar = barAt(pos);
    if (bar >= 0 && event->button() == Qt::LeftButton) {
        emit barClicked(bar, event->modifiers());
        return;
    }
    QChartView::mousePressEvent(event);
}

void ErrorChart::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // The line follows the mouse here, but lineMoved is only emitted on release, so the window
        // title updates once per drag.
        setLine(fromPixelY(event->position().y()));
        return;
    }
    const bool onLine = std::fabs(event->position().y() - toPixelY(m_line)) <= kLineGrab;
    // The resize cursor shows whenever the line is near, even outside the plot area.
    viewport()->setCursor(onLine ? Qt::SizeVerCursor : Qt::ArrowCursor);
    QChartView::mouseMoveEvent(event);
}

void ErrorChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        emit lineMoved(m_line);
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

// A non-modal Tool window that stays on top of its parent.
ErrorWindow::ErrorWindow(DocumentController& controller, Language lang, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_controller(controller), m_doc(controller.document()),
      m_lang(lang)
{
    setObjectName("TForm6");
    setWindowTitle(QStringLiteral("Распределение ошибок"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_select = new QToolButton;
    m_select->setObjectName("SpeedButton1");
    m_select->setText(tr("Select above the line"));
    m_select->setToolTip(tr("Select the measurements behind every bar above the line"));
    bar->addWidget(m_select);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_chart = new ErrorChart(this);
    layout->addWidget(m_chart, 1);
    resize(760, 420);
    connect(m_select, &QToolButton::clicked, this, [this] { selectAbove(); });
    connect(m_chart, &ErrorChart::lineMoved, this, [this] { refreshTitle(); });
    connect(m_chart, &ErrorChart::barClicked, this, &ErrorWindow::clickBar);
    // The open window follows the document (an undo, an averaging, a load).
    const auto follow = [this](QObject* origin) {
        if (origin != this && isVisible())
            recompute();
    };
    connect(&m_controller, &DocumentController::rowsChanged, this, follow);
    connect(&m_controller, &DocumentController::documentReplaced, this, [follow] { follow(nullptr); });
}

// Weights read the const document directly. The other statistics run inside controller.draw, which
// hands them a mutable document.
bool ErrorWindow::compute(ErrorStatisticMode mode, bool weights, std::string* text)
{
    // The statistic keeps its depth list in the document (auxStatistics), as the views derive it.
    ErrorStatistics s =
        weights ? WeightVariance(m_doc, m_lang)
                : m_controller.draw([&](Document& d, DisplayState&) { return ReciprocalErrors(d, mode, m_lang); });
    // A weights result is always accepted. A failure leaves m_stats, the chart and the window's
    // visibility untouched.
    if (!s.found && !weights) {
        if (text)
            *text = s.message;
        return false;
    }
    m_stats = std::move(s);
    // The line starts at the mean bar, so some bars stand above it; the overall
    // figure (the root of that mean) lies above every bar below 1.
    m_chart->setBars(m_stats.bars, meanOfNonZeroBars(m_stats));
    refreshTitle();
    // A successful compute also shows the window and brings it to the front.
    show();
    raise();
    return true;
}

// Reruns with the mode and weights of the statistics shown. The result is ignored, so if no set is
// found any more, the old bars stay.
void ErrorWindow::recompute() { compute(m_stats.mode, m_stats.weights); }

QString ErrorWindow::title() const { return m_chart->chart()->title(); }

void ErrorWindow::refreshTitle()
{
    // The title depends on the line's height, so it is rebuilt after each computation and each
    // finished drag.
    m_chart->chart()->setTitle(QString::fromStdString(errorStatisticsTitle(m_stats, m_chart->line())));
}

int ErrorWindow::selectAbove()
{
    int n = 0;
    m_controller.runChecked(
        [&](Document& d) {
            // The window is passed as origin, so follow does not recompute after this change; when
            // nothing is selected the change is None.
            n = selectAboveThreshold(d, m_stats, m_chart->line());
            return n > 0 ? Change::Values : Change::None;
        },
        this);
    return n;
}

void ErrorWindow::clickBar(int index, Qt::KeyboardModifiers keys)
{
    // Bar clicks act only on per-measurement reciprocal statistics, where bar.group is a document
    // row index.
    if (m_stats.mode != ErrorStatisticMode::Measurements || m_stats.weights || index < 0 ||
        static_cast<size_t>(index) >= m_stats.bars.size())
        return;
    const ErrorBar& bar = m_stats.bars[static_cast<size_t>(index)];
    const int row = bar.group;
    emit currentRowRequested(row);
    // Shift marks the row as selected through the controller, with this window as origin.
    if (keys & Qt::ShiftModifier) {
        m_controller.run(
            Change::Values, [row](Document& d) { d.measurements[static_cast<size_t>(row)][col::Selected] = 1; }, this);
    }
    // The clicked bar green, each other measurement of its sets in the colour of its place.
    std::vector<std::pair<int, QColor>> marks{{index, Qt::green}};
    std::vector<std::pair<int, QColor>> rows;
    // At most eight rows of the bar are marked, each in the colour of its place in the list, and
    // the clicked row in green. For example rows {12, 7} with 7 clicked give 12 in black and 7 in
    // green.
    for (size_t p = 0; p < bar.rows.size() && p < 8; ++p) {
        const int r = bar.rows[p];
        const QColor c = r == row ? QColor(Qt::green) : kPartnerColours[p];
        rows.emplace_back(r, c);
        // Every other bar whose row is a partner gets a circle in that partner's colour.
        for (size_t k = 0; k < m_stats.bars.size(); ++k)
            if (m_stats.bars[k].group == r && r != row)
                marks.emplace_back(static_cast<int>(k), c);
    }
    m_chart->setHighlights(std::move(marks));
    emit partnersMarked(rows);
}

void ErrorWindow::closeEvent(QCloseEvent* event)
{
    // Listeners hear of the close before the base class handles it.
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace tesk::gui

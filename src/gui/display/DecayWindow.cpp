// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/DecayWindow.h"

#include "gui/DocumentController.h"

#include <QChart>
#include <QChartView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScatterSeries>
#include <QScreen>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk::gui {

namespace {

constexpr double kPointRadius = 6.0; // pixels around a decay point that still hit it

} // namespace

// Qt::Tool makes it a tool window. The "%" button starts checked to agree with m_volts = false.
// The viewport's event filter sees wheel, double click and Ctrl or Alt presses before the chart
// view does.
DecayWindow::DecayWindow(DocumentController& controller, Language lang, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_controller(controller), m_doc(controller.document()), m_lang(lang)
{
    setObjectName("IpDecayWindow");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_percent = new QToolButton;
    m_percent->setObjectName("SpeedButton29");
    m_percent->setText(QStringLiteral("%"));
    m_percent->setCheckable(true);
    m_percent->setChecked(true);
    m_voltsButton = new QToolButton;
    m_voltsButton->setObjectName("SpeedButton30");
    m_voltsButton->setText(QStringLiteral("В"));
    m_voltsButton->setCheckable(true);
    auto* offset = new QToolButton;
    offset->setObjectName("OffsetButton");
    offset->setText(QStringLiteral("N"));
    offset->setToolTip(tr("Remove the constant offset of the decay"));
    m_label = new QLabel;
    m_label->setObjectName("DecayLabel");
    bar->addWidget(m_percent);
    bar->addWidget(m_voltsButton);
    bar->addWidget(offset);
    bar->addWidget(m_label, 1);
    layout->addLayout(bar);

    auto* chart = new QChart;
    chart->legend()->hide();
    m_axisT = new QLogValueAxis;
    m_axisT->setLabelFormat("%g");
    // On a log axis a minor tick count of -1 lets the axis choose the number of minor ticks
    // itself.
    m_axisT->setMinorTickCount(-1);
    m_axisV = new QValueAxis;
    chart->addAxis(m_axisT, Qt::AlignBottom);
    chart->addAxis(m_axisV, Qt::AlignLeft);
    m_line = new QLineSeries;
    m_line->setColor(Qt::red);
    m_points = new QScatterSeries;
    m_points->setMarkerSize(6);
    m_points->setColor(Qt::white);
    m_points->setBorderColor(Qt::red);
    // Both series share the same two axes, so the line and its markers line up.
    for (QXYSeries* s : {static_cast<QXYSeries*>(m_line), static_cast<QXYSeries*>(m_points)}) {
        chart->addSeries(s);
        s->attachAxis(m_axisT);
        s->attachAxis(m_axisV);
    }
    m_view = new QChartView(chart, this);
    m_view->setObjectName("DecayChart");
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view, 1);
    m_view->viewport()->installEventFilter(this);
    resize(520, 380);

    connect(m_percent, &QToolButton::clicked, this, [this] { setVolts(false); });
    connect(m_voltsButton, &QToolButton::clicked, this, [this] { setVolts(true); });
    connect(offset, &QToolButton::clicked, this, &DecayWindow::removeOffset);
}

// A row outside the measurements is ignored and the previous row stays shown. Centring happens
// only on the first show, so a window the user has moved stays where it is.
void DecayWindow::showDecay(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_doc.measurements.size())
        return;
    m_row = row;
    redraw();
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
}

// The two buttons are kept exclusive by hand: clicking an already checked button unchecks it, and
// setChecked here puts it back.
void DecayWindow::setVolts(bool volts)
{
    m_volts = volts;
    m_percent->setChecked(!volts);
    m_voltsButton->setChecked(volts);
    redraw();
}

// The plot is rebuilt from the document through ShowDecay each time, so offset removal and
// deletions show up at once.
void DecayWindow::redraw()
{
    if (m_row < 0 || static_cast<size_t>(m_row) >= m_doc.measurements.size())
        return;
    m_plot = ShowDecay(m_doc, m_row, m_volts, m_lang);
    setWindowTitle(QString::fromStdString(m_plot.caption));
    m_label->setText(QString::fromStdString(m_plot.label));
    m_line->clear();
    m_points->clear();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const DecayPoint& p : m_plot.points) {
        // A time not above zero cannot sit on the log time axis, and the negated test also rejects
        // a NaN time; NaN or infinite values are skipped too.
        if (!(p.time > 0) || !std::isfinite(p.value))
            continue;
        m_line->append(p.time, p.value);
        m_points->append(p.time, p.value);
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    // The time range is set only for a positive, non-empty interval; otherwise the axis keeps its
    // last range.
    if (m_plot.tMax > m_plot.tMin && m_plot.tMin > 0)
        m_axisT->setRange(m_plot.tMin, m_plot.tMax);
    // lo <= hi holds only when at least one point was plotted.
    if (lo <= hi) {
        // The pad is 10% of the span: values 2 and 12 give pad 1 and a range of 1 to 13. A single
        // value 5 gives 0.5 + 1e-9, and a single 0 gives 1e-9, so the range is never empty.
        const double pad = hi > lo ? (hi - lo) * 0.1 : std::max(1e-9, std::fabs(hi) * 0.1 + 1e-9);
        m_axisV->setRange(lo - pad, hi + pad);
    }
}

// Does nothing before the first row is shown; otherwise removes the offset of the shown row
// through the controller as a Values change, then rebuilds the plot.
void DecayWindow::removeOffset()
{
    if (m_row < 0)
        return;
    m_controller.run(
        Change::Values, [row = m_row](Document& d) { RemoveDecayOffset(d, row); }, this);
    redraw();
}

// The index counts among the plotted points of m_points, not among the plan's points; the redraw
// follows only when run's result is true.
void DecayWindow::deletePoint(int index)
{
    if (m_row >= 0 && m_controller.run(
                          Change::Values, [&](Document& d) { return deleteDecayPoint(d, m_row, index); }, this)) {
        redraw();
    }
}

void DecayWindow::deleteInRectangle(double t0, double t1, double v0, double v1)
{
    // The rectangle is in the current unit ("%" or volts), passed as m_volts; the redraw follows
    // only when run's result is above zero.
    if (m_row >= 0 &&
        m_controller.run(
            Change::Values,
            [&](Document& d) { return deleteDecayWindowsInRectangle(d, m_row, m_volts, t0, t1, v0, v1); }, this) > 0) {
        redraw();
    }
}

// Maps the point's value to the chart item, then to the scene, then to a viewport pixel; an index
// out of range gives a null QPoint.
QPoint DecayWindow::pointPixel(int index) const
{
    if (index < 0 || index >= m_points->count())
        return {};
    QChart* chart = m_view->chart();
    return m_view->mapFromScene(chart->mapToScene(chart->mapToPosition(m_points->at(index), m_points)));
}

// Returns the plotted point nearest to the pixel within kPointRadius, by squared distance, or -1.
// Because of <=, a later point wins a tie. A point 3 pixels right and 4 below the click has d =
// 25, within 36.
int DecayWindow::pointAt(QPoint pixel) const
{
    int best = -1;
    double bestD = kPointRadius * kPointRadius;
    for (int i = 0; i < m_points->count(); ++i) {
        const QPoint p = pointPixel(i);
        const double d = (p.x() - pixel.x()) * (p.x() - pixel.x()) + (p.y() - pixel.y()) * (p.y() - pixel.y());
        if (d <= bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Events of other objects go to the base class. Returning true swallows the event, so the chart
// view neither zooms nor scrolls with it.
bool DecayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        // A negative y delta (wheel towards the user) asks for the next line, a positive one for
        // the previous.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            emit stepRequested(delta < 0 ? 1 : -1);
        m_view->setFocus();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        emit toggleSelectionRequested();
        return true;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers keys = me->modifiers();
        m_pressPos = me->position().toPoint();
        // Alt + Ctrl with any button removes the offset of every row; without a runner the work
        // runs with noProgress.
        if ((keys & Qt::ControlModifier) && (keys & Qt::AltModifier)) {
            // Every row: may take a while on big data sets.
            m_controller.run(
                Change::Values,
                [this](Document& d) {
                    const auto work = [&d](Progress& p) { RemoveDecayOffsetAll(d, p); };
                    // m_runAll is the runner given to setAllRowsRunner.
                    if (m_runAll)
                        m_runAll(work);
                    else
                        work(noProgress());
                },
                this);
            redraw();
            return true;
        }
        if (keys & Qt::ControlModifier) {
            if (me->button() == Qt::RightButton) {
                const int p = pointAt(m_pressPos);
                if (p >= 0)
                    deletePoint(p);
                return true;
            }
            // Only a left press starts a rectangle; other Ctrl presses are swallowed without one.
            m_ctrlDrag = me->button() == Qt::LeftButton;
            return true; // no zoom
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // Releases that did not follow a Ctrl + left press are left to the chart view.
        if (!m_ctrlDrag)
            return false;
        m_ctrlDrag = false;
        const QPoint to = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A release within 3 pixels (Manhattan length) of the press counts as a click and deletes
        // nothing.
        if ((to - m_pressPos).manhattanLength() <= 3)
            return true;
        QChart* chart = m_view->chart();
        // Pixels map back to (time, value) against m_points; the corners go to deleteInRectangle
        // in press and release order, unsorted.
        const auto value = [&](QPoint p) { return chart->mapToValue(chart->mapFromScene(m_view->mapToScene(p)), m_points); };
        const QPointF a = value(m_pressPos), b = value(to);
        deleteInRectangle(a.x(), b.x(), a.y(), b.y());
        return true;
    }
    default:
        return false;
    }
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/OppositeSectionsWindow.h"

#include "gui/DocumentController.h"

#include "gui/display/PseudoSectionView.h"

#include "core/display/OppositeSections.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QSplitter>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

// Used squared as the starting best distance in eventFilter: a release 4 px right and 4 px below a
// node centre gives 32 ≤ 36 and picks it, while 5 and 4 gives 41 and misses.
constexpr double kNodeRadius = 6.0; // pixels around a node marker that still hit it

} // namespace

// Qt::Window makes this a separate top-level window even when it has a parent.
OppositeSectionsWindow::OppositeSectionsWindow(DocumentController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), m_controller(controller), m_doc(controller.document())
{
    setObjectName("TForm4");
    setWindowTitle(QStringLiteral("Встречные псевдоразрезы"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("OppositeSplitter");
    // One ring colour each for the top and middle panels; the bottom panel gets no highlight.
    const QColor highlight[2] = {QColor(0, 255, 0), QColor(128, 255, 128)};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new PseudoSectionView(m_splitter);
        m_panels[i]->setObjectName(QStringLiteral("PseudoSection2d%1").arg(i + 1));
        m_splitter->addWidget(m_panels[i]);
        // Equal shares that keep their proportions when the window is resized.
        m_splitter->setStretchFactor(i, 1);
        // Only panels 0 and 1 are clickable: each gets a ring series and an event filter on its
        // viewport, while panel 2 keeps only the view's own handling.
        if (i < 2) {
            auto* s = new QScatterSeries;
            s->setObjectName("NodeHighlight");
            s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            s->setMarkerSize(14);
            // A transparent fill with a coloured border draws a ring, so the node's own drawing
            // under it stays visible.
            s->setColor(Qt::transparent);
            s->setBorderColor(highlight[i]);
            m_panels[i]->chart()->addSeries(s);
            m_panels[i]->chart()->legend()->markers(s).front()->setVisible(false);
            m_highlights[i] = s;
            // A chart view's mouse events arrive at its viewport, not at the view itself.
            m_panels[i]->viewport()->installEventFilter(this);
        }
    }
    layout->addWidget(m_splitter);
    resize(900, 800);
}

// Panel is passed to sectionNodeClick 1-based, with m_currentRow as the start row; the document is
// reported as changed (Change::Values) only when the click toggled something.
void OppositeSectionsWindow::clickNode(int panel, int node, bool rightButton)
{
    SectionNodeClick click;
    m_controller.runChecked(
        [&](Document& d) {
            click = sectionNodeClick(d, panel + 1, node, m_currentRow, rightButton);
            return click.toggled ? Change::Values : Change::None;
        },
        this);
    // A negative row means no row was found: the current row, the ring and the grid stay as they
    // were.
    if (click.row < 0)
        return;
    // Kept so the next click on a node starts from this row.
    m_currentRow = click.row;
    highlight(panel, node);
    emit currentRowRequested(click.row);
}

void OppositeSectionsWindow::highlight(int panel, int node)
{
    QScatterSeries* s = m_highlights[panel];
    // Clearing first keeps at most one ring per panel; an out-of-range node such as -1 just leaves
    // the panel without a ring.
    s->clear();
    const auto& nodes = m_panels[panel]->engine().nodes();
    if (node < 0 || static_cast<size_t>(node) >= nodes.size())
        return;
    // The axes are attached on the first highlight only, since attachedAxes is non-empty
    // afterwards; without them the point would not be placed in the panel's value range.
    QChart* chart = m_panels[panel]->chart();
    // The highlight lives on the panel's own axes.
    if (s->attachedAxes().isEmpty())
        for (QAbstractAxis* a : chart->axes())
            s->attachAxis(a);
    s->append(nodes[static_cast<size_t>(node)].xOrig, nodes[static_cast<size_t>(node)].yOrig);
}

// Returns false for every event, so the view's own press and release handling (its rubber-band
// zoom) still runs; the filter only watches.
bool OppositeSectionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    int panel = -1;
    for (int i = 0; i < 2; ++i)
        if (watched == m_panels[i]->viewport())
            panel = i;
    if (panel < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // The press position is kept to tell a click from a drag at release.
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    // A press at (100,100) and release at (102,102) give a Manhattan length of 4 > 3, so this
    // counts as a drag and no node is clicked.
    const QPoint pos = me->position().toPoint();
    // A click on a marker, not the end of a zoom rectangle; Shift keeps the panel's own handling.
    if ((pos - m_pressPos).manhattanLength() > 3 || (me->modifiers() & Qt::ShiftModifier) ||
        (me->button() != Qt::LeftButton && me->button() != Qt::RightButton))
        return false;
    PseudoSectionView* view = m_panels[panel];
    QChart* chart = view->chart();
    if (chart->series().isEmpty())
        return false;
    // The first series of a PseudoSectionView chart is the axis series its constructor adds,
    // attached to both axes, so values map through the panel's own axes.
    QAbstractSeries* ref = chart->series().front();
    // Viewport pixel to chart coordinates, the same space mapToPosition returns, so distances are
    // in pixels.
    const QPointF at = chart->mapFromScene(view->mapToScene(pos));
    const auto& nodes = view->engine().nodes();
    int best = -1;
    double bestD = kNodeRadius * kNodeRadius;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const QPointF p = chart->mapToPosition(QPointF(nodes[i].xOrig, nodes[i].yOrig), ref);
        const double d = (p.x() - at.x()) * (p.x() - at.x()) + (p.y() - at.y()) * (p.y() - at.y());
        // With `<=`, of two nodes at the same distance the later one wins.
        if (d <= bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        clickNode(panel, best, me->button() == Qt::RightButton);
    // False even after a hit, so the view also sees the release and ends its rubber band.
    return false;
}

} // namespace tesk::gui

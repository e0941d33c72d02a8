// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/DisplayPanel.h"

#include "gui/display/PseudoSectionView.h"

#include <QAction>
#include <QActionGroup>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <map>

namespace tesk::gui {

namespace {

struct ParameterItem {
    const char* objectName;
    const char* caption;
};

const ParameterItem kParameterItems[ParameterCount] = {
    {"CUI1", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "synthetic U/I")},
    {"N80", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "apparent resistivity")},
    {"UI1", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "observed U/I")},
    {"N81", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "QF")},
    {"N82", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "apparent polarizability")},
    {"UI2", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "U/I polarizability")},
    {"N83", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "MF")},
    {"N84", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "voltage")},
    {"N85", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "U/MN")},
};

constexpr double kClickRadius = 6.0; // pixels around a drawn point that still hit it

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(text);
    return b;
}

} // namespace

QString DisplayPanel::parameterCaption(int parameter)
{
    if (parameter < 0 || parameter >= ParameterCount)
        return {};
    return tr(kParameterItems[parameter].caption);
}

DisplayPanel::DisplayPanel(Workbench& workbench, QWidget* parent) : QWidget(parent), m_wb(workbench)
{
    setObjectName("PseudoSection2d1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* buttons = new QHBoxLayout;
    m_schemeButton = toolButton(this, "SpeedButton22", tr("Show as array scheme"), tr("Scheme"));
    m_pseudoButton = toolButton(this, "SpeedButton4", tr("Show as pseudosection"), tr("PseudoSection"));
    m_refreshButton = toolButton(this, "SpeedButton12", tr("Refresh image"), tr("Refresh"));
    for (QToolButton* b : {m_schemeButton, m_pseudoButton}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
    }
    buttons->addWidget(m_schemeButton);
    buttons->addWidget(m_pseudoButton);
    buttons->addWidget(m_refreshButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_stack = new QStackedWidget(this);
    m_scheme = new QChartView(m_stack);
    m_scheme->setObjectName("SchemeChart");
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* axisX = new QValueAxis;
    axisX->setTitleText("X,m");
    auto* axisY = new QValueAxis;
    axisY->setTitleText("sp,m");
    axisY->setReverse(true); // depth grows downwards
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    m_scheme->setChart(chart);
    m_scheme->setRenderHint(QPainter::Antialiasing);
    m_scheme->setMouseTracking(true);
    m_scheme->viewport()->setMouseTracking(true);
    m_pseudo = new PseudoSectionView(m_stack);
    m_pseudo->setLanguage(m_wb.language);
    m_stack->addWidget(m_scheme);
    m_stack->addWidget(m_pseudo);
    layout->addWidget(m_stack, 1);

    m_scheme->viewport()->installEventFilter(this);
    m_pseudo->viewport()->installEventFilter(this);

    connect(m_schemeButton, &QToolButton::clicked, this, [this] { setViewMode(0); });
    connect(m_pseudoButton, &QToolButton::clicked, this, [this] { setViewMode(1); });
    connect(m_refreshButton, &QToolButton::clicked, this, &DisplayPanel::redraw);
    // A rectangle drawn with Alt selects instead of zooming.
    m_pseudo->setZoomHook([this](const QRectF& r, Qt::KeyboardModifiers keys) {
        if (!(keys & Qt::AltModifier))
            return false;
        if (selectInRectangle(m_wb.document, r.left(), r.top(), r.right(), r.bottom()) > 0)
            emit documentChanged();
        return true;
    });
    connect(m_pseudo, &PseudoSectionView::cursorMoved, this, [this](double x, double y) {
        emit cursorPositionChanged(QString::fromStdString(cursorPositionText(x, y)));
    });
    syncControls();
}

void DisplayPanel::fillDisplayMenu(QMenu* menu)
{
    m_viewActions = new QActionGroup(this);
    const char* viewNames[2] = {QT_TR_NOOP("Scheme"), QT_TR_NOOP("PseudoSection")};
    const char* viewObjects[2] = {"SchemeItem", "PseudoSectionItem"};
    for (int v = 0; v < 2; ++v) {
        QAction* a = menu->addAction(tr(viewNames[v]));
        a->setObjectName(viewObjects[v]);
        a->setCheckable(true);
        a->setData(v);
        m_viewActions->addAction(a);
        connect(a, &QAction::triggered, this, [this, v] { setViewMode(v); });
    }
    QMenu* parameters = menu->addMenu(tr("Parameter"));
    parameters->setObjectName("N75");
    m_parameterActions = new QActionGroup(this);
    for (int p = 0; p < ParameterCount; ++p) {
        QAction* a = parameters->addAction(parameterCaption(p));
        a->setObjectName(kParameterItems[p].objectName);
        a->setCheckable(true);
        a->setData(p);
        m_parameterActions->addAction(a);
        connect(a, &QAction::triggered, this, [this, p] { setDisplayedParameter(p); });
    }
    // The parameter may have been changed elsewhere (settings page) since the last redraw.
    connect(menu, &QMenu::aboutToShow, this, &DisplayPanel::syncControls);
    connect(parameters, &QMenu::aboutToShow, this, &DisplayPanel::syncControls);
    syncControls();
}

void DisplayPanel::syncControls()
{
    const int view = m_wb.display.viewMode;
    m_schemeButton->setChecked(view == 0);
    m_pseudoButton->setChecked(view == 1);
    m_schemeButton->setAutoRaise(view == 0);
    m_pseudoButton->setAutoRaise(view == 1);
    m_stack->setCurrentWidget(view == 0 ? static_cast<QWidget*>(m_scheme) : m_pseudo);
    if (m_viewActions)
        for (QAction* a : m_viewActions->actions())
            a->setChecked(a->data().toInt() == view);
    if (m_parameterActions)
        for (QAction* a : m_parameterActions->actions())
            a->setChecked(a->data().toInt() == indexOf(m_wb.display.parameter));
}

void DisplayPanel::setViewMode(int view)
{
    if (view != 0 && view != 1)
        return;
    m_wb.display.viewMode = view;
    m_wb.display.dirty = true;
    redraw();
}

void DisplayPanel::setDisplayedParameter(int parameter)
{
    if (parameter < 0 || parameter >= ParameterCount)
        return;
    const bool changed = indexOf(m_wb.display.parameter) != parameter;
    m_wb.display.parameter = parameterAt(parameter);
    redraw();
    if (changed)
        emit displayedParameterChanged(parameter);
}

void DisplayPanel::redraw()
{
    syncControls();
    if (m_wb.display.viewMode == 0)
        drawScheme();
    else if (m_wb.display.viewMode == 1)
        drawPseudoSection();
}

void DisplayPanel::drawPseudoSection()
{
    const PseudoSectionPlan plan = preparePseudoSection(m_wb.document, m_wb.display, m_filter, m_wb.language);
    if (!plan.draw)
        return;
    m_pseudo->ClearNodes();
    for (const FeedPoint& p : plan.points)
        m_pseudo->AddNode(p.x, p.depth, p.value);
    m_pseudo->setTitles(QString::fromStdString(plan.title), QString::fromStdString(plan.xCaption),
                        QString::fromStdString(plan.yCaption));
    m_pseudo->setAxisLabelTransform(Qt::Horizontal, plan.labelOffset, 1.0);
    m_pseudo->setHorizontalRange(plan.xMin, plan.xMax);
    m_pseudo->Rebuild(plan.retriangulate);
    // After Rebuild: the engine refuses log scale for a range that reaches 0.
    if (plan.setLogScale)
        m_pseudo->engine().setLogScale(plan.logScale);
    m_pseudo->ComputeLevels();
    m_pseudo->Draw();
    showMarks(m_pseudo->chart(), m_pseudoMarks, 0.0);
}

void DisplayPanel::drawScheme()
{
    const SchemePlan plan = prepareScheme(m_wb.document, m_wb.display, m_wb.language);
    if (!plan.draw)
        return;
    QChart* chart = m_scheme->chart();
    chart->removeAllSeries();
    m_schemeMarks.clear(); // deleted with the other series
    chart->setTitle(QString::fromStdString(plan.title));
    m_schemePoints = plan.points;
    m_schemeOffset = plan.labelOffset;

    // One series per outline colour and marker size.
    std::map<std::pair<bool, int>, QScatterSeries*> series;
    double maxDepth = 0.0;
    for (const ArraySchemePoint& p : plan.points) {
        QScatterSeries*& s = series[{p.selected, p.size}];
        if (!s) {
            s = new QScatterSeries;
            s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            if (p.size > 0)
                s->setMarkerSize(p.size);
            s->setColor(Qt::transparent);
            s->setBorderColor(p.selected ? Qt::blue : Qt::red);
        }
        s->append(p.x + plan.labelOffset, p.depth);
        maxDepth = std::max(maxDepth, p.depth);
    }
    const auto axesX = chart->axes(Qt::Horizontal);
    const auto axesY = chart->axes(Qt::Vertical);
    for (auto& [key, s] : series) {
        chart->addSeries(s);
        s->attachAxis(axesX.front());
        s->attachAxis(axesY.front());
    }
    const double xMax = plan.xMax > plan.xMin ? plan.xMax : plan.xMin + 1.0;
    axesX.front()->setRange(plan.xMin + plan.labelOffset, xMax + plan.labelOffset);
    axesY.front()->setRange(0.0, maxDepth > 0 ? maxDepth * 1.1 : 1.0);
    showMarks(chart, m_schemeMarks, m_schemeOffset);
}

void DisplayPanel::setCurrentRow(int row)
{
    m_currentRow = row;
    refreshMarks();
}

void DisplayPanel::refreshMarks()
{
    if (m_wb.display.viewMode == 0)
        showMarks(m_scheme->chart(), m_schemeMarks, m_schemeOffset);
    else if (m_wb.display.viewMode == 1)
        showMarks(m_pseudo->chart(), m_pseudoMarks, 0.0); // its offset is on the labels only
}

void DisplayPanel::showMarks(QChart* chart, std::vector<QAbstractSeries*>& marks, double offset)
{
    for (QAbstractSeries* s : marks) {
        chart->removeSeries(s);
        delete s;
    }
    marks.clear();
    const auto axesX = chart->axes(Qt::Horizontal);
    const auto axesY = chart->axes(Qt::Vertical);
    auto* axisY = axesY.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axesY.front());
    if (axesX.isEmpty() || !axisY)
        return;
    // At the top of the section, where the surface is.
    const double y = axisY->min();
    for (const ElectrodeMark& m : electrodeMarks(m_wb.document, m_currentRow)) {
        auto* s = new QScatterSeries;
        s->setObjectName("ElectrodeMark");
        s->setName(QString(QChar(m.role)));
        s->setMarkerSize(10);
        s->setColor(m.source() ? Qt::red : Qt::blue);
        s->setBorderColor(m.source() ? Qt::red : Qt::blue);
        s->setPointLabelsFormat(QString::fromStdString(m.label));
        s->setPointLabelsVisible(true);
        s->setPointLabelsClipping(false);
        s->append(m.x + offset, y);
        chart->addSeries(s);
        s->attachAxis(axesX.front());
        s->attachAxis(axisY);
        marks.push_back(s);
    }
}

bool DisplayPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* viewport = qobject_cast<QWidget*>(watched);
    if (!viewport || (viewport != m_scheme->viewport() && viewport != m_pseudo->viewport()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        // A click, not the end of a zoom or selection rectangle.
        if ((pos - m_pressPos).manhattanLength() <= 3 && !(me->modifiers() & Qt::ShiftModifier))
            pointClicked(viewport, pos, me->button());
        else if (viewport == m_scheme->viewport() && (me->modifiers() & Qt::AltModifier))
            schemeRectangle(m_pressPos, pos);
        break;
    }
    case QEvent::MouseMove:
        if (viewport == m_scheme->viewport()) {
            QChart* chart = m_scheme->chart();
            const QPointF v = chart->mapToValue(
                chart->mapFromScene(m_scheme->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint())));
            emit cursorPositionChanged(QString::fromStdString(cursorPositionText(v.x(), v.y())));
        }
        break;
    default:
        break;
    }
    return false; // the views keep their own handling (zoom)
}

void DisplayPanel::schemeRectangle(QPoint from, QPoint to)
{
    QChart* chart = m_scheme->chart();
    if (chart->series().isEmpty())
        return;
    auto value = [&](QPoint p) {
        return chart->mapToValue(chart->mapFromScene(m_scheme->mapToScene(p)), chart->series().front());
    };
    const QPointF a = value(from), b = value(to);
    if (selectInRectangle(m_wb.document, a.x() - m_schemeOffset, a.y(), b.x() - m_schemeOffset, b.y()) > 0) {
        emit documentChanged();
        drawScheme();
    }
}

void DisplayPanel::pointClicked(QWidget* viewport, QPoint pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const bool scheme = viewport == m_scheme->viewport();
    QChartView* view = scheme ? m_scheme : static_cast<QChartView*>(m_pseudo);
    QChart* chart = view->chart();
    if (chart->series().isEmpty())
        return;
    QAbstractSeries* ref = chart->series().front();
    const QPointF at = chart->mapFromScene(view->mapToScene(pos));
    // The drawn point nearest to the click, in plot coordinates without the label offset.
    double best = kClickRadius * kClickRadius;
    bool found = false;
    QPointF hit;
    auto consider = [&](double x, double y, double shownX) {
        const QPointF p = chart->mapToPosition(QPointF(shownX, y), ref);
        const double d = (p.x() - at.x()) * (p.x() - at.x()) + (p.y() - at.y()) * (p.y() - at.y());
        if (d <= best) {
            best = d;
            hit = QPointF(x, y);
            found = true;
        }
    };
    if (scheme) {
        for (const ArraySchemePoint& p : m_schemePoints)
            consider(p.x, p.depth, p.x + m_schemeOffset);
    } else {
        for (const dVertex3d& n : m_pseudo->engine().nodes())
            consider(n.xOrig, n.yOrig, n.xOrig);
    }
    if (!found)
        return;
    const ClickSelection sel =
        selectByClick(m_wb.document, hit.x(), hit.y(), m_currentRow, button == Qt::RightButton);
    if (sel.row < 0)
        return;
    m_currentRow = sel.row;
    emit currentRowRequested(sel.row);
    if (sel.toggled) {
        emit documentChanged();
        if (scheme)
            drawScheme();
    }
}

} // namespace tesk::gui

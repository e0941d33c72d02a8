// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/DisplayPanel.h"

#include "gui/DocumentController.h"

#include "gui/display/GraphPanel.h"
#include "gui/display/GraphSetupDialog.h"
#include "gui/display/PseudoSectionView.h"

#include "core/display/GraphView.h"
#include "core/display/IpDecay.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QKeySequence>
#include <QSettings>
#include <QSignalBlocker>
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

// Object name and untranslated caption of one "Parameter" menu entry; parameterCaption translates
// the caption through tr when it is used.
struct ParameterItem {
    const char* objectName;
    const char* caption;
};

// Indexed by the parameter index used by setDisplayedParameter, indexOf and parameterAt, so the
// entry order must follow that index. QT_TRANSLATE_NOOP only marks the captions for translation in
// the DisplayPanel context.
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

// Each graph type appears twice, as a radio button on the settings sheet and as a menu action with
// a shortcut; both pass the entry's index as the type.
struct GraphTypeItem {
    const char* radioName;
    const char* radioCaption;
    const char* menuName;
    const char* menuCaption;
    const char* shortcut;
};
// Indices 0 to 4 are graphType values; indices 2 and 4 are the combined types that combinedType
// tests.
const GraphTypeItem kGraphTypes[5] = {
    {"RadioButton1", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "IsoSpacings"), "N43",
     QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "IsoLevels"), "Ctrl+Shift+Q"},
    {"RadioButton2", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "IsoSources"), "N93",
     QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "IsoTransmitters"), "Ctrl+W"},
    {"RadioButton3", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "Combined IsoTransmitters"), "N95",
     QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "Combined IsoTransmitters"), "Ctrl+E"},
    {"RadioButton4", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "IsoReceivers"), "N96",
     QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "IsoReceivers"), "Ctrl+R"},
    {"RadioButton5", QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "Combined IsoReceivers"), "N97",
     QT_TRANSLATE_NOOP("tesk::gui::DisplayPanel", "Combined IsoReceivers"), "Ctrl+T"},
};

struct FamilyBoxItem {
    const char* name;
    const char* caption;
    int code;
};
// code is the index into m_filter.shown. Captions are shown as they stand, except for code 0,
// whose caption goes through tr.
const FamilyBoxItem kFamilyBoxes[9] = {
    {"CheckBox4", "AMN", 1},     {"CheckBox5", "MNA", 2},       {"CheckBox6", "ABMN", 3},
    {"CheckBox7", "MNAB", 4},    {"CheckBox8", "Wenner", 5},    {"CheckBox12", "Gradient", 6},
    {"CheckBox24", "AM", 8},     {"CheckBox25", "MA", 9},       {"CheckBox10", "Other", 0},
};

// Types 2 and 4 are the two "Combined" entries of kGraphTypes; only they enable the norm box and
// force a new picture in setGraphType.
bool combinedType(int type) { return type == 2 || type == 4; }

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(text);
    return b;
}

} // namespace

// An index out of range gives an empty string.
QString DisplayPanel::parameterCaption(int parameter)
{
    if (parameter < 0 || parameter >= ParameterCount)
        return {};
    return tr(kParameterItems[parameter].caption);
}

// The views go onto the stack in the order scheme, pseudosection, graphs, so the stack index
// equals viewMode 0, 1, 2. Event filters on the scheme and pseudosection viewports feed clicks,
// rectangles and cursor text to eventFilter.
DisplayPanel::DisplayPanel(DocumentController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("PseudoSection2d1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* buttons = new QHBoxLayout;
    m_schemeButton = toolButton(this, "SpeedButton22", tr("Show as array scheme"), tr("Scheme"));
    m_pseudoButton = toolButton(this, "SpeedButton4", tr("Show as pseudosection"), tr("PseudoSection"));
    m_graphButton = toolButton(this, "SpeedButton5", tr("Show as graphics"), tr("Graphics"));
    m_refreshButton = toolButton(this, "SpeedButton12", tr("Refresh image"), tr("Refresh"));
    for (QToolButton* b : {m_schemeButton, m_pseudoButton, m_graphButton}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
    }
    buttons->addWidget(m_schemeButton);
    buttons->addWidget(m_pseudoButton);
    buttons->addWidget(m_graphButton);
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
    // Tracking on both the view and its viewport makes MouseMove reach eventFilter without a
    // button held, for the cursor position text.
    m_scheme->setMouseTracking(true);
    m_scheme->viewport()->setMouseTracking(true);
    m_pseudo = new PseudoSectionView(m_stack);
    m_pseudo->setLanguage(m_wb.language);
    m_graphs = new GraphPanel(m_controller, m_stack);
    m_stack->addWidget(m_scheme);
    m_stack->addWidget(m_pseudo);
    m_stack->addWidget(m_graphs);
    layout->addWidget(m_stack, 1);

    m_scheme->viewport()->installEventFilter(this);
    m_pseudo->viewport()->installEventFilter(this);

    connect(m_schemeButton, &QToolButton::clicked, this, [this] { setViewMode(0); });
    connect(m_pseudoButton, &QToolButton::clicked, this, [this] { setViewMode(1); });
    connect(m_graphButton, &QToolButton::clicked, this, [this] { setViewMode(2); });
    connect(m_refreshButton, &QToolButton::clicked, this, &DisplayPanel::redraw);
    // The graph panel's row request is stored as the current row before it is passed on, so marks
    // drawn later use it.
    connect(m_graphs, &GraphPanel::currentRowRequested, this, [this](int row) {
        m_currentRow = row;
        emit currentRowRequested(row);
    });
    connect(m_graphs, &GraphPanel::cursorMoved, this, [this](double x, double y) {
        emit cursorPositionChanged(QString::fromStdString(cursorPositionText(x, y)));
    });
    // A rectangle drawn with Alt selects instead of zooming.
    m_pseudo->setZoomHook([this](const QRectF& r, Qt::KeyboardModifiers keys) {
        // Without Alt the hook returns false and the view zooms; with Alt it selects and returns
        // true. selectInRectangle gets the rectangle as left, top, right, bottom.
        if (!(keys & Qt::AltModifier))
            return false;
        m_controller.runChecked(
            [&](Document& d) {
                return selectInRectangle(d, r.left(), r.top(), r.right(), r.bottom()) > 0 ? Change::Values
                                                                                          : Change::None;
            },
            this);
        return true;
    });
    connect(m_pseudo, &PseudoSectionView::cursorMoved, this, [this](double x, double y) {
        emit cursorPositionChanged(QString::fromStdString(cursorPositionText(x, y)));
    });
    syncControls();
}

// Creates the view, parameter and graph type actions. Each action keeps its index in data(), which
// syncControls compares with the display state before each showing of the menu and of the
// parameter submenu.
void DisplayPanel::fillDisplayMenu(QMenu* menu)
{
    m_viewActions = new QActionGroup(this);
    const char* viewNames[3] = {QT_TR_NOOP("Scheme"), QT_TR_NOOP("PseudoSection"), QT_TR_NOOP("Graphics")};
    const char* viewObjects[3] = {"SchemeItem", "PseudoSectionItem", "GraphicsItem"};
    for (int v = 0; v < 3; ++v) {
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
    QMenu* types = menu->addMenu(tr("Type of graphs"));
    types->setObjectName("TypeOfGraphsMenu");
    m_graphTypeActions = new QActionGroup(this);
    for (int t = 0; t < 5; ++t) {
        QAction* a = types->addAction(tr(kGraphTypes[t].menuCaption));
        a->setObjectName(kGraphTypes[t].menuName);
        a->setShortcut(QKeySequence(QString::fromLatin1(kGraphTypes[t].shortcut)));
        a->setCheckable(true);
        a->setData(t);
        m_graphTypeActions->addAction(a);
        // A type chosen from the menu redraws at once, while the radio buttons only call
        // setGraphType.
        connect(a, &QAction::triggered, this, [this, t] {
            setGraphType(t);
            redraw();
        });
    }
    m_fixAxisAction = menu->addAction(tr("Fix vertical axis"));
    m_fixAxisAction->setObjectName("N76");
    m_fixAxisAction->setCheckable(true);
    // The action is enabled only in graph view; syncControls sets it from the view mode and from
    // the graph panel.
    connect(m_fixAxisAction, &QAction::triggered, this, [this](bool fixed) { m_graphs->setValueAxisFixed(fixed); });
    // The parameter may have been changed elsewhere (settings page) since the last redraw.
    connect(menu, &QMenu::aboutToShow, this, &DisplayPanel::syncControls);
    connect(parameters, &QMenu::aboutToShow, this, &DisplayPanel::syncControls);
    syncControls();
}

// Reads every control's state from m_wb.display. Controls not built yet (menu parts before
// fillDisplayMenu, sheet widgets before buildGraphicsSettings) are null and skipped.
void DisplayPanel::syncControls()
{
    const int view = m_wb.display.viewMode;
    m_schemeButton->setChecked(view == 0);
    m_pseudoButton->setChecked(view == 1);
    m_graphButton->setChecked(view == 2);
    // The active view's button is flat, the others raised.
    m_schemeButton->setAutoRaise(view == 0);
    m_pseudoButton->setAutoRaise(view == 1);
    m_graphButton->setAutoRaise(view == 2);
    // A view mode out of range is clamped: 5 shows page 2.
    m_stack->setCurrentIndex(std::clamp(view, 0, 2));
    if (m_graphTypeActions)
        for (QAction* a : m_graphTypeActions->actions())
            a->setChecked(a->data().toInt() == m_wb.display.graphType);
    if (m_fixAxisAction) {
        m_fixAxisAction->setEnabled(view == 2);
        m_fixAxisAction->setChecked(m_graphs->valueAxisFixed());
    }
    for (int t = 0; t < 5; ++t)
        if (m_typeButtons[t]) {
            // Blocked so that toggled does not call setGraphType back while the state is mirrored.
            QSignalBlocker block(m_typeButtons[t]);
            m_typeButtons[t]->setChecked(t == m_wb.display.graphType);
        }
    if (m_normBox)
        m_normBox->setEnabled(combinedType(m_wb.display.graphType));
    if (m_viewActions)
        for (QAction* a : m_viewActions->actions())
            a->setChecked(a->data().toInt() == view);
    if (m_parameterActions)
        for (QAction* a : m_parameterActions->actions())
            a->setChecked(a->data().toInt() == indexOf(m_wb.display.parameter));
}

// Values outside 0 to 2 are ignored. The change is marked dirty so the next draw builds a new
// picture.
void DisplayPanel::setViewMode(int view)
{
    if (view < 0 || view > 2)
        return;
    m_controller.changeDisplay(
        [view](DisplayState& d) {
            d.viewMode = view;
            d.dirty = true;
        },
        this);
    redraw();
}

void DisplayPanel::setDisplayedParameter(int parameter)
{
    if (parameter < 0 || parameter >= ParameterCount)
        return;
    // Compared before the change, so the signal is sent only when the index really differs; the
    // redraw happens either way.
    const bool changed = indexOf(m_wb.display.parameter) != parameter;
    m_controller.changeDisplay([parameter](DisplayState& d) { d.parameter = parameterAt(parameter); }, this);
    redraw();
    if (changed)
        emit displayedParameterChanged(parameter);
}

// syncControls runs first, so the buttons and the stack page match viewMode before drawing; any
// viewMode other than 0 or 1 draws graphs.
void DisplayPanel::redraw()
{
    syncControls();
    if (m_wb.display.viewMode == 0)
        drawScheme();
    else if (m_wb.display.viewMode == 1)
        drawPseudoSection();
    else
        drawGraphs(false);
}

// rebuild goes on to prepareGraphView, and redraw always passes false. When the plan says not to
// draw, both curve lists are emptied, so the panel shows no curves and styles are built for zero
// curves.
void DisplayPanel::drawGraphs(bool rebuild)
{
    GraphPlan plan = m_controller.draw([&](Document& d, DisplayState& display) {
        return prepareGraphView(d, display, m_filter, display.graphType, m_norm, rebuild, m_wb.language);
    });
    if (!plan.draw) {
        plan.main.clear();
        plan.twin.clear();
    }
    // The style set is sized to this plan's main curve count before RebuildCurves.
    m_mainGraph.curveCount = static_cast<int>(plan.main.size());
    std::vector<CurveStyle> styles = RebuildCurves(m_mainGraph);
    m_graphs->show(std::move(plan), std::move(styles));
    m_graphs->setMarks(electrodeMarks(m_wb.document, m_currentRow));
}

// Restyles the curves on show without preparing a new plan; the graph settings dialog's changed
// signal leads here.
void DisplayPanel::restyleGraphs()
{
    m_mainGraph.curveCount = static_cast<int>(m_graphs->plan().main.size());
    m_graphs->setStyles(RebuildCurves(m_mainGraph));
}

// Types outside 0 to 4 are ignored. Only the combined types force a new picture; switching to
// another type leaves dirty as it was.
void DisplayPanel::setGraphType(int type)
{
    if (type < 0 || type > 4)
        return;
    m_controller.changeDisplay(
        [type](DisplayState& d) {
            d.graphType = type;
            // The two combined types draw over the signed spacing: a new picture.
            if (combinedType(type))
                d.dirty = true;
        },
        this);
    syncControls();
}

// Adds the IP selector row, the graphics group and the family group to the sheet's box layout; a
// sheet whose layout is not a QBoxLayout gets nothing.
void DisplayPanel::buildGraphicsSettings(QWidget* sheet)
{
    auto* column = qobject_cast<QBoxLayout*>(sheet->layout());
    if (!column)
        return;
    // Each widget goes in before the layout's last item, so that item stays last; into an empty
    // layout it goes at index 0.
    const auto insert = [column](QWidget* w) { column->insertWidget(std::max(0, column->count() - 1), w); };

    auto* ipRow = new QWidget;
    auto* ipLayout = new QHBoxLayout(ipRow);
    ipLayout->setContentsMargins(0, 0, 0, 0);
    ipLayout->addWidget(new QLabel(QStringLiteral("IP")));
    m_ipSelector = new QComboBox;
    m_ipSelector->setObjectName("ComboBox11");
    m_ipSelector->setMinimumWidth(160);
    ipLayout->addWidget(m_ipSelector);
    ipLayout->addStretch(1);
    // Index -1 (a cleared box) is ignored; an item index becomes a selector value through
    // ipSelectorOfItem.
    connect(m_ipSelector, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        m_controller.changeDisplay(
            [s = ipSelectorOfItem(m_wb.document, i)](DisplayState& d) {
                d.ipSelector = s;
                d.dirty = true;
            },
            this);
    });
    insert(ipRow);

    auto* graphics = new QGroupBox(tr("Graphics"));
    graphics->setObjectName("GraphicsGroup");
    auto* grid = new QGridLayout(graphics);
    for (int t = 0; t < 5; ++t) {
        auto* b = new QRadioButton(tr(kGraphTypes[t].radioCaption));
        b->setObjectName(kGraphTypes[t].radioName);
        m_typeButtons[t] = b;
        grid->addWidget(b, t, 0);
        // Only the button turned on reacts; the one turned off in the same exclusive set sends
        // toggled(false), which is ignored.
        connect(b, &QRadioButton::toggled, this, [this, t](bool on) {
            if (on)
                setGraphType(t);
        });
    }
    m_normBox = new QCheckBox(tr("Norm"));
    m_normBox->setObjectName("CheckBox20");
    m_normBox->setChecked(m_norm);
    // Row 2 of the grid is the row of the first combined type's button.
    grid->addWidget(m_normBox, 2, 1);
    // The norm flag is kept in this panel and passed to prepareGraphView; toggling it marks the
    // display dirty but does not redraw.
    connect(m_normBox, &QCheckBox::toggled, this, [this](bool on) {
        m_norm = on;
        m_controller.changeDisplay([](DisplayState& d) { d.dirty = true; }, this);
    });
    auto* setup = new QToolButton;
    setup->setObjectName("SpeedButton26");
    setup->setText(tr("Graph settings"));
    grid->addWidget(setup, 0, 1);
    connect(setup, &QToolButton::clicked, this, [this] { openGraphSetup(); });
    insert(graphics);

    auto* show = new QGroupBox(tr("Show"));
    show->setObjectName("ShowGroup");
    auto* families = new QGridLayout(show);
    int k = 0;
    // k lays out three boxes per row: the fifth box, k = 4, goes to row 1, column 1.
    for (const FamilyBoxItem& f : kFamilyBoxes) {
        auto* box = new QCheckBox(f.code == 0 ? tr("Other") : QString::fromLatin1(f.caption));
        box->setObjectName(f.name);
        box->setChecked(m_filter.shown[static_cast<size_t>(f.code)]);
        families->addWidget(box, k / 3, k % 3);
        ++k;
        m_familyBoxes.emplace_back(box, f.code);
        const int code = f.code;
        // A toggle updates the filter and marks the display dirty; it redraws only while the panel
        // is visible.
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) {
            m_filter.shown[static_cast<size_t>(code)] = on;
            m_controller.changeDisplay([](DisplayState& d) { d.dirty = true; }, this);
            if (isVisible())
                redraw();
        });
    }
    insert(show);
    syncControls();
    refreshIpSelector();
}

// Refills the list from the document. The box is enabled only with two or more items, and both the
// selection and d.ipSelector go back to 0. Signals are blocked, so the reset does not also run
// through the currentIndexChanged handler.
void DisplayPanel::refreshIpSelector()
{
    if (!m_ipSelector)
        return;
    QSignalBlocker block(m_ipSelector);
    m_ipSelector->clear();
    for (const std::string& item : FillIPSelector(m_wb.document, m_wb.language))
        m_ipSelector->addItem(QString::fromStdString(item));
    m_ipSelector->setEnabled(m_ipSelector->count() >= 2);
    if (m_ipSelector->count() > 0)
        m_ipSelector->setCurrentIndex(0);
    m_controller.changeDisplay([](DisplayState& d) { d.ipSelector = 0; }, this);
}

void DisplayPanel::setEditedSourcePair(int row)
{
    m_graphs->setTriangleRows(sourcePairRows(m_wb.document, row));
}

bool DisplayPanel::ipSelectorEnabled() const { return m_ipSelector && m_ipSelector->isEnabled(); }

// The dialog edits m_mainGraph and deletes itself on close; its changed signal restyles the curves
// on show. modal uses exec, otherwise show returns at once.
void DisplayPanel::openGraphSetup(bool modal)
{
    auto* dialog = new GraphSetupDialog(m_mainGraph, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &GraphSetupDialog::changed, this, &DisplayPanel::restyleGraphs);
    if (modal)
        dialog->exec();
    else
        dialog->show();
}

// Every key of the group goes into values as a string, and LoadGraphSettings applies them to
// m_mainGraph; the pseudosection view then loads its own settings under the name "ps1".
void DisplayPanel::loadSettings(QSettings& store)
{
    store.beginGroup(QString::fromStdString(graphSettingsSection("obsgr")));
    GraphSettingValues values;
    for (const QString& key : store.childKeys())
        values[key.toStdString()] = store.value(key).toString().toStdString();
    store.endGroup();
    LoadGraphSettings(m_mainGraph, values);
    m_pseudo->LoadSettings(store, QStringLiteral("ps1"));
}

// The counterpart of loadSettings, with the same group and the same name for the pseudosection
// view.
void DisplayPanel::saveSettings(QSettings& store) const
{
    store.beginGroup(QString::fromStdString(graphSettingsSection("obsgr")));
    for (const auto& [key, value] : SaveGraphSettings(m_mainGraph))
        store.setValue(QString::fromStdString(key), QString::fromStdString(value));
    store.endGroup();
    m_pseudo->SaveSettings(store, QStringLiteral("ps1"));
}

// When plan.draw is false the pseudosection keeps its last picture. Otherwise the nodes are
// replaced and the steps run in this order: Rebuild, log scale, levels, Draw; electrode marks go
// on top last.
void DisplayPanel::drawPseudoSection()
{
    const PseudoSectionPlan plan = m_controller.draw(
        [&](Document& d, DisplayState& display) { return preparePseudoSection(d, display, m_filter, m_wb.language); });
    if (!plan.draw)
        return;
    m_pseudo->ClearNodes();
    for (const FeedPoint& p : plan.points)
        m_pseudo->AddNode(p.x, p.depth, p.value);
    m_pseudo->setTitles(QString::fromStdString(plan.title), QString::fromStdString(plan.xCaption),
                        QString::fromStdString(plan.yCaption));
    m_pseudo->setParameterCaption(parameterCaption(indexOf(m_wb.display.parameter)));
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

// removeAllSeries also deletes the mark series, so the list is only cleared and showMarks does not
// free them again. m_schemePoints keeps the unshifted points for hit testing on clicks.
void DisplayPanel::drawScheme()
{
    const SchemePlan plan =
        m_controller.draw([&](Document& d, DisplayState& display) { return prepareScheme(d, display, m_wb.language); });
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
        // The key is (selected, size): points with (true, 8) and (false, 8) go to two series, with
        // blue and red outlines. A size of 0 or less keeps the series' default marker size.
        QScatterSeries*& s = series[{p.selected, p.size}];
        if (!s) {
            s = new QScatterSeries;
            s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            if (p.size > 0)
                s->setMarkerSize(p.size);
            s->setColor(Qt::transparent);
            s->setBorderColor(p.selected ? Qt::blue : Qt::red);
        }
        // x is shifted by the label offset for display; clicks and rectangles subtract it again.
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
    // A range without width is widened to one unit: xMin and xMax both 10 give 10 to 11, before
    // the offset.
    const double xMax = plan.xMax > plan.xMin ? plan.xMax : plan.xMin + 1.0;
    axesX.front()->setRange(plan.xMin + plan.labelOffset, xMax + plan.labelOffset);
    // The depth axis reaches 10% past the deepest point: 20 gives 0 to 22; with no depth above 0
    // it shows 0 to 1.
    axesY.front()->setRange(0.0, maxDepth > 0 ? maxDepth * 1.1 : 1.0);
    showMarks(chart, m_schemeMarks, m_schemeOffset);
}

// While the list is non-empty, showMarks draws these rows instead of the current row; an empty
// list brings back the current row's marks.
void DisplayPanel::setPartnerMarks(std::vector<std::pair<int, QColor>> rows)
{
    m_partnerMarks = std::move(rows);
    refreshMarks();
}

void DisplayPanel::setCurrentRow(int row)
{
    m_currentRow = row;
    refreshMarks();
}

// Only the view in front gets new marks.
void DisplayPanel::refreshMarks()
{
    if (m_wb.display.viewMode == 0)
        showMarks(m_scheme->chart(), m_schemeMarks, m_schemeOffset);
    else if (m_wb.display.viewMode == 1)
        showMarks(m_pseudo->chart(), m_pseudoMarks, 0.0); // its offset is on the labels only
    else
        m_graphs->setMarks(electrodeMarks(m_wb.document, m_currentRow));
}

// Old mark series are removed and deleted first, so each call replaces them rather than adding to
// them. Marks need a horizontal axis and a vertical QValueAxis; without them the chart is left
// with no marks.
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
    // The measurements of a clicked error bar, each in its own colour, else the current row.
    std::vector<std::pair<ElectrodeMark, QColor>> shown;
    if (!m_partnerMarks.empty()) {
        for (const auto& [row, colour] : m_partnerMarks)
            for (const ElectrodeMark& m : electrodeMarks(m_wb.document, row))
                shown.emplace_back(m, colour);
    } else {
        // Without partner marks the current row is shown: source electrodes red, the others blue.
        for (const ElectrodeMark& m : electrodeMarks(m_wb.document, m_currentRow))
            shown.emplace_back(m, m.source() ? QColor(Qt::red) : QColor(Qt::blue));
    }
    for (const auto& [m, colour] : shown) {
        auto* s = new QScatterSeries;
        s->setObjectName("ElectrodeMark");
        // The series name is the role character of the mark.
        s->setName(QString(QChar(m.role)));
        s->setMarkerSize(10);
        s->setColor(colour);
        // A white mark gets a black outline, so it stays visible.
        s->setBorderColor(colour == QColor(Qt::white) ? QColor(Qt::black) : colour);
        // The label serves as the point label format, so its text is shown at the point.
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

// Only the scheme and pseudosection viewports are handled; every event is still passed on (false),
// so the views keep their zoom.
bool DisplayPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* viewport = qobject_cast<QWidget*>(watched);
    if (!viewport || (viewport != m_scheme->viewport() && viewport != m_pseudo->viewport()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    // A release with Shift never counts as a click, and an Alt drag on the scheme selects. A press
    // at (100,100) and a release at (102,101) give a Manhattan length of 3, which is a click.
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

// Corners are mapped to values against the first series, and the label offset is taken off x
// before selectInRectangle; the scheme is redrawn only when something was selected.
void DisplayPanel::schemeRectangle(QPoint from, QPoint to)
{
    QChart* chart = m_scheme->chart();
    if (chart->series().isEmpty())
        return;
    auto value = [&](QPoint p) {
        return chart->mapToValue(chart->mapFromScene(m_scheme->mapToScene(p)), chart->series().front());
    };
    const QPointF a = value(from), b = value(to);
    int selected = 0;
    m_controller.runChecked(
        [&](Document& d) {
            selected = selectInRectangle(d, a.x() - m_schemeOffset, a.y(), b.x() - m_schemeOffset, b.y());
            return selected > 0 ? Change::Values : Change::None;
        },
        this);
    if (selected > 0)
        drawScheme();
}

// Only the left and right buttons count, and right toggles the selection. The nearest point within
// kClickRadius pixels wins, and a later point wins a tie.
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
        // The position uses the shown x (with the offset), while the hit keeps the unshifted x
        // that selectByClick expects.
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
    const bool toggle = button == Qt::RightButton;
    ClickSelection sel;
    m_controller.runChecked(
        [&](Document& d) {
            sel = selectByClick(d, hit.x(), hit.y(), m_currentRow, toggle);
            return sel.toggled ? Change::Values : Change::None;
        },
        this);
    // A negative row means the click matched no measurement; the current row stays and no signal
    // is sent.
    if (sel.row < 0)
        return;
    m_currentRow = sel.row;
    emit currentRowRequested(sel.row);
    // Only the scheme is redrawn after a toggle; the pseudosection is not.
    if (sel.toggled && scheme)
        drawScheme();
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/CablePage.h"

#include "gui/DocumentController.h"

#include "core/model/MeasurementRow.h"

#include "core/cableset/Profiles.h"
#include "core/numeric/Codepage.h"
#include "gui/cableset/CableChartView.h"
#include "gui/cableset/ProfileSelector.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

QString fromCore(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
QString fromCp1251(const std::string& text) { return QString::fromStdString(cp1251ToUtf8(text)); }
std::string toCp1251(const QString& text) { return utf8ToCp1251(text.toStdString()); }

// Displayed position of a column: "Y" takes no place while hidden.
int displayedIndex(CableColumn c, bool yShown)
{
    const int logical = static_cast<int>(c);
    return (yShown || logical < static_cast<int>(CableColumn::Y)) ? logical : logical - 1;
}

} // namespace

// The default dialogs are set before the controls are built, and refresh() then loads the widgets
// from the document. No default confirm is given, so createAutomatic() with rows to lose does
// nothing until setDialogs() supplies one.
CablePage::CablePage(DocumentController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("CablePage");
    m_dialogs.message = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("TeskProtocol"), text); };
    // Returns nullopt only when the dialog is cancelled; OK with an empty field yields an empty
    // string, not nullopt.
    m_dialogs.askText = [this](const QString& question, const QString& answer) -> std::optional<QString> {
        bool ok = false;
        QString text = QInputDialog::getText(this, QStringLiteral("TeskProtocol"), question, QLineEdit::Normal, answer, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
    // buildControls() must run first, because refresh() writes into the widgets it creates.
    buildControls();
    refresh();
}

void CablePage::buildControls()
{
    auto* params = new QWidget(this);
    auto* form = new QFormLayout(params);
    m_surveyType = new QComboBox(params);
    m_surveyType->setObjectName("ComboBox1");
    // Combo item i is surveyTypeAt(i), so refreshControls() selects the item with
    // indexOf(doc.surveyType).
    for (int i = 0; i < SurveyTypeCount; ++i)
        m_surveyType->addItem(QString::fromLatin1(surveyTypeName(surveyTypeAt(i))));
    // Set by the system when a project or data file is opened.
    m_surveyType->setEnabled(false);
    m_electrodes = new QSpinBox(params);
    m_electrodes->setObjectName("SpinEdit1");
    // QSpinBox clamps setValue() to this range. A document count outside 4..256 is shown clamped,
    // while refreshControls() blocks signals, so the document keeps its own value.
    m_electrodes->setRange(4, 256);
    m_spacing = new QLineEdit(params);
    m_spacing->setObjectName("Edit1");
    // Lets eventFilter() see the FocusIn of the spacing field and run enterSpacing() before
    // editing starts.
    m_spacing->installEventFilter(this);
    m_nonCable = new QSpinBox(params);
    m_nonCable->setObjectName("SpinEdit13");
    m_nonCable->setRange(0, 10);
    m_shift = new QSpinBox(params);
    m_shift->setObjectName("SpinEdit2");
    m_shift->setRange(0, 256);
    m_createButton = new QToolButton(params);
    m_createButton->setObjectName("SpeedButton18");
    m_createButton->setText(tr("Create automatically"));
    m_createButton->setToolTip(tr("Create cable set automatic"));
    form->addRow(tr("Survey type"), m_surveyType);
    form->addRow(tr("Electrodes number"), m_electrodes);
    form->addRow(tr("Spacing, m"), m_spacing);
    form->addRow(tr("Non cable sources number/2"), m_nonCable);
    form->addRow(tr("Shift of cable, (in el)"), m_shift);
    form->addRow(m_createButton);

    m_createAction = new QAction(tr("Create automatic"), this);
    m_createAction->setObjectName("N18");
    m_setProfileAction = new QAction(tr("Set profile"), this);
    m_setProfileAction->setObjectName("N19");

    // Column index c is cast to CableColumn throughout this page, so grid column order must match
    // the enum order.
    m_grid = new QTableWidget(0, CableColumnCount, this);
    m_grid->setObjectName("AdvStringGrid3");
    QStringList titles;
    for (int c = 0; c < CableColumnCount; ++c)
        titles << QString::fromLatin1(cableColumnTitle(static_cast<CableColumn>(c)));
    m_grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < CableColumnCount; ++c)
        m_grid->setColumnWidth(c, cableColumnWidth(static_cast<CableColumn>(c)));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Custom context menus turn right clicks on cells and on the header into
    // customContextMenuRequested, which is routed to gridRightClick().
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    m_chart = new CableChartView(this);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(params);
    leftLayout->addWidget(m_grid, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(m_chart);
    split->setStretchFactor(1, 1);
    split->setSizes({380, 700});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // The page's parameters are read by its next command; typing in them re-derives nothing.
    connect(m_electrodes, &QSpinBox::valueChanged, this, [this](int v) {
        m_controller.run(
            Change::None, [v](Document& d) { d.electrodeCount = v; }, this);
    });
    connect(m_nonCable, &QSpinBox::valueChanged, this, [this](int v) {
        m_controller.run(
            Change::None, [v](Document& d) { d.nonCableSourcesPerSide = v; }, this);
    });
    connect(m_shift, &QSpinBox::valueChanged, this, [this](int v) {
        m_controller.run(
            Change::None, [v](Document& d) { d.cableShift = v; }, this);
    });
    connect(m_spacing, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_controller.run(
            Change::None, [s = toCp1251(t)](Document& d) { d.spacing = s; }, this);
    });
    // Whatever changes the cable elsewhere shows here; this page's own commands show already.
    connect(&m_controller, &DocumentController::cableChanged, this, [this](QObject* origin) {
        if (origin != this)
            refresh();
    });
    // A row change from elsewhere redraws only the chart; the grid and the parameter controls are
    // left as they are.
    connect(&m_controller, &DocumentController::rowsChanged, this, [this](QObject* origin) {
        if (origin != this)
            refreshChart();
    });
    // A replaced document needs everything reloaded, including the profile selector, so no origin
    // filter applies.
    connect(&m_controller, &DocumentController::documentReplaced, this, &CablePage::refresh);
    connect(m_spacing, &QLineEdit::returnPressed, this, &CablePage::spacingReturn);
    connect(m_createButton, &QToolButton::clicked, this, &CablePage::createAutomatic);
    connect(m_createAction, &QAction::triggered, this, &CablePage::createAutomatic);
    connect(m_setProfileAction, &QAction::triggered, this, &CablePage::setProfile);
    // itemChanged also fires when code sets text or a check state. refreshGrid() therefore blocks
    // the grid's signals and sets m_filling.
    connect(m_grid, &QTableWidget::itemChanged, this, &CablePage::cellEdited);
    // Only a change of row redraws the chart, since the chart highlights the current electrode;
    // moving between columns of one row does nothing.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            refreshChart();
    });
    // The Shift state is read when the menu is requested; gridRightClick() uses it to average
    // elevation.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_grid->indexAt(pos);
        if (index.isValid())
            gridRightClick(index.row(), static_cast<CableColumn>(index.column()),
                           QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    // A header click is passed as row -1; gridRightClick() acts on it only for the Ind column.
    connect(m_grid->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int column = m_grid->horizontalHeader()->logicalIndexAt(pos);
        if (column >= 0)
            gridRightClick(-1, static_cast<CableColumn>(column), false);
    });
    connect(m_chart, &CableChartView::electrodeClicked, this, &CablePage::chartClicked);
    // core formats the data coordinates into the status text.
    connect(m_chart, &CableChartView::cursorMoved, this, [this](double x, double y) {
        emit cursorPositionChanged(QString::fromStdString(cableCursorText(x, y)));
    });
}

void CablePage::setProfileSelector(ProfileSelector* selector)
{
    // Drops every connection from the old selector to this page, so swapping selectors never
    // leaves a second activeProfileChanged connection behind.
    if (m_profileSelector)
        disconnect(m_profileSelector, nullptr, this, nullptr);
    m_profileSelector = selector;
    if (selector) {
        connect(selector, &ProfileSelector::activeProfileChanged, this, &CablePage::profileChosen);
        // Brings the new selector into step with the current document at once.
        selector->refresh();
    }
}

void CablePage::setDialogs(CableDialogs dialogs)
{
    // Only non-empty functions replace the current ones, so a test can override just one dialog
    // and keep the others.
    if (dialogs.message)
        m_dialogs.message = std::move(dialogs.message);
    if (dialogs.askText)
        m_dialogs.askText = std::move(dialogs.askText);
    if (dialogs.confirm)
        m_dialogs.confirm = std::move(dialogs.confirm);
}

void CablePage::setHighlightShown(bool shown)
{
    // The flag is read by refreshChart(), so the chart is redrawn at once.
    m_highlightShown = shown;
    refreshChart();
}

void CablePage::setChartClicksEnabled(bool enabled) { m_chart->setClicksEnabled(enabled); }

void CablePage::refresh()
{
    // Controls, grid and chart are reloaded first, then the profile selector if it is still alive;
    // the QPointer is null once the selector is deleted.
    refreshAll();
    if (m_profileSelector)
        m_profileSelector->refresh();
}

void CablePage::refreshAll()
{
    refreshControls();
    refreshGrid();
    refreshChart();
}

void CablePage::refreshControls()
{
    const Document& doc = m_wb.document;
    // Without these blockers, setValue() would fire valueChanged and run Change::None commands
    // that write the shown values back into the document.
    const QSignalBlocker b1(m_surveyType), b2(m_electrodes), b3(m_spacing), b4(m_nonCable), b5(m_shift);
    m_surveyType->setCurrentIndex(indexOf(doc.surveyType));
    m_electrodes->setValue(doc.electrodeCount);
    m_spacing->setText(fromCp1251(doc.spacing));
    m_nonCable->setValue(doc.nonCableSourcesPerSide);
    m_shift->setValue(doc.cableShift);
}

void CablePage::refreshGrid()
{
    const Document& doc = m_wb.document;
    // n is the electrode count; grid row r shows electrode r.
    const int n = static_cast<int>(doc.cableSet.size());
    const bool yShown = cableYShown(doc);
    // One flag per electrode, indexed by row; rows with a set flag are drawn in red.
    const std::vector<bool> red = repeatedElectrodes(doc);
    // m_filling, together with the blocker below, keeps cellEdited() from treating these
    // programmatic writes as user edits.
    m_filling = true;
    {
        const QSignalBlocker block(m_grid);
        // The current row is taken before resizing, so the check below can tell whether it still
        // names an electrode.
        const int current = m_grid->currentRow();
        // Items are updated in place: an edit may still be finishing on one of them.
        m_grid->setRowCount(n);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < CableColumnCount; ++c) {
                const auto column = static_cast<CableColumn>(c);
                QTableWidgetItem* item = m_grid->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    m_grid->setItem(r, c, item);
                }
                Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                // Ext is shown only as a check box; its text is never set. Other cells become
                // editable only where cableColumnEditable() allows it.
                if (column == CableColumn::Ext) {
                    flags |= Qt::ItemIsUserCheckable;
                    item->setCheckState(doc.cableSet[static_cast<size_t>(r)].ext ? Qt::Checked : Qt::Unchecked);
                } else {
                    item->setText(QString::fromStdString(cableCellText(doc, r, column)));
                    if (cableColumnEditable(doc, column))
                        flags |= Qt::ItemIsEditable;
                }
                item->setFlags(flags);
                item->setForeground(red[static_cast<size_t>(r)] ? QBrush(Qt::red) : QBrush());
            }
        }
        // Hiding Y here matches displayedIndex(), which gridRightClick() uses to find the fifth
        // displayed column.
        m_grid->setColumnHidden(static_cast<int>(CableColumn::Y), !yShown);
        // Example: with no selection (-1), or a current row 10 after the cable shrinks to 8
        // electrodes, the cursor moves to row 0, column X.
        if (n > 0 && (current < 0 || current >= n))
            m_grid->setCurrentCell(0, static_cast<int>(CableColumn::X));
    }
    m_filling = false;
}

// The grid row is the electrode index; -1 when no cell is current.
int CablePage::currentElectrode() const { return m_grid->currentRow(); }

void CablePage::showMeasurement(int row) { m_chart->markMeasurement(m_wb.document, row); }

// The chart model is rebuilt from the document each time, with the current grid row as the
// highlighted electrode.
void CablePage::refreshChart() { m_chart->showModel(drawCableChart(m_wb.document, currentElectrode(), m_highlightShown)); }

void CablePage::showMessage(std::optional<MsgId> id)
{
    // Nothing is shown when core returned no message or no message function is set.
    if (id && m_dialogs.message)
        m_dialogs.message(fromCore(message(*id, m_wb.language)));
}

void CablePage::createAutomatic()
{
    // Rows that would name electrodes the new cable lacks are removed, or nothing happens.
    const int lost = rowsLostByNewCable(m_wb.document);
    // Example: with 3 rows lost, the question is the RowsBeyondCable text followed by "3"; No or
    // no confirm function aborts before any change.
    if (lost > 0) {
        const QString question = fromCore(message(MsgId::RowsBeyondCable, m_wb.language)) + QString::number(lost);
        if (!m_dialogs.confirm || !m_dialogs.confirm(question))
            return;
    }
    CableOutcome out;
    m_controller.runChecked(
        [&](Document& d) {
            // The flag lets createCableSet() remove the rows named in the question; it is false
            // when no row is lost.
            out = createCableSet(d, lost > 0);
            return out.changed ? Change::Cable : Change::None;
        },
        this);
    // The protocol name follows the new cable only after the cable command has succeeded.
    if (out.changed)
        m_controller.changeSettings([](Workbench& wb) { wb.followProtocolName(); });
    if (out.changed) {
        // The page's own commands are filtered out of cableChanged, so the page must refresh
        // itself here.
        refresh();
        emit protocolNameChanged(QString::fromStdString(protocolName(m_wb.document) + ".txt"));
    }
    // The message, if any, is shown whether or not the cable changed.
    showMessage(out.message);
}

void CablePage::setProfile()
{
    CableOutcome out;
    m_controller.runChecked(
        [&](Document& d) {
            out = tesk::setProfile(d);
            return out.changed ? Change::Cable : Change::None;
        },
        this);
    // Only the chart and the profile selector are redrawn; the grid is left untouched.
    if (out.changed) {
        refreshChart();
        if (m_profileSelector)
            m_profileSelector->refresh();
    }
    showMessage(out.message);
}

void CablePage::profileChosen()
{
    refreshChart();
}

void CablePage::cellEdited(QTableWidgetItem* item)
{
    // Writes made by refreshGrid() and null items are ignored.
    if (m_filling || !item)
        return;
    const int electrode = item->row();
    const auto column = static_cast<CableColumn>(item->column());
    if (column == CableColumn::Ext) {
        const bool checked = item->checkState() == Qt::Checked;
        CableOutcome out;
        m_controller.runChecked(
            [&](Document& d) {
                out = setElectrodeExt(d, electrode, checked);
                return out.changed ? Change::Cable : Change::None;
            },
            this);
        if (out.changed)
            m_controller.changeSettings([](Workbench& wb) { wb.followProtocolName(); });
        // The grid is reloaded even when the toggle was refused, so the check box returns to the
        // document's value.
        refreshGrid();
        refreshChart();
        if (out.changed)
            emit protocolNameChanged(QString::fromStdString(protocolName(m_wb.document) + ".txt"));
        showMessage(out.message);
        return;
    }
    const std::string text = toCp1251(item->text());
    bool accepted = false;
    m_controller.runChecked(
        [&](Document& d) {
            // Core decides whether the text is accepted; only an accepted text counts as a cable
            // change.
            accepted = validateCableCell(d, column, electrode, text);
            return accepted ? Change::Cable : Change::None;
        },
        this);
    // A rejected text is replaced by the value that stays.
    refreshGrid();
    if (accepted)
        refreshChart();
}

void CablePage::gridRightClick(int row, CableColumn column, bool shift)
{
    const Document& doc = m_wb.document;
    // Row -1 comes from the header; only the Ind header renumbers, and other headers do nothing.
    if (row < 0) {
        if (column != CableColumn::Ind)
            return;
        m_controller.run(
            Change::Cable, [](Document& d) { renumberCableElectrodes(d); }, this);
    } else if (row >= static_cast<int>(doc.cableSet.size())) {
        return;
    } else if (shift && column == CableColumn::Elev) {
        bool averaged = false;
        m_controller.runChecked(
            [&](Document& d) { return (averaged = averageElevation(d, row)) ? Change::Cable : Change::None; }, this);
        if (!averaged)
            return;
    } else if (displayedIndex(column, cableYShown(doc)) == 5) {
        emit elevationMenuRequested(row, QCursor::pos());
        return;
    } else {
        // Core returns no question for a column that has no fill-down; nothing happens then.
        std::optional<FillDownQuestion> q = prepareFillDown(doc, column, row);
        if (!q || !m_dialogs.askText)
            return;
        std::optional<QString> answer = m_dialogs.askText(fromCore(message(q->question, m_wb.language)),
                                                          fromCp1251(q->defaultAnswer));
        if (!answer)
            return;
        // The answer is converted back to cp1251 before core parses it.
        const std::string text = toCp1251(*answer);
        bool filled = false;
        m_controller.runChecked(
            [&](Document& d) { return (filled = applyFillDown(d, column, row, text)) ? Change::Cable : Change::None; },
            this);
        if (!filled)
            return;
    }
    // Each branch that reaches this point changed the cable; the page's own origin keeps
    // cableChanged from reloading it, so it reloads itself.
    refreshAll();
}

void CablePage::spacingReturn()
{
    const std::string text = toCp1251(m_spacing->text());
    // The typed text is passed to rescaleSpacing() as a cable change, and the grid is then
    // reloaded with the rescaled positions.
    m_controller.run(
        Change::Cable, [&](Document& d) { rescaleSpacing(d, text); }, this);
    refreshAll();
}

void CablePage::chartClicked(int electrode, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        // The current column is kept, but any column before X, or none (-1), becomes X.
        const int column = std::max(m_grid->currentColumn(), static_cast<int>(CableColumn::X));
        m_grid->setCurrentCell(electrode, column);
        refreshChart();
    } else if (button == Qt::RightButton) {
        bool toggled = false;
        // A right click asks core to toggle the electrode on the profile; only a real toggle
        // redraws the chart.
        m_controller.runChecked(
            [&](Document& d) { return (toggled = toggleOnProfile(d, electrode)) ? Change::Cable : Change::None; },
            this);
        if (toggled)
            refreshChart();
    }
}

bool CablePage::eventFilter(QObject* watched, QEvent* event)
{
    // On focus, the field's current text is stored as the spacing and enterSpacing() runs, without
    // any redraw.
    if (watched == m_spacing && event->type() == QEvent::FocusIn) {
        m_controller.run(
            Change::None,
            [text = toCp1251(m_spacing->text())](Document& d) {
                d.spacing = text;
                enterSpacing(d);
            },
            this);
    }
    // The event is passed on, so the field still gets focus normally.
    return QWidget::eventFilter(watched, event);
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Editing the data and the cable: removal, selection, clipboard, histogram, SP graph,
// shift reduction, electrode commands, elevations and the topography import.
#include "gui/app/MainWindow.h"
#include "gui/QtText.h"

#include "gui/DocumentController.h"
#include "gui/cableset/CablePage.h"
#include "gui/cableset/CableSidePane.h"
#include "gui/cableset/CoordinatesWindow.h"
#include "gui/cableset/ElectrodeTableView.h"
#include "gui/display/DisplayPanel.h"
#include "gui/display/GraphPanel.h"
#include "gui/protocol/ProtocolGridView.h"
#include "gui/quality/ErrorWindow.h"
#include "gui/quality/HistogramWindow.h"
#include "gui/quality/SpWindow.h"

#include "core/cableset/CableEditing.h"
#include "core/cableset/CableSet.h"
#include "core/model/Classification.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/Errors.h"
#include "core/quality/DataEditing.h"
#include "core/quality/ShiftReduction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <map>

namespace tesk::gui {

namespace {

// The selected cells of a grid as tab-separated lines, over the rectangle they span.
QString selectedCellsText(const QAbstractItemView* view)
{
    // With no selection model or an empty selection, the current cell alone is copied; with
    // neither, the result is an empty string.
    const QModelIndexList cells = view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList{};
    QModelIndexList chosen = cells;
    if (chosen.isEmpty() && view->currentIndex().isValid())
        chosen << view->currentIndex();
    if (chosen.isEmpty())
        return {};
    // The copied block is the bounding rectangle of all chosen cells, so cells (2,1) and (4,3)
    // copy rows 2 to 4 and columns 1 to 3, unselected cells inside included.
    int top = chosen.front().row(), bottom = top, left = chosen.front().column(), right = left;
    for (const QModelIndex& i : chosen) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    const QAbstractItemModel* model = view->model();
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList line;
        for (int c = left; c <= right; ++c)
            line << model->data(model->index(r, c)).toString();
        lines << line.join('\t');
    }
    // Every line ends with CR LF, the last one too: two rows of two cells give "a\tb\r\nc\td\r\n".
    return lines.join("\r\n") + "\r\n";
}

// True when the control is the widget itself or lies inside it; a null on either side gives false.
bool within(const QWidget* control, const QWidget* widget)
{
    return widget && control && (control == widget || widget->isAncestorOf(control));
}

} // namespace

void MainWindow::buildEditActions()
{
    // The slot is connected with the window as context, so the connection ends with the window;
    // the object name set here is what other code can find the action by.
    auto add = [this](QMenu* menu, const QString& caption, const char* name, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* options = menu(MainMenu::Options);
    options->addSeparator();
    QAction* remove =
        add(options, tr("Remove selected measurements"), "N41", [this] { removeSelectedMeasurements(); });
    // Ctrl+D triggers the same removal as the menu item.
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    add(options, tr("Remove hidden graphics"), "N39", [this] { removeHiddenCurves(); });
    add(options, tr("Remove selected IP"), "N64", [this] { removeSelectedIP(); });
    add(options, tr("Reduce shifths"), "N91", [this] { reduceShifts(); });
    options->addSeparator();
    add(options, tr("Parameter histogram"), "N52", [this] { showParameterHistogram(); });
    add(options, tr("Show SP data"), "N66", [this] { showSPData(); });

    QMenu* cable = menu(MainMenu::CableSet);
    cable->addSeparator();
    add(cable, tr("Add electrode"), "N16", [this] { addElectrodeAtCurrent(); });
    add(cable, tr("Remove electrode"), "N17", [this] { removeCurrentElectrode(); });
    add(cable, tr("Reverse cable"), "N90", [this] { reverseCableCommand(); });
    add(cable, tr("Sort"), "N27", [this] { sortCableCommand(); });
    cable->addSeparator();
    // Its triggered slot is empty: the work runs on toggled. It is checked before that connection
    // is made, so building the menu does not call setCableChartShown.
    QAction* tableGraph = add(cable, tr("Cable table/graph"), "N58", [] {});
    tableGraph->setCheckable(true);
    tableGraph->setChecked(true);
    connect(tableGraph, &QAction::toggled, this, &MainWindow::setCableChartShown);
    add(cable, tr("Rotate subwindows"), "N57", [this] { rotateSubwindows(); });

    auto* topography = new QAction(tr("Import topography"), this);
    topography->setObjectName("N67");
    // Inserted ahead of the File menu's tail action, so it sits among the file items rather than
    // after them.
    menu(MainMenu::File)->insertAction(m_fileMenuTail, topography);
    connect(topography, &QAction::triggered, this, &MainWindow::importTopography);

    // A popup menu outside the menu bar; CablePage asks for it, and showElevationMenu stores the
    // electrode that "Interpolate value" reads when it fires.
    m_elevationMenu = new QMenu(this);
    m_elevationMenu->setObjectName("ElevationMenu");
    add(m_elevationMenu, tr("Interpolate value"), "N87", [this] { interpolateElevationAt(m_elevationElectrode); });
    // -1 is passed in place of an electrode index for this entry.
    add(m_elevationMenu, tr("Interpolate all \"0\""), "N01", [this] { interpolateElevationAt(-1); });
    add(m_elevationMenu, tr("Inverse Line"), "N89", [this] { inverseLine(); });
    connect(m_cablePage, &CablePage::elevationMenuRequested, this, &MainWindow::showElevationMenu);

    m_coordinates = new CoordinatesWindow(*m_controller, this);

    // An application-wide filter lets eventFilter see copy and paste keys of every widget, the
    // grids' cell editors included, before those widgets do.
    qApp->installEventFilter(this);
}

void MainWindow::installCableSidePane()
{
    m_sidePane = new CableSidePane(*m_controller, this);
    QLayout* layout = pageContainer(MainPage::Protocol)->layout();
    m_protocolSplitter = new QSplitter(Qt::Horizontal);
    m_protocolSplitter->setObjectName("ProtocolOuterSplitter");
    m_protocolSplitter->addWidget(m_sidePane);
    // Each widget of the Protocol page moves into the splitter after the side pane; the layout
    // items are deleted, and only items that hold a widget carry over.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            m_protocolSplitter->addWidget(w);
        delete item;
    }
    // Side pane and page share space 1:4 when resized, starting at 260 and 940 pixels.
    m_protocolSplitter->setStretchFactor(0, 1);
    m_protocolSplitter->setStretchFactor(1, 4);
    m_protocolSplitter->setSizes({260, 940});
    layout->addWidget(m_protocolSplitter);

    DocumentController* c = m_controller;
    CableSidePane* pane = m_sidePane;
    connect(c, &DocumentController::documentReplaced, pane, &CableSidePane::refresh);
    // A cable change refreshes the whole pane whatever its origin; a row change refreshes only the
    // electrode table, and not when the table itself made the change.
    connect(c, &DocumentController::cableChanged, pane, [pane](QObject*) { pane->refresh(); });
    connect(c, &DocumentController::rowsChanged, pane, [pane](QObject* origin) {
        if (origin != pane->table())
            pane->table()->refresh();
    });
    // The pane follows the current measurement row; -1 passes through as is.
    connect(c, &DocumentController::currentRowChanged, pane, [pane](int row, QObject*) { pane->showMeasurement(row); });
    connect(pane->table(), &ElectrodeTableView::selectByElectrodeRequested, this,
            [this](int e, int role) { selectByElectrode(e, role); });
}

void MainWindow::setCableChartShown(bool shown)
{
    m_sidePane->setChartShown(shown);
    m_cablePage->setHighlightShown(shown);
}

void MainWindow::rotateSubwindows()
{
    // Each call flips the splitter between side-by-side and stacked.
    m_protocolSplitter->setOrientation(m_protocolSplitter->orientation() == Qt::Horizontal ? Qt::Vertical
                                                                                          : Qt::Horizontal);
}

int MainWindow::removeSelectedMeasurements()
{
    // run returns RemoveSelected's count after the Rows change step and signals have run; the
    // error window is recomputed only when it is open.
    const int removed = m_controller->run(Change::Rows, [](Document& doc) { return RemoveSelected(doc); });
    if (m_errors && m_errors->isVisible())
        m_errors->recompute();
    showMessage(toQt(removedMessage(removed, m_workbench.language)));
    refreshStatusSummary();
    return removed;
}

int MainWindow::removeHiddenCurves()
{
    const DisplayState& display = m_workbench.display;
    // Curves can be removed only in view mode 2 with a display present; otherwise nothing changes,
    // the display is marked dirty and redrawn if it exists, and 0 is returned.
    if (!m_display || display.viewMode != 2) {
        m_workbench.display.dirty = true;
        if (m_display)
            m_display->redraw();
        return 0;
    }
    const GraphPlan& plan = m_display->graphs()->plan();
    const std::vector<bool>& visible = m_display->graphs()->curveVisible();
    std::vector<bool> shown(plan.main.size());
    // A curve counts as shown when it has points and the visibility list has no entry for it or a
    // true one: with three non-empty curves and visible = {true, false}, shown = {true, false,
    // true}.
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = !plan.main[i].points.empty() && (i >= visible.size() || visible[i]);
    // Copied out before the command so the lambda does not read the display's plan while the
    // document changes.
    const int graphType = plan.graphType;
    const int removed =
        m_controller->run(Change::Rows, [&](Document& doc) { return RemoveHiddenCurves(doc, graphType, shown); });
    refreshStatusSummary();
    return removed;
}

int MainWindow::removeSelectedIP()
{
    return m_controller->run(Change::Values, [](Document& doc) { return RemoveSelectedIP(doc); });
}

int MainWindow::selectByElectrode(int electrode, int role)
{
    // 1 selects by source, 2 by receiver, any other value by either role.
    const ElectrodeRole r = role == 1 ? ElectrodeRole::Source : role == 2 ? ElectrodeRole::Receiver : ElectrodeRole::Any;
    const int selected =
        m_controller->run(Change::Values, [&](Document& doc) { return SelectByElectrode(doc, electrode, r); });
    refreshStatusSummary();
    return selected;
}

bool MainWindow::showParameterHistogram()
{
    const ParameterHistogramData data = ParameterHistogram(
        m_workbench.document, indexOf(m_workbench.display.parameter), m_workbench.display.ipSelector);
    // Nothing to show: no window is created and the caller gets false.
    if (!data.shown)
        return false;
    if (!m_histogram)
        m_histogram = new HistogramWindow(this);
    m_histogram->showHistogram(data);
    // Application-modal and centred on the primary screen's free area; the window is created once
    // and reused on later calls.
    m_histogram->setWindowModality(Qt::ApplicationModal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_histogram->move(screen->availableGeometry().center() - m_histogram->rect().center());
    m_histogram->show();
    m_histogram->raise();
    if (data.skipped > 0)
        statusBar()->showMessage(tr("%1 zero values have no place on the logarithmic axis").arg(data.skipped),
                                 5000);
    return true;
}

bool MainWindow::showSPData()
{
    // The window is created and filled even for an empty graph, but shown only when the graph has
    // x values.
    const SpGraph graph = ShowSPData(m_workbench.document);
    if (!m_sp)
        m_sp = new SpWindow(this);
    m_sp->showGraph(graph);
    if (graph.x.empty())
        return false;
    m_sp->move(geometry().center() - m_sp->rect().center());
    m_sp->show();
    m_sp->raise();
    if (graph.skipped > 0)
        statusBar()->showMessage(tr("%1 readings without both receiver electrodes left out").arg(graph.skipped), 5000);
    return true;
}

bool MainWindow::reduceShifts()
{
    // With no measurements there is nothing to fit and the document is not copied.
    if (m_workbench.document.measurements.empty())
        return false;
    // The fit runs on a copy off the interface thread; the window takes the result.
    Document work = m_workbench.document;
    ShiftReductionResult result;
    // The wait cursor is restored on both the failing and the normal path before any message is
    // shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool finished = false;
    try {
        finished = runBusy(tr("Reduce shifths"), [&](Progress& p) { result = ReduceShifts(work, p); });
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // A cancel or stop reports "Stopped" even with zero links; "nothing to correct" is shown only
    // for a finished run that found no links. The open document stays untouched in every case.
    if (!finished || result.cancelled || result.links == 0) {
        statusBar()->showMessage(result.links == 0 && finished ? tr("No linked measurements: nothing to correct")
                                                               : tr("Stopped: nothing changed"),
                                 5000);
        return false;
    }
    // The fitted copy replaces the document through run, so the Values change step and the view
    // signals follow.
    m_controller->run(Change::Values, [&work](Document& d) { d = std::move(work); });
    statusBar()->showMessage(tr("%1 links, %2 factors fitted").arg(result.links).arg(result.variables), 5000);
    return true;
}

bool MainWindow::addElectrodeAtCurrent()
{
    // May be -1 when no row is current; it goes to addElectrode unchanged.
    const int current = m_cablePage->grid()->currentRow();
    const CableEditOutcome out =
        m_controller->run(Change::Cable, [&](Document& doc) { return addElectrode(doc, current); });
    if (out.message)
        showMessage(messageText(*out.message));
    if (out.changed) {
        // The cursor moves to the row after the old current one, clamped to the last row: current
        // 4 of 6 rows goes to 5, current 5 stays at 5; column 1 is selected.
        m_cablePage->grid()->setCurrentCell(std::min(current + 1, m_cablePage->grid()->rowCount() - 1), 1);
        // The workbench's followProtocolName runs through changeSettings only when the cable
        // actually changed.
        m_controller->changeSettings([](Workbench& wb) { wb.followProtocolName(); });
    }
    return out.changed;
}

bool MainWindow::removeCurrentElectrode()
{
    const int current = m_cablePage->grid()->currentRow();
    // No current electrode: nothing runs and false is returned.
    if (current < 0)
        return false;
    const CableEditOutcome out =
        m_controller->run(Change::Cable, [&](Document& doc) { return removeElectrode(doc, current); });
    if (out.message)
        showMessage(messageText(*out.message));
    // Separate from the command's own message, so both can appear.
    if (out.removedRows > 0)
        showMessage(tr("Measurements that used the removed electrode were removed: %1").arg(out.removedRows));
    if (out.changed)
        m_controller->changeSettings([](Workbench& wb) { wb.followProtocolName(); });
    return out.changed;
}

bool MainWindow::reverseCableCommand()
{
    // reverseCable's result is turned into an int so cableCommand can count it; any positive value
    // means the cable changed.
    return cableCommand([](Document& doc) { return static_cast<int>(reverseCable(doc)); }) > 0;
}

bool MainWindow::sortCableCommand()
{
    return cableCommand([](Document& doc) { return static_cast<int>(sortCableSet(doc)); }) > 0;
}

int MainWindow::interpolateElevationAt(int electrode)
{
    // Returns interpolateElevation's count as it is, so callers can tell how many values were
    // filled.
    return cableCommand([electrode](Document& doc) { return interpolateElevation(doc, electrode); });
}

bool MainWindow::inverseLine()
{
    return cableCommand([](Document& doc) { return static_cast<int>(reverseElevations(doc)); }) > 0;
}

int MainWindow::cableCommand(const std::function<int(Document&)>& command)
{
    // A command that found nothing to do is no change: nothing to save, no undo step.
    int done = 0;
    m_controller->runChecked([&](Document& doc) {
        done = command(doc);
        // The count is kept in done, captured by reference, so it survives runChecked; 0 chooses
        // Change::None and nothing else follows.
        return done > 0 ? Change::Cable : Change::None;
    });
    return done;
}

void MainWindow::showElevationMenu(int electrode, const QPoint& globalPos)
{
    // Kept for the "Interpolate value" action, which reads it when triggered, not now.
    m_elevationElectrode = electrode;
    m_elevationMenu->popup(globalPos);
}

void MainWindow::importTopography()
{
    // The dialog reads and may change this 1-based filter index; only the one text filter is
    // offered here.
    int filter = 1;
    const QString path = m_dialogs.openFileName({tr("Topography file") + " (*.txt)"}, filter, m_dialogDirectory);
    if (!path.isEmpty())
        importTopographyFile(path);
}

bool MainWindow::importTopographyFile(const QString& path)
{
    try {
        // A file without a usable line reports in the status bar and the window stays hidden; read
        // errors show as a message and also return false.
        if (!m_coordinates->readFile(path)) {
            statusBar()->showMessage(tr("No line with two numbers in %1").arg(path), 5000);
            return false;
        }
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    // Window-modal, so only this main window is blocked while the coordinates are reviewed.
    m_coordinates->setWindowModality(Qt::WindowModal);
    m_coordinates->show();
    m_coordinates->raise();
    return true;
}

bool MainWindow::copyCells(QWidget* control)
{
    QString text;
    // The cable grid is checked before the protocol grid; focus outside both returns false and
    // leaves the clipboard as it was.
    if (within(control, m_cablePage->grid()))
        text = selectedCellsText(m_cablePage->grid());
    else if (within(control, m_grid->table()))
        text = selectedCellsText(m_grid->table());
    else
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

bool MainWindow::pasteCells(QWidget* control)
{
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    // clipboardCells splits the text into lines of cells, the shape selectedCellsText writes.
    const auto lines = clipboardCells(text);
    if (within(control, m_cablePage->grid())) {
        QTableWidget* grid = m_cablePage->grid();
        // The block is anchored at the current cell, with -1 taken as 0.
        const int top = std::max(0, grid->currentRow()), left = std::max(0, grid->currentColumn());
        // Read before the command because which displayed column maps to which cable column
        // depends on it.
        const bool yShown = cableYShown(m_workbench.document);
        m_controller->run(Change::Cable, [&](Document& doc) {
            // Rows past the last electrode and columns past the grid's last are dropped; only X,
            // Y, Z and elevation columns take values, each turned from UTF-8 to cp1251 first. At
            // (3,1) a 2x2 block fills electrodes 3 and 4 in displayed columns 1 and 2.
            for (size_t i = 0; i < lines.size(); ++i) {
                const int electrode = top + static_cast<int>(i);
                if (electrode >= static_cast<int>(doc.cableSet.size()))
                    break;
                for (size_t j = 0; j < lines[i].size(); ++j) {
                    const int displayed = left + static_cast<int>(j);
                    if (displayed >= grid->columnCount())
                        break;
                    const CableColumn c = cableColumnAtDisplayed(displayed, yShown);
                    if (c == CableColumn::X || c == CableColumn::Y || c == CableColumn::Z || c == CableColumn::Elev)
                        validateCableCell(doc, c, electrode, utf8ToCp1251(lines[i][j]));
                }
            }
        });
        return true;
    }
    if (!within(control, m_grid->table()))
        return false;
    QTableView* table = m_grid->table();
    const QModelIndex current = table->currentIndex();
    // Voltages paste only into the column headed "Un mV"; elsewhere the key is still reported as
    // handled, with nothing pasted.
    if (!current.isValid() || table->model()->headerData(current.column(), Qt::Horizontal).toString() != "Un mV")
        return true;
    std::vector<int> rows;
    std::vector<std::string> texts;
    // Clipboard line i goes to the grid line i below the current one; rowAtLine turns that into a
    // document row, and the first negative result ends the paste. Only each line's first cell is
    // used, an empty line giving empty text.
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = m_grid->rowAtLine(current.row() + static_cast<int>(i));
        if (row < 0)
            break;
        rows.push_back(row);
        texts.push_back(lines[i].empty() ? std::string() : lines[i].front());
    }
    m_controller->run(Change::Values, [&](Document& doc) { return pasteVoltages(doc, rows, texts); });
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only widgets of this window are handled; ShortcutOverride is caught too so that no shortcut
    // takes the key first.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* control = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy), paste = key->matches(QKeySequence::Paste);
        if ((copy || paste) && (within(control, m_cablePage->grid()) || within(control, m_grid->table()))) {
            // The grids' own editors never see these keys: the window copies and pastes.
            if (type == QEvent::KeyPress) {
                if (copy)
                    copyCells(control);
                else
                    pasteCells(control);
            }
            event->accept();
            return true;
        }
    }
    // Every other event goes on to the base class unchanged.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "ShellTestSupport.h"
#include "gui/DocumentController.h"
#include "gui/cableset/CablePage.h"
#include "gui/cableset/CableSidePane.h"
#include "gui/cableset/CoordinatesWindow.h"
#include "gui/cableset/ElectrodeTableView.h"
#include "gui/display/DisplayPanel.h"
#include "gui/display/GraphPanel.h"
#include "gui/protocol/ProtocolGridView.h"
#include "gui/quality/HistogramWindow.h"
#include "gui/quality/SpWindow.h"

#include "core/cableset/CableSet.h"
#include "core/formats/ProjectFile.h"
#include "core/model/ChangeStep.h"
#include "core/model/MeasurementRow.h"
#include "core/model/Placement.h"
#include "core/protocol/ArrayFamily.h"
#include "gui/cableset/CableChartView.h"

#include "../../support/DocumentFixtures.h"

#include "gui/app/SettingsPage.h"
#include <QAction>
#include <QAreaSeries>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

using namespace tesk;
using tesk::gui::MainWindow;

namespace {

// Dipole-dipole rows over ten electrodes with U/I, the first and third selected.
Document measuredDocument()
{
    // Ten electrodes at spacing 5. In a later test, electrode index 3 of such a line keeps x 15.
    Document doc = test::lineDocument(10, 5.0);
    // Six rows, where row k uses electrodes k..k+3. ObservedUI runs 1..6, SP runs 0..50, and only
    // rows 0 and 2 are selected, so removal counts and selection flags are known in advance.
    for (int k = 0; k < 6; ++k) {
        MeasurementRow r = test::row(k, k + 1, k + 2, k + 3);
        r[col::ObservedUI] = 1.0 + k;
        r[col::Selected] = (k == 0 || k == 2) ? 1 : 0;
        r[col::SP] = 10.0 * k;
        doc.measurements.push_back(r);
    }
    // Families are classified only after all rows are in, since ClassifyArrayFamily takes the
    // whole document.
    for (MeasurementRow& r : doc.measurements)
        r[col::Family] = ClassifyArrayFamily(doc, r);
    // As a reader leaves it: placed and classified.
    finishChange(doc, Change::Document);
    return doc;
}

// A planned protocol without measured values: the voltage column reads "Un mV".
Document plannedDocument()
{
    // Each row gets current 1 and no voltage. Each row is placed through PlaceMeasurement by its
    // index, without the finishChange that measuredDocument uses.
    Document doc = test::lineDocument(10, 5.0);
    for (int k = 0; k < 3; ++k) {
        MeasurementRow r = test::row(k, k + 1, k + 2, k + 3);
        r[col::Current] = 1;
        r[col::Selected] = 0;
        doc.measurements.push_back(r);
    }
    for (int i = 0; i < 3; ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

struct Window {
    // The comma expression runs guiApp() while members are initialised, in declaration order, so
    // before MainWindow w is constructed. The bool only carries the call.
    bool app = (test::guiApp(), true); // before the window
    MainWindow w;
    test::RecordedDialogs dialogs;
    explicit Window(Document doc)
    {
        // Dialogs are attached before the document is loaded, so messages raised while loading are
        // recorded too.
        dialogs.attach(w);
        w.controller()->replaceDocument(std::move(doc));
        w.show();
        // Window shortcuts need the window active, as it is under the user's hands.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Returns a reference into the window's workbench, so tests read and change the same document
    // the actions work on.
    Document& doc() { return w.workbench().document; }
    void trigger(const char* name)
    {
        // Actions are found by object name. A missing name makes ASSERT_NE return from this helper
        // only, with the name in the report, and the calling test goes on.
        QAction* a = w.findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
};

} // namespace

TEST(EditActions, RemoveSelectedReportsTheCountAndUndoBringsTheRowsBack)
{
    Window t(measuredDocument());
    // A snapshot before the removal gives undo a state to return to.
    t.w.takeSnapshot();
    // Rows 0 and 2 are the selected ones, so four rows remain and the message reports 2.
    t.trigger("N41");
    EXPECT_EQ(t.doc().measurements.size(), 4u);
    ASSERT_FALSE(t.dialogs.messages.isEmpty());
    EXPECT_EQ(t.dialogs.messages.back(), "Removed 2");
    EXPECT_EQ(t.w.findChild<QAction*>("N41")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Ctrl+Z from the measurement grid, where any other key starts an edit.
    QTableView* grid = t.w.protocolGrid()->table();
    // Focus and a current cell put the key press through the table, where a plain letter would
    // start an edit. The spy proves that Ctrl+Z reached action N49 instead.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QSignalSpy undone(t.w.findChild<QAction*>("N49"), &QAction::triggered);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_EQ(t.doc().measurements.size(), 6u) << "the removal is one undo step";

    // "Remove selected IP" keeps the rows.
    t.doc().measurements[1][col::Chargeability] = 12;
    t.doc().measurements[1][col::Selected] = 1;
    t.trigger("N64");
    EXPECT_TRUE(isNoValue(t.doc().measurements[1][col::Chargeability]));
    EXPECT_EQ(t.doc().measurements.size(), 6u);
}

TEST(EditActions, ElectrodeTableSelectsAndKeepsComments)
{
    Window t(measuredDocument());
    gui::CableSidePane* pane = t.w.cableSidePane();
    ASSERT_NE(pane, nullptr);
    t.trigger("N58"); // the table instead of the chart
    EXPECT_FALSE(pane->chartShown());
    // Found by its object name; the pane shows this table once the chart is hidden.
    gui::ElectrodeTableView* table = t.w.findChild<gui::ElectrodeTableView*>("AdvStringGrid2");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 10);
    // Column 0 holds the numbers, and openPopupAt returns false there.
    EXPECT_FALSE(table->openPopupAt(3, 0, {})) << "the number column opens no pop-up";
    // A real right click acts on the row under the mouse, the first row included.
    for (const int row : {0, 1, 6}) {
        const QRect r = table->visualItemRect(table->item(row, 2));
        QContextMenuEvent click(QContextMenuEvent::Mouse, r.center(), table->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(table->viewport(), &click);
        EXPECT_EQ(table->popupElectrode(), row);
        ASSERT_TRUE(table->popupMenu()->isVisible()) << row;
        // Hidden so that each pass starts with no menu shown.
        table->popupMenu()->hide();
    }
    // Row 3, column 2 sets the popup electrode to index 3. Row k uses electrodes k, k+1, k+2, k+3,
    // so index 3 is among the first two only in rows 2 and 3. That gives the flags 0,0,1,1,0,0,
    // and the earlier selection of row 0 is dropped.
    ASSERT_TRUE(table->openPopupAt(3, 2, {}));
    table->popupMenu()->hide();
    table->popupMenu()->findChild<QAction*>("N62")->trigger(); // electrode 3 as a current electrode
    std::vector<double> flags;
    for (const MeasurementRow& r : t.doc().measurements)
        flags.push_back(r[col::Selected]);
    EXPECT_EQ(flags, (std::vector<double>{0, 0, 1, 1, 0, 0}));

    // Column 5 text is stored as the electrode's comment; column 1 cannot be edited.
    table->item(4, 5)->setText("wet ground");
    EXPECT_EQ(t.doc().cableSet[4].comment, "wet ground");
    EXPECT_FALSE(table->item(4, 1)->flags() & Qt::ItemIsEditable);
}

TEST(EditActions, PastingVoltagesIntoTheVoltageColumn)
{
    Window t(plannedDocument());
    QTableView* grid = t.w.protocolGrid()->table();
    // The voltage column is found by its header text, not by a fixed index, since only a planned
    // document labels it "Un mV".
    int voltageColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == "Un mV")
            voltageColumn = c;
    ASSERT_GE(voltageColumn, 0);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, voltageColumn));
    // Three lines are pasted downward from row 0: two numbers and one word.
    QGuiApplication::clipboard()->setText("0.5\n1.2\nabc\n");
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    const auto& rows = t.doc().measurements;
    EXPECT_EQ(rows[0][col::Voltage], 0.5);
    EXPECT_EQ(rows[1][col::Voltage], 1.2);
    EXPECT_TRUE(isNoValue(rows[2][col::Voltage])) << "text that is no number leaves the row";
    // The expected U/I divides the pasted 1.2 by the row's current times 1000.
    const double amperes = t.doc().currentOf(1);
    EXPECT_NEAR(rows[1][col::ObservedUI], 1.2 / (amperes * 1000), 1e-12);

    // Ctrl+C copies the selected cells of the grid.
    grid->selectionModel()->select(grid->model()->index(0, voltageColumn), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), grid->model()->index(0, voltageColumn).data().toString());
}

TEST(EditActions, PastingCoordinatesIntoTheCableGrid)
{
    Window t(test::lineDocument(5, 5.0));
    QTableWidget* grid = t.w.cablePage()->grid();
    grid->setFocus();
    grid->setCurrentCell(1, 1); // electrode 2, "X"
    // Two tab-separated columns on two lines, starting at row 1. Electrodes at indices 1 and 2 get
    // x 6 and 11, and the second column lands in Z.
    QGuiApplication::clipboard()->setText("6\t0.5\n11\t0.25\n");
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(t.doc().cableSet[1].x, 6);
    EXPECT_EQ(t.doc().cableSet[2].x, 11);
    EXPECT_EQ(t.doc().cableSet[1].z, 0.5) << "the next pasted column is Z while Y is hidden";
    // Index 3 keeps its x of 15 because the paste covered only two lines.
    EXPECT_EQ(t.doc().cableSet[3].x, 15) << "the lines below the pasted text stay";
}

TEST(EditActions, CableCommandsAndTheElevationPopup)
{
    Window t(test::lineDocument(5, 5.0));
    for (int i = 0; i < 5; ++i)
        t.doc().cableSet[static_cast<size_t>(i)].elev = i + 1;
    // With row 2 current, N16 grows the cable to six electrodes, and index 3 then has x 10.
    t.w.cablePage()->grid()->setCurrentCell(2, 1);
    t.trigger("N16");
    ASSERT_EQ(t.doc().cableSet.size(), 6u);
    EXPECT_EQ(t.doc().cableSet[3].x, 10);
    t.w.cablePage()->grid()->setCurrentCell(3, 1);
    t.trigger("N17");
    EXPECT_EQ(t.doc().cableSet.size(), 5u);
    // N89 reverses the heights end to end: index 0 gets 5 and index 4 gets 1.
    t.trigger("N89");
    EXPECT_EQ(t.doc().cableSet[0].elev, 5);
    EXPECT_EQ(t.doc().cableSet[4].elev, 1);
    // After the reversal, heights read 5,4,3,2,1. Zeroing index 2 and running N01 brings back 3,
    // the value between its neighbours 4 and 2.
    t.doc().cableSet[2].elev = 0;
    t.trigger("N01");
    EXPECT_EQ(t.doc().cableSet[2].elev, 3);
    // N90 reverses the electrode order, so index 0 now carries electrode number 5.
    t.trigger("N90");
    EXPECT_EQ(t.doc().cableSet[0].ind, 5) << "the last electrode comes first";

    QSplitter* outer = t.w.findChild<QSplitter*>("ProtocolOuterSplitter");
    ASSERT_NE(outer, nullptr);
    // Only the flip of the splitter orientation is checked, not the final value.
    const Qt::Orientation before = outer->orientation();
    t.trigger("N57");
    EXPECT_NE(outer->orientation(), before);

    // Data present: the electrode commands refuse.
    Window measured(measuredDocument());
    // A second window with measured rows: N16 must keep all 10 electrodes and report why.
    measured.trigger("N16");
    EXPECT_EQ(measured.doc().cableSet.size(), 10u);
    ASSERT_FALSE(measured.dialogs.messages.isEmpty());
}

TEST(EditActions, HistogramAndSelfPotentialWindows)
{
    Window t(measuredDocument());
    t.w.displayPanel(); // the parameter is the display's
    t.w.workbench().display.parameter = Parameter::ObservedUI;
    t.trigger("N52");
    gui::HistogramWindow* h = t.w.histogramWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->windowTitle(), QString::fromUtf8("Гистограмма параметра"));
    ASSERT_NE(h->bars(), nullptr);
    // 160 outline points at four per bar means 40 bars.
    EXPECT_EQ(h->bars()->upperSeries()->count(), 160) << "four outline points per bar";
    h->close();

    t.trigger("N66");
    gui::SpWindow* sp = t.w.spWindow();
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(sp->isVisible());
    // Six rows give six SP points, and the mean line also has one point per row.
    EXPECT_EQ(sp->points()->count(), 6);
    EXPECT_EQ(sp->meanLine()->count(), 6);
    sp->close();
}

TEST(EditActions, TopographyThroughTheCoordinatesWindow)
{
    Window t(test::lineDocument(4, 5.0));
    const std::string path = ::testing::TempDir() + "edit_topography.txt";
    // Four x-height pairs. Electrodes of a four-electrode line sit at 0, 5, 10 and 15, so x 20
    // matches none.
    std::ofstream(path) << "0 101.5\n5 102\n10 103.5\n20 99\n";
    ASSERT_TRUE(t.w.importTopographyFile(QString::fromStdString(path)));
    gui::CoordinatesWindow* c = t.w.coordinatesWindow();
    EXPECT_TRUE(c->isVisible());
    // Five grid rows for four data lines. Row 4 is the line at x 20, so the data occupy rows 1 to
    // 4.
    EXPECT_EQ(c->grid()->rowCount(), 5);
    c->findChild<QComboBox*>("RoleBox1")->setCurrentIndex(3); // "X"
    c->findChild<QComboBox*>("RoleBox2")->setCurrentIndex(4); // "Alt"
    // The check marks matched lines with "v" in column 3. Apply copies their heights to the
    // electrodes and closes the window; electrode 3 at x 15 has no line and keeps 0.
    c->checkButton()->click();
    EXPECT_EQ(c->grid()->item(1, 3)->text(), "v");
    EXPECT_EQ(c->grid()->item(4, 3)->text(), "") << "no electrode at 20";
    c->applyButton()->click();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(t.doc().cableSet[0].elev, 101.5);
    EXPECT_EQ(t.doc().cableSet[2].elev, 103.5);
    EXPECT_EQ(t.doc().cableSet[3].elev, 0);
    std::remove(path.c_str());
}

TEST(EditActions, RemoveHiddenGraphicsDropsTheRowsOfHiddenCurves)
{
    Window t(measuredDocument());
    gui::DisplayPanel* display = t.w.displayPanel();
    // Outside the graph view nothing goes.
    t.trigger("N39");
    EXPECT_EQ(t.doc().measurements.size(), 6u);
    display->setViewMode(2);
    gui::GraphPanel* graphs = display->graphs();
    ASSERT_GT(graphs->legend()->count(), 1);
    // Unchecking the first legend item hides curve 0.
    graphs->legend()->item(0)->setCheckState(Qt::Unchecked);
    const GraphPlan& plan = graphs->plan();
    const std::vector<bool>& visible = graphs->curveVisible();
    // The expected survivors are recomputed from the plan. A row stays only when its SourceGroup
    // indexes a main curve that has points and is still visible.
    size_t expectedLeft = 0;
    for (const MeasurementRow& r : t.doc().measurements) {
        const auto g = static_cast<size_t>(r[col::SourceGroup]);
        expectedLeft += g < plan.main.size() && !plan.main[g].points.empty() && visible[g];
    }
    // At least one row must go, or the check after N39 would prove nothing.
    ASSERT_LT(expectedLeft, 6u);
    t.trigger("N39");
    EXPECT_EQ(t.doc().measurements.size(), expectedLeft);
}

TEST(EditActions, ReduceShiftsCorrectsAMirroredPair)
{
    Document doc = test::lineDocument(6, 1.0);
    // One source pair, receivers mirrored about it (K and -K), reading 10 and 12.
    MeasurementRow a = test::row(2, 3, 0, 1), b = test::row(2, 3, 5, 4);
    a[col::ObservedUI] = 10;
    b[col::ObservedUI] = -12;
    doc.measurements = {a, b};
    for (int i = 0; i < 2; ++i)
        PlaceMeasurement(doc, i);
    Window t(std::move(doc));
    // N91 must pull the pair together, 10 upward and 12 downward, and it clears the first row's
    // voltage.
    t.trigger("N91");
    const double first = std::fabs(t.doc().measurements[0][col::ObservedUI]);
    const double second = std::fabs(t.doc().measurements[1][col::ObservedUI]);
    EXPECT_GT(first, 10);
    EXPECT_LT(second, 12);
    EXPECT_TRUE(isNoValue(t.doc().measurements[0][col::Voltage]));
}

namespace {

// The "Cable set" page as the user reads it: one grid row per electrode with its
// cells, one chart point per electrode, the count box and the protocol name.
void expectCablePageShows(Window& t, const std::string& command)
{
    // Compares each grid row's X, Ind and Elev text with cableCellText. It then compares the chart
    // points with a chart drawn from the document for the grid's current row. The command string
    // labels every failure.
    const Document& doc = t.doc();
    QTableWidget* grid = t.w.cablePage()->grid();
    ASSERT_EQ(grid->rowCount(), static_cast<int>(doc.cableSet.size())) << command;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (CableColumn c : {CableColumn::X, CableColumn::Ind, CableColumn::Elev})
            EXPECT_EQ(grid->item(r, static_cast<int>(c))->text().toStdString(), cableCellText(doc, r, c))
                << command << ", row " << r << ", column " << static_cast<int>(c);
    const CableChart shown = t.w.cablePage()->chartView()->model();
    const CableChart wanted = drawCableChart(doc, grid->currentRow(), true);
    ASSERT_EQ(shown.points.size(), wanted.points.size()) << command;
    for (size_t i = 0; i < shown.points.size(); ++i) {
        EXPECT_EQ(shown.points[i].x, wanted.points[i].x) << command << ", point " << i;
        EXPECT_EQ(shown.points[i].y, wanted.points[i].y) << command << ", point " << i;
        EXPECT_EQ(shown.points[i].label, wanted.points[i].label) << command << ", point " << i;
    }
    // The count box must show electrodeCount, and the settings name field must match
    // settings.protocolName.
    EXPECT_EQ(t.w.cablePage()->findChild<QSpinBox*>("SpinEdit1")->value(), doc.electrodeCount) << command;
    EXPECT_EQ(t.w.settingsPage()->findChild<QLineEdit*>("Edit9")->text().toStdString(),
              t.w.workbench().settings.protocolName)
        << command;
}

// Five electrodes out of order, each at its own height, numbered 1 ... 5.
Document unsortedCable()
{
    Document doc = test::lineDocument(5, 5.0);
    // The x order 10,0,20,5,15 makes sorting and reversing visible. Heights run 100..104, then
    // index 2 is zeroed.
    const double xs[] = {10, 0, 20, 5, 15};
    for (size_t i = 0; i < 5; ++i) {
        doc.cableSet[i].x = doc.cableSet[i].xHoriz = xs[i];
        doc.cableSet[i].elev = 100 + static_cast<double>(i);
    }
    doc.cableSet[2].elev = 0; // for "Interpolate all "0""
    doc.electrodeCount = 5;
    return doc;
}

} // namespace

// Every command that changes the cable leaves the "Cable set" page showing the document.
TEST(EditActions, CablePageFollowsEveryCableCommand)
{
    // A three-electrode project shifted by 100 is saved first, so "Add to project" should give 5 +
    // 3 = 8 electrodes.
    const std::string projectPath = ::testing::TempDir() + "edit_add_to_project.qpx";
    {
        Document other = test::lineDocument(3, 5.0);
        for (elecrec& e : other.cableSet)
            e.x += 100;
        saveProject(other, projectPath);
    }
    const std::string topographyPath = ::testing::TempDir() + "edit_stale_topography.txt";
    // Heights 50..54 at x 0..20. In unsortedCable, x 0 is index 1, which should then read 50.
    std::ofstream(topographyPath) << "0 50\n5 51\n10 52\n15 53\n20 54\n";

    // Each case pairs a command with a test that it acted. A command that silently did nothing
    // cannot pass just because the page still matches an unchanged document.
    struct Case {
        const char* name;
        std::function<void(Window&)> command;
        std::function<bool(const Document&)> changed; ///< the command did its work
    };
    const Case cases[] = {
        {"Add electrode",
         [](Window& t) {
             t.w.cablePage()->grid()->setCurrentCell(1, 1);
             t.trigger("N16");
         },
         [](const Document& d) { return d.cableSet.size() == 6; }},
        {"Remove electrode",
         [](Window& t) {
             t.w.cablePage()->grid()->setCurrentCell(1, 1);
             t.trigger("N17");
         },
         [](const Document& d) { return d.cableSet.size() == 4 && d.electrodeCount == 4; }},
        {"Sort", [](Window& t) { t.trigger("N27"); }, [](const Document& d) { return d.cableSet[0].x == 0; }},
        {"Reverse cable", [](Window& t) { t.trigger("N90"); },
         [](const Document& d) { return d.cableSet[0].ind == 3; }}, // x 20 becomes 0
        {"Inverse Line", [](Window& t) { t.trigger("N89"); },
         [](const Document& d) { return d.cableSet[0].elev == 104; }},
        {"Interpolate value",
         [](Window& t) {
             // The elevation menu is requested for row 2 through its signal and hidden at once, so
             // N87 acts on electrode index 2 without a pop-up in the way.
             emit t.w.cablePage()->elevationMenuRequested(2, QPoint());
             t.w.findChild<QMenu*>("ElevationMenu")->hide();
             t.trigger("N87");
         },
         [](const Document& d) { return d.cableSet[2].elev != 0; }},
        {"Interpolate all \"0\"", [](Window& t) { t.trigger("N01"); },
         [](const Document& d) { return d.cableSet[2].elev != 0; }},
        {"Import topography",
         [&topographyPath](Window& t) {
             ASSERT_TRUE(t.w.importTopographyFile(QString::fromStdString(topographyPath)));
             gui::CoordinatesWindow* c = t.w.coordinatesWindow();
             c->findChild<QComboBox*>("RoleBox1")->setCurrentIndex(3); // "X"
             c->findChild<QComboBox*>("RoleBox2")->setCurrentIndex(4); // "Alt"
             c->checkButton()->click();
             c->applyButton()->click();
         },
         [](const Document& d) { return d.cableSet[1].elev == 50; }},
        {"Add to project",
         [&projectPath](Window& t) { ASSERT_TRUE(t.w.addToProjectFile(QString::fromStdString(projectPath))); },
         [](const Document& d) { return d.cableSet.size() == 8; }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh window and document, so one command's changes never reach the
        // next.
        Window t(unsortedCable());
        expectCablePageShows(t, std::string("before ") + c.name);
        c.command(t);
        EXPECT_TRUE(c.changed(t.doc())) << c.name << ": " << t.dialogs.messages.join('\n').toStdString();
        expectCablePageShows(t, c.name);
        // Every cable command must leave the document marked as changed.
        EXPECT_TRUE(t.w.hasUnsavedChanges()) << c.name;
        // Only "Add electrode" and "Remove electrode" end this way. For these, the settings name
        // must equal the protocol name derived from the document plus ".txt".
        if (std::string_view(c.name).ends_with(" electrode")) {
            EXPECT_EQ(t.w.workbench().settings.protocolName, protocolName(t.doc()) + ".txt") << c.name;
        }
    }
    std::remove(projectPath.c_str());
    std::remove(topographyPath.c_str());
}

// After "Sort" the grid's rows are the sorted electrodes: an edit hits the electrode shown in its row.
TEST(EditActions, GridEditAfterSortChangesTheElectrodeShown)
{
    Window t(unsortedCable());
    t.trigger("N27");
    QTableWidget* grid = t.w.cablePage()->grid();
    // After sorting, rows no longer follow the original order. An edit that went through a stale
    // row mapping would hit a different electrode.
    const int row = 3;
    const int shownNumber = grid->item(row, static_cast<int>(CableColumn::Ind))->text().toInt();
    grid->item(row, static_cast<int>(CableColumn::Elev))->setText("77");
    const auto& cable = t.doc().cableSet;
    // The edited electrode is found by its new height of 77. It must sit at position 3 and carry
    // the number shown in that row.
    const auto edited = std::find_if(cable.begin(), cable.end(), [](const elecrec& e) { return e.elev == 77; });
    ASSERT_NE(edited, cable.end());
    EXPECT_EQ(edited->ind, shownNumber);
    EXPECT_EQ(edited - cable.begin(), row);

    // After "Remove electrode", "Create automatically" makes the cable the count box shows.
    grid->setCurrentCell(0, 1);
    t.trigger("N17");
    const int shownCount = t.w.cablePage()->findChild<QSpinBox*>("SpinEdit1")->value();
    EXPECT_EQ(shownCount, 4);
    t.w.cablePage()->createAutomaticAction()->trigger();
    const int nonCable = t.w.cablePage()->findChild<QSpinBox*>("SpinEdit13")->value();
    EXPECT_EQ(t.doc().cableSet.size(), static_cast<size_t>(shownCount + 2 * nonCable));
}

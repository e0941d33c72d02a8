// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/DisplayPanel.h"
#include "gui/DocumentController.h"
#include "gui/display/PseudoSectionView.h"

#include "core/model/Classification.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"
#include "../../support/GuiTestApp.h"

#include "gui/display/GraphPanel.h"
#include "gui/display/GraphSetupDialog.h"

#include "core/app/FileDispatch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QChart>
#include <QChartView>
#include <QMenu>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tesk;
using tesk::gui::DisplayPanel;
using tesk::gui::DocumentController;

namespace {

// Dipole-dipole rows, spacing 1, levels 1 to 3, over 12 electrodes with refX 50; row 0 is
// doubled so that two rows share a plotted point.
Workbench surveyBench()
{
    Workbench wb;
    // Twelve electrodes one unit apart; every row below uses four consecutive or near-consecutive
    // electrodes on this single profile.
    wb.document = test::lineDocument(12, 1.0);
    // The profile's refX of 50 is added to the plotted x, which is why the click test adds 50.0 to
    // PlotX before mapping a point to pixels.
    wb.document.profiles[0].refX = 50.0;
    auto& rows = wb.document.measurements;
    // The bound s + 2 + n < 12 keeps electrode N on the line: n = 1 gives s = 0 ... 8 (9 rows), n
    // = 2 gives 8 rows and n = 3 gives 7, so 24 rows before the copy.
    for (int n = 1; n <= 3; ++n)
        for (int s = 0; s + 2 + n < 12; ++s)
            rows.push_back(test::row(s, s + 1, s + 1 + n, s + 2 + n));
    // Copying the first row to the front makes rows 0 and 1 identical in electrodes, 25 rows in
    // all, so node and point counts in the tests come out one below the row count.
    rows.insert(rows.begin(), rows.front());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Values are set after the copy, so rows 0 and 1 share a position but differ in value:
        // AppRes 100 and 110, returning to 100 every seven rows.
        rows[i][col::AppRes] = 100.0 + 10.0 * static_cast<double>(i % 7);
        // Weight cycles 0, 0.1 ... 0.4 and is zero at rows 0, 5, 10, 15 and 20.
        rows[i][col::Weight] = 0.1 * static_cast<double>(i % 5);
        // Every row gets the same Family value, so one family check box acts on all of them at
        // once.
        rows[i][col::Family] = 3;
        // Each row is placed only after its columns are filled; the click test later reads row 0's
        // PlotX and PseudoDepth as its plotted position.
        PlaceMeasurement(wb.document, static_cast<int>(i));
    }
    return wb;
}

// Tally of what the scheme chart drew: all data points, and those in blue-bordered series, which
// the tests treat as the selected rows.
struct DrawnScheme {
    int points = 0;
    int blue = 0;
};

DrawnScheme drawnScheme(const DisplayPanel& panel)
{
    DrawnScheme out;
    // Walks every series of the scheme chart and counts only measurement points.
    for (QAbstractSeries* s : panel.schemeChart()->chart()->series()) {
        auto* scatter = qobject_cast<QScatterSeries*>(s);
        // Non-scatter series and the ElectrodeMark series, which mark the current row's
        // electrodes, are left out of the count.
        if (!scatter || scatter->objectName() == "ElectrodeMark")
            continue;
        out.points += scatter->count();
        // The border colour belongs to the whole series, so all its points count as blue together;
        // with only row 2 selected the total is 1.
        if (scatter->borderColor() == QColor(Qt::blue))
            out.blue += scatter->count();
    }
    return out;
}

// Widget position of a scheme point given in plot values (label offset included).
QPoint schemePixel(const DisplayPanel& panel, QPointF value)
{
    QChartView* view = panel.schemeChart();
    QChart* chart = view->chart();
    // Maps the value to chart item coordinates against the first series' axes, then to the scene,
    // then to the view's viewport, which is the widget the tests click on.
    return view->mapFromScene(chart->mapToScene(chart->mapToPosition(value, chart->series().front())));
}

} // namespace

TEST(DisplayPanel, PseudoSectionViewWithParameterSwitching)
{
    // Makes sure a QApplication exists before any widget is built.
    test::guiApp();
    Workbench wb = surveyBench();
    DocumentController controller(wb);
    DisplayPanel panel(controller);
    QMenu display;
    // The menu has to be filled before its actions can be found by object name and triggered.
    panel.fillDisplayMenu(&display);
    panel.resize(700, 450);
    panel.show();
    EXPECT_EQ(panel.objectName(), "PseudoSection2d1");
    ASSERT_NE(panel.findChild<QToolButton*>("SpeedButton12"), nullptr);
    ASSERT_NE(panel.findChild<QToolButton*>("SpeedButton5"), nullptr);

    // A single redraw fills the engine and, as checked below, leaves the display's dirty flag
    // cleared.
    panel.redraw();
    // With surveyBench that is 25 rows, so 24 nodes are expected.
    const size_t rows = wb.document.measurements.size();
    auto* view = panel.pseudoSection();
    EXPECT_EQ(view->engine().nodes().size(), rows - 1) << "the doubled row shares a node";
    EXPECT_EQ(view->chart()->title(), "U/MN pseudosection");
    EXPECT_TRUE(view->engine().settings().logScale);
    // SpeedButton4 is the pseudo-section button, checked in the panel's starting view mode.
    EXPECT_TRUE(panel.findChild<QToolButton*>("SpeedButton4")->isChecked());
    EXPECT_FALSE(wb.display.dirty);

    QSignalSpy paramSpy(&panel, &DisplayPanel::displayedParameterChanged);
    // N81 is the fourth entry of the names table below, so triggering it sets parameter index 3.
    auto* qf = display.findChild<QAction*>("N81");
    ASSERT_NE(qf, nullptr);
    EXPECT_EQ(qf->text(), "QF");
    qf->trigger();
    EXPECT_EQ(indexOf(wb.display.parameter), 3);
    EXPECT_EQ(view->chart()->title(), "QF pseudosection");
    EXPECT_FALSE(view->engine().settings().logScale) << "QF is linear";
    EXPECT_TRUE(qf->isChecked());
    // Exactly one displayedParameterChanged per switch.
    EXPECT_EQ(paramSpy.count(), 1);
    // QF is 0 for every fifth row: those rows have a value and are drawn.
    EXPECT_EQ(view->engine().nodes().size(), rows - 1);

    // A user's log choice survives a refresh with the same parameter.
    display.findChild<QAction*>("N80")->trigger();
    // Switching to N80, index 1, brings back the log scale, so the toggle starts from true.
    ASSERT_TRUE(view->engine().settings().logScale);
    view->toggleLogScale();
    ASSERT_FALSE(view->engine().settings().logScale);
    // SpeedButton12 redraws while the parameter is still N80.
    panel.findChild<QToolButton*>("SpeedButton12")->click();
    EXPECT_FALSE(view->engine().settings().logScale);

    // Action object names in parameter order; the loop reads names[p] for every p below
    // ParameterCount, so that count must not exceed these nine names, and each action's data must
    // equal its own index.
    const char* names[] = {"CUI1", "N80", "UI1", "N81", "N82", "UI2", "N83", "N84", "N85"};
    for (int p = 0; p < ParameterCount; ++p) {
        auto* a = display.findChild<QAction*>(names[p]);
        ASSERT_NE(a, nullptr) << names[p];
        EXPECT_EQ(a->data().toInt(), p);
    }
}

TEST(DisplayPanel, SchemeViewPointsAndClicks)
{
    test::guiApp();
    Workbench wb = surveyBench();
    // Row 2 is selected from the start; it is the one blue point counted below.
    wb.document.measurements[2][col::Selected] = 1;
    wb.document.measurements[3][col::Profile] = 1; // another profile: not drawn
    DocumentController controller(wb);
    DisplayPanel panel(controller);
    QMenu display;
    panel.fillDisplayMenu(&display);
    panel.resize(700, 450);
    panel.show();

    // SpeedButton22 is the scheme: it sets viewMode 0, unchecks the pseudo-section button, and the
    // menu's SchemeItem follows.
    panel.findChild<QToolButton*>("SpeedButton22")->click();
    EXPECT_EQ(wb.display.viewMode, 0);
    EXPECT_TRUE(panel.findChild<QToolButton*>("SpeedButton22")->isChecked());
    EXPECT_FALSE(panel.findChild<QToolButton*>("SpeedButton4")->isChecked());
    EXPECT_TRUE(display.findChild<QAction*>("SchemeItem")->isChecked());
    EXPECT_EQ(panel.schemeChart()->chart()->title(), "Data survey");
    EXPECT_FALSE(panel.schemeChart()->chart()->legend()->isVisible());
    const int rows = static_cast<int>(wb.document.measurements.size());
    DrawnScheme drawn = drawnScheme(panel);
    // 25 rows, less row 3 on the other profile, give 24 points; rows 0 and 1 each keep their own
    // point.
    EXPECT_EQ(drawn.points, rows - 1) << "every row of the active profile, coincident ones too";
    EXPECT_EQ(drawn.blue, 1);

    // The parameter changes but the scheme stays.
    display.findChild<QAction*>("N81")->trigger();
    // Only the parameter changes: the view mode stays 0 and the title stays the scheme's.
    EXPECT_EQ(wb.display.viewMode, 0);
    EXPECT_EQ(panel.schemeChart()->chart()->title(), "Data survey");

    QTest::qWait(50); // let the chart lay out its plot area
    QSignalSpy rowSpy(&panel, &DisplayPanel::currentRowRequested);
    QSignalSpy docSpy(&controller, &DocumentController::rowsChanged);
    const MeasurementRow& r0 = wb.document.measurements[0];
    // Row 0's plotted position with the profile's refX of 50 added, which is also row 1's spot.
    const QPoint at = schemePixel(panel, QPointF(r0[col::PlotX] + 50.0, r0[col::PseudoDepth]));
    QWidget* viewport = panel.schemeChart()->viewport();
    // Starting from row 0 makes the first click step to the next row at the same point.
    panel.setCurrentRow(0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    ASSERT_EQ(rowSpy.count(), 1);
    EXPECT_EQ(rowSpy.takeFirst().at(0).toInt(), 1) << "the coincident row after the current one";
    // A second click on the same spot cycles from row 1 back to row 0, the only two rows there.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(rowSpy.takeFirst().at(0).toInt(), 0) << "and back";
    // Left clicks only ask for a row; the document is untouched, so rowsChanged stays silent.
    EXPECT_EQ(docSpy.count(), 0);

    // A right click toggles the selection of row 0, changes the document once and also sends a row
    // request, the one rowSpy still holds below.
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    EXPECT_EQ(docSpy.count(), 1);
    EXPECT_EQ(wb.document.measurements[0][col::Selected], 1);
    EXPECT_EQ(drawnScheme(panel).blue, 2) << "redrawn with the new selection";

    // Far from every point nothing happens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, 2));
    // The click at (2, 2) hits no point and adds no request.
    EXPECT_EQ(rowSpy.count(), 1) << "only the right click's row request";

    // A rectangle drawn with Alt around the doubled point selects both rows.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::AltModifier, at - QPoint(5, 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::AltModifier, at + QPoint(5, 5));
    EXPECT_EQ(docSpy.count(), 2);
    EXPECT_EQ(wb.document.measurements[1][col::Selected], 1);
    EXPECT_EQ(drawnScheme(panel).blue, 3);

    // The current row's electrodes are marked at the top, labelled with their numbers.
    std::vector<QString> marks;
    // Each electrode mark series carries its letter as name and its one-based electrode number as
    // label format, joined here into A1, B2 and so on.
    for (QAbstractSeries* s : panel.schemeChart()->chart()->series())
        if (s->objectName() == "ElectrodeMark")
            marks.push_back(s->name() + static_cast<QScatterSeries*>(s)->pointLabelsFormat());
    // Rows 0 and 1 use electrodes 0 ... 3, shown as 1 ... 4.
    EXPECT_EQ(marks, (std::vector<QString>{"A1", "B2", "M3", "N4"}));

    // Back to the pseudo-section, which the scheme left dirty.
    display.findChild<QAction*>("PseudoSectionItem")->trigger();
    EXPECT_EQ(wb.display.viewMode, 1);
    // The title follows N81, chosen while the scheme was showing.
    EXPECT_EQ(panel.pseudoSection()->chart()->title(), "QF pseudosection");
    // 25 rows, less row 3 on the other profile and less the node shared by rows 0 and 1, give 23
    // nodes.
    EXPECT_EQ(panel.pseudoSection()->engine().nodes().size(), static_cast<size_t>(rows - 2));
}

TEST(DisplayPanel, EmptyDocumentDrawsNothing)
{
    test::guiApp();
    // A default Workbench has no measurements.
    Workbench wb;
    DocumentController controller(wb);
    DisplayPanel panel(controller);
    panel.show();
    panel.redraw();
    EXPECT_TRUE(panel.pseudoSection()->engine().nodes().empty());
    panel.setViewMode(0);
    // Without rows the scheme adds no series at all, electrode marks included.
    EXPECT_TRUE(panel.schemeChart()->chart()->series().isEmpty());
}

namespace {

// Full path of a file under TESK_REALDATA_DIR, or an empty string when the file is missing, which
// callers use to skip.
std::string realFile(const char* relative)
{
    const std::string p = std::string(TESK_REALDATA_DIR) + "/" + relative;
    return std::filesystem::exists(p) ? p : std::string();
}

// Number of legend lines whose box is checked.
int legendChecked(const QListWidget* legend)
{
    int n = 0;
    for (int i = 0; i < legend->count(); ++i)
        n += legend->item(i)->checkState() == Qt::Checked;
    return n;
}

} // namespace

TEST(DisplayPanel, ThreeViewsOfARealFile)
{
    const std::string path = realFile("res2dinv/resipy_res2dinv-dd.dat");
    // Real data is optional; without the folder the test is skipped, not failed.
    if (path.empty())
        GTEST_SKIP() << "no real data folder at " << TESK_REALDATA_DIR;
    test::guiApp();
    Workbench wb;
    wb.document = openDocument(path);
    // Parameter index 1, the index the N80 action carries.
    wb.display.parameter = parameterAt(1);
    DocumentController controller(wb);
    DisplayPanel panel(controller);
    QMenu display;
    panel.fillDisplayMenu(&display);
    // The graphics settings go into a sheet that already has a vertical layout with a trailing
    // stretch; the radio buttons and check boxes below are looked up in it.
    QWidget sheet;
    new QVBoxLayout(&sheet);
    static_cast<QVBoxLayout*>(sheet.layout())->addStretch(1);
    panel.buildGraphicsSettings(&sheet);
    panel.resize(900, 500);
    panel.show();

    panel.findChild<QToolButton*>("SpeedButton22")->click();
    // The threshold of 100 only checks that the file's rows reach each view.
    EXPECT_GT(drawnScheme(panel).points, 100) << "the scheme plots every row";
    panel.findChild<QToolButton*>("SpeedButton4")->click();
    EXPECT_GT(panel.pseudoSection()->engine().nodes().size(), 100u);

    // SpeedButton5 switches to the graph view, viewMode 2.
    panel.findChild<QToolButton*>("SpeedButton5")->click();
    EXPECT_EQ(wb.display.viewMode, 2);
    auto* graphs = panel.graphs();
    ASSERT_TRUE(graphs->isVisible());
    const GraphPlan& plan = graphs->plan();
    EXPECT_EQ(graphs->chart()->chart()->title(), "Apparent resistivity graphics");
    ASSERT_FALSE(plan.main.empty());
    // Totals the points of every main curve.
    size_t points = 0;
    for (const GraphCurve& c : plan.main)
        points += c.points.size();
    EXPECT_GT(points, 100u);
    // One legend line per curve with points, all shown.
    auto* legend = graphs->legend();
    ASSERT_GT(legend->count(), 1);
    EXPECT_EQ(legendChecked(legend), legend->count());

    // Hiding curves from the legend, then the wheel moves the run of visible curves.
    for (int i = 2; i < legend->count(); ++i)
        legend->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(legendChecked(legend), 2);
    graphs->legendWheel(true);
    EXPECT_EQ(legend->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(legend->item(2)->checkState(), Qt::Checked);

    // A tool-tip names the electrodes of the point under the mouse.
    const GraphCurve& first = plan.main[1];
    ASSERT_FALSE(first.points.empty());
    const QPointF px = graphs->chart()->toPixel(first.points[0].x, first.points[0].y);
    EXPECT_TRUE(graphs->tipAt(px.toPoint()).startsWith(" A ")) << graphs->tipAt(px.toPoint()).toStdString();

    // Level graphs by the menu short-cut's item; "Norm" only for the combined types.
    auto* levels = display.findChild<QAction*>("N43");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->shortcut(), QKeySequence("Ctrl+Shift+Q")) << "Ctrl+Q quits";
    levels->trigger();
    // Level graphs are type 0, and RadioButton1 on the sheet follows.
    EXPECT_EQ(wb.display.graphType, 0);
    EXPECT_TRUE(sheet.findChild<QRadioButton*>("RadioButton1")->isChecked());
    // CheckBox20 is the Norm box: disabled for level graphs, enabled once RadioButton3 picks
    // another type.
    EXPECT_FALSE(sheet.findChild<QCheckBox*>("CheckBox20")->isEnabled());
    // One main curve per level of the document.
    EXPECT_EQ(graphs->plan().main.size(), wb.document.levels.size());
    sheet.findChild<QRadioButton*>("RadioButton3")->click();
    EXPECT_TRUE(sheet.findChild<QCheckBox*>("CheckBox20")->isEnabled());

    // "Fix vertical axis" only in the graph view.
    auto* fix = display.findChild<QAction*>("N76");
    ASSERT_NE(fix, nullptr);
    // Enabled states are set when the menu is about to show, so the signal is emitted by hand
    // after each view change.
    emit display.aboutToShow();
    EXPECT_TRUE(fix->isEnabled());
    panel.setViewMode(1);
    emit display.aboutToShow();
    EXPECT_FALSE(fix->isEnabled());
}

TEST(DisplayPanel, FamilyBoxesAndGraphSetupChangeTheDrawing)
{
    test::guiApp();
    Workbench wb = surveyBench();
    DocumentController controller(wb);
    DisplayPanel panel(controller);
    QWidget sheet;
    new QVBoxLayout(&sheet);
    static_cast<QVBoxLayout*>(sheet.layout())->addStretch(1);
    panel.buildGraphicsSettings(&sheet);
    panel.resize(700, 450);
    panel.show();
    // Pseudo-section view, whose node count is the reference for the family boxes.
    panel.setViewMode(1);
    const size_t nodes = panel.pseudoSection()->engine().nodes().size();
    ASSERT_GT(nodes, 0u);
    // Every row is an ABMN row: clearing "ABMN" empties the section.
    auto* abmn = sheet.findChild<QCheckBox*>("CheckBox6");
    ASSERT_NE(abmn, nullptr);
    // Each change is followed by a redraw before the node count is read.
    abmn->setChecked(false);
    panel.redraw();
    EXPECT_EQ(panel.pseudoSection()->engine().nodes().size(), 0u);
    abmn->setChecked(true);
    panel.redraw();
    // Checking the box again restores the same node count.
    EXPECT_EQ(panel.pseudoSection()->engine().nodes().size(), nodes);

    // Classifies the rows before the graph view is drawn.
    classifyMeasurements(wb.document);
    panel.setViewMode(2);
    panel.setGraphType(0);
    panel.redraw();
    // surveyBench has levels 1, 2 and 3, hence three curves.
    ASSERT_EQ(panel.graphs()->plan().main.size(), 3u) << "one curve per level";
    // While a pair's current is set, its measurements are drawn as triangles.
    panel.setEditedSourcePair(0);
    // The triangles are exactly pair 0's rows, and -1 clears them again.
    EXPECT_EQ(panel.graphs()->triangleRows(), sourcePairRows(wb.document, 0));
    EXPECT_FALSE(panel.graphs()->triangleRows().empty());
    panel.setEditedSourcePair(-1);
    EXPECT_TRUE(panel.graphs()->triangleRows().empty());
    // The setup dialog is created as a child of the panel, which is how findChild reaches it.
    panel.openGraphSetup(false);
    auto* setup = panel.findChild<QDialog*>("TsetMG");
    ASSERT_NE(setup, nullptr);
    auto* style = setup->findChild<QComboBox*>("StyleBox");
    style->setCurrentIndex(1); // "Constant": every curve takes the constant colour at once
    EXPECT_EQ(panel.mainGraph().paletteStyle, 1);
    // With the constant style the min colour button hides and the constant colour button shows.
    EXPECT_FALSE(setup->findChild<QPushButton*>("MinColour")->isVisible());
    EXPECT_TRUE(setup->findChild<QPushButton*>("ConstantColour")->isVisible());
    QListWidget* legend = panel.graphs()->legend();
    ASSERT_EQ(legend->count(), 3);
    // Every legend line takes the constant colour, black here.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(legend->item(i)->foreground().color(), QColor(Qt::black));
    // "Options" edits the appearance of every curve.
    auto* setupDialog = static_cast<gui::GraphSetupDialog*>(setup);
    // The options editor is replaced by a function returning a fixed text, so no editor opens and
    // that text becomes the series options.
    setupDialog->setOptionsEditor([](const std::string&) { return std::optional<std::string>("line-width=3 marker=square"); });
    setup->findChild<QPushButton*>("OptionsButton")->click();
    EXPECT_EQ(parseSeriesOptions(panel.mainGraph().seriesOptions).marker, "square");
    // Default brings back the circle marker and palette style 0, and the first curve's legend line
    // is red again.
    setup->findChild<QPushButton*>("DefaultButton")->click();
    EXPECT_EQ(parseSeriesOptions(panel.mainGraph().seriesOptions).marker, "circle");
    EXPECT_EQ(panel.mainGraph().paletteStyle, 0);
    EXPECT_EQ(legend->item(0)->foreground().color(), QColor(Qt::red));
    setup->close();
}

TEST(DisplayPanel, CurveAndColourSettingsGoToTheProgramsSettings)
{
    test::guiApp();
    QTemporaryDir dir;
    const QString file = dir.filePath("teskprotocol.in");
    {
        Workbench wb;
        DocumentController controller(wb);
        DisplayPanel panel(controller);
        // Non-default values, so the reload can only pass if they came from the file.
        panel.mainGraph().paletteStyle = 2;
        panel.mainGraph().lineFixed = true;
        panel.pseudoSection()->engine().settings().levels = 11;
        QSettings store(file, QSettings::IniFormat);
        panel.saveSettings(store);
    }
    QSettings store(file, QSettings::IniFormat);
    // Graph settings go under obsgr_multigraph and the pseudo-section under the key ps1, hence
    // ps1_colorbar.
    EXPECT_TRUE(store.childGroups().contains("obsgr_multigraph"));
    EXPECT_TRUE(store.childGroups().contains("ps1_colorbar"));
    Workbench wb;
    DocumentController controller(wb);
    DisplayPanel panel(controller);
    // A fresh panel takes back all three values.
    panel.loadSettings(store);
    EXPECT_EQ(panel.mainGraph().paletteStyle, 2);
    EXPECT_TRUE(panel.mainGraph().lineFixed);
    EXPECT_EQ(panel.pseudoSection()->engine().settings().levels, 11);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "ShellTestSupport.h"
#include "core/display/GraphView.h"
#include "gui/DocumentController.h"
#include "gui/display/DisplayPanel.h"
#include "gui/display/GraphPanel.h"
#include "gui/display/OppositeSectionsWindow.h"
#include "gui/display/PseudoSectionView.h"
#include "gui/quality/ElectrodeHealthWindow.h"
#include "gui/quality/ErrorWindow.h"

#include "core/app/FileDispatch.h"
#include "core/model/ChangeStep.h"
#include "core/model/MeasurementRow.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <QAction>
#include <QChartView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace tesk;
using tesk::gui::MainWindow;

namespace {

// Three dipole-dipole rows and their reciprocals (source and receiver pairs swapped).
Document reciprocalDocument()
{
    // Ten electrodes 1 m apart; each forward row (k, k+1, k+3, k+4) is followed directly by its
    // reverse, so even indices hold forward rows and odd indices hold reverses.
    Document doc = test::lineDocument(10, 1.0);
    // Observed U/I for each forward/reverse pair; the third pair, 2 against 4, disagrees by a
    // factor of 2, far more than 10/11 or 5/5.1.
    const double ui[3][2] = {{10.0, 11.0}, {5.0, 5.1}, {2.0, 4.0}};
    for (int k = 0; k < 3; ++k) {
        MeasurementRow r = test::row(k, k + 1, k + 3, k + 4);
        r[col::ObservedUI] = ui[k][0];
        // All rows start unselected, so any later selection comes from the action under test.
        r[col::Selected] = 0;
        doc.measurements.push_back(r);
        MeasurementRow back = test::row(k + 3, k + 4, k, k + 1);
        back[col::ObservedUI] = ui[k][1];
        back[col::Selected] = 0;
        doc.measurements.push_back(back);
    }
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

struct Dialogs {
    QStringList messages;
    void attach(MainWindow& w)
    {
        gui::ShellDialogs d;
        // Messages are collected rather than shown, so tests can check their text and print them
        // when an assertion fails.
        d.message = [this](const QString& t) { messages << t; };
        // Every question is answered yes.
        d.question = [](const QString&) { return true; };
        w.setDialogs(d);
    }
};

} // namespace

TEST(QualityActions, ErrorStatisticsInTheErrorWindow)
{
    test::guiApp();
    MainWindow w;
    Dialogs dialogs;
    dialogs.attach(w);
    w.controller()->replaceDocument(reciprocalDocument());

    // N48 opens the error window over the loaded reciprocal pairs.
    w.findChild<QAction*>("N48")->trigger();
    gui::ErrorWindow* errors = w.errorWindow();
    ASSERT_NE(errors, nullptr) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(errors->isVisible());
    EXPECT_EQ(errors->windowTitle(), "Распределение ошибок");
    // Three forward/reverse pairs make three sets, and each set contributes two bars, one per row.
    EXPECT_EQ(errors->statistics().sets.size(), 3u);
    ASSERT_EQ(errors->statistics().bars.size(), 6u) << "one bar per measurement of a set";
    EXPECT_TRUE(errors->title().startsWith("Average error in log(U/I) by 3 records")) << errors->title().toStdString();

    // The line below every bar: every bar counts, and "select above" selects every row.
    errors->chart()->setLine(errors->statistics().bars.front().value * 1e-3);
    // Emitting lineMoved by hand stands in for a user drag, so the window recomputes the count
    // shown in its title.
    emit errors->chart()->lineMoved(errors->chart()->line());
    EXPECT_TRUE(errors->title().endsWith(", 6/6")) << errors->title().toStdString();
    // SpeedButton1 selects the rows whose bars stand above the line, here all six.
    errors->findChild<QToolButton*>("SpeedButton1")->click();
    for (const MeasurementRow& r : w.workbench().document.measurements)
        EXPECT_EQ(r[col::Selected], 1.0);

    // A bar click moves the grid to its measurement.
    QSignalSpy moved(errors, &gui::ErrorWindow::currentRowRequested);
    errors->clickBar(2, Qt::NoModifier);
    ASSERT_EQ(moved.count(), 1);
    // The signal's first argument is the bar's group, the row the grid should move to.
    EXPECT_EQ(moved.front().front().toInt(), errors->statistics().bars[2].group);
    // The display panel marks the electrodes of the bar's set, the clicked row in green.
    const auto& marked = w.displayPanel()->partnerMarks();
    // Two marks, one for each row of the clicked bar's set.
    ASSERT_EQ(marked.size(), 2u);
    const int clicked = errors->statistics().bars[2].group;
    for (const auto& [row, colour] : marked)
        EXPECT_EQ(colour == QColor(Qt::green), row == clicked);
    errors->close();
    // Closing the error window clears the partner marks from the display panel.
    EXPECT_TRUE(w.displayPanel()->partnerMarks().empty());

    // The electrode statistic replaces the bars; without reciprocals the message says so.
    w.findChild<QAction*>("N47")->trigger();
    // N47 switches the open window to the per-electrode statistic.
    EXPECT_EQ(errors->statistics().mode, ErrorStatisticMode::Electrodes);
    Document single = reciprocalDocument();
    // One row leaves no reverse to pair it with.
    single.measurements.resize(1);
    w.controller()->replaceDocument(single);
    dialogs.messages.clear();
    w.findChild<QAction*>("N46")->trigger();
    // With no pairs, N46 reports this single message instead of opening anything.
    EXPECT_EQ(dialogs.messages, QStringList{"No reciprocity measurements"});
}

TEST(QualityActions, AveragingReciprocalsGivesBothRowsTheGeometricMean)
{
    test::guiApp();
    MainWindow w;
    Dialogs dialogs;
    dialogs.attach(w);
    w.controller()->replaceDocument(reciprocalDocument());
    // Averaging pairs forward and reverse rows and reports the average error in a message.
    w.findChild<QAction*>("AverageReciprocalsAction")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Average error,%")) << dialogs.messages[0].toStdString();
    const auto& rows = w.workbench().document.measurements;
    // Both rows of the first pair take the geometric mean of 10 and 11, sqrt(110), about 10.488;
    // the check uses magnitudes only, so the sign a row carries does not matter.
    EXPECT_NEAR(std::fabs(rows[0][col::ObservedUI]), std::sqrt(110.0), 1e-9);
    EXPECT_NEAR(std::fabs(rows[1][col::ObservedUI]), std::sqrt(110.0), 1e-9);
}

TEST(QualityActions, ForwardAndReverseDipolesFillTheOppositeSections)
{
    test::guiApp();
    MainWindow w;
    Dialogs dialogs;
    dialogs.attach(w);
    Document doc = reciprocalDocument();
    // The forward rows are family 3, their reverses family 4, plotted at the same places.
    for (size_t i = 0; i < doc.measurements.size(); ++i)
        doc.measurements[i][col::Family] = i % 2 == 0 ? 3 : 4;
    w.controller()->replaceDocument(doc);
    // The displayed parameter is set before the action, since the sections plot the current
    // parameter.
    w.workbench().display.parameter = parameterAt(2);
    w.findChild<QAction*>("AbmnMnabAction")->trigger();
    gui::OppositeSectionsWindow* sections = w.oppositeSections();
    ASSERT_NE(sections, nullptr);
    EXPECT_TRUE(sections->isVisible());
    EXPECT_EQ(sections->windowTitle(), "ABMN&MNAB");
    // Each panel gets one node per pair: 3 forward rows in the top panel, 3 reverses in the middle
    // one, and their 3 differences in the bottom one.
    EXPECT_EQ(sections->panel(0)->engine().nodes().size(), 3u);
    EXPECT_EQ(sections->panel(1)->engine().nodes().size(), 3u);
    EXPECT_EQ(sections->panel(2)->engine().nodes().size(), 3u) << "a difference wherever both have a node";
    // Each forward row knows its node in the top panel.
    const auto& rows = w.workbench().document.measurements;
    // After the action, rows 0 and 1 hold 1 and 2 in PairedResult2.
    EXPECT_EQ(rows[0][col::PairedResult2], 1.0);
    EXPECT_EQ(rows[1][col::PairedResult2], 2.0);
    EXPECT_GE(rows[0][col::PairedResult1], 1.0);
}

TEST(QualityActions, ElectrodeHealthNamesTheWorstElectrodes)
{
    test::guiApp();
    MainWindow w;
    w.controller()->replaceDocument(reciprocalDocument());
    w.findChild<QAction*>("ElectrodeHealthAction")->trigger();
    gui::ElectrodeHealthWindow* health = w.electrodeHealthWindow();
    ASSERT_NE(health, nullptr);
    EXPECT_TRUE(health->isVisible());
    EXPECT_TRUE(health->health().reciprocalsFound);
    ASSERT_FALSE(health->health().worst.empty());
    EXPECT_TRUE(health->worstText().contains(QString::fromStdString(health->health().worst.front().reason)));
    // The pair 2/4 disagrees most: its electrodes lead the list.
    const int worst = health->health().worst.front().electrode;
    // The worst pair is the third one, rows (2, 3, 5, 6), so the worst electrode must be one of
    // those four.
    EXPECT_TRUE(worst == 2 || worst == 3 || worst == 5 || worst == 6) << worst;
    // Quantity 2 must still list one entry per electrode in the cable set, even though these rows
    // have no grounding resistances to draw.
    health->setQuantity(2); // no grounding resistances in these data: no bars
    EXPECT_EQ(health->health().electrodes.size(), w.workbench().document.cableSet.size());
}

// Every way of selecting rows in a window is a change of the document: the
// project file keeps the selection, so closing asks to save it.
TEST(QualityActions, SelectionsInEveryWindowAreChangesThatClosingAsksToSave)
{
    struct Case {
        const char* name;
        // Each select callback performs one kind of selection on a fully loaded window; a failed
        // ASSERT inside it returns only from the lambda, and the EXPECTs that follow still report
        // the case.
        std::function<void(MainWindow&)> select;
    };
    const Case cases[] = {
        {"error window, Shift+click on a bar",
         [](MainWindow& w) {
             w.findChild<QAction*>("N48")->trigger();
             ASSERT_NE(w.errorWindow(), nullptr);
             w.errorWindow()->clickBar(0, Qt::ShiftModifier);
         }},
        {"opposite sections, right click on a node",
         [](MainWindow& w) {
             w.findChild<QAction*>("AbmnMnabAction")->trigger();
             ASSERT_NE(w.oppositeSections(), nullptr);
             // The final true asks for the right-button variant of the click.
             w.oppositeSections()->clickNode(0, 0, true);
         }},
        {"display panel, Alt+rectangle over the scheme",
         [](MainWindow& w) {
             w.pages()->setCurrentIndex(static_cast<int>(gui::MainPage::Protocol));
             gui::DisplayPanel* panel = w.displayPanel();
             // View mode 0 shows the electrode scheme, which the Alt-drag below selects over.
             panel->setViewMode(0);
             panel->redraw();
             // The short wait lets the redraw lay out the chart before the mouse is driven.
             QTest::qWait(50);
             QWidget* viewport = panel->schemeChart()->viewport();
             // The press and release span the viewport from (2, 2) to 3 px short of the far
             // corner, so the rectangle covers nearly every plotted point.
             QTest::mousePress(viewport, Qt::LeftButton, Qt::AltModifier, QPoint(2, 2));
             QTest::mouseRelease(viewport, Qt::LeftButton, Qt::AltModifier,
                                 QPoint(viewport->width() - 3, viewport->height() - 3));
         }},
        {"graph panel, right click on a point",
         [](MainWindow& w) {
             w.pages()->setCurrentIndex(static_cast<int>(gui::MainPage::Protocol));
             gui::DisplayPanel* panel = w.displayPanel();
             // View mode 2 shows the level graphs.
             panel->setViewMode(2);
             panel->redraw();
             QTest::qWait(50);
             gui::GraphPanel* graphs = panel->graphs();
             const auto& curves = graphs->plan().main;
             // The first curve that has points supplies the click target; toPixel then maps its
             // first data point to viewport pixels.
             const auto drawn = std::find_if(curves.begin(), curves.end(),
                                             [](const GraphCurve& curve) { return !curve.points.empty(); });
             ASSERT_NE(drawn, curves.end());
             const GraphCurve& curve = *drawn;
             const QPointF at = graphs->chart()->toPixel(curve.points[0].x, curve.points[0].y);
             QTest::mousePress(graphs->chart()->viewport(), Qt::RightButton, {}, at.toPoint());
             QTest::mouseRelease(graphs->chart()->viewport(), Qt::RightButton, {}, at.toPoint());
         }},
    };
    for (const Case& c : cases) {
        test::guiApp();
        // A fresh window per case, so the saved state and dialog records from one case never leak
        // into the next.
        MainWindow w;
        test::RecordedDialogs dialogs;
        dialogs.attach(w);
        const bool graphs = std::string_view(c.name).starts_with("graph");
        const std::string real = std::string(TESK_REALDATA_DIR) + "/res2dinv/resipy_res2dinv-dd.dat";
        // The graph case needs the real data file and is skipped when it is not present.
        if (graphs && !std::filesystem::exists(real))
            continue;
        // Level graphs of a real dipole-dipole line; reciprocal pairs for the rest.
        Document doc = graphs ? openDocument(real) : reciprocalDocument();
        finishChange(doc, Change::Document); // classified, as a reader leaves it
        // The opposite sections pair forward rows (family 3) with their reverses (family 4).
        if (std::string_view(c.name).starts_with("opposite"))
            for (size_t i = 0; i < doc.measurements.size(); ++i)
                doc.measurements[i][col::Family] = i % 2 == 0 ? 3 : 4;
        w.controller()->replaceDocument(doc);
        w.workbench().display.parameter = parameterAt(graphs ? 1 : 2);
        // The document is marked saved only after loading and the parameter change, so the only
        // unsaved change can come from the selection.
        w.controller()->markSaved();
        // Shown at a fixed size so the viewports have real dimensions for the pixel positions and
        // rectangles above.
        w.resize(1200, 800);
        w.show();
        ASSERT_FALSE(w.hasUnsavedChanges()) << c.name;

        c.select(w);
        int selected = 0;
        for (const MeasurementRow& r : w.workbench().document.measurements)
            selected += r[col::Selected] == 1.0;
        EXPECT_GT(selected, 0) << c.name;
        EXPECT_TRUE(w.hasUnsavedChanges()) << c.name;
        // "Cancel" in the save question keeps the window open.
        EXPECT_FALSE(w.close()) << c.name;
        // Exactly one save question is asked per close attempt that meets unsaved changes.
        EXPECT_EQ(dialogs.questions.size(), 1) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        // Button 1 discards the changes, so the second close succeeds.
        dialogs.chosenButton = 1; // "Discard"
        EXPECT_TRUE(w.close()) << c.name;
    }
}

// The threshold line starts where "Select above the line" selects something,
// and the open window follows the document through averaging and undo.
TEST(QualityActions, ErrorWindowStartsAtTheMeanBarAndFollowsUndo)
{
    test::guiApp();
    MainWindow w;
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    w.controller()->replaceDocument(reciprocalDocument());
    w.findChild<QAction*>("N48")->trigger();
    gui::ErrorWindow* errors = w.errorWindow();
    ASSERT_NE(errors, nullptr);
    const auto& bars = errors->statistics().bars;
    double mean = 0;
    for (const ErrorBar& b : bars)
        mean += b.value / static_cast<double>(bars.size());
    EXPECT_NEAR(errors->chart()->line(), mean, 1e-12);

    errors->findChild<QToolButton*>("SpeedButton1")->click();
    int selected = 0;
    for (const MeasurementRow& r : w.workbench().document.measurements)
        selected += r[col::Selected] == 1.0;
    EXPECT_GT(selected, 0) << "some bar stands above the line";
    // Starting the line at the mean splits the six bars: the 2/4 pair stands above it, the close
    // pairs below.
    EXPECT_LT(selected, 6) << "and some below";

    const QString before = errors->title();
    w.findChild<QAction*>("AverageReciprocalsAction")->trigger();
    // Averaging makes each pair agree, so the statistics and the title change while the window
    // stays open.
    EXPECT_NE(errors->title(), before) << "averaged pairs agree: the window shows it";
    w.findChild<QAction*>("N49")->trigger();
    // N49 restores the document, and the open window recomputes back to its previous title.
    EXPECT_EQ(errors->title(), before) << "undo brings the pairs and the window back";
}

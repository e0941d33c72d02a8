// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/DecayWindow.h"
#include "core/app/Workbench.h"
#include "gui/DocumentController.h"
#include "gui/app/MainWindow.h"
#include "gui/protocol/ProtocolGridView.h"

#include "core/model/MeasurementRow.h"
#include "core/numeric/NoValue.h"

#include "../../support/DocumentFixtures.h"
#include "../../support/GuiTestApp.h"

#include <QChartView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tesk;
using tesk::gui::DecayWindow;

namespace {

// Three rows with five windows each; the second window of row 0 is empty.
Document decayDocument()
{
    Document doc = test::lineDocument(8, 1.0);
    doc.ipWindows = {{1, 2}, {2, 4}, {4, 8}, {8, 16}, {16, 32}};
    for (int k = 0; k < 3; ++k) {
        MeasurementRow r = test::row(k, k + 1, k + 2, k + 3);
        r[col::ObservedUI] = 10.0;
        for (int w = 0; w < 5; ++w)
            r[col::IpFirst + w] = 12.0 - 2.0 * w + k;
        r[col::Chargeability] = 8.0;
        doc.measurements.push_back(r);
    }
    doc.measurements[0][col::IpFirst + 1] = NoValue;
    return doc;
}

} // namespace

TEST(DecayWindow, ShowsStepsAndDeletesWindows)
{
    test::guiApp();
    Workbench wb;
    Document& doc = wb.document;
    doc = decayDocument();
    tesk::gui::DocumentController controller(wb);
    DecayWindow w(controller, Language::English);
    w.showDecay(0);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "IP decay, record 1");
    ASSERT_EQ(w.plot().points.size(), 4u) << "the empty window is not plotted";
    EXPECT_FALSE(w.findChild<QLabel*>("DecayLabel")->text().isEmpty());

    // "В" plots the decay as voltages: a tenth of the percentages here (U/I = 10, no current).
    const double percent = w.plot().points[0].value;
    w.findChild<QToolButton*>("SpeedButton30")->click();
    EXPECT_TRUE(w.volts());
    EXPECT_NEAR(w.plot().points[0].value, percent * 10.0 / 100.0, 1e-12);
    w.findChild<QToolButton*>("SpeedButton29")->click();
    EXPECT_FALSE(w.volts());

    // Ctrl + right click on the third plotted point deletes the fourth window column.
    QSignalSpy changed(&controller, &tesk::gui::DocumentController::rowsChanged);
    w.resize(600, 400);
    QApplication::processEvents();
    const QPoint third = w.pointPixel(2);
    QTest::mousePress(w.chartView()->viewport(), Qt::RightButton, Qt::ControlModifier, third);
    EXPECT_EQ(doc.measurements[0][col::IpFirst + 3], NoValue);
    EXPECT_NE(doc.measurements[0][col::IpFirst + 2], NoValue);
    EXPECT_EQ(w.plot().points.size(), 3u);
    EXPECT_EQ(changed.count(), 1);

    // The wheel asks the grid to move; a double click asks to toggle the selection.
    QSignalSpy step(&w, &DecayWindow::stepRequested);
    QSignalSpy toggle(&w, &DecayWindow::toggleSelectionRequested);
    QWheelEvent wheel(QPointF(50, 50), w.chartView()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.chartView()->viewport(), &wheel);
    ASSERT_EQ(step.count(), 1);
    EXPECT_EQ(step.front().front().toInt(), 1);
    QTest::mouseDClick(w.chartView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(toggle.count(), 1);
}

TEST(DecayWindow, MainWindowFollowsTheGridAndTheWheel)
{
    test::guiApp();
    gui::MainWindow main;
    main.controller()->replaceDocument(decayDocument());
    // A double click on the grid's "ha,%" column opens the window for that row.
    auto* grid = main.findChild<gui::ProtocolGridView*>();
    ASSERT_NE(grid, nullptr);
    emit grid->decayRequested(2);
    ASSERT_NE(main.decayWindow(), nullptr) << "the data carry IP windows: the selector is enabled";
    EXPECT_EQ(main.decayWindow()->decayRow(), 2);
    main.showDecay(0);
    DecayWindow* w = main.decayWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->decayRow(), 0);
    // The wheel moves the grid one line down, and the window follows it.
    emit w->stepRequested(1);
    EXPECT_EQ(w->decayRow(), 1);
    EXPECT_EQ(w->windowTitle(), "IP decay, record 2");
    const auto flag = [&] { return std::llround(main.workbench().document.measurements[1][col::Selected]) & 0x7f; };
    const long long before = flag();
    emit w->toggleSelectionRequested();
    EXPECT_EQ(flag(), before ^ 1);
    // "N" changes the row and keeps it consistent with its windows.
    w->removeOffset();
    EXPECT_TRUE(hasValue(main.workbench().document.measurements[1][col::Chargeability]));
}

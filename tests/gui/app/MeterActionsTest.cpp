// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "ShellTestSupport.h"
#include "gui/DocumentController.h"
#include "gui/instruments/ElectrodeResistanceWindow.h"
#include "gui/instruments/MeterPage.h"

#include "core/model/ChangeStep.h"

#include "../../support/DocumentFixtures.h"

#include <QAction>
#include <QAreaSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;
using tesk::gui::MainWindow;

namespace {

// Dipole-dipole rows over 24 electrodes 5 m apart; every other row selected.
Document protocol()
{
    // Builds the four dipole-dipole spacings n = 1 to 4; the bound a + 3 + n <= 23 gives 20, 19,
    // 18 and 17 rows, 74 in all.
    Document doc = test::lineDocument(24, 5.0);
    for (int n = 1; n <= 4; ++n)
        for (int a = 0; a + 3 + n <= 23; ++a) {
            MeasurementRow r = test::row(a, a + 1, a + 1 + n, a + 2 + n);
            // Selection alternates with the count of rows already in the document, so successive
            // rows flip between selected and unselected.
            r[col::Selected] = (doc.measurements.size() % 2 == 0) ? 1 : 0;
            r[col::Current] = 1;
            doc.measurements.push_back(r);
        }
    finishChange(doc, Change::Document);
    return doc;
}

struct PlwWindow {
    // The comma expression runs test::guiApp() before w is built, because members are initialised
    // in declaration order and the window needs the application object.
    bool app = (test::guiApp(), true);
    MainWindow w{gui::ShellOptions{Edition::Plw, {}}};
    test::RecordedDialogs dialogs;
    explicit PlwWindow(Document doc)
    {
        dialogs.attach(w);
        // The switching type is applied first, so the currents table copied from the workbench
        // below is the one this switching type set up.
        w.applySwitchingType(indexOf(SwitchingType::Universal));
        // Without this, replaceDocument would install the table that came with the line fixture in
        // place of the window's own.
        doc.currentsTable = w.workbench().document.currentsTable;
        w.controller()->replaceDocument(std::move(doc));
    }
    Document& doc() { return w.workbench().document; }
};

} // namespace

TEST(MeterActions, RunMeasuresTheSelectedRowsOffTheWindowThread)
{
    PlwWindow t(protocol());
    gui::MeterPage* page = t.w.meterPage();
    ASSERT_NE(page, nullptr);
    // With no noise, the simulated readings are exact enough for the 1e-6 check on the apparent
    // resistance further down.
    page->simulatedEarth().noise = 0;
    ASSERT_GT(page->connectDevice(), 0);
    // A copy taken before the run, so each row's original selection can be compared after the
    // worker has changed the document.
    const Document before = t.doc();
    // Returns true when a run starts; while it runs, the button text switches to the stop label.
    ASSERT_TRUE(page->startOrStop());
    EXPECT_EQ(page->runButton()->text(), QString::fromUtf8("Стоп"));
    // The run finishes off the window thread, so the test polls running() for up to 20 s instead
    // of blocking.
    QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 20000);
    QTest::qWait(50); // the queued row updates
    EXPECT_EQ(page->runButton()->text(), QString::fromUtf8("Запуск"));
    int measured = 0;
    for (size_t i = 0; i < before.measurements.size(); ++i) {
        const MeasurementRow& r = t.doc().measurements[i];
        if (before.measurements[i][col::Selected] == 1) {
            ++measured;
            // A measured row is deselected, so a later run skips it.
            EXPECT_EQ(r[col::Selected], 0) << i;
            ASSERT_TRUE(hasValue(r[col::AppRes])) << i;
            EXPECT_NEAR(std::fabs(r[col::AppRes]), 100, 1e-6) << "K end to end, row " << i;
        } else {
            EXPECT_TRUE(isNoValue(r[col::Voltage])) << "unselected row " << i << " stays";
        }
    }
    EXPECT_EQ(page->lastRun().rowsMeasured, measured);
    EXPECT_TRUE(t.w.findChild<QLabel*>("StatusPanel2")->text().startsWith(QString::fromUtf8("Время ")));
}

TEST(MeterActions, StopLeavesWholeRowsOnly)
{
    PlwWindow t(protocol());
    gui::MeterPage* page = t.w.meterPage();
    // A 20 ms delay per reading keeps the run going long enough for the 70 ms wait below to stop
    // it part way.
    page->simulatedEarth().latencyMicroseconds = 20000;
    const Document before = t.doc();
    ASSERT_TRUE(page->startOrStop());
    QTest::qWait(70);
    page->runButton()->click(); // "Стоп"
    QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 20000);
    QTest::qWait(50);
    int measured = 0, selected = 0;
    for (size_t i = 0; i < before.measurements.size(); ++i) {
        const MeasurementRow& r = t.doc().measurements[i];
        selected += before.measurements[i][col::Selected] == 1;
        // A row counts as measured only if it has a voltage; each such row must also carry the
        // derived columns, which shows a stop never leaves a half-filled row.
        if (hasValue(r[col::Voltage])) {
            ++measured;
            EXPECT_EQ(r[col::Selected], 0);
            EXPECT_TRUE(hasValue(r[col::ObservedUI]));
            EXPECT_TRUE(hasValue(r[col::MeterValue]));
        } else {
            EXPECT_EQ(r[col::Selected], before.measurements[i][col::Selected]);
        }
    }
    EXPECT_GT(measured, 0);
    // Roughly half of the 74 rows start selected, so an early stop must measure fewer than that.
    EXPECT_LT(measured, selected) << "stopped before the end";
    EXPECT_EQ(measured, page->lastRun().rowsMeasured);
}

TEST(MeterActions, ElectrodeResistancesOnlyInThePlwEdition)
{
    PlwWindow t(protocol());
    for (MeasurementRow& r : t.doc().measurements)
        r[col::MeterValue] = 2000;
    t.w.findChild<QAction*>("N98")->trigger();
    gui::ElectrodeResistanceWindow* window = t.w.electrodeResistanceWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // bars(0) holds every electrode, since all rows were given a meter value of 2000; bars(2)
    // stays empty.
    EXPECT_GT(window->bars(0)->upperSeries()->count(), 0) << "2000 ohm bars are black";
    EXPECT_EQ(window->bars(2)->upperSeries()->count(), 0);
    window->close();

    // Calls guiApp again before building the second window, which needs the application object.
    test::guiApp();
    MainWindow standard;
    standard.controller()->replaceDocument(protocol());
    // A window built with the default options refuses the electrode resistance view and returns
    // false.
    EXPECT_FALSE(standard.showElectrodeResistances());
}

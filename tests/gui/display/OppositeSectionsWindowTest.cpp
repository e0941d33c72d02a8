// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/OppositeSectionsWindow.h"
#include "core/app/Workbench.h"
#include "gui/DocumentController.h"
#include "gui/display/PseudoSectionView.h"

#include "core/model/MeasurementRow.h"

#include "../../support/DocumentFixtures.h"
#include "../../support/GuiTestApp.h"

#include <QChart>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSplitter>

#include <gtest/gtest.h>

using namespace tesk;

TEST(OppositeSectionsWindow, ThreePanelsAndTheNodeClickRule)
{
    test::guiApp();
    Workbench wb;
    Document& doc = wb.document;
    // Eight electrodes; the three rows use consecutive electrodes and all point at the same node.
    doc = test::lineDocument(8);
    for (int i = 0; i < 3; ++i) {
        MeasurementRow r = test::row(i, i + 1, i + 2, i + 3);
        r[col::PairedResult1] = 2; // node 1 of the top panel
        r[col::PairedResult2] = 1;
        // Rows start unselected so the selection below shows.
        r[col::Selected] = 0;
        doc.measurements.push_back(r);
    }
    gui::DocumentController controller(wb);
    gui::OppositeSectionsWindow w(controller);
    EXPECT_EQ(w.windowTitle(), "Встречные псевдоразрезы");
    // The three panels are the splitter's widgets in order.
    ASSERT_EQ(w.splitter()->count(), 3);
    EXPECT_EQ(w.splitter()->widget(0), w.panel(0));
    EXPECT_EQ(w.splitter()->widget(2), w.panel(2));
    // Top panel nodes at (0, 1), (2, 2) and (4, 3); node 1 is (2, 2), where the ring is checked.
    for (int i = 0; i < 3; ++i)
        w.panel(0)->AddNode(i * 2.0, 1.0 + i, 10.0 + i);
    w.panel(0)->Rebuild(true);

    QSignalSpy moved(&w, &gui::OppositeSectionsWindow::currentRowRequested);
    QSignalSpy changed(&controller, &gui::DocumentController::rowsChanged);
    // Plain clicks on node 1 request a row: the first click its first row, the second the next
    // one.
    w.clickNode(0, 1, false);
    w.clickNode(0, 1, false);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved[0].front().toInt(), 0);
    EXPECT_EQ(moved[1].front().toInt(), 1) << "a second click steps to the node's next row";
    // The clicked node is ringed in the top panel.
    QScatterSeries* ring = nullptr;
    for (QAbstractSeries* s : w.panel(0)->chart()->series())
        if (s->objectName() == "NodeHighlight")
            ring = static_cast<QScatterSeries*>(s);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->count(), 1);
    EXPECT_EQ(ring->at(0), QPointF(2.0, 2.0));
    // A click with the last argument true selects row 0 and changes the document once.
    w.clickNode(0, 1, true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(doc.measurements[0][col::Selected], 1.0);
}

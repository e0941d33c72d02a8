// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/cableset/CablePage.h"
#include "gui/DocumentController.h"

#include "gui/app/MainWindow.h"

#include "core/cableset/CableSet.h"
#include "gui/cableset/CableChartView.h"
#include "gui/cableset/ProfileSelector.h"

#include "../../support/DocumentFixtures.h"

#include <QAction>
#include "../../support/GuiTestApp.h"

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gui;

namespace {

// Each test calls this first so the shared GUI application exists before any widget is made.
QApplication& app() { return test::guiApp(); }

// Points of the chart's series by series name ("blue circle", "red triangle" ...).
std::map<QString, QList<QPointF>> chartPoints(CableChartView* view)
{
    std::map<QString, QList<QPointF>> out;
    // Every series is cast to QScatterSeries, so the chart must hold only scatter series; two
    // series with one name would keep only the later one's points.
    for (QAbstractSeries* s : view->chart()->series())
        out[s->name()] = static_cast<QScatterSeries*>(s)->points();
    return out;
}

// The cell must already hold an item; a missing one would be dereferenced as null.
QString cell(QTableWidget* grid, int row, CableColumn c) { return grid->item(row, static_cast<int>(c))->text(); }

// A page with its profile selector and recorded dialogs.
struct Fixture {
    // Declaration order matters: the controller takes the workbench and both widgets take the
    // controller by reference, so each must be built after what it uses.
    Workbench wb;
    DocumentController controller{wb};
    CablePage page{controller};
    ProfileSelector selector{controller};
    QStringList messages;
    QStringList questions;
    // Returned by the text prompt; tests set it before an action that asks, e.g. "3" for the
    // fill-down increment.
    QString answer = "0";

    Fixture()
    {
        page.setProfileSelector(&selector);
        // The three callbacks record a message, record a text prompt as "question [default]" and
        // return answer, and record a yes/no question and always answer yes.
        page.setDialogs({[this](const QString& m) { messages << m; },
                         [this](const QString& q, const QString& def) -> std::optional<QString> {
                             questions << q + " [" + def + "]";
                             return answer;
                         },
                         [this](const QString& q) {
                             questions << q;
                             return true;
                         }});
        // Size and show give the grid and chart real geometry, which visualItemRect and
        // pointPosition need; processEvents lets the layout settle.
        page.resize(1000, 600);
        page.show();
        QApplication::processEvents();
    }
    // Looks a child up by object name and returns null when there is none.
    template <class W> W* find(const char* name) { return page.findChild<W*>(name); }
};

} // namespace

TEST(CablePage, CreateEditAndFillDownThroughTheControls)
{
    app();
    Fixture f;
    QSignalSpy changed(&f.controller, &DocumentController::cableChanged);
    QSignalSpy protocolName(&f.page, &CablePage::protocolNameChanged);
    auto* grid = f.find<QTableWidget>("AdvStringGrid3");
    auto* chart = f.find<CableChartView>("Chart1");
    ASSERT_TRUE(grid && chart);
    EXPECT_FALSE(f.find<QComboBox>("ComboBox1")->isEnabled());
    EXPECT_EQ(f.find<QComboBox>("ComboBox1")->currentText(), "Land 2D");

    // Six cable electrodes; with one source electrode at each end (the two triangles) the set gets
    // 8 rows.
    f.find<QSpinBox>("SpinEdit1")->setValue(6);
    f.find<QSpinBox>("SpinEdit13")->setValue(1);
    auto* spacing = f.find<QLineEdit>("Edit1");
    spacing->selectAll();
    // selectAll before typing replaces the spacing text with "2" instead of appending to it.
    QTest::keyClicks(spacing, "2");
    f.find<QToolButton>("SpeedButton18")->click();

    ASSERT_EQ(f.wb.document.cableSet.size(), 8u);
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_TRUE(grid->isColumnHidden(static_cast<int>(CableColumn::Y)));
    // Rows step by the spacing 2 from -2: -2, 0, 2 ... 12 for rows 0 to 7.
    EXPECT_EQ(cell(grid, 0, CableColumn::X), "-2");
    EXPECT_EQ(cell(grid, 7, CableColumn::X), "12");
    EXPECT_EQ(cell(grid, 0, CableColumn::Ind), "0");
    EXPECT_EQ(grid->item(0, static_cast<int>(CableColumn::Ext))->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(1, static_cast<int>(CableColumn::Ext))->checkState(), Qt::Unchecked);
    ASSERT_EQ(f.wb.document.profiles.size(), 1u);
    EXPECT_TRUE(f.messages.isEmpty());
    ASSERT_FALSE(protocolName.isEmpty());
    EXPECT_EQ(protocolName.last().at(0).toString(), "6_2_3.txt");
    EXPECT_GE(changed.count(), 1);

    // The grid's current row (electrode 0, a non-cable source) is drawn red.
    auto points = chartPoints(chart);
    EXPECT_EQ(points["red triangle"], QList<QPointF>({{-2, 0}}));
    EXPECT_EQ(points["blue triangle"], QList<QPointF>({{12, 0}}));
    EXPECT_EQ(points["blue circle"].size(), 6);

    // Cell edits: an accepted position, a rejected number, an "ext" box.
    grid->item(3, static_cast<int>(CableColumn::X))->setText("3,5");
    EXPECT_EQ(f.wb.document.cableSet[3].x, 3.5);
    EXPECT_EQ(cell(grid, 3, CableColumn::X), "3.50");
    // A non-integer index is refused: the model keeps 3 and the cell text is put back.
    grid->item(3, static_cast<int>(CableColumn::Ind))->setText("2.5");
    EXPECT_EQ(f.wb.document.cableSet[3].ind, 3);
    EXPECT_EQ(cell(grid, 3, CableColumn::Ind), "3") << "rejected text replaced";
    // Marking row 2 "ext" turns it into a source: the blue triangles become two (x 2 and 12, row 0
    // being red), and the protocol name changes from 6_2_3.txt to 5_3_3.txt.
    grid->item(2, static_cast<int>(CableColumn::Ext))->setCheckState(Qt::Checked);
    EXPECT_EQ(f.wb.document.cableSet[2].ext, 1);
    EXPECT_EQ(protocolName.last().at(0).toString(), "5_3_3.txt");
    EXPECT_EQ(chartPoints(chart)["blue triangle"].size(), 2);

    // Right click on "X" of row 4 (a real context-menu event): fill down by 3.
    f.answer = "3";
    const QRect r = grid->visualItemRect(grid->item(4, static_cast<int>(CableColumn::X)));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, r.center(), grid->viewport()->mapToGlobal(r.center()));
    // The event goes to the viewport, where the grid receives real right clicks.
    QApplication::sendEvent(grid->viewport(), &menu);
    ASSERT_EQ(f.questions.size(), 1);
    EXPECT_EQ(f.questions[0], "Select increment for next rows [2]");
    // Fill-down starts from the row above: 3.5 + 3 = 6.5 for row 4, then 9.5, 12.5 and 15.5 for
    // row 7.
    EXPECT_EQ(f.wb.document.cableSet[4].x, 6.5);
    EXPECT_EQ(f.wb.document.cableSet[7].x, 15.5);
    EXPECT_EQ(cell(grid, 7, CableColumn::X), "15.50");
    EXPECT_EQ(f.find<QSpinBox>("SpinEdit1")->value(), 8) << "set to the number of electrodes";
    EXPECT_TRUE(chartPoints(chart)["blue triangle"].contains(QPointF(15.5, 0)));

    // Header of "ind": renumber the cable electrodes; a repeated number turns red.
    f.page.gridRightClick(-1, CableColumn::Ind, false);
    EXPECT_EQ(cell(grid, 1, CableColumn::Ind), "1");
    EXPECT_EQ(cell(grid, 2, CableColumn::Ind), "2") << "a non-cable electrode keeps its number";
    EXPECT_EQ(cell(grid, 3, CableColumn::Ind), "2");
    EXPECT_EQ(cell(grid, 6, CableColumn::Ind), "5");
    grid->item(4, static_cast<int>(CableColumn::Ind))->setText("1");
    // Column 1 is taken here to be "ind"; row 4 now repeats row 1's number 1 and only the later
    // row is marked.
    EXPECT_EQ(grid->item(4, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(grid->item(1, 1)->foreground().color(), QColor(Qt::red)) << "the first of the two stays";

    // Spacing 2 -> 1 with the Return key halves every step.
    QFocusEvent focus(QEvent::FocusIn);
    // A focus-in first, as when the user enters the field, then the new value is committed with
    // Return.
    QApplication::sendEvent(spacing, &focus);
    spacing->selectAll();
    QTest::keyClicks(spacing, "1");
    QTest::keyClick(spacing, Qt::Key_Return);
    // Positions scale about the first electrode by new/old spacing: -2 + (15.5 + 2) / 2 = 6.75.
    EXPECT_EQ(f.wb.document.cableSet[7].x, -2 + (15.5 + 2) / 2);
    EXPECT_EQ(spacing->text(), "1");
}

TEST(CablePage, ChartClicksCursorAndSetProfile)
{
    app();
    Fixture f;
    f.find<QSpinBox>("SpinEdit1")->setValue(5);
    f.page.createAutomaticAction()->trigger();
    auto* chart = f.find<CableChartView>("Chart1");
    auto* grid = f.find<QTableWidget>("AdvStringGrid3");
    QApplication::processEvents();

    // With five electrodes, x here is 5 times the index, so point 3 lies at 15; clicking it makes
    // row 3 current and red.
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->pointPosition(3));
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(chartPoints(chart)["red circle"], QList<QPointF>({{15, 0}}));

    // The grid's current measurement rings its electrodes, also after the chart is redrawn.
    f.wb.document.measurements.push_back(test::row(-1, 1, 2, 4));
    f.page.showMeasurement(0);
    EXPECT_EQ(chart->markSeries(true)->points(), QList<QPointF>({{5, 0}}));
    EXPECT_EQ(chart->markSeries(false)->points(), QList<QPointF>({{10, 0}, {20, 0}}));
    f.page.refresh();
    EXPECT_EQ(chart->markSeries(false)->points(), QList<QPointF>({{10, 0}, {20, 0}}));
    f.page.showMeasurement(-1);
    EXPECT_TRUE(chart->markSeries(true)->points().isEmpty());
    // Measurements are cleared so the profile step below is not affected by this row.
    f.wb.document.measurements.clear();

    QSignalSpy changed(&f.controller, &DocumentController::cableChanged);
    // A right click toggles electrode 1 off the profile, draws it as a black cross and signals
    // once.
    QTest::mouseClick(chart->viewport(), Qt::RightButton, {}, chart->pointPosition(1));
    EXPECT_EQ(f.wb.document.cableSet[1].onProfile, 0);
    EXPECT_EQ(chartPoints(chart)["black cross"], QList<QPointF>({{5, 0}}));
    EXPECT_EQ(changed.count(), 1);

    QSignalSpy cursor(&f.page, &CablePage::cursorPositionChanged);
    QMouseEvent move(QEvent::MouseMove, QPointF(chart->pointPosition(2)), chart->viewport()->mapToGlobal(QPointF(chart->pointPosition(2))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart->viewport(), &move);
    ASSERT_EQ(cursor.count(), 1);
    // The cursor position comes as "x y"; the point at index 2 lies near x 10, y 0, within the 0.3
    // tolerance.
    const QStringList xy = cursor.last().at(0).toString().split(' ');
    ASSERT_EQ(xy.size(), 2);
    EXPECT_NEAR(xy[0].toDouble(), 10, 0.3);
    EXPECT_NEAR(xy[1].toDouble(), 0, 0.3);

    // Clicks are ignored while the protocol page shows the chart.
    f.page.setChartClicksEnabled(false);
    QTest::mouseClick(chart->viewport(), Qt::RightButton, {}, chart->pointPosition(2));
    EXPECT_EQ(f.wb.document.cableSet[2].onProfile, 1);

    f.page.setProfileAction()->trigger();
    ASSERT_EQ(f.wb.document.profiles.size(), 1u);
    // Electrode 1 was taken off by the right click, so the profile holds 0, 2, 3 and 4.
    EXPECT_EQ(f.wb.document.profiles[0].electrodes, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(CablePage, ProfileMessagesAndThe3DSurvey)
{
    app();
    Fixture f;
    f.page.setProfile();
    f.wb.language = Language::Russian;
    // With no cable set, setProfile only reports, in the current language each time.
    f.page.setProfile();
    EXPECT_EQ(f.messages, QStringList({"First create a cable set", "Создайте сначала косу"}));

    // Land 3D: the "Y" column shows and no electrode is on the new profile.
    f.messages.clear();
    f.wb.language = Language::English;
    f.wb.document.surveyType = SurveyType::Land3D;
    f.page.refresh();
    // In Land 3D the new set places no electrode on the profile; 23 crosses plus the red current
    // electrode make 24.
    f.page.createAutomatic();
    auto* grid = f.find<QTableWidget>("AdvStringGrid3");
    EXPECT_FALSE(grid->isColumnHidden(static_cast<int>(CableColumn::Y)));
    EXPECT_TRUE(grid->item(0, static_cast<int>(CableColumn::Y))->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(f.messages, QStringList({"Create a profile"}));
    EXPECT_EQ(chartPoints(f.find<CableChartView>("Chart1"))["black cross"].size(), 23) << "one is the red current";
}

TEST(ProfileSelector, VisibilityAndBlueColour)
{
    app();
    Fixture f;
    auto* combo = f.selector.findChild<QComboBox*>("ComboBox8");
    auto* image = f.selector.findChild<QWidget*>("Image1");
    ASSERT_TRUE(combo && image);
    EXPECT_TRUE(combo->isHidden());

    // The fixture document has one profile; adding a second makes the selector show with two
    // entries.
    f.wb.document = test::lineDocument(6, 5.0);
    apr second;
    second.electrodes = {3, 4, 5};
    f.wb.document.profiles.push_back(second);
    // The only measurement uses electrodes 0 to 2, so profile 1 has a row and is not blue.
    f.wb.document.measurements.push_back(test::row(0, 1, 2, -1));
    f.page.refresh();
    EXPECT_FALSE(combo->isHidden());
    EXPECT_FALSE(image->isHidden());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_FALSE(f.selector.isBlue());

    QSignalSpy changed(&f.controller, &DocumentController::cableChanged);
    // Choosing profile 2, which has no row, turns the combo blue, makes it active and resets
    // onProfile: electrode 0 off, electrode 4 on.
    combo->setCurrentIndex(1);
    EXPECT_TRUE(f.selector.isBlue()) << "no row on profile 2";
    EXPECT_EQ(combo->palette().color(QPalette::Button), QColor(Qt::blue));
    EXPECT_EQ(f.wb.document.activeProfile, 1);
    EXPECT_EQ(f.wb.document.cableSet[0].onProfile, 0);
    EXPECT_EQ(f.wb.document.cableSet[4].onProfile, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(chartPoints(f.find<CableChartView>("Chart1"))["black cross"].size(), 2);

    combo->setCurrentIndex(0);
    EXPECT_FALSE(f.selector.isBlue());
    EXPECT_NE(combo->palette().color(QPalette::Button), QColor(Qt::blue));
}

TEST(CablePage, InTheMainWindow)
{
    app();
    MainWindow w;
    QStringList messages;
    gui::ShellDialogs dialogs;
    dialogs.message = [&](const QString& t) { messages << t; };
    dialogs.question = [](const QString&) { return true; };
    w.setDialogs(dialogs);
    auto* page = w.pageContainer(MainPage::CableSet)->findChild<CablePage*>("CablePage");
    ASSERT_TRUE(page);
    // Inside the main window the profile selector sits in the main toolbar, not on the page.
    ASSERT_TRUE(w.mainToolBar()->findChild<QComboBox*>("ComboBox8"));
    QMenu* menu = w.menu(MainMenu::CableSet);
    QAction* create = w.findChild<QAction*>("N18");
    ASSERT_TRUE(create && menu->actions().contains(create));
    ASSERT_TRUE(menu->actions().contains(w.findChild<QAction*>("N19")));

    create->trigger();
    // The default automatic set has 24 electrodes, as the status bar and the protocol name
    // "24_0_3.txt" show.
    EXPECT_EQ(w.findChild<QLabel*>("StatusPanel0")->text(), "electrodes : 24/24 measurements : 0/0");
    EXPECT_EQ(w.findChild<QLineEdit*>("Edit9")->text(), "24_0_3.txt");

    w.workbench().document.cableSet.clear();
    // With the cable set cleared, N19 reaches the same "create first" message through the window's
    // dialogs.
    w.findChild<QAction*>("N19")->trigger();
    EXPECT_EQ(messages, QStringList({"First create a cable set"}));
}

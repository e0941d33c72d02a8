// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/ProtocolGridView.h"
#include "gui/DocumentController.h"

#include "core/cableset/CableSet.h"
#include "core/numeric/NoValue.h"
#include "core/protocol/Currents.h"
#include "core/protocol/ProtocolGrid.h"
#include "core/numeric/NumberText.h"
#include "gui/protocol/CurrentDialogs.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ShellStartup.h"
#include "gui/cableset/ProfileSelector.h"
#include "gui/display/DisplayPanel.h"

#include "../../support/GuiTestApp.h"
#include "../../support/PlannedCable.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolTip>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace tesk;
using namespace tesk::gui;

using tesk::test::makeCable;

namespace {

// A 24-electrode cable, a dipole-dipole generator and the grid, shown.
struct Fixture {
    // Exercises the protocol grid view against a live document. Its actions create, append, sort,
    // mirror and merge measurement rows in the workbench document, and its model shows those rows,
    // checks edits and reports refusals. The Fixture wires the view to a DocumentController and to
    // a generator preset to type 2, subtype 0. It collects each message the view would show and
    // counts rowsChanged notices, so tests can check that a command told the other views. Tests
    // that change rows directly call refresh() before reading the grid again. Input arrives as
    // synthetic mouse, context-menu and help events sent to the viewport, as real ones would.
    Workbench wb;
    DocumentController controller{wb};
    ArrayGenerator generator;
    std::unique_ptr<ProtocolGridView> view;
    QStringList messages;
    // Counted from the controller's rowsChanged signal, whatever object it names as the sender.
    int changes = 0; ///< changes of the rows the controller told the views

    // Passing false leaves the workbench without a cable set, for the refusal cases.
    explicit Fixture(bool cable = true)
    {
        test::guiApp();
        if (cable)
            makeCable(wb, 24);
        // Type 2 with subtype 0, so create and add both produce the dipole-dipole set.
        generator.restoreSelection(2, 0);
        // The view reaches the generator through this callback, which returns the fixture's
        // member; the fixture must outlive the view, as its member order ensures.
        view = std::make_unique<ProtocolGridView>(controller, nullptr, [this] { return &generator; });
        view->setMessageHook([this](const QString& text) { messages << text; });
        QObject::connect(&controller, &DocumentController::rowsChanged, [this](QObject*) { ++changes; });
        view->resize(900, 500);
        view->show();
        QApplication::processEvents();
    }
    QAbstractItemModel* model() { return view->grid()->model(); }
    QString cell(int line, int column) { return model()->index(line, column).data().toString(); }
    // The ID column carries each row's selection as a check state.
    bool checked(int line) { return model()->index(line, gridcol::Id).data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    std::vector<MeasurementRow>& rows() { return wb.document.measurements; }
    // Electrode number the grid should show for a cable-set index.
    QString number(double electrode)
    {
        // Negative indices are shown as "*"; any other index shows that electrode's ind, e.g.
        // index 0 gives cableSet[0].ind.
        return electrode < 0 ? "*" : QString::number(wb.document.cableSet[static_cast<std::size_t>(electrode)].ind);
    }
    // A mouse click on the check box of a grid line, as the user makes it.
    void clickBox(int line, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* grid = view->grid();
        const QModelIndex index = model()->index(line, gridcol::Id);
        grid->scrollTo(index);
        // Rebuilds the style option the view uses for a checkable cell so the click lands on the
        // check indicator, not on the cell text, which would only select the cell.
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.rect = grid->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QPoint at = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid).center();
        // A press carrying the left button, then a release with no buttons held, is the pair a
        // real click delivers.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(grid->viewport(), &event);
        }
    }
    // The shown electrode columns of every line, top to bottom.
    std::vector<std::array<QString, 4>> electrodeLines()
    {
        std::vector<std::array<QString, 4>> out;
        // Columns 1 to 4 are A, B, M and N.
        for (int line = 0; line < model()->rowCount(); ++line)
            out.push_back({cell(line, 1), cell(line, 2), cell(line, 3), cell(line, 4)});
        return out;
    }
};

} // namespace

TEST(ProtocolGridView, CreatesAndAddsArraysAndListsTheDocumentRows)
{
    {
        // Without a cable set, create refuses with a message and leaves both the document and the
        // grid empty.
        Fixture empty(false);
        empty.view->createProtocolAction()->trigger();
        ASSERT_EQ(empty.messages, QStringList{"First create a cable set"});
        EXPECT_TRUE(empty.rows().empty());
        EXPECT_EQ(empty.model()->rowCount(), 0);
    }

    Fixture f;
    const int& changed = f.changes;
    EXPECT_EQ(f.view->createProtocolAction()->text(), "Create new protocol");
    EXPECT_EQ(f.view->addArrayAction()->text(), "Add array to protocol");
    f.view->createProtocolAction()->trigger();
    EXPECT_TRUE(f.messages.isEmpty());
    // Creating notifies the other views exactly once.
    EXPECT_EQ(changed, 1);
    const int n = static_cast<int>(f.rows().size());
    ASSERT_GT(n, 10);
    ASSERT_EQ(f.model()->rowCount(), n);
    ASSERT_EQ(f.model()->columnCount(), gridcol::Count);
    const std::array<QString, 6> headers = {"#", "A", "B", "M", "N", "ID"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(f.model()->headerData(c, Qt::Horizontal).toString(), headers[static_cast<std::size_t>(c)]);
    for (int line = 0; line < n; ++line) {
        const MeasurementRow& r = f.rows()[static_cast<std::size_t>(line)];
        ASSERT_EQ(f.cell(line, gridcol::Number), QString::number(line + 1));
        ASSERT_EQ(f.cell(line, gridcol::A), f.number(r[col::A])) << line;
        ASSERT_EQ(f.cell(line, gridcol::B), f.number(r[col::B])) << line;
        ASSERT_EQ(f.cell(line, gridcol::M), f.number(r[col::M])) << line;
        ASSERT_EQ(f.cell(line, gridcol::N), f.number(r[col::N])) << line;
        ASSERT_TRUE(f.checked(line)); // new rows are selected
        ASSERT_EQ(f.cell(line, gridcol::Current), "1"); // the default choice, 1 mA
    }

    // Appending keeps the first rows; a new protocol replaces them all.
    const auto first = f.electrodeLines();
    // Appending adds another copy of the generated set after the existing rows, so the count
    // doubles and the first n lines are unchanged.
    f.view->addArrayAction()->trigger();
    ASSERT_EQ(f.model()->rowCount(), 2 * n);
    auto appended = f.electrodeLines();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), appended.begin()));
    f.view->createProtocolAction()->trigger();
    EXPECT_EQ(f.model()->rowCount(), n);
    // One notice each for create, add and create again.
    EXPECT_EQ(changed, 3);
}

TEST(ProtocolGridView, EditsCellsThroughTheValidation)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    // Reset so that only the edits below are counted.
    f.changes = 0;
    const int& changed = f.changes;
    QAbstractItemModel* m = f.model();
    const QModelIndex a = m->index(0, gridcol::A);
    ASSERT_TRUE(m->flags(a) & Qt::ItemIsEditable);
    // K is derived from the electrodes, so its cell is not editable.
    EXPECT_FALSE(m->flags(m->index(0, gridcol::K)) & Qt::ItemIsEditable);

    // Accepted: the electrode with that number is stored and the cell shows it.
    ASSERT_TRUE(m->setData(a, "7", Qt::EditRole));
    EXPECT_EQ(f.number(f.rows()[0][col::A]), "7");
    EXPECT_EQ(f.cell(0, gridcol::A), "7");
    EXPECT_EQ(changed, 1);

    // Rejected: the row and the cell keep their values.
    const MeasurementRow before = f.rows()[0];
    // An absent electrode, a number outside the cable and non-numeric text are each refused, with
    // no change notice.
    for (const char* text : {"*", "999", "abc"}) {
        EXPECT_FALSE(m->setData(a, text, Qt::EditRole)) << text;
        EXPECT_EQ(f.rows()[0], before) << text;
        EXPECT_EQ(f.cell(0, gridcol::A), "7") << text;
    }
    EXPECT_EQ(changed, 1);

    // A grid-only column keeps the typed text and leaves the row alone.
    ASSERT_TRUE(m->setData(m->index(0, gridcol::Weight), "0.7", Qt::EditRole));
    EXPECT_EQ(f.cell(0, gridcol::Weight), "0.7");
    EXPECT_EQ(f.rows()[0], before);

    // The current list opens only for a row with a voltage; its entries set column 5.
    const QModelIndex current = m->index(1, gridcol::Current);
    // A planned row has no voltage yet, so its current cell is not editable.
    EXPECT_FALSE(m->flags(current) & Qt::ItemIsEditable);
    // Changed behind the view's back, so refresh() is needed before the flags reflect it.
    f.rows()[1][col::Voltage] = 10;
    f.view->refresh();
    ASSERT_TRUE(m->flags(current) & Qt::ItemIsEditable);
    QAbstractItemDelegate* delegate = f.view->grid()->itemDelegateForIndex(current);
    std::unique_ptr<QWidget> editor(delegate->createEditor(f.view->grid()->viewport(), QStyleOptionViewItem(), current));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    // The Current column stores an index into this three-entry list, not milliamps: picking entry
    // 2 stores 2.0 and the cell shows 5.
    ASSERT_EQ(box->count(), 3);
    delegate->setEditorData(box, current);
    EXPECT_EQ(box->currentText(), "1");
    box->setCurrentIndex(2);
    delegate->setModelData(box, m, current);
    EXPECT_EQ(f.rows()[1][col::Current], 2.0);
    EXPECT_EQ(f.cell(1, gridcol::Current), "5");
}

TEST(ProtocolGridView, IdBoxesFollowClicksShiftClicksAndTheHeader)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    const int n = f.model()->rowCount();
    // The document's own selection flag, so each check reads the row rather than what the grid
    // shows.
    auto flag = [&](int line) { return f.rows()[static_cast<std::size_t>(line)][col::Selected] != 0; };

    // A plain click toggles only the clicked row; its neighbours stay selected.
    f.clickBox(2);
    EXPECT_FALSE(flag(2));
    EXPECT_FALSE(f.checked(2));
    EXPECT_TRUE(flag(1) && flag(3));
    f.clickBox(2);
    EXPECT_TRUE(flag(2));

    // Shift: every row with the same current pair follows, the others stay.
    f.clickBox(0, Qt::ShiftModifier);
    const MeasurementRow& r0 = f.rows()[0];
    int sameAB = 0;
    for (int line = 0; line < n; ++line) {
        const MeasurementRow& r = f.rows()[static_cast<std::size_t>(line)];
        const bool same = r[col::A] == r0[col::A] && r[col::B] == r0[col::B];
        sameAB += same;
        EXPECT_EQ(flag(line), !same) << line;
        EXPECT_EQ(f.checked(line), !same) << line;
    }
    // These two guards make sure the shift click affected some rows but not all of them, so the
    // loop above tested something.
    ASSERT_GT(sameAB, 1);
    ASSERT_LT(sameAB, n);

    // Header of "ID": right button clears every row, left button selects every row.
    QHeaderView* header = f.view->grid()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(gridcol::Id) + header->sectionSize(gridcol::Id) / 2,
                    header->height() / 2);
    // A context-menu event on the ID header stands for the right button.
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &right);
    for (int line = 0; line < n; ++line)
        ASSERT_FALSE(flag(line)) << line;
    // Then a left click on the same header spot.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
    for (int line = 0; line < n; ++line)
        ASSERT_TRUE(flag(line) && f.checked(line)) << line;
}

TEST(ProtocolGridView, AddsRecordsAfterTheCurrentLine)
{
    Fixture f;
    // On an empty protocol a new record puts all four electrodes on the first electrode of the
    // cable set.
    f.view->addRecordAction()->trigger();
    ASSERT_EQ(f.model()->rowCount(), 1); // an empty protocol starts on the first electrode
    const QString first = f.number(0);
    for (int c = gridcol::A; c <= gridcol::N; ++c)
        EXPECT_EQ(f.cell(0, c), first);

    f.view->createProtocolAction()->trigger();
    const int n = f.model()->rowCount();
    f.view->showRow(4);
    ASSERT_EQ(f.view->currentRow(), 4);
    const MeasurementRow shown = f.rows()[4];
    f.view->addRecordAction()->trigger();
    ASSERT_EQ(f.model()->rowCount(), n + 1);
    EXPECT_EQ(f.view->grid()->currentIndex().row(), 4); // the grid keeps its line
    EXPECT_EQ(f.rows()[5], shown);                      // the new record copies the current row
    EXPECT_EQ(f.electrodeLines()[5], f.electrodeLines()[4]);

    // Once any row holds measured data, adding a record is refused with one message.
    f.rows()[0][col::ObservedUI] = 3; // measured data: refused
    f.view->addRecordAction()->trigger();
    EXPECT_EQ(f.model()->rowCount(), n + 1);
    EXPECT_EQ(f.messages.size(), 1);
}

TEST(ProtocolGridView, SortsAndAddsReciprocals)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    // Sorting once first gives the reference order to compare against.
    f.view->sortProtocolAction()->trigger();
    const auto sorted = f.electrodeLines();
    const std::size_t n = sorted.size();

    // Shuffled rows come back into protocol order, and the grid follows.
    std::reverse(f.rows().begin(), f.rows().end());
    f.view->refresh();
    ASSERT_NE(f.electrodeLines(), sorted);
    EXPECT_EQ(f.view->sortDatumAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    f.view->sortDatumAction()->trigger();
    EXPECT_EQ(f.electrodeLines(), sorted);

    // Reciprocals double a dipole-dipole protocol once; the copies exchange the pairs.
    f.view->addReciprocalsAction()->trigger();
    ASSERT_EQ(f.model()->rowCount(), static_cast<int>(2 * n));
    const auto both = f.electrodeLines();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& copy = both[n + i];
        // Each copy exchanges the current and potential pairs: its A is the original's M and its M
        // is the original's A.
        EXPECT_EQ(copy[0], sorted[i][2]);
        EXPECT_EQ(copy[2], sorted[i][0]);
    }
    // A second run finds the reciprocals already present and adds nothing, with no message.
    f.view->addReciprocalsAction()->trigger();
    EXPECT_EQ(f.model()->rowCount(), static_cast<int>(2 * n));
    EXPECT_TRUE(f.messages.isEmpty());

    // Refused once measured data are present.
    f.rows().resize(n);
    f.rows()[0][col::ObservedUI] = 12;
    f.view->refresh();
    f.view->addReciprocalsAction()->trigger();
    EXPECT_EQ(f.model()->rowCount(), static_cast<int>(n));
    // The refusal is the core's CloseProject message in English.
    const std::string_view refusal = message(MsgId::CloseProject, Language::English);
    EXPECT_EQ(f.messages, QStringList{QString::fromUtf8(refusal.data(), static_cast<qsizetype>(refusal.size()))});
}

TEST(ProtocolGridView, AssignsRepeatsAndCombinesPoleDipoles)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    const int n = f.model()->rowCount();

    // Rows without an apparent resistivity are all to be measured again.
    setAllSelectionFlags(f.wb.document, false);
    f.view->refresh();
    f.view->assignRepeatsAction()->trigger();
    for (int line = 0; line < n; ++line)
        ASSERT_TRUE(f.checked(line)) << line;

    // Two mirrored pole-dipoles merge into one four-electrode row; a lone one disappears.
    auto pole = [](double b, double m, double nn, double ui) {
        MeasurementRow r;
        r[col::A] = -1;
        r[col::B] = b;
        r[col::M] = m;
        r[col::N] = nn;
        r[col::Profile] = 0;
        r[col::Current] = 1;
        r[col::Selected] = 1;
        r[col::ObservedUI] = ui;
        return r;
    };
    // The first two share M and N (10 and 11), so they merge into (3, 18, 10, 11) with 2 + 3 = 5;
    // the third has no partner and is dropped.
    f.rows() = {pole(3, 10, 11, 2), pole(18, 10, 11, 3), pole(5, 12, 13, 4)};
    f.view->refresh();
    f.view->combineSumAction()->trigger();
    ASSERT_EQ(f.model()->rowCount(), 1);
    EXPECT_EQ(f.electrodeLines()[0], (std::array<QString, 4>{f.number(3), f.number(18), f.number(10), f.number(11)}));
    EXPECT_DOUBLE_EQ(f.rows()[0][col::ObservedUI], 5.0);
}

TEST(ProtocolGridView, HeaderClickSortsAndTheOrderOutlivesRefills)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    ASSERT_GT(f.model()->rowCount(), 10);
    auto kColumn = [&] {
        std::vector<double> k;
        for (int line = 0; line < f.model()->rowCount(); ++line)
            k.push_back(f.cell(line, gridcol::K).toDouble());
        return k;
    };
    QHeaderView* header = f.view->grid()->horizontalHeader();
    // The signal is emitted directly rather than by clicking, since only the view's handler is
    // under test.
    emit header->sectionClicked(gridcol::K);
    std::vector<double> k = kColumn();
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    emit header->sectionClicked(gridcol::K);
    k = kColumn();
    EXPECT_TRUE(std::is_sorted(k.rbegin(), k.rend())) << "a second click turns the order round";
    f.view->refresh(); // as after an undo
    EXPECT_EQ(kColumn(), k);
    emit header->sectionClicked(gridcol::Number);
    EXPECT_EQ(f.cell(0, gridcol::Number), "1") << "the number column gives protocol order back";
}

TEST(ProtocolGridView, SitsInTheMainWindow)
{
    test::guiApp();
    MainWindow window;
    QStringList messages;
    gui::ShellDialogs dialogs;
    dialogs.message = [&](const QString& text) { messages << text; };
    // Every question is answered yes, so no modal dialog blocks the test.
    dialogs.question = [](const QString&) { return true; };
    window.setDialogs(dialogs);
    // The protocol page's grid is found by its object name.
    auto* grid = window.pageContainer(MainPage::Protocol)->findChild<QTableView*>("AdvStringGrid1");
    ASSERT_NE(grid, nullptr);
    auto has = [](const QList<QAction*>& actions, const QString& text) {
        return std::any_of(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == text; });
    };
    const QList<QAction*> protocolMenu = window.menu(MainMenu::Protocol)->actions();
    for (const char* text : {"Add array to protocol", "Add record to protocol", "Sort protocol", "Sort datum",
                             "Add reciprocal measurements", "Assign repeated measurements"})
        EXPECT_TRUE(has(protocolMenu, text)) << text;
    EXPECT_TRUE(has(window.menu(MainMenu::Options)->actions(), "AMN+BMN->AMNB"));
    EXPECT_TRUE(has(window.mainToolBar()->actions(), "Create new protocol"));

    // The page's generator feeds the command, and the status line follows.
    makeCable(window.workbench(), 24);
    window.findChild<QAction*>("CreateProtocolAction")->trigger();
    ASSERT_FALSE(window.workbench().document.measurements.empty());
    EXPECT_EQ(grid->model()->rowCount(), static_cast<int>(window.workbench().document.measurements.size()));
    // A click on the display moves the grid, and the grid tells the display where it is.
    auto* display = window.findChild<DisplayPanel*>();
    ASSERT_NE(display, nullptr);
    // The display asks for row 3; the grid must move there and tell the display back, so both
    // report 3.
    emit display->currentRowRequested(3);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(display->currentRow(), 3);
    const QString summary = window.findChild<QLabel*>("StatusPanel0")->text();
    // The status panel's summary has to include the row count.
    EXPECT_TRUE(summary.contains(QString::number(window.workbench().document.measurements.size()))) << summary.toStdString();

    // Choosing another profile lists that profile's rows: here none.
    apr second;
    second.electrodes = {3, 4, 5};
    window.workbench().document.profiles.push_back(second);
    auto* profiles = window.findChild<ProfileSelector*>();
    ASSERT_NE(profiles, nullptr);
    profiles->refresh();
    // Switching the profile sets activeProfile and reduces the grid to that profile's rows, here
    // none.
    profiles->comboBox()->setCurrentIndex(1);
    ASSERT_EQ(window.workbench().document.activeProfile, 1);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST(ProtocolGridView, SyntheticVoltageColumnFollowsTheSettingsAndLimits)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    ASSERT_GT(f.model()->rowCount(), 3);
    // Reads the cell back as a number so it can be compared within a tolerance.
    const auto us = [&](int line) { return ParseNumber(f.cell(line, gridcol::SyntheticVoltage).toStdString()); };
    const auto red = [&](int line) {
        return f.model()->index(line, gridcol::SyntheticVoltage).data(Qt::ForegroundRole).value<QColor>() ==
               QColor(Qt::red);
    };
    const MeasurementRow& r = f.rows()[0];
    // 1 mA x 500 ohm m x |1/K| x 1000.
    EXPECT_NEAR(us(0), 0.001 * 500 * r[col::SyntheticUI] * 1000, 0.01 * us(0));
    EXPECT_FALSE(red(0));
    // No refresh follows: the resistivity is read again each time the cell is drawn.
    f.wb.settings.resistivity = "1000";
    EXPECT_NEAR(us(0), 0.001 * 1000 * r[col::SyntheticUI] * 1000, 0.01 * us(0));
    f.wb.settings.maxVoltage = "0.0001"; // read afresh at each drawing
    EXPECT_TRUE(red(0));
}

TEST(ProtocolGridView, CurrentMenuStepsAndSetsTheSourcePair)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    const int n = f.model()->rowCount();
    ASSERT_GT(n, 6);
    const QPoint at = f.view->grid()->visualRect(f.model()->index(2, gridcol::Current)).center();
    // A planned row has no voltage: no menu in the standard edition, the menu in the PLW one.
    f.view->setEdition(Edition::Standard);
    emit f.view->grid()->customContextMenuRequested(at);
    EXPECT_FALSE(f.view->currentMenu()->isVisible());
    f.view->setEdition(Edition::Plw);
    emit f.view->grid()->customContextMenuRequested(at);
    EXPECT_TRUE(f.view->currentMenu()->isVisible());
    f.view->currentMenu()->hide();

    // Menu entries are found by object name.
    auto trigger = [&](const char* name) { f.view->currentMenu()->findChild<QAction*>(name)->trigger(); };
    const int changesBefore = f.changes;
    trigger("IncreaseBelow"); // from line 2 down
    EXPECT_EQ(f.cell(1, gridcol::Current), "1");
    EXPECT_EQ(f.cell(2, gridcol::Current), "5");
    EXPECT_EQ(f.cell(n - 1, gridcol::Current), "5");
    EXPECT_GT(f.changes, changesBefore);

    // "Set current to AB": every row of line 2's A and B takes the chosen current.
    std::vector<std::string> offered;
    // The view signals the pair being edited when the chooser opens and -1 after it closes, which
    // the checks below rely on.
    QSignalSpy editing(f.view.get(), &ProtocolGridView::sourcePairEditing);
    f.view->setCurrentChooser([&](const std::vector<std::string>& items, int preset) -> std::optional<int> {
        offered = items;
        EXPECT_EQ(preset, 2); // line 2's current, 5 mA
        // The pictures know which pair is being edited while the window is open.
        EXPECT_EQ(editing.count(), 1);
        return 0;
    });
    trigger("SetCurrentToAB");
    ASSERT_EQ(editing.count(), 2);
    EXPECT_GE(editing[0].front().toInt(), 0);
    EXPECT_EQ(editing[1].front().toInt(), -1);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "0.5");
    const MeasurementRow& clicked = f.rows()[static_cast<size_t>(2)];
    for (const MeasurementRow& r : f.rows()) {
        if (r[col::A] == clicked[col::A] && r[col::B] == clicked[col::B]) {
            EXPECT_EQ(r[col::Current], 0.0);
        }
    }
    // The grid shows 0.5 mA with two decimals, unlike the list's "0.5".
    EXPECT_EQ(f.cell(2, gridcol::Current), "0.50");
}

TEST(ProtocolGridView, CurrentPairsWindowDragsAndAppliesOnClose)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    ASSERT_GT(f.model()->rowCount(), 6);
    int entries = 0;
    // The hook receives the dialog, shows it, drives it and closes it; the view applies the
    // dialog's choices only after it closes.
    f.view->setCurrentPairsHook([&](CurrentPairsDialog& d) {
        d.show();
        QApplication::processEvents();
        entries = d.grid()->rowCount();
        ASSERT_GE(entries, 5);
        EXPECT_EQ(d.grid()->item(0, paircol::Current)->text(), "1");
        ASSERT_GE(f.wb.document.currentsTable.size(), 3u);
        // Entry 4 gets list index 2, which shows as 5.
        d.setCurrent(4, 2); // 5 mA
        EXPECT_EQ(d.grid()->item(4, paircol::Current)->text(), "5");
        // The user drags in the current column from entry 5 up to entry 2.
        QWidget* vp = d.grid()->viewport();
        const QPoint from = d.grid()->visualRect(d.grid()->model()->index(4, paircol::Current)).center();
        const QPoint to = d.grid()->visualRect(d.grid()->model()->index(1, paircol::Current)).center();
        QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
        // The drag copies entry 4's value up through entry 1; entry 0 is outside the range and
        // keeps 1.
        for (int e = 1; e <= 4; ++e)
            EXPECT_EQ(d.grid()->item(e, paircol::Current)->text(), "5") << e;
        EXPECT_EQ(d.grid()->item(0, paircol::Current)->text(), "1");
        d.close();
    });
    const int changesBefore = f.changes;
    f.view->setCurrentsAction()->trigger();
    EXPECT_GT(f.changes, changesBefore);
    // Rebuilt from the document, so the entries' indices must have been written back: 2 for
    // entries 1 to 4 and 1 for the rest.
    const std::vector<tesk::abi> pairs = buildCurrentPairs(f.wb.document);
    ASSERT_EQ(static_cast<int>(pairs.size()), entries);
    for (int e = 0; e < entries; ++e)
        EXPECT_EQ(pairs[static_cast<size_t>(e)].currentIndex, e >= 1 && e <= 4 ? 2 : 1) << e;
}

TEST(ProtocolGridView, RefusedEditsSayWhyAndAcceptedOnesClearTheReason)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    QStringList status;
    QObject::connect(f.view.get(), &ProtocolGridView::editStatus, [&](const QString& text) { status << text; });
    Document& doc = f.wb.document;
    ASSERT_EQ(doc.switchingType, SwitchingType::Kelx64);
    // Electrode 20 leaves the profile, electrode 21 becomes a non-switching source.
    doc.cableSet[19].onProfile = 0;
    doc.cableSet[20].ext = 1;
    const MeasurementRow& row = f.rows()[0];
    // n is the number of row 0's N electrode; n + 2 is an even distance from it, so putting M
    // there breaks the odd-gap rule. Keeping n below 15 keeps n + 2 inside the cable and off
    // electrodes 20 and 21.
    const int n = static_cast<int>(doc.cableSet[static_cast<std::size_t>(row.electrode(col::N))].ind);
    ASSERT_LT(n, 15);
    const QString evenGap = QString::number(n + 2);

    struct Case {
        int column;
        QString text;
        QString reason;
    };
    const std::vector<Case> cases = {
        {gridcol::A, "abc", "\"abc\" is not an electrode number"},
        {gridcol::B, "*", "\"*\" is not an electrode number"},
        {gridcol::A, "99", "Electrode 99 is not in the cable set"},
        {gridcol::N, " 99.0 ", "Electrode 99 is not in the cable set"},
        {gridcol::A, "20", "Electrode 20 is not on the active profile"},
        {gridcol::M, "21", "Electrode 21 is non-switching and cannot be M or N"},
        {gridcol::M, evenGap, "On KELx64, M and N must be an odd number of electrodes apart"},
        {gridcol::Current, "x", "\"x\" is not a number"},
        {gridcol::Current, "7", "Column I, mA does not accept \"7\""},
    };
    const MeasurementRow before = row;
    // Each refused edit must emit exactly one reason, and the row stays as it was.
    for (const Case& c : cases) {
        status.clear();
        EXPECT_FALSE(f.model()->setData(f.model()->index(0, c.column), c.text, Qt::EditRole)) << c.text.toStdString();
        EXPECT_EQ(status, QStringList{c.reason}) << c.text.toStdString();
    }
    EXPECT_EQ(f.rows()[0], before);

    // The source may be the non-switching electrode; an accepted edit clears the reason.
    status.clear();
    // Electrode 21 may be a source, so this edit is accepted and clears the reason with an empty
    // text.
    ASSERT_TRUE(f.model()->setData(f.model()->index(0, gridcol::A), "21", Qt::EditRole));
    EXPECT_EQ(status, QStringList{QString()});

    // Reasons are translated when emitted, so the translators are removed right after the edit and
    // before the next test.
    ASSERT_TRUE(installTranslators(Language::Russian));
    status.clear();
    f.model()->setData(f.model()->index(0, gridcol::A), "99", Qt::EditRole);
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
    EXPECT_EQ(status, QStringList{QString::fromUtf8("Электрода 99 нет в косе")});
}

TEST(ProtocolGridView, ElectrodeCellsShowThePositionAndTheIpCellAsksForTheDecay)
{
    Fixture f;
    f.view->createProtocolAction()->trigger();
    QTableView* grid = f.view->grid();
    // Protocol order reversed: grid line 0 shows the last row.
    emit grid->horizontalHeader()->sectionClicked(gridcol::Number);
    const int last = static_cast<int>(f.rows().size()) - 1;
    MeasurementRow& row = f.rows()[static_cast<std::size_t>(last)];
    ASSERT_EQ(f.cell(0, gridcol::Number), QString::number(last + 1));
    const std::array<int, 4> columns = {gridcol::A, gridcol::B, gridcol::M, gridcol::N};
    // Moves the row's four electrodes; the tip rounds x to one decimal, so 100.26 is shown as
    // 100.3.
    const std::array<std::pair<double, double>, 4> positions = {{{7.5, 0.04}, {35, -2}, {100.26, 12.5}, {0, 0}}};
    const std::array<QString, 4> tips = {"x 7.5, z 0.04", "x 35, z -2", "x 100.3, z 12.5", "x 0, z 0"};
    for (std::size_t i = 0; i < 4; ++i) {
        elecrec& e = f.wb.document.cableSet[static_cast<std::size_t>(row.electrode(col::A + static_cast<int>(i)))];
        e.x = positions[i].first;
        e.elev = positions[i].second;
    }
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(f.model()->index(0, columns[i]).data(Qt::ToolTipRole).toString(), tips[i]) << i;
    // Only electrode cells have a tip.
    EXPECT_FALSE(f.model()->index(0, gridcol::K).data(Qt::ToolTipRole).isValid());
    row[col::B] = NoValue; // an absent electrode has no position to tell
    EXPECT_FALSE(f.model()->index(0, gridcol::B).data(Qt::ToolTipRole).isValid());

    // The view shows the tip under the mouse.
    const QPoint at = grid->visualRect(f.model()->index(0, gridcol::M)).center();
    // A help event at the M cell makes the view show that cell's tip.
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), tips[2]);
    QToolTip::hideText();

    std::vector<int> asked;
    QObject::connect(f.view.get(), &ProtocolGridView::decayRequested, [&](int r) { asked.push_back(r); });
    auto doubleClick = [&](int line, int column) {
        const QModelIndex index = f.model()->index(line, column);
        grid->scrollTo(index);
        const QPoint p = grid->visualRect(index).center();
        // Press, release, double-click, release is the order in which Qt delivers a double-click.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, p, grid->viewport()->mapToGlobal(p), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
    };
    doubleClick(0, gridcol::Chargeability);
    doubleClick(2, gridcol::K);
    doubleClick(3, gridcol::Chargeability);
    EXPECT_EQ(asked, (std::vector<int>{last, last - 3}));
}

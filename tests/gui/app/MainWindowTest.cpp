// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"
#include "serial/QtReceiverPort.h"

#include "../../support/DocumentFixtures.h"
#include "ShellTestSupport.h"
#include "gui/app/SettingsPage.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace tesk;
using tesk::gui::MainMenu;
using tesk::gui::MainPage;
using tesk::gui::MainWindow;

namespace {

// Each test gets a fresh GUI application check and its own temporary folder, so settings written
// by one test never reach another.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::guiApp();
        ASSERT_TRUE(m_dir.isValid());
    }

    QString settingsPath() const { return m_dir.filePath("teskprotocol.in"); }

    // Finds a child by object name. A missing child is reported as a non-fatal failure naming it,
    // and the null pointer is still returned.
    template <typename T> static T* child(const MainWindow& w, const char* name)
    {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList l;
        for (int i = 0; i < box->count(); ++i)
            l << box->itemText(i);
        return l;
    }

    QTemporaryDir m_dir;
};

MeasurementRow plannedRow(int a, int b, int m, int n)
{
    MeasurementRow r = test::row(a, b, m, n);
    r[col::Current] = 1;
    return r;
}

} // namespace

TEST_F(MainWindowTest, FirstStartWithoutSettingsFile)
{
    // The settings path points to a file that does not exist yet, so every control shows its
    // built-in default.
    MainWindow w({Edition::Standard, settingsPath()});
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    w.show();

    EXPECT_EQ(w.workbench().language, Language::English);
    EXPECT_EQ(w.windowTitle(), "KELx64");
    auto* type = child<QComboBox>(w, "ComboBox21");
    EXPECT_EQ(type->currentText(), "KELx64");
    // The type list has four entries, and KELx64 (index 2) is the default.
    EXPECT_EQ(items(type), QStringList({"Switching MN  VYR", "Switching ABMN  VYR", "KELx64", "Universal"}));
    EXPECT_TRUE(type->isVisible());

    auto* currents = child<QComboBox>(w, "ComboBox4");
    EXPECT_EQ(currents->count(), 17);
    EXPECT_EQ(currents->currentText(), "1"); // index 1: 0.001 A
    auto* freqs = child<QComboBox>(w, "ComboBox5");
    EXPECT_EQ(freqs->count(), 13);
    EXPECT_EQ(freqs->currentText(), "4.883");
    EXPECT_EQ(w.workbench().document.frequencyIndex, 7);

    auto* parameter = child<QComboBox>(w, "ComboBox9");
    // The item text carries a leading space, and the check depends on it.
    EXPECT_EQ(parameter->currentIndex(), 8);
    EXPECT_EQ(parameter->currentText(), " U/MN");
    EXPECT_EQ(child<QLineEdit>(w, "Edit2")->text(), "500");
    EXPECT_EQ(child<QLineEdit>(w, "Edit3")->text(), "1");
    EXPECT_EQ(child<QLineEdit>(w, "Edit10")->text(), "2000");
    EXPECT_EQ(child<QLineEdit>(w, "Edit5")->text(), "100000");
    EXPECT_EQ(child<QLineEdit>(w, "Edit8")->text(), "3000");
    EXPECT_EQ(child<QComboBox>(w, "ComboBox20")->currentText(), "COM1");
    // COM1 ... COM15, then the system's own serial devices.
    auto* port = child<QComboBox>(w, "ComboBox20");
    const std::vector<std::string> devices = serial::systemSerialPorts();
    // The port list holds exactly 15 fixed COM names followed by the system's serial devices, in
    // the order systemSerialPorts() returns them.
    ASSERT_EQ(port->count(), 15 + static_cast<int>(devices.size()));
    EXPECT_EQ(port->itemText(14), "COM15");
    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(port->itemText(15 + static_cast<int>(i)).toStdString(), devices[i]);

    // KELx64: no receiver group, no generator page.
    EXPECT_TRUE(child<QGroupBox>(w, "ReceiverGroup")->isHidden());
    // The PLW tab is hidden for KELx64, but tabText still lists all five tabs, hidden ones
    // included.
    EXPECT_FALSE(w.pages()->isTabVisible(static_cast<int>(MainPage::Plw)));
    QStringList tabs;
    for (int i = 0; i < w.pages()->count(); ++i)
        tabs << w.pages()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Cable set", "Arrays", "Protocol", "Settings", "PLW-NIX"}));
    auto* sub = w.settingsPage();
    EXPECT_EQ(QStringList({sub->tabText(0), sub->tabText(1), sub->tabText(2)}),
              QStringList({"General", "Graphics", "Errors"}));

    EXPECT_EQ(child<QLabel>(w, "StatusPanel0")->text(), "electrodes : 0/0 measurements : 0/0");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Nothing is written at start-up. The file appears only when the window closes.
    EXPECT_FALSE(QFile::exists(settingsPath()));
    w.close();
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

TEST_F(MainWindowTest, SwitchingWithPlannedProtocolAppliesAtOnce)
{
    MainWindow w;
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    w.workbench().document.measurements = {plannedRow(0, 3, 1, 2), plannedRow(1, 4, 2, 3)};

    // With only planned rows, the type changes at once, without a message or a question.
    child<QComboBox>(w, "ComboBox21")->setCurrentIndex(0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(indexOf(w.workbench().document.switchingType), 0);
    EXPECT_EQ(w.windowTitle(), "Orbivane-TESK");
    EXPECT_EQ(child<QComboBox>(w, "ComboBox4")->count(), 10);
    EXPECT_EQ(child<QComboBox>(w, "ComboBox5")->count(), 6);
    // The frequency list shrinks from 13 to 6 entries, yet "4.883" stays selected.
    EXPECT_EQ(child<QComboBox>(w, "ComboBox5")->currentText(), "4.883");
    EXPECT_FALSE(child<QGroupBox>(w, "ReceiverGroup")->isHidden());
    EXPECT_FALSE(child<QLineEdit>(w, "Edit9")->isHidden());

    child<QComboBox>(w, "ComboBox21")->setCurrentIndex(3);
    EXPECT_EQ(w.windowTitle(), "TeskProtocol");
    // Type 3 brings a 16-entry frequency list but keeps the 10 currents of type 0.
    EXPECT_EQ(child<QComboBox>(w, "ComboBox4")->count(), 10); // kept from the previous type
    EXPECT_EQ(child<QComboBox>(w, "ComboBox5")->count(), 16);
    // In the Standard edition the PLW page stays hidden even for type 3. Only the Plw edition
    // shows it (see PlwEdition).
    EXPECT_FALSE(w.pages()->isTabVisible(static_cast<int>(MainPage::Plw)));
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Planned currents stay the same in mA across a change of switching type; one
// the new type does not offer becomes the nearest it does, and the user is told.
TEST_F(MainWindowTest, SwitchingKeepsPlannedCurrentsInMilliamperes)
{
    MainWindow w;
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    Document& doc = w.workbench().document;
    ASSERT_EQ(indexOf(doc.switchingType), 2);
    // KELx64 must be the starting type, because the indexes 4, 5 and 8 are read against its
    // current table.
    doc.measurements = {plannedRow(0, 3, 1, 2), plannedRow(1, 4, 2, 3), plannedRow(2, 5, 3, 4)};
    doc.measurements[0][col::Current] = 4; // 20 mA in the KELx64 table
    doc.measurements[1][col::Current] = 5; // 31.6 mA
    doc.measurements[2][col::Current] = 8; // 100 mA
    ASSERT_NEAR(doc.currentOf(4), 0.020, 1e-12);
    ASSERT_NEAR(doc.currentOf(5), 0.0316, 1e-12);

    child<QComboBox>(w, "ComboBox21")->setCurrentIndex(0);
    ASSERT_EQ(indexOf(doc.switchingType), 0);
    EXPECT_NEAR(doc.currentOf(doc.measurements[0][col::Current]), 0.020, 1e-12);
    // The type 0 table has no 31.6 mA, so the row moves to the nearest current it offers, 20 mA.
    // Rows at 20 and 100 mA keep their values under new indexes.
    EXPECT_NEAR(doc.currentOf(doc.measurements[1][col::Current]), 0.020, 1e-12) << "31.6 mA: the nearest is 20";
    EXPECT_NEAR(doc.currentOf(doc.measurements[2][col::Current]), 0.100, 1e-12);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Exactly one message is shown, listing the changed row as old mA with two decimals → new mA.
    EXPECT_TRUE(dialogs.messages[0].endsWith(QString::fromUtf8("31.60 \u2192 20")))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(w.hasUnsavedChanges()) << "the switching type is part of the project";
}

TEST_F(MainWindowTest, SwitchingWithMeasuredDataAsksFirst)
{
    MainWindow w;
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    MeasurementRow measured = plannedRow(0, 3, 1, 2);
    measured[col::ObservedUI] = 2.5;
    w.workbench().document.measurements = {plannedRow(1, 4, 2, 3), measured};
    auto* type = child<QComboBox>(w, "ComboBox21");

    // Refusing keeps the old type: the combo box returns to index 2, and the current table, title
    // and type all stay on KELx64.
    dialogs.answer = false;
    type->setCurrentIndex(0);
    // The Russian notice is recorded along with the question even though the answer is no.
    EXPECT_EQ(dialogs.messages, QStringList({"Закройте текущий проект!"}));
    EXPECT_EQ(dialogs.questions, QStringList({"Changing of this parameter can destroy protocol, continue?"}));
    EXPECT_EQ(type->currentIndex(), 2);
    EXPECT_EQ(indexOf(w.workbench().document.switchingType), 2);
    EXPECT_EQ(w.workbench().document.currentsTable.size(), 17u);
    EXPECT_EQ(w.windowTitle(), "KELx64");

    dialogs.answer = true;
    // A second question is asked. Agreeing applies type 1.
    type->setCurrentIndex(1);
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(indexOf(w.workbench().document.switchingType), 1);
    EXPECT_EQ(w.windowTitle(), "Orbivane-TESK");
}

TEST_F(MainWindowTest, SettingsWrittenAtCloseAreReadAtNextStart)
{
    {
        MainWindow w({Edition::Standard, settingsPath()});
        test::RecordedDialogs dialogs;
        dialogs.attach(w);
        child<QComboBox>(w, "ComboBox4")->setCurrentIndex(12);
        child<QComboBox>(w, "ComboBox5")->setCurrentIndex(9);
        child<QComboBox>(w, "ComboBox20")->setCurrentIndex(4);
        child<QComboBox>(w, "ComboBox9")->setCurrentIndex(2);
        child<QLineEdit>(w, "Edit2")->setText("750");
        child<QLineEdit>(w, "Edit10")->setText("2500");
        child<QLineEdit>(w, "Edit7")->setText("0,7");
        child<QLineEdit>(w, "Edit9")->setText("48_0_1.txt");
        // The restart notice is shown in the newly chosen language.
        child<QAction>(w, "Russian1")->trigger();
        EXPECT_EQ(dialogs.messages, QStringList({"Перезапустите приложение"}));
        w.workbench().settings.arrayType = 3;
        w.workbench().document.electrodeCount = 96; // read-only key: not written
        w.close();
    }
    QSettings raw(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("params/common5").toString(), "750");
    // After Russian was chosen, the language is stored as "0".
    EXPECT_EQ(raw.value("params/lang").toString(), "0");
    // The electrode count is read from common35 (see DamagedSettings) but never written. The 96
    // set here is lost, and the next start shows 24.
    EXPECT_FALSE(raw.contains("params/common35"));

    MainWindow next({Edition::Standard, settingsPath()});
    EXPECT_EQ(next.workbench().language, Language::Russian);
    EXPECT_EQ(child<QComboBox>(next, "ComboBox4")->currentIndex(), 12);
    EXPECT_EQ(next.workbench().document.defaultCurrentIndex, 12);
    EXPECT_EQ(child<QComboBox>(next, "ComboBox5")->currentIndex(), 9);
    EXPECT_EQ(next.workbench().document.frequencyIndex, 9);
    EXPECT_EQ(child<QComboBox>(next, "ComboBox20")->currentText(), "COM5");
    EXPECT_EQ(child<QComboBox>(next, "ComboBox9")->currentIndex(), 2);
    EXPECT_EQ(indexOf(next.workbench().display.parameter), 2);
    EXPECT_EQ(child<QLineEdit>(next, "Edit2")->text(), "750");
    EXPECT_EQ(child<QLineEdit>(next, "Edit10")->text(), "2500");
    // The comma in "0,7" survives, because weightMin is kept as text.
    EXPECT_EQ(child<QLineEdit>(next, "Edit7")->text(), "0,7");
    EXPECT_EQ(next.workbench().settings.weightMin, "0,7");
    EXPECT_EQ(next.workbench().settings.arrayType, 3);
    EXPECT_EQ(next.workbench().document.electrodeCount, 24);
    // The typed file name in Edit9 is not restored. It reads back as "in".
    EXPECT_EQ(child<QLineEdit>(next, "Edit9")->text(), "in");
}

TEST_F(MainWindowTest, DamagedSettingsFallBackSilently)
{
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first section header is unclosed and is followed by control bytes. A later valid
    // [params] section holds values that are non-numeric or out of range.
    f.write("[params\ncommon5=abc\n\x01\x02 garbage = = =\n[params]\nlang=x\ncommon2=999\ncommon9=-1\ncommon35=12\n");
    f.close();

    MainWindow w({Edition::Standard, settingsPath()});
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    w.show();
    EXPECT_EQ(w.workbench().language, Language::English);
    EXPECT_EQ(child<QLineEdit>(w, "Edit2")->text(), "500");
    // Out-of-range indexes land on the ends of the list: 999 becomes 16, the last of 17 currents,
    // and -1 becomes 0. The electrode count 12 is taken as given.
    EXPECT_EQ(child<QComboBox>(w, "ComboBox4")->currentIndex(), 16);
    EXPECT_EQ(child<QComboBox>(w, "ComboBox9")->currentIndex(), 0);
    EXPECT_EQ(w.workbench().document.electrodeCount, 12);
    // A damaged file falls back without any message.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindowTest, LoadedDocumentShowsItsOwnSwitchingType)
{
    MainWindow w;
    Document loaded;
    applySwitchingType(loaded, SwitchingType::VyrABMN, Edition::Standard);
    loaded.defaultCurrentIndex = 7;
    loaded.frequencyIndex = 4;
    // The document is replaced behind the window, so the combo boxes update only after
    // refreshSwitchingType().
    w.workbench().replaceDocument(std::move(loaded));
    w.refreshSwitchingType();
    EXPECT_EQ(child<QComboBox>(w, "ComboBox21")->currentIndex(), 1);
    EXPECT_EQ(w.windowTitle(), "Orbivane-TESK");
    EXPECT_EQ(child<QComboBox>(w, "ComboBox4")->currentIndex(), 7);
    EXPECT_EQ(child<QComboBox>(w, "ComboBox5")->currentIndex(), 4);
    // The refresh moves the combo box to the document's index 7 and does not reset the document to
    // a default.
    EXPECT_EQ(w.workbench().document.defaultCurrentIndex, 7);
}

TEST_F(MainWindowTest, PlwEdition)
{
    // The Plw edition is given an empty settings path.
    MainWindow w({Edition::Plw, {}});
    w.show();
    auto* type = child<QComboBox>(w, "ComboBox21");
    EXPECT_FALSE(type->isVisible());
    // In this edition, item 3 is named PLW-NIX and the type box is hidden from the user.
    EXPECT_EQ(type->itemText(3), "PLW-NIX");
    EXPECT_FALSE(w.pages()->isTabVisible(static_cast<int>(MainPage::Plw)));
    // The PLW page appears only once type 3 has been applied.
    w.applySwitchingType(3);
    EXPECT_EQ(w.windowTitle(), "PLW-TESK");
    EXPECT_TRUE(w.pages()->isTabVisible(static_cast<int>(MainPage::Plw)));
    EXPECT_EQ(type->currentIndex(), 3);
}

TEST_F(MainWindowTest, LanguageMenuChecksTheLanguageInForce)
{
    MainWindow w;
    test::RecordedDialogs dialogs;
    dialogs.attach(w);
    auto* russian = child<QAction>(w, "Russian1");
    auto* english = child<QAction>(w, "English1");
    QMenu* file = w.menu(MainMenu::File);
    // Emitting aboutToShow by hand does what opening the File menu does: it re-checks the language
    // actions.
    emit file->aboutToShow();
    EXPECT_TRUE(english->isChecked());
    EXPECT_FALSE(russian->isChecked());
    russian->trigger();
    emit file->aboutToShow();
    EXPECT_TRUE(russian->isChecked());
    EXPECT_FALSE(english->isChecked());
    EXPECT_EQ(w.workbench().language, Language::Russian);
    english->trigger();
    // Each switch records a restart notice in the language just chosen.
    EXPECT_EQ(dialogs.messages, QStringList({"Перезапустите приложение", "ReLoad application"}));
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndWritesSettings)
{
    MainWindow w({Edition::Standard, settingsPath()});
    w.show();
    child<QLineEdit>(w, "Edit4")->setText("0.3");
    // N25 exits. It hides the window and writes the settings, including Edit4 as common10.
    child<QAction>(w, "N25")->trigger();
    EXPECT_FALSE(w.isVisible());
    QSettings raw(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("params/common10").toString(), "0.3");
}

TEST_F(MainWindowTest, ContainersAndMenusForOtherPages)
{
    MainWindow w;
    const char* names[] = {"CableSetPage", "ArraysPage", "ProtocolPage", "SettingsPage", "PlwPage"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(w.pageContainer(i), nullptr);
        EXPECT_EQ(w.pageContainer(i)->objectName(), names[i]);
        EXPECT_NE(w.pageContainer(i)->layout(), nullptr);
    }
    // Only indexes 0 to 4 have containers. Index 5 returns null.
    EXPECT_EQ(w.pageContainer(5), nullptr);
    EXPECT_EQ(w.mainToolBar()->findChild<QComboBox*>("ComboBox21"), child<QComboBox>(w, "ComboBox21"));

    // A menu shows only while it has commands.
    QMenu* protocol = w.menu(MainMenu::Protocol);
    // The real commands are kept so they can be restored at the end. The last check holds whether
    // or not the menu had commands to begin with.
    const QList<QAction*> commands = protocol->actions();
    for (QAction* a : commands)
        protocol->removeAction(a);
    EXPECT_FALSE(protocol->menuAction()->isVisible());
    EXPECT_TRUE(w.menu(MainMenu::File)->menuAction()->isVisible());
    QAction* sort = protocol->addAction("Sort protocol");
    EXPECT_TRUE(protocol->menuAction()->isVisible());
    protocol->removeAction(sort);
    EXPECT_FALSE(protocol->menuAction()->isVisible());
    protocol->addActions(commands);
    EXPECT_EQ(protocol->menuAction()->isVisible(), !commands.isEmpty());

    // The menu of the page in front is the default one.
    w.pages()->setCurrentIndex(static_cast<int>(MainPage::Protocol));
    // The menu of the current page is drawn bold, and all the others are not.
    EXPECT_TRUE(protocol->menuAction()->font().bold());
    EXPECT_FALSE(w.menu(MainMenu::CableSet)->menuAction()->font().bold());
    w.pages()->setCurrentIndex(static_cast<int>(MainPage::CableSet));
    EXPECT_TRUE(w.menu(MainMenu::CableSet)->menuAction()->font().bold());
    EXPECT_FALSE(protocol->menuAction()->font().bold());
}

TEST_F(MainWindowTest, CommandsOfOtherPagesFollowTheSwitchingType)
{
    MainWindow w;
    // Stand-ins for the receiver commands that later pages add: they follow the
    // switching type through the window's signal, never by name.
    QAction* upload = w.menu(MainMenu::Protocol)->addAction("Upload protocol to receiver");
    QAction* download = w.menu(MainMenu::Protocol)->addAction("Download data from receiver");
    // Passing upload as the context object ties the connection's lifetime to that action.
    QObject::connect(&w, &MainWindow::switchingTypeApplied, upload, [&](const SwitchingTypeView& v) {
        upload->setVisible(v.uploadCommandVisible);
        download->setVisible(v.downloadCommandVisible);
    });
    struct Case {
        int type;
        bool upload, download;
    };
    // The last case, type 1, follows type 3, which hid both commands. It checks that the signal
    // shows them again.
    for (const Case& c : {Case{0, true, true}, Case{2, true, false}, Case{3, false, false}, Case{1, true, true}}) {
        w.applySwitchingType(c.type);
        EXPECT_EQ(upload->isVisible(), c.upload) << c.type;
        EXPECT_EQ(download->isVisible(), c.download) << c.type;
    }
}

TEST_F(MainWindowTest, StatusPanels)
{
    MainWindow w;
    Document doc = test::lineDocument(4);
    // Taking electrode 3 off the profile gives 3/4 electrodes. One selected row out of two gives
    // 1/2 measurements.
    doc.cableSet[3].onProfile = 0;
    MeasurementRow selected = plannedRow(0, 1, 2, 3);
    selected[col::Selected] = 1;
    doc.measurements = {selected, plannedRow(0, 2, 1, 3)};
    w.workbench().replaceDocument(std::move(doc));
    w.refreshStatusSummary();
    EXPECT_EQ(child<QLabel>(w, "StatusPanel0")->text(), "electrodes : 3/4 measurements : 1/2");
    // The cursor panel shows the given text unchanged.
    w.showCursorPosition("12.5 3");
    EXPECT_EQ(child<QLabel>(w, "StatusPanel1")->text(), "12.5 3");
}

// Every key sequence starts one command: a sequence bound twice fires neither.
TEST_F(MainWindowTest, EveryShortcutHasOneAction)
{
    for (const char* edition : {"standard", "plw"}) {
        gui::ShellOptions options;
        options.edition = std::string_view(edition) == "plw" ? Edition::Plw : Edition::Standard;
        gui::MainWindow w(options);
        QMap<QString, QStringList> bound;
        // Shortcuts with WidgetShortcut context fire only inside their own widget, so they cannot
        // clash and are skipped. Each sequence is grouped by its text, and the action is labelled
        // by its object name, or by its text if it has no name.
        for (QAction* a : w.findChildren<QAction*>())
            for (const QKeySequence& k : a->shortcuts())
                if (!k.isEmpty() && a->shortcutContext() != Qt::WidgetShortcut)
                    bound[k.toString()] << (a->objectName().isEmpty() ? a->text() : a->objectName());
        EXPECT_GT(bound.size(), 5) << edition;
        for (auto it = bound.cbegin(); it != bound.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1)
                << edition << ": " << it.key().toStdString() << " bound to " << it.value().join(", ").toStdString();
        // Every edition must bind the platform's Save key sequence, and it must have more than
        // five shortcuts in all.
        EXPECT_TRUE(bound.contains(QKeySequence(QKeySequence::Save).toString())) << edition;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "../../support/DocumentFixtures.h"
#include "ShellTestSupport.h"
#include "core/app/FileDispatch.h"
#include "core/formats/ProjectFile.h"
#include "core/numeric/FileIo.h"
#include "gui/DocumentController.h"
#include "gui/cableset/CablePage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tesk;
using tesk::gui::MainWindow;

namespace {

// Every dialog of the file commands answered from a script.
struct ScriptedDialogs {
    // Records every message, question, text prompt, choice prompt and launch. The answers come
    // from the fields below, so a test sets them before it triggers a command.
    QStringList messages, questions, texts, choices;
    QString openPath, savePath;
    QStringList openFilters, saveFilters;
    // Written back through the dialog's index argument; it picks the format of the file chosen.
    int filterIndex = 1;
    // An empty optional stands for a cancelled text box.
    std::optional<QString> textAnswer = QString("0");
    // Returned from choose. The tests use 0 for Save or "Add to", 2 for Cancel and -1 for a closed
    // window.
    int choice = 1;
    bool confirm = true;
    QStringList started;

    void attach(MainWindow& w)
    {
        gui::ShellDialogs d;
        d.message = [this](const QString& t) { messages << t; };
        d.question = [this](const QString& t) {
            questions << t;
            return confirm;
        };
        d.openFileName = [this](const QStringList& filters, int& index, const QString&) {
            openFilters = filters;
            index = filterIndex;
            return openPath;
        };
        d.saveFileName = [this](const QStringList& filters, int& index, const QString&) {
            saveFilters = filters;
            index = filterIndex;
            return savePath;
        };
        d.askText = [this](const QString& q, const QString&) {
            texts << q;
            return textAnswer;
        };
        d.choose = [this](const QString&, const QString& text, const QStringList&) {
            choices << text;
            return choice;
        };
        // Both launch hooks log their request and return false, so the window treats every launch
        // as failed.
        d.startProgram = [this](const QString& program, const QStringList& args, const QString&) {
            started << program + " " + args.join(' ');
            return false;
        };
        d.openWithDesktop = [this](const QString& path) {
            started << path;
            return false;
        };
        w.setDialogs(d);
    }
};

class FileActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::guiApp();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const char* name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

std::string realFile()
{
    // Gives an empty string when the real data are absent, so the test skips instead of failing.
    const std::filesystem::path p = std::filesystem::path(TESK_REALDATA_DIR) / "res2dinv" / "DCMatLab_pole-dipole.dat";
    return std::filesystem::exists(p) ? p.string() : std::string();
}

// Checks the sizes, then compares only the electrode and measured-value columns, by exact
// equality.
bool sameRows(const Document& a, const Document& b)
{
    if (a.measurements.size() != b.measurements.size() || a.cableSet.size() != b.cableSet.size())
        return false;
    for (size_t r = 0; r < a.measurements.size(); ++r)
        for (int c : {col::A, col::B, col::M, col::N, col::ObservedUI, col::Chargeability, col::AppRes})
            if (a.measurements[r][c] != b.measurements[r][c])
                return false;
    return true;
}

TEST_F(FileActionsTest, OpenSaveOpenOfARealFileGivesTheSameDocument)
{
    const std::string real = realFile();
    if (real.empty())
        GTEST_SKIP() << "no real data folder at " << TESK_REALDATA_DIR;
    // Built with the standard edition and a settings file inside the temporary folder.
    MainWindow w({Edition::Standard, path("tesk.in")});
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    // Set to index 0 beforehand, so the switch to index 1 on opening can be seen.
    w.workbench().display.parameter = parameterAt(0);
    ASSERT_TRUE(w.openPath(QString::fromStdString(real), 4));
    const Document first = w.workbench().document;
    ASSERT_GT(first.measurements.size(), 100u);
    EXPECT_EQ(w.windowTitle(), "KEL-TESK - DCMatLab_pole-dipole.dat");
    EXPECT_EQ(indexOf(w.workbench().display.parameter), 1) << "measured data show resistivity, not synthetic U/I";
    EXPECT_EQ(w.findChild<QComboBox*>("ComboBox9")->currentIndex(), 1);
    EXPECT_FALSE(w.hasUnsavedChanges());

    // Saving "copy.txt" as format 1 writes "copy.qpx", because the project format sets the
    // extension.
    ASSERT_TRUE(w.saveTo(path("copy.txt"), 1));
    EXPECT_TRUE(QFile::exists(path("copy.qpx")));
    ASSERT_TRUE(w.openPath(path("copy.qpx"), 1));
    EXPECT_TRUE(sameRows(first, w.workbench().document));
    // Opening the project puts it first in the recent files, and the menu holds one entry.
    EXPECT_EQ(w.recentFiles().front(), path("copy.qpx").toStdString()) << "projects go to the recent files";
    auto* recent = w.findChild<QMenu*>("N50");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->actions().size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

TEST_F(FileActionsTest, FailedOpenAndSaveLeaveDocumentAndFileAsTheyWere)
{
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    Document doc = test::lineDocument(8, 2.0);
    doc.measurements.push_back(test::row(0, 1, 2, 3));
    w.workbench().document = doc;

    QFile bad(path("bad.qpx"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("2 7 0 @ n\r\n10000000000000\r\n");
    bad.close();
    EXPECT_FALSE(w.openPath(path("bad.qpx"), 1));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("bad.qpx:2")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(w.workbench().document.measurements.size(), 1u);
    EXPECT_EQ(w.workbench().document.cableSet.size(), 8u);
    // A missing file and a bad project for "Add to project" also fail, and the cable keeps 8
    // electrodes.
    EXPECT_FALSE(w.openPath(path("missing.qpx"), 1));
    EXPECT_FALSE(w.addToProjectFile(path("bad.qpx")));
    EXPECT_EQ(w.workbench().document.cableSet.size(), 8u);

    // A save that cannot rename over a folder keeps the folder and says why.
    QDir(m_dir.path()).mkpath("kept.qpx/inside");
    EXPECT_FALSE(w.saveTo(path("kept.qpx"), 1));
    EXPECT_TRUE(QDir(path("kept.qpx/inside")).exists());
}

TEST_F(FileActionsTest, ChangesAreNotLostWithoutAQuestion)
{
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    w.show();
    // Changing the document through run() marks it as unsaved; plain assignment in other tests
    // does not.
    w.controller()->run(Change::Rows, [](Document& doc) {
        doc = test::lineDocument(6, 1.0);
        doc.measurements.push_back(test::row(0, 1, 2, 3));
    });
    ASSERT_TRUE(w.hasUnsavedChanges());

    // Cancel keeps the window open. "Open" asks the same question, and the single row stays.
    dialogs.choice = 2; // Cancel
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.choices.size(), 1);
    dialogs.openPath = path("other.qpx");
    w.openFile();
    EXPECT_EQ(dialogs.choices.size(), 2) << "\"Open\" asks too";
    EXPECT_EQ(w.workbench().document.measurements.size(), 1u);

    // With Save chosen, closing writes savePath first, then the window closes and nothing is
    // unsaved.
    dialogs.choice = 0; // Save
    dialogs.savePath = path("kept.qpx");
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFile::exists(path("kept.qpx")));
    EXPECT_FALSE(w.hasUnsavedChanges());
}

TEST_F(FileActionsTest, ShortenedCableRemovesTheRowsOrNothing)
{
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    Document& doc = w.workbench().document;
    // The cable is made for 48 electrodes, then the count is lowered to 24. The last row uses
    // electrode 47, so the question reports 1 row to drop.
    doc.electrodeCount = 48;
    doc.switchingType = SwitchingType::Kelx64;
    createCableSet(doc);
    doc.measurements = {test::row(0, 1, 2, 3), test::row(20, 21, 22, 23), test::row(40, 41, 42, 47)};
    doc.electrodeCount = 24;
    auto* page = w.findChild<gui::CablePage*>();
    ASSERT_NE(page, nullptr);
    QAction* create = page->createAutomaticAction();

    // Declining keeps both cable and rows. Accepting drops that one row and re-places the other
    // two on the 24 electrodes.
    dialogs.confirm = false;
    create->trigger();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].endsWith(": 1")) << dialogs.questions[0].toStdString();
    EXPECT_EQ(doc.cableSet.size(), 48u) << "cancelled: the cable stays";
    EXPECT_EQ(doc.measurements.size(), 3u);

    dialogs.confirm = true;
    create->trigger();
    EXPECT_EQ(doc.cableSet.size(), 24u);
    ASSERT_EQ(doc.measurements.size(), 2u);
    for (const MeasurementRow& r : doc.measurements) {
        EXPECT_LT(r[col::N], 24);
        EXPECT_LT(std::fabs(r[col::K]), 1e4) << "placed on electrodes that exist";
    }
}

TEST_F(FileActionsTest, UndoStepsBackTwentyTimesAfterTwentyTwoSnapshots)
{
    MainWindow w;
    Document& doc = w.workbench().document;
    doc = test::lineDocument(30, 1.0);
    // Twenty-two rows, each followed by a snapshot. Undo is counted until the row count stops
    // changing, with at most 30 tries.
    for (int k = 0; k < 22; ++k) {
        doc.measurements.push_back(test::row(0, 1, 2, 3 + k));
        w.takeSnapshot();
    }
    int steps = 0;
    for (size_t before = doc.measurements.size(); steps < 30; ++steps) {
        w.undo();
        if (doc.measurements.size() == before)
            break;
        before = doc.measurements.size();
    }
    // Twenty steps from 22 rows end at 2 rows, the second snapshot, so the first one is no longer
    // held.
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(doc.measurements.size(), 2u) << "the oldest snapshot left is the second";
}

TEST_F(FileActionsTest, StartArgumentsOpenOnlyProjects)
{
    Document doc = test::lineDocument(5, 1.0);
    doc.measurements.push_back(test::row(0, 1, 2, 3));
    writeFileAtomically(path("start.qpx").toStdString(), projectText(doc));
    {
        MainWindow w;
        // A non-project argument only shows a status message naming the file. Even after events
        // are processed, nothing is loaded.
        w.openStartFile({path("line.t2d")});
        EXPECT_TRUE(w.statusText(-1).contains("line.t2d"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.workbench().document.measurements.empty());
    }
    MainWindow w;
    // A project argument loads on a later turn of the event loop. The loop waits at most 40 × 50
    // ms.
    w.openStartFile({path("start.qpx")});
    EXPECT_TRUE(w.workbench().document.measurements.empty()) << "one tick later, not at once";
    for (int i = 0; i < 40 && w.workbench().document.measurements.empty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    EXPECT_EQ(w.workbench().document.measurements.size(), 1u);
}

TEST_F(FileActionsTest, ExportsAskTheirQuestionsAndEditorsReportMissingPrograms)
{
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    Document& doc = w.workbench().document;
    doc = test::lineDocument(6, 1.0);
    doc.measurements.push_back(test::row(0, 1, 2, 3));
    doc.measurements[0][col::ObservedUI] = 2.5;

    // The answer 100 is added to x, which shows in the export as 1.0E+0002.
    dialogs.textAnswer = QString("100");
    ASSERT_TRUE(w.saveTo(path("line.t2d"), 2));
    const std::string first = readFileBytes(path("line.t2d").toStdString());
    EXPECT_NE(first.find(" 1.00000000000000E+0002"), std::string::npos) << "x + 100";
    // Saving again to an existing file asks once. Choice 0 appends, so the file grows; -1 writes
    // nothing and returns false.
    dialogs.choice = 0; // "Add to"
    ASSERT_TRUE(w.saveTo(path("line.t2d"), 2));
    EXPECT_EQ(dialogs.choices, QStringList({"File exist! "}));
    EXPECT_GT(readFileBytes(path("line.t2d").toStdString()).size(), first.size());
    dialogs.choice = -1; // closed: nothing written
    const size_t before = readFileBytes(path("line.t2d").toStdString()).size();
    EXPECT_FALSE(w.saveTo(path("line.t2d"), 2));
    EXPECT_EQ(readFileBytes(path("line.t2d").toStdString()).size(), before);

    ASSERT_TRUE(w.saveTo(path("line.dat"), 3));
    EXPECT_TRUE(QFile::exists(path("line.dat")));

    // The launch hook fails, so the window reports the program file as not found.
    w.findChild<QAction*>("SpeedButton9")->trigger();
    EXPECT_TRUE(dialogs.messages.contains("File not found - TeskRes2D.exe"));
    ASSERT_TRUE(w.openPath(path("line.dat"), 4));
    w.findChild<QAction*>("N14")->trigger(); // nothing chosen in the dialog yet: nothing to edit
    EXPECT_FALSE(dialogs.messages.contains("File not found - NotePad.exe"));
    // Only after openFile has picked the file with format 4 does N14 try the editor, and so report
    // it missing.
    dialogs.openPath = path("line.dat");
    dialogs.filterIndex = 4;
    w.openFile();
    w.findChild<QAction*>("N14")->trigger();
    EXPECT_TRUE(dialogs.messages.contains("File not found - NotePad.exe"));
}

TEST_F(FileActionsTest, DialogFiltersComeFromTheRegistryAndABadFileSaysWhy)
{
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    // Unreadable text in a sequence file. Opening it must produce one message and leave the title
    // as it was.
    QFile swi(path("seq.swi"));
    ASSERT_TRUE(swi.open(QIODevice::WriteOnly));
    swi.write("garbage\r\n");
    swi.close();
    dialogs.openPath = path("seq.swi");
    dialogs.filterIndex = 2;
    w.openFile();
    EXPECT_EQ(dialogs.openFilters,
              QStringList({"Project file (*.qpx)", "KEL 64 protocol (*.swi)", "Mary-24 data (*.txt)",
                           "Tesk,Res2dInv,Omega,Syscal,ABEM (*.t2d *.cht *.t3d *.dat *.txt *.csv *.2dm *.tx0 *.bin)",
                           "Medusa data (*.txt)", "BERT data (*.ohm *.data *.dat)", "ABEM protocol (*.xml)"}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("not a KELx64 sequence")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(w.windowTitle(), "KELx64") << "nothing was opened";

    // Switching type 3 narrows the open list to four filters and the save list to three.
    w.applySwitchingType(3);
    dialogs.openPath.clear();
    w.openFile();
    EXPECT_EQ(dialogs.openFilters.size(), 4);
    dialogs.savePath.clear();
    w.saveFile();
    EXPECT_EQ(dialogs.saveFilters,
              QStringList({"Project file (*.qpx)", " Tesk file (*.t2d *.t3d *.cht)", "File Res2dInv (*.dat)"}));
}

} // namespace

TEST_F(FileActionsTest, SequenceExportWritesEachInstrumentsFileAndSaysWhatWasLeftOut)
{
    MainWindow w;
    ScriptedDialogs d;
    d.attach(w);
    QStringList titled;
    std::optional<QString> channels = QString("50");
    gui::ShellDialogs extra;
    // Records caption, question and offered default, then returns whatever channels holds at the
    // time.
    extra.askTitledText = [&](const QString& caption, const QString& question, const QString& answer) {
        titled << caption + "|" + question + "|" + answer;
        return channels;
    };
    w.setDialogs(extra);
    Document doc = test::lineDocument(8);
    // All three rows are selected. The second and third each carry a -1 electrode, and cableShift
    // 1 makes the export write a second file.
    doc.measurements = {test::row(0, 1, 2, 3), test::row(-1, 2, 3, 4), test::row(1, 2, 3, -1)};
    for (MeasurementRow& r : doc.measurements)
        r[col::Selected] = 1;
    doc.cableShift = 1;
    w.workbench().document = doc;

    QMenu* sub = w.menu(gui::MainMenu::Protocol)->findChild<QMenu*>("SequenceExportMenu");
    ASSERT_NE(sub, nullptr);
    QStringList captions;
    for (QAction* a : sub->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"ABEM TERRAMETR", "KELx64", "VYR-ORBIVANE", "VOLAR"}));

    // VYR-ORBIVANE: the row without N cannot be written; the user hears so. The shifted cable
    // gives the second file.
    d.savePath = path("line.txt");
    sub->findChild<QAction*>("VyrSequenceAction")->trigger();
    EXPECT_EQ(d.saveFilters, QStringList{"VYR-ORBIVANE (*.txt)"});
    EXPECT_TRUE(QFile::exists(path("line.txt")));
    EXPECT_TRUE(QFile::exists(path("line_2_n.txt")));
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.messages.front().contains("left out")) << d.messages.front().toStdString();

    // ABEM asks for the channel count: 50 is taken as 20, a word stops the export.
    d.savePath = path("abem");
    sub->findChild<QAction*>("AbemSequenceAction")->trigger();
    // The prompt's caption is the range 1..20 and its default is 8; ".xml" is added to the path
    // saved.
    EXPECT_EQ(titled, QStringList{"1..20|Enter channel number|8"});
    EXPECT_EQ(d.saveFilters, QStringList{"ABEM (*.xml)"});
    const std::string xml = readFileBytes(path("abem.xml").toStdString());
    EXPECT_NE(xml.find("<Protocol>"), std::string::npos);
    channels = QString("many");
    d.messages.clear();
    // A word as the channel count makes the export return false, write no file and give exactly
    // this message.
    EXPECT_FALSE(w.exportSequenceTo("abem-sequence", path("other.xml")));
    EXPECT_FALSE(QFile::exists(path("other.xml")));
    EXPECT_EQ(d.messages, QStringList{"'many' is not a valid integer value"});

    // A place that cannot be written gives one error and no success.
    d.messages.clear();
    // An unwritable folder yields false and exactly one message.
    EXPECT_FALSE(w.exportSequenceTo("volar", "/nonexistent-dir/line.tmg"));
    EXPECT_EQ(d.messages.size(), 1);
    // Clears the unsaved state before the window is destroyed.
    w.workbench().markSaved();
}

TEST_F(FileActionsTest, ReceiverListingAsksForItsSetAndMergesIntoTheProtocol)
{
    MainWindow w;
    ScriptedDialogs d;
    d.attach(w);
    std::vector<MeasurementSetWindow> asked;
    std::optional<MeasurementSetAnswers> answer;
    gui::ShellDialogs extra;
    // Records each set window and returns answer, which is empty at first, as when the window is
    // closed.
    extra.measurementSet = [&](const MeasurementSetWindow& window) {
        asked.push_back(window);
        return answer;
    };
    w.setDialogs(extra);
    w.applySwitchingType(0);
    const QString sequence = TESK_TESTDATA_DIR "/receiver/sequence.txt";
    const QString listing = TESK_TESTDATA_DIR "/receiver/listing.txt";

    // The protocol first ("VYRORBIVANE protocol"): no set to choose.
    ASSERT_TRUE(w.openPath(sequence, 3)) << d.messages.join(";").toStdString();
    EXPECT_TRUE(asked.empty());
    const size_t rows = w.workbench().document.measurements.size();
    ASSERT_GT(rows, 2u);

    // Closing the set window changes nothing.
    EXPECT_FALSE(w.openPath(listing, 2));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].caption.find("listing.txt"), std::string::npos);
    EXPECT_GE(asked[0].sets.size(), 2u);
    for (const MeasurementRow& r : w.workbench().document.measurements)
        EXPECT_TRUE(isNoValue(r[col::Voltage]));

    // "Ok" on the first set: its voltages go into the rows of the same electrodes.
    answer = MeasurementSetAnswers::defaults(asked[0]);
    // With the defaults accepted, rows are merged by electrodes: the count stays the same and two
    // rows gain voltages.
    ASSERT_TRUE(w.openPath(listing, 2)) << d.messages.join(";").toStdString();
    const Document& merged = w.workbench().document;
    EXPECT_EQ(merged.measurements.size(), rows) << "merged, not replaced";
    int withVoltage = 0;
    for (const MeasurementRow& r : merged.measurements)
        withVoltage += hasValue(r[col::Voltage]);
    EXPECT_EQ(withVoltage, 2) << "three records of set 1, one of them without a voltage (*)";

    // "VYRORBIVANE protocol with data": the set as a new data set.
    ASSERT_TRUE(w.openPath(listing, 4)) << d.messages.join(";").toStdString();
    EXPECT_EQ(asked.size(), 3u);
    int measured = 0;
    for (const MeasurementRow& r : w.workbench().document.measurements)
        measured += hasValue(r[col::Voltage]);
    EXPECT_GT(measured, 0);
    w.workbench().markSaved();
}

TEST_F(FileActionsTest, WhatTheReaderAsksIsAskedBeforeTheFileIsRead)
{
    MainWindow w;
    ScriptedDialogs d;
    d.attach(w);
    QStringList asked;
    std::optional<QString> spacing; // the box cancelled first
    gui::ShellDialogs extra;
    extra.askTitledText = [&](const QString& caption, const QString& question, const QString& answer) {
        asked << caption + "|" + question + "|" + answer;
        return spacing;
    };
    w.setDialogs(extra);
    // No cable set in force: the meter's electrode numbers need a spacing.
    w.workbench().document = Document{};
    const QString csv = TESK_TESTDATA_DIR "/ohmpi/dipole_dipole_12.csv";

    EXPECT_FALSE(w.openPath(csv, 0));
    EXPECT_EQ(asked, QStringList{"dipole_dipole_12.csv|Electrode spacing, m|1"});
    EXPECT_TRUE(w.workbench().document.measurements.empty()) << "cancelled: nothing read";
    EXPECT_TRUE(d.messages.isEmpty());

    // The spaces around the answer are accepted. Electrode 12 lands at 11 × 2.5 = 27.5.
    spacing = QString(" 2.5 ");
    ASSERT_TRUE(w.openPath(csv, 0)) << d.messages.join(";").toStdString();
    ASSERT_EQ(w.workbench().document.cableSet.size(), 12u);
    EXPECT_DOUBLE_EQ(w.workbench().document.cableSet[11].x, 27.5) << "electrode 12 at 11 spacings of 2.5 m";
    EXPECT_EQ(w.workbench().document.measurements.size(), 30u);

    // Its cable set is in force now: the numbers go to its electrodes and nothing is asked.
    asked.clear();
    // The cable read last is now in force, so a third read asks nothing and keeps the positions.
    ASSERT_TRUE(w.openPath(csv, 0)) << d.messages.join(";").toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_DOUBLE_EQ(w.workbench().document.cableSet[11].x, 27.5);

    // An answer the reader cannot take is the file's error; the document stays.
    spacing = QString("wide");
    const Document before = w.workbench().document;
    EXPECT_FALSE(w.openPath(TESK_TESTDATA_DIR "/abem/dipole_dipole_12.xml", 0));
    EXPECT_EQ(asked, QStringList{"dipole_dipole_12.xml|Electrode spacing, m|2.5"}) << "the spacing in force";
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.messages[0].contains("is not a positive number")) << d.messages[0].toStdString();
    EXPECT_TRUE(sameRows(before, w.workbench().document));
    w.workbench().markSaved();
}

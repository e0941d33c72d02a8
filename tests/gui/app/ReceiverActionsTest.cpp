// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "ShellTestSupport.h"
#include "core/app/ReceiverCommands.h"
#include "core/model/MeasurementRow.h"
#include "core/numeric/FileIo.h"
#include "sim/ReceiverEmulator.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tesk;
using tesk::gui::MainWindow;

namespace {

// The dialogs of the receiver commands answered from a script.
struct ScriptedDialogs {
    QStringList messages, texts, started;
    // The answer to the harmonic question; the tests change it before a download that asks.
    std::optional<QString> harmonic = QString("1");
    // The value the fake program launcher returns, so a test can make the loader fail to start.
    bool loaderStarts = true;

    void attach(MainWindow& w)
    {
        gui::ShellDialogs d;
        d.message = [this](const QString& t) { messages << t; };
        d.question = [](const QString&) { return true; };
        d.askText = [this](const QString& q, const QString&) {
            // Each question asked is recorded, so a test can show whether a harmonic was asked at
            // all.
            texts << q;
            return harmonic;
        };
        // Answers the measurement-set dialog with its defaults except the shared current.
        d.measurementSet = [](const MeasurementSetWindow& window) -> std::optional<MeasurementSetAnswers> {
            MeasurementSetAnswers a = MeasurementSetAnswers::defaults(window);
            a.setCurrent = false; // each record keeps its own current
            return a;
        };
        d.startProgram = [this](const QString& program, const QStringList& args, const QString& folder) {
            // Records the command line and its folder instead of running anything.
            started << program + " " + args.join(' ') + " in " + folder;
            return loaderStarts;
        };
        w.setDialogs(d);
    }
};

class ReceiverActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::guiApp();
        // Listings and loader files go to a throw-away data folder.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
    static QString fixture() { return QString(TESK_TESTDATA_DIR) + "/receiver/pole-dipole-12.qpx"; }
    static QAction* action(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }
};

TEST_F(ReceiverActionsTest, CommandsFollowTheSwitchingType)
{
    MainWindow w;
    // The link's settings show their defaults.
    EXPECT_EQ(w.findChild<QLineEdit*>("ReceiverAnswerEdit")->text(), "5652");
    EXPECT_EQ(w.findChild<QLineEdit*>("ReceiverTimeoutEdit")->text(), "5");
    ASSERT_NE(action(w, "N100"), nullptr);
    ASSERT_NE(action(w, "N101"), nullptr);
    const struct {
        int type;
        bool upload, download;
    } cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {3, false, false}};
    for (const auto& c : cases) {
        w.applySwitchingType(c.type);
        EXPECT_EQ(action(w, "N100")->isVisible(), c.upload) << "type " << c.type;
        EXPECT_EQ(action(w, "N101")->isVisible(), c.download) << "type " << c.type;
    }
}

TEST_F(ReceiverActionsTest, UploadThenDownloadFillsTheProtocolThroughTheEmulator)
{
    // An emulator built from the default config: a single-channel receiver that answers.
    sim::ReceiverEmulator receiver({});
    receiver.start();
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    ASSERT_TRUE(w.openPath(fixture(), 0));
    const size_t rows = w.workbench().document.measurements.size();
    w.workbench().settings.receiverDevice = receiver.devicePath();
    w.workbench().settings.protocolName = "north";

    action(w, "N100")->trigger();
    ASSERT_EQ(receiver.uploads().size(), 1u) << dialogs.messages.join('\n').toStdString();
    // The protocol name is padded with spaces to eight characters: "north" plus three spaces.
    EXPECT_EQ(receiver.uploads()[0].name, "north   ");
    // Each row is sent as two words.
    EXPECT_EQ(receiver.uploads()[0].words.size(), 2 * rows);

    ASSERT_TRUE(w.downloadFromReceiver()) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(dialogs.messages.contains("Успешно выгружено " + QString::number(rows) + " измерений"));
    // The default single-channel receiver skips the harmonic question, so the scripted answer is
    // never used.
    EXPECT_TRUE(dialogs.texts.isEmpty()) << "a single-channel receiver asks no harmonic";
    const Document& doc = w.workbench().document;
    ASSERT_EQ(doc.measurements.size(), rows);
    for (const MeasurementRow& row : doc.measurements) {
        EXPECT_GT(row[col::Voltage], 0.0);
        // Each row's current column indexes the currents table, and the downloaded rows must all
        // point to 0.02.
        EXPECT_NEAR(doc.currentsTable[static_cast<size_t>(row[col::Current])], 0.02, 1e-12);
    }
    // The listing stays in the user's data folder.
    const QStringList listings = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                     .entryList({"*.txt"}, QDir::Files);
    // The emptied data folder holds exactly the one listing written by this download.
    EXPECT_EQ(listings.size(), 1);
}

TEST_F(ReceiverActionsTest, FourChannelReceiverAsksTheHarmonicAndASilentOneTimesOut)
{
    sim::ReceiverEmulatorConfig config;
    config.fourChannel = true;
    sim::ReceiverEmulator receiver(config);
    receiver.start();
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    ASSERT_TRUE(w.openPath(fixture(), 0));
    w.workbench().settings.receiverDevice = receiver.devicePath();
    // The upload runs first so the four-channel receiver holds a protocol to send back.
    action(w, "N100")->trigger();
    // Only the download asks for the harmonic, so the answer is changed between the two steps.
    dialogs.harmonic = QString("2");
    ASSERT_TRUE(w.downloadFromReceiver()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(dialogs.texts, QStringList{"Введите номер гармоники 1 - 4:"});

    sim::ReceiverEmulatorConfig silentConfig;
    // A silent receiver never answers, which forces the timeout path.
    silentConfig.silent = true;
    sim::ReceiverEmulator silent(silentConfig);
    silent.start();
    w.workbench().settings.receiverDevice = silent.devicePath();
    // The timeout is kept as text; 0.3 keeps the failing upload short.
    w.workbench().settings.receiverTimeout = "0.3";
    dialogs.messages.clear();
    EXPECT_FALSE(w.uploadToReceiver());
    // A timeout ends in exactly one message, which names the step that waited.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("waited for the answer to the connection request"))
        << dialogs.messages[0].toStdString();
}

TEST_F(ReceiverActionsTest, Kelx64UploadWritesTheLoaderFilesAndStartsTheLoader)
{
    MainWindow w;
    ScriptedDialogs dialogs;
    dialogs.attach(w);
    ASSERT_TRUE(w.openPath(fixture(), 0));
    // Switching type 2 allows upload only, and with no receiver device set the upload goes through
    // the external loader.
    w.applySwitchingType(2);
    w.workbench().settings.receiverPort = 2;
    // Clearing the device path leaves no direct link, so the loader is used.
    w.workbench().settings.receiverDevice.clear();
    w.workbench().settings.loaderProgram = "/opt/loader/bin/loader";
    ASSERT_TRUE(w.uploadToReceiver()) << dialogs.messages.join('\n').toStdString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(dialogs.started, QStringList{"/opt/loader/bin/loader param.dat in " + folder});
    // Port setting 2 appears as COM3 in param.dat, followed by 1 and the protocol file name, each
    // line ending in CR LF.
    EXPECT_EQ(readFileBytes(QDir(folder).filePath("param.dat").toStdString()), "COM3\r\n1\r\nout.swi\r\n");
    EXPECT_TRUE(readFileBytes(QDir(folder).filePath("out.swi").toStdString()).starts_with("# X Y Z"));

    dialogs.loaderStarts = false;
    // messages was not cleared, so the check below also shows that the successful upload above
    // posted no message.
    EXPECT_FALSE(w.uploadToReceiver());
    EXPECT_EQ(dialogs.messages, QStringList{"File not found - Loader.exe"});
}

} // namespace

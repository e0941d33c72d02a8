// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileDispatch.h"
#include "core/app/ReceiverCommands.h"
#include "core/formats/VyrListing.h"
#include "core/model/MeasurementRow.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "serial/QtReceiverPort.h"
#include "sim/ReceiverEmulator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tesk {
namespace {

namespace fs = std::filesystem;

// Serial ports need the application object of the process.
class QtEnvironment : public ::testing::Environment {
public:
    // The result of coreApplicationIfNone is held for the whole run. TearDown releases it only
    // after every test has finished, so each serial exchange below runs with the application
    // object in place.
    void SetUp() override { m_app = serial::coreApplicationIfNone(); }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
// Registering during static initialisation puts the environment in place before any test runs.
// From here on, gtest owns the object.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Cancels after a given number of progress reports, or when told from another thread.
class CancelAfter : public Progress {
public:
    // reports is the number of report() calls allowed before cancelled() turns true. With 2, the
    // first report leaves 1 and the second leaves 0, so the link sees the cancellation right after
    // its second progress report.
    explicit CancelAfter(int reports) : m_left(reports) {}
    void report(double, std::string_view) override { --m_left; }
    bool cancelled() const override { return m_left <= 0 || m_now; }
    // This is atomic because a separate thread sets it while the link polls cancelled().
    std::atomic<bool> m_now{false};

private:
    std::atomic<int> m_left;
};

// Short pauses keep exchanges with the emulator quick. The 2000 ms time-out is lowered to 300 or
// 200 ms where a silent receiver must fail fast. It is raised to 60000 ms where only a
// cancellation can end the wait in test time.
ReceiverLinkSettings fastSettings(int timeoutMs = 2000)
{
    ReceiverLinkSettings s;
    s.byteTimeoutMs = timeoutMs;
    s.headerPauseMs = 1;
    s.recordPauseMs = 0;
    return s;
}

// std::tm counts years from 1900 and months from 0. The listing's time line is built from these
// fields, and the empty-download test compares that line byte for byte, so changing them changes
// its expected text.
std::tm fixedTime()
{
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 13;
    t.tm_hour = 9;
    t.tm_min = 5;
    return t;
}

class ReceiverSerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the test name, so two runs of the program or
        // two tests do not share a folder. TearDown removes the folder with everything the test
        // wrote.
        m_dir = fs::temp_directory_path() /
                ("tesk-serial-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const char* name) const { return (m_dir / name).string(); }

    // A pole-dipole protocol of 12 electrodes for the receiver's switching type.
    static Document poleDipoleProtocol()
    {
        return openDocument(std::string(TESK_TESTDATA_DIR) + "/receiver/pole-dipole-12.qpx");
    }

    fs::path m_dir;
    // One port object per test is reused for every exchange in it. The silent-receiver test opens
    // it a second time after a failed exchange.
    serial::QtReceiverPort m_port;
};

TEST_F(ReceiverSerialLinkTest, UploadSendsTheSequenceWordsAndName)
{
    sim::ReceiverEmulator receiver({});
    receiver.start();
    // A pole-dipole measurement: A absent, B 1, M 3, N 4.
    const ReceiverExchangeNotes notes =
        UploadProtocol(m_port, receiver.devicePath(), "in", {{255, 1, 3, 4}}, fastSettings(), noProgress());
    EXPECT_EQ(notes.identification, "VYR-ORBIVANE 1.0");
    EXPECT_TRUE(notes.warnings.empty());
    const std::vector<sim::UploadedProtocol> uploads = receiver.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The name is padded with blanks to eight characters: "in" arrives followed by six blanks.
    EXPECT_EQ(uploads[0].name, "in      ");
    // The one four-electrode record becomes two 16-bit words.
    EXPECT_EQ(uploads[0].words, (std::vector<std::uint16_t>{0x06ff, 0x0801}));
}

TEST_F(ReceiverSerialLinkTest, ProtocolGoesUpAndItsMeasurementsComeBackIntoTheSameRows)
{
    sim::ReceiverEmulator receiver({});
    receiver.start();
    Document protocol = poleDipoleProtocol();
    // More than ten rows make the round trip cover many records, not a single one.
    ASSERT_GT(protocol.measurements.size(), 10u);
    const auto sent = uploadProtocolToReceiver(protocol, m_port, receiver.devicePath(), "profile-north",
                                               fastSettings(), noProgress());
    ASSERT_TRUE(sent.has_value());
    // The expected words are rebuilt from the same protocol through receiverSequenceRecords and
    // sequenceWords. They are then compared with what the emulator stored.
    const std::vector<SequenceRecord> records = receiverSequenceRecords(protocol, nullptr);
    ASSERT_EQ(receiver.uploads().size(), 1u);
    // Longer names are cut to eight characters, so "profile-north" arrives as "profile-".
    EXPECT_EQ(receiver.uploads()[0].name, "profile-");
    std::vector<std::uint16_t> words;
    for (const SequenceRecord& r : records)
        for (std::uint16_t w : sequenceWords(r))
            words.push_back(w);
    EXPECT_EQ(receiver.uploads()[0].words, words);

    const std::string listing = file("download.txt");
    const DownloadResult got = DownloadMeasurements(m_port, receiver.devicePath(), listing, fastSettings(), {},
                                                    fixedTime(), noProgress());
    // The message carries the count of downloaded records, which here equals the count uploaded.
    EXPECT_EQ(got.message, "Успешно выгружено " + std::to_string(records.size()) + " измерений");
    ASSERT_EQ(got.download.records.size(), records.size());

    DispatchContext context;
    context.live = ColumnTextContext::of(protocol);
    context.reader = "vyr-listing";
    context.protocol = &protocol;
    // The current of each record, not one chosen for the whole set.
    context.answers["set-current"] = "0";
    // The listing is read with the reader named in context. Because context.protocol is set, it is
    // merged into that protocol, and merged and rowsFilled report the outcome.
    const OpenedFile opened = dispatchFile(listing, context);
    ASSERT_TRUE(opened.merged);
    EXPECT_EQ(opened.merge.rowsFilled, static_cast<int>(records.size()));
    // Every row holds the voltage and current the receiver stored for its electrodes.
    for (size_t i = 0; i < records.size(); ++i) {
        const ReceiverMeasurement& m = got.download.records[i];
        EXPECT_EQ(m.a, records[i].a);
        EXPECT_EQ(m.m, records[i].m);
        const MeasurementRow& row = opened.document.measurements[i];
        // The tolerance is relative above 1: a stored voltage of 500 allows 5e-7, while anything
        // below 1 keeps the absolute 1e-9.
        EXPECT_NEAR(row[col::Voltage], m.voltage, 1e-9 * std::max(1.0, m.voltage)) << "row " << i;
        // The Current column holds an index into currentsTable, not the current itself, so the
        // value is looked up before comparing.
        EXPECT_NEAR(opened.document.currentsTable[static_cast<size_t>(row[col::Current])], 0.02, 1e-12);
    }
}

TEST_F(ReceiverSerialLinkTest, DownloadOfNoRecordsWritesTheHeaderOnly)
{
    sim::ReceiverEmulator receiver({});
    receiver.start();
    const std::string listing = file("empty.txt");
    const DownloadResult got = DownloadMeasurements(m_port, receiver.devicePath(), listing, fastSettings(), {},
                                                    fixedTime(), noProgress());
    EXPECT_EQ(got.message, "Успешно выгружено 0 измерений");
    // The expected file is the identification line, an empty line, the time from fixedTime, the
    // listing header and a line of one blank, each ended by CR LF.
    EXPECT_EQ(readFileBytes(listing), "VYR-ORBIVANE 1.0\r\n\r\n13.12.2026 09:05\r\n" + std::string(kVyrListingHeader) +
                                          "\r\n \r\n");
}

TEST_F(ReceiverSerialLinkTest, FourChannelReceiverListsTheChosenHarmonic)
{
    sim::ReceiverEmulatorConfig config;
    config.fourChannel = true;
    config.records = sim::homogeneousRecords({{1, 2, 4, 5}, {2, 3, 5, 6}}, 5.0, 100.0, true);
    sim::ReceiverEmulator receiver(config);
    receiver.start();
    const std::string listing = file("four.txt");
    // This counts calls to the channel-choice callback; the check below expects exactly one for
    // this download.
    int asked = 0;
    const DownloadResult got = DownloadMeasurements(
        m_port, receiver.devicePath(), listing, fastSettings(),
        [&] {
            ++asked;
            return std::optional<std::string>("2");
        },
        fixedTime(), noProgress());
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(got.download.fourChannel);
    const ReceiverData data = parseVyrListing(readFileBytes(listing), listing);
    ASSERT_EQ(data.records.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Answering "2" puts channels[1] into the listing's voltage, while harmonics[0] holds
        // channels[0], so the choice is counted from 1.
        EXPECT_NEAR(data.records[i].voltage, got.download.records[i].channels[1], 1e-9);
        EXPECT_NEAR(data.records[i].harmonics[0], got.download.records[i].channels[0], 1e-9);
    }
}

TEST_F(ReceiverSerialLinkTest, SilentReceiverEndsInATimeOut)
{
    sim::ReceiverEmulatorConfig config;
    config.silent = true;
    sim::ReceiverEmulator receiver(config);
    receiver.start();
    try {
        // The call must throw. Reaching FAIL means the exchange returned normally despite the
        // silent receiver.
        UploadProtocol(m_port, receiver.devicePath(), "in", {{1, 2, 3, 4}}, fastSettings(300), noProgress());
        FAIL() << "a silent receiver must end the exchange";
    } catch (const ReceiverLinkError& e) {
        // The message names the step that timed out, the wait for the answer to the connection
        // request.
        EXPECT_NE(std::string(e.what()).find("waited for the answer to the connection request"), std::string::npos)
            << e.what();
    }
    // The port was released: the next exchange opens it again.
    EXPECT_THROW(DownloadMeasurements(m_port, receiver.devicePath(), file("x.txt"), fastSettings(200), {},
                                      fixedTime(), noProgress()),
                 ReceiverLinkError);
    // A download that fails before any record arrives leaves no listing file behind.
    EXPECT_FALSE(fs::exists(file("x.txt")));
}

TEST_F(ReceiverSerialLinkTest, CancelStopsAnUpload)
{
    sim::ReceiverEmulator receiver({});
    receiver.start();
    // 200 records give the upload far more than two progress reports, so the cancellation comes in
    // the middle of the transfer.
    std::vector<SequenceRecord> many(200, SequenceRecord{1, 2, 3, 4});
    CancelAfter afterTwoReports(2);
    EXPECT_THROW(UploadProtocol(m_port, receiver.devicePath(), "in", many, fastSettings(), afterTwoReports),
                 ReceiverCancelled);
    // A cancelled upload leaves nothing stored in the emulator, not even part of the sequence.
    EXPECT_TRUE(receiver.uploads().empty());
}

TEST_F(ReceiverSerialLinkTest, CancelStopsADownloadAndKeepsWhatCame)
{
    sim::ReceiverEmulatorConfig config;
    config.records = sim::homogeneousRecords({{1, 2, 4, 5}, {2, 3, 5, 6}, {3, 4, 6, 7}, {4, 5, 7, 8}, {5, 6, 8, 9}},
                                             5.0, 100.0, false);
    // The emulator stops sending after three of the five records.
    config.stallAfterRecords = 3;
    sim::ReceiverEmulator receiver(config);
    receiver.start();
    // The receiver stops after three records; the user stops waiting long before the time-out.
    CancelAfter byUser(1 << 30);
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        byUser.m_now = true;
    });
    const std::string listing = file("partial.txt");
    try {
        // The 60000 ms time-out is far above the 400 ms delay, so only the cancellation can end
        // this call within the test's time.
        DownloadMeasurements(m_port, receiver.devicePath(), listing, fastSettings(60000), {}, fixedTime(), byUser);
        ADD_FAILURE() << "the download must be cancelled";
    } catch (const ReceiverCancelled& e) {
        EXPECT_NE(std::string(e.what()).find("the 3 of 5 measurements received were written"), std::string::npos)
            << e.what();
    }
    // Joining is required because a std::thread still joinable at scope end calls std::terminate.
    // It also keeps the thread from outliving byUser.
    user.join();
    // The three records that came before the stall stay in the listing and parse back.
    EXPECT_EQ(parseVyrListing(readFileBytes(listing), listing).records.size(), 3u);
}

} // namespace
} // namespace tesk

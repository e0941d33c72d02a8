// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/instruments/ReceiverLink.h"

#include "core/app/ReceiverCommands.h"
#include "core/formats/VyrListing.h"
#include "core/numeric/Errors.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tesk;

namespace {

// A receiver that answers from a script, whatever is written to it.
class ScriptedPort : public ReceiverPort {
public:
    bool openSucceeds = true;
    bool writesSucceed = true;
    std::string device;  // the device last opened
    // Collects every byte the link writes, including bytes written while the port is closed;
    // writesWhileClosed counts those, so tests that expect zero show the link never writes after
    // closing.
    std::string written; // every byte written while open
    int writesWhileClosed = 0;
    int opens = 0;
    bool isOpen = false;

    // Queues each byte as a successful read, in order; scripts are read from the front, so several
    // answer() calls concatenate into one stream.
    void answer(std::string_view bytes)
    {
        for (const char c : bytes)
            m_script.push_back({Read::Byte, static_cast<std::uint8_t>(c)});
    }
    // Queues one failed read; the link gets Read::Failed with byte 0, and the next scripted byte
    // is still waiting after it.
    void failRead() { m_script.push_back({Read::Failed, 0}); }

    // Records the device and counts calls; isOpen mirrors openSucceeds, so a failed open leaves
    // the port closed.
    bool open(const std::string& d) override
    {
        ++opens;
        device = d;
        isOpen = openSucceeds;
        return openSucceeds;
    }
    void close() override { isOpen = false; }
    // The byte is recorded even when writesSucceed is false, so tests still see what the link
    // tried to send; only the return value tells the link that the write failed.
    bool writeByte(std::uint8_t byte) override
    {
        if (!isOpen)
            ++writesWhileClosed;
        written.push_back(static_cast<char>(byte));
        return writesSucceed;
    }
    // An empty script stands for a silent receiver: the call sleeps the whole timeoutMs it was
    // given before it reports a time-out, so every silence in these tests costs real time.
    Read readByte(std::uint8_t& byte, int timeoutMs) override
    {
        if (m_script.empty()) {
            // A real device waits this long before it gives up.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return Read::TimedOut;
        }
        const Step s = m_script.front();
        m_script.pop_front();
        byte = s.byte;
        return s.kind;
    }

private:
    struct Step {
        Read kind;
        std::uint8_t byte;
    };
    // FIFO of scripted read results, consumed one per readByte call.
    std::deque<Step> m_script;
};

// Stops when told to, or after a number of polls.
class StopProgress : public Progress {
public:
    // When set, the first progress report turns on stop, so the exchange is cancelled at its first
    // report.
    bool stopOnReport = false;
    // A negative value disables the poll limit; with 3 the first three polls return stop and the
    // fourth returns true.
    int stopAfterPolls = -1;
    bool stop = false;
    void report(double, std::string_view) override
    {
        if (stopOnReport)
            stop = true;
    }
    bool cancelled() const override
    {
        // m_polls only advances while the limit is on; tracing stopAfterPolls = 3: 0>=3, 1>=3 and
        // 2>=3 fail, and the fourth call sees 3>=3 and cancels.
        if (stopAfterPolls >= 0 && m_polls++ >= stopAfterPolls)
            return true;
        return stop;
    }

private:
    // Mutable because cancelled() is const but must count its calls.
    mutable int m_polls = 0;
};

const std::string kDevice = "/dev/ttyUSB0";
// Sixteen characters, the length the link's time-out text counts ("byte 11 of 16").
const std::string kSingleId = "VYR ver-1.7 0042"; // 16 characters
// Contains "ver-M", which isFourChannelReceiver accepts, so handshakes with this id take the
// four-channel path.
const std::string kFourId = "VYR ver-M4 00042";

// Zero pauses and a 200 ms byte time-out keep each scripted silence short.
ReceiverLinkSettings fastSettings()
{
    ReceiverLinkSettings s;
    s.byteTimeoutMs = 200;
    s.headerPauseMs = 0;
    s.recordPauseMs = 0;
    return s;
}

// High byte first: word(0x1234) gives "\x12\x34" and word(1) gives "\x00\x01".
std::string word(std::uint16_t w)
{
    return std::string{static_cast<char>(w >> 8), static_cast<char>(w & 0xff)};
}

// What a receiver sends through the handshake: its connection answer, the
// identification and the two words (stored count, unused).
std::string handshakeReply(const std::string& id, std::uint16_t count)
{
    // Starts with the default connection answer, which the link echoes back ("5652" in the
    // expected bytes); the count word sets how many measurements a download expects.
    return hexToBytes(ReceiverLinkSettings{}.connectionAnswer) + id + word(count) + word(0x1234);
}

// The text of the exception f throws, which must be an E.
template <typename E, typename F> std::string errorText(F&& f)
{
    // Returns what() of an E; any other exception or none adds a test failure and returns an empty
    // string, so the caller's text checks fail too.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// current and frequency fill the code fields, not decoded values; the electrode arguments keep the
// order a, b, m, n.
RawMeasurementRecord single(int file, int line, int station, int mantissa, int exponent, int methodCode, int current,
                            int frequency, int a, int b, int m, int n)
{
    RawMeasurementRecord r;
    r.file = file;
    r.line = line;
    r.station = station;
    r.mantissa = mantissa;
    r.exponent = exponent;
    r.methodCode = methodCode;
    r.currentCode = current;
    r.frequencyCode = frequency;
    r.a = a;
    r.b = b;
    r.m = m;
    r.n = n;
    return r;
}

// Splits on CRLF; a trailing CRLF adds no empty last line, while an empty line between two CRLFs
// is kept, e.g. "a\r\n\r\nb" gives "a", "", "b".
std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        lines.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
    return lines;
}

} // namespace

TEST(ReceiverUpload, SendsHandshakeHeaderNameWordsAndEnd)
{
    ScriptedPort port;
    port.answer(handshakeReply(kSingleId, 0));
    // The word the receiver sends after the protocol; its value is not checked.
    port.answer(word(1)); // acknowledgement, not checked
    // Pole-dipole A absent, M 3, N 4, B 1; then A -5 B 2 M 1 N 2.
    const std::vector<SequenceRecord> records = {{255, 1, 3, 4}, {-5, 2, 1, 2}};
    // One call does the whole upload: open, handshake, header, name, words and end marker, then
    // close.
    const ReceiverExchangeNotes notes = UploadProtocol(port, kDevice, "in", records, fastSettings(), noProgress());

    // The length word is the records' two words each plus four: 2 * 2 + 4 = 8; the first sequence
    // word packs M 3 with A 255 as 0x06ff.
    const std::string expected = hexToBytes("07"
                                            "5652"             // the answer sent back
                                            "244f4b"           // $OK
                                            "2444501800"       // $DP 18 00
                                            "0008"             // 2 * 2 + 4 words
                                            "696e202020202020" // "in" and six blanks
                                            "06ff0801"         // M 3 / A absent, N 4 / B 1
                                            "03050402"         // M 1 / A -5, N 2 / B 2
                                            "2441354542"       // $A5EB
                                            "244742");         // $GB
    // Compared as hex so a mismatch prints readable bytes.
    EXPECT_EQ(bytesToHex(port.written), bytesToHex(expected));
    EXPECT_EQ(port.device, kDevice);
    EXPECT_FALSE(port.isOpen);
    EXPECT_EQ(port.writesWhileClosed, 0);
    EXPECT_EQ(notes.identification, kSingleId);
    EXPECT_TRUE(notes.warnings.empty());
}

TEST(ReceiverUpload, ProtocolNameIsCutOrPaddedToEight)
{
    EXPECT_EQ(receiverProtocolName("in"), "in      ");
    EXPECT_EQ(receiverProtocolName("ABCDEFGHIJKLM"), "ABCDEFGH");
    EXPECT_EQ(receiverProtocolName("12345678"), "12345678");
    EXPECT_EQ(receiverProtocolName(""), "        ");

    // In the header the name follows "$DP" 18 00 and the length word.
    const std::string bytes = uploadBytes("ABCDEFGHIJKLM", {{1, 2, 3, 4}});
    // After "$DP" 18 00 comes the length word 0006: one record's two words plus four.
    EXPECT_EQ(bytes.substr(0, 7), hexToBytes("24445018000006"));
    EXPECT_EQ(bytes.substr(7, 8), "ABCDEFGH");
    EXPECT_EQ(bytes.size(), 7u + 8u + 4u);
}

TEST(ReceiverUpload, RefusesRecordsTheWordsCannotHold)
{
    // Each record breaks one limit: M or N above 127 (seven bits), A or B beyond ±255 (eight bits
    // of magnitude), or a negative M.
    const SequenceRecord refused[] = {
        {1, 2, 128, 4}, {1, 2, 3, 128}, {256, 2, 3, 4}, {-256, 2, 3, 4}, {1, 256, 3, 4}, {1, 2, -1, 4},
    };
    for (const SequenceRecord& r : refused) {
        // The bad record is second, so the whole list is checked, not just its head.
        EXPECT_THROW(uploadBytes("in", {{1, 2, 3, 4}, r}), ReceiverLinkError)
            << r.a << ' ' << r.b << ' ' << r.m << ' ' << r.n;
        // Refused before the port is touched.
        ScriptedPort port;
        port.answer(handshakeReply(kSingleId, 0));
        EXPECT_THROW(UploadProtocol(port, kDevice, "in", {r}, fastSettings(), noProgress()), ReceiverLinkError);
        // Validation runs before open, so a refused protocol never reaches the receiver.
        EXPECT_EQ(port.opens, 0);
        EXPECT_TRUE(port.written.empty());
    }
    // The limits themselves fit.
    EXPECT_EQ(uploadBytes("in", {{-255, 255, 127, 0}}).substr(15), hexToBytes("ffff00ff"));
}

TEST(ReceiverLinkFailures, WrongConnectionAnswerSendsNothingMore)
{
    ScriptedPort port;
    // "XY" is not the expected connection answer, so the handshake stops at its first check.
    port.answer("XY" + kSingleId);
    const std::string text = errorText<ReceiverLinkError>([&] {
        UploadProtocol(port, kDevice, "in", {{1, 2, 3, 4}}, fastSettings(), noProgress());
    });
    EXPECT_TRUE(startsWith(text, kNoConnectionMessage)) << text;
    // Only the connection request byte went out before the answer was refused.
    EXPECT_EQ(port.written, "\x07");
    EXPECT_FALSE(port.isOpen);
}

TEST(ReceiverLinkFailures, PortThatCannotBeOpened)
{
    ScriptedPort port;
    port.openSucceeds = false;
    ReceiverDownload download;
    const std::string text = errorText<ReceiverLinkError>(
        [&] { receiveMeasurements(port, kDevice, fastSettings(), nullptr, noProgress(), download); });
    // An open failure is reported with the port-parameters message, and no byte is written.
    EXPECT_TRUE(startsWith(text, kPortParametersMessage)) << text;
    EXPECT_TRUE(port.written.empty());
}

// A receiver that stops answering: the exchange ends with a time-out naming
// what it waited for, and the port is released.
TEST(ReceiverLinkFailures, SilenceEndsInTimeOut)
{
    // awaited is a fragment the time-out text must contain, naming the step and, for byte-counted
    // reads, the byte reached.
    struct Case {
        std::string script;
        bool upload;
        const char* awaited;
    };
    const std::string record = encodeSingleChannelRecord(single(1, 1, 1, 100, 0, 12, 6, 4, 1, 2, 3, 4));
    const Case cases[] = {
        {"", true, "the answer to the connection request"},
        {"VR" + kSingleId.substr(0, 10), true, "the receiver's identification (byte 11 of 16)"},
        {handshakeReply(kSingleId, 0), true, "the receiver's acknowledgement"},
        {handshakeReply(kSingleId, 3) + record + record.substr(0, 5), false, "measurement 2 of 3 (byte 6 of 16)"},
    };
    for (const Case& c : cases) {
        ScriptedPort port;
        port.answer(c.script);
        ReceiverDownload download;
        const std::string text = errorText<ReceiverLinkError>([&] {
            if (c.upload)
                UploadProtocol(port, kDevice, "in", {{1, 2, 3, 4}}, fastSettings(), noProgress());
            else
                receiveMeasurements(port, kDevice, fastSettings(), nullptr, noProgress(), download);
        });
        // Each case also checks the port was closed and no byte was written after closing.
        EXPECT_NE(text.find(c.awaited), std::string::npos) << text;
        EXPECT_FALSE(port.isOpen) << c.awaited;
        EXPECT_EQ(port.writesWhileClosed, 0) << c.awaited;
        if (!c.upload) {
            // What arrived before the silence is kept for the caller.
            ASSERT_EQ(download.records.size(), 1u);
            EXPECT_EQ(download.records[0].station, 1);
            EXPECT_EQ(download.stored, 3);
        }
    }
}

TEST(ReceiverLinkFailures, CancelStopsTheExchange)
{
    {
        // Stopped once the receiver has identified itself: no protocol goes out.
        ScriptedPort port;
        // The report made once the receiver identifies itself raises stop, so "$DP" must never be
        // written.
        port.answer(handshakeReply(kSingleId, 0) + word(1));
        StopProgress progress;
        progress.stopOnReport = true;
        EXPECT_THROW(UploadProtocol(port, kDevice, "in", {{1, 2, 3, 4}}, fastSettings(), progress), ReceiverCancelled);
        EXPECT_EQ(port.written.find("$DP"), std::string::npos);
        EXPECT_FALSE(port.isOpen);
    }
    {
        // Stopped while waiting on a silent receiver, long before its time-out.
        ScriptedPort port;
        ReceiverLinkSettings settings = fastSettings();
        // A ten-minute byte time-out: the exchange can only end early through the fourth
        // cancelled() poll.
        settings.byteTimeoutMs = 600000;
        StopProgress progress;
        progress.stopAfterPolls = 3;
        ReceiverDownload download;
        EXPECT_THROW(receiveMeasurements(port, kDevice, settings, nullptr, progress, download), ReceiverCancelled);
        EXPECT_FALSE(port.isOpen);
    }
    {
        // The harmonic question of a four-channel receiver declined.
        ScriptedPort port;
        // A four-channel id with one stored measurement makes the link ask for a harmonic before
        // "$UD".
        port.answer(handshakeReply(kFourId, 1));
        ReceiverDownload download;
        EXPECT_THROW(
            receiveMeasurements(
                port, kDevice, fastSettings(), [] { return std::optional<std::string>(); }, noProgress(), download),
            ReceiverCancelled);
        EXPECT_EQ(port.written.find("$UD"), std::string::npos);
        EXPECT_FALSE(port.isOpen);
    }
}

TEST(ReceiverLinkFailures, FailedReadsAndWritesAreNotedOnce)
{
    ScriptedPort port;
    // Two failed reads sit between "V" and "R", so the handshake only succeeds if a failed read is
    // retried rather than taken as data.
    port.answer("V");
    port.failRead();
    port.failRead();
    port.answer("R" + kSingleId + word(0) + word(0));
    // Every write fails, yet the download goes on; failures become warnings, not errors.
    port.writesSucceed = false;
    ReceiverDownload download;
    receiveMeasurements(port, kDevice, fastSettings(), nullptr, noProgress(), download);
    // The byte after a failed read is read again, so the handshake succeeds.
    EXPECT_EQ(download.identification, kSingleId);
    // Each message appears once however often it happened; the write warning comes first because
    // the connection request is written before any read.
    EXPECT_EQ(download.warnings,
              (std::vector<std::string>{std::string(kWriteErrorMessage), std::string(kReadErrorMessage)}));
}

TEST(ReceiverDownload, NoStoredMeasurementsWritesTheHeaderOnly)
{
    ScriptedPort port;
    port.answer(handshakeReply(kSingleId, 0));
    const auto path = std::filesystem::temp_directory_path() / "ReceiverLinkTest_empty.txt";
    std::tm when{};
    // std::tm counts years from 1900 and months from zero: 126 and 11 are December 2026, listed as
    // 13.12.2026 17:05.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 13;
    when.tm_hour = 17;
    when.tm_min = 5;
    const DownloadResult result =
        DownloadMeasurements(port, kDevice, path.string(), fastSettings(), nullptr, when, noProgress());
    // Download handshake: "$UD" 00 00, then a word that reads 8000 here and 8004 with four stored
    // measurements, then "$GB".
    EXPECT_EQ(bytesToHex(port.written), "07"
                                        "5652"
                                        "244f4b"
                                        "2455440000"
                                        "8000"
                                        "244742");
    EXPECT_FALSE(port.isOpen);
    EXPECT_EQ(result.message, "Успешно выгружено 0 измерений");
    EXPECT_TRUE(result.download.records.empty());
    // The file is read and removed before the comparison, so a failed expectation does not leave
    // it behind.
    const std::string text = readFileBytes(path.string());
    std::filesystem::remove(path);
    // Identification, a blank line, the date, the column header and a single blank: no measurement
    // lines follow.
    EXPECT_EQ(linesOf(text),
              (std::vector<std::string>{kSingleId, "", "13.12.2026 17:05", std::string(kVyrListingHeader), " "}));
}

TEST(ReceiverDownload, SingleChannelRecordsListedAndReadBack)
{
    const std::vector<RawMeasurementRecord> raw = {
        single(3, 1, 10, 12345, 2, 12, 6, 4, 1, 2, 3, 4),  // method 3, 123.45 mV, 20 mA
        single(3, 1, 11, 500, 0, 13, 12, 6, 255, 1, 3, 4), // method 4, pole: A absent, 1000 mA
        single(3, 2, 12, 777, 6, 12, 4, 4, -5, 3, 4, 5),   // e = 6: no voltage; a negative A
        single(3, 2, 13, 100, 0, 9, 6, 4, 3, 4, 5, 6),     // method code 9: -1, not read back
    };
    ScriptedPort port;
    port.answer(handshakeReply(kSingleId, static_cast<std::uint16_t>(raw.size())));
    for (const RawMeasurementRecord& r : raw)
        port.answer(encodeSingleChannelRecord(r));
    ReceiverDownload download;
    receiveMeasurements(port, kDevice, fastSettings(), nullptr, noProgress(), download);

    // The same download exchange as with no records, except the word after "$UD" is 8004.
    EXPECT_EQ(bytesToHex(port.written), "07"
                                        "5652"
                                        "244f4b"
                                        "2455440000"
                                        "8004"
                                        "244742");
    EXPECT_FALSE(download.fourChannel);
    ASSERT_EQ(download.records.size(), raw.size());
    // Method code 9 decodes to -1, but the record is still kept in the download.
    EXPECT_EQ(download.records[3].method, -1);

    const std::string listing = vyrListingText(download, "13.12.2026 17:05");
    const std::vector<std::string> lines = linesOf(listing);
    // Five fixed lines plus one per record; records start at lines[5].
    ASSERT_EQ(lines.size(), 5 + raw.size());
    EXPECT_EQ(lines[3], kVyrListingHeader);
    // 12345 with e = 2 is 123.45 mV with two decimals, current code 6 is 20 mA and frequency code
    // 4 is 9.76 Hz.
    EXPECT_EQ(lines[5], "3 1 10 123.45 20.0 Method 3 9.76 1 2 3 4");
    // e = 6 is above 5, so the voltage is listed as "*"; current code 4 is 5 mA.
    EXPECT_EQ(lines[7], "3 2 12 * 5.0 Method 3 9.76 -5 3 4 5");
    // With e = 0 the voltage is listed with no decimals.
    EXPECT_EQ(lines[8], "3 2 13 100 20.0 Method -1 9.76 3 4 5 6");

    const ReceiverData back = parseVyrListing(listing, "download.txt");
    // Only the record with method -1 is dropped by the parser; the "*" voltage is still read back.
    ASSERT_EQ(back.records.size(), 3u); // method -1 is passed over
    constexpr double tol = 1e-9;        // the values are exact in the listing's decimals
    const double volts[] = {123.45, 500, NoValue};
    // The listed milliamperes read back as amperes: 20 mA as 0.02, 1000 mA as 1.0, 5 mA as 0.005.
    const double amperes[] = {0.02, 1.0, 0.005};
    for (size_t i = 0; i < 3; ++i) {
        const ReceiverRecord& r = back.records[i];
        EXPECT_NEAR(r.voltage, volts[i], tol) << i;
        EXPECT_NEAR(r.current, amperes[i], tol) << i;
        // The listing's file and line come back as setKey and secondKey.
        EXPECT_EQ(r.setKey, raw[i].file);
        EXPECT_EQ(r.secondKey, raw[i].line);
        EXPECT_EQ(r.station, raw[i].station);
        EXPECT_EQ(r.electrodes, (std::array<int, 4>{raw[i].a, raw[i].b, raw[i].m, raw[i].n})) << i;
    }
    // Set because the second record has A = 255, an absent electrode.
    EXPECT_TRUE(back.poleData);
}

TEST(ReceiverDownload, FourChannelListsTheChosenHarmonic)
{
    std::vector<RawMeasurementRecord> raw(2);
    raw[0] = single(5, 1, 1, 0, 0, 12, 6, 3, 1, 2, 3, 4);
    // Channel values m / 10^e: 1200/10 = 120, 3950/100 = 39.5, -3/100 = -0.03, and e = 6 gives no
    // value.
    raw[0].exponents = {1, 2, 2, 6};
    raw[0].mantissas = {1200, 3950, -3, 1};
    raw[1] = single(5, 1, 2, 0, 0, 13, 7, 3, 255, 2, 3, 4);
    raw[1].exponents = {0, 0, 1, 0};
    // Channels 900, 310, 625/10 = 62.5 and 0.
    raw[1].mantissas = {900, 310, 625, 0};

    // "2" picks the second harmonic; "7" lies outside 1 to 4.
    for (const char* answer : {"2", "7"}) {
        ScriptedPort port;
        port.answer(handshakeReply(kFourId, 2));
        for (const RawMeasurementRecord& r : raw)
            port.answer(encodeFourChannelRecord(r));
        int asked = 0;
        ReceiverDownload download;
        receiveMeasurements(
            port, kDevice, fastSettings(),
            [&] {
                ++asked;
                return std::optional<std::string>(answer);
            },
            noProgress(), download);
        // The harmonic question is asked exactly once per download, not per record.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(download.fourChannel);
        ASSERT_EQ(download.records.size(), 2u) << answer;
        EXPECT_FALSE(port.isOpen);

        const std::string listing = vyrListingText(download, "13.12.2026 17:05");
        const std::vector<std::string> lines = linesOf(listing);
        EXPECT_EQ(lines[3], std::string(kVyrListingHeader) + std::string(kVyrListingFourChannelTail));
        if (std::string(answer) == "7") {
            // Header, date and column lines are still written; only the measurement lines are left
            // out.
            EXPECT_EQ(lines.size(), 5u); // a harmonic outside 1 ... 4 lists no records
            continue;
        }
        ASSERT_EQ(lines.size(), 7u);
        // U shows the chosen harmonic 39.50; frequency code 3 is 4.88 Hz; the four channels
        // follow, the last without a value.
        EXPECT_EQ(lines[5], "5 1 1 39.50 20.0 Method 3 4.88 1 2 3 4 120 39.50 -0.030 *");

        const ReceiverData back = parseVyrListing(listing, "download.txt");
        ASSERT_EQ(back.records.size(), 2u);
        constexpr double tol = 1e-9; // the values are exact in the listing's decimals
        const std::array<std::array<double, 4>, 2> channels = {{{120, 39.5, -0.03, NoValue}, {900, 310, 62.5, 0}}};
        // Current code 6 is 20 mA and code 7 is 50 mA, read back in amperes.
        const double amperes[] = {0.02, 0.05};
        for (size_t i = 0; i < 2; ++i) {
            const ReceiverRecord& r = back.records[i];
            // With harmonic 2 chosen, the voltage read back equals channel 2.
            EXPECT_NEAR(r.voltage, channels[i][1], tol) << i; // U is U2
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(r.harmonics[k], channels[i][k], tol) << i << ' ' << k;
            EXPECT_NEAR(r.current, amperes[i], tol) << i;
            EXPECT_EQ(r.electrodes, (std::array<int, 4>{raw[i].a, raw[i].b, raw[i].m, raw[i].n})) << i;
        }
    }
}

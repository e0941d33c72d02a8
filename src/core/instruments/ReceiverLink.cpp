// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/instruments/ReceiverLink.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tesk {

namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that a cancel is seen within one.
constexpr int kSliceMs = 100;

// Sleeps for ms milliseconds in steps of at most kSliceMs. It checks progress.cancelled() before
// each step and throws ReceiverCancelled when it is set. A ms of zero or less returns at once
// without checking.
void pause(int ms, Progress& progress)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (progress.cancelled())
            throw ReceiverCancelled();
        // The last step sleeps only what remains, so a 250 ms pause is slept as 100, 100 and 50
        // ms.
        std::this_thread::sleep_for(std::min(end - Clock::now(), Clock::duration(std::chrono::milliseconds(kSliceMs))));
    }
}

// The port of one exchange, released however the exchange ends.
class Session {
public:
    // The port is opened in the constructor, so every Session object holds an open port. A failed
    // open throws before the object exists, so the destructor does not run for it.
    Session(ReceiverPort& port, const std::string& device, const ReceiverLinkSettings& settings, Progress& progress,
            std::vector<std::string>& warnings)
        : m_port(port), m_settings(settings), m_progress(progress), m_warnings(warnings)
    {
        if (!m_port.open(device))
            throw ReceiverLinkError(std::string(kPortParametersMessage) + " (" + device + ")");
    }
    // The port is closed here only if finish() has not already done so. The end command is sent
    // only when the handshake got as far as opening a session. sendQuietly ignores write failures
    // and checks no cancel, so nothing here throws while an exception is already unwinding.
    ~Session()
    {
        if (m_open) {
            // A session that ended early is still closed, so the receiver does not wait for more.
            if (m_started)
                sendQuietly(hexToBytes(receiver_command::EndSession));
            m_port.close();
        }
    }
    // Copying is removed because two copies would each close the one port in their destructors.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// SendBytes: one byte at a time; a failed write is reported once, after the string.
    void send(std::string_view bytes)
    {
        // A cancel is checked once per string, before its first byte. Once a string is begun, all
        // of its bytes are written.
        if (m_progress.cancelled())
            throw ReceiverCancelled();
        bool ok = true;
        // The write stands before `&& ok` so that every byte is still written after a failure;
        // with ok first, short-circuiting would skip the rest.
        for (const char c : bytes)
            ok = m_port.writeByte(static_cast<std::uint8_t>(c)) && ok;
        // warnOnce keeps each text only once, so many failing writes give a single warning.
        if (!ok)
            warnOnce(kWriteErrorMessage);
    }
    void sendHex(std::string_view hex) { send(hexToBytes(hex)); }

    /// ReceiveBytes: count bytes, each awaited at most the byte time-out; a
    /// failed read is tried again until then. what names the awaited answer.
    std::string receive(size_t count, std::string_view what)
    {
        // Returns exactly count bytes or throws: ReceiverLinkError when one byte is not read
        // within byteTimeoutMs, ReceiverCancelled on cancel. The deadline is per byte, so a
        // 16-byte answer may take up to 16 time-outs in all.
        std::string out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const auto deadline = Clock::now() + std::chrono::milliseconds(m_settings.byteTimeoutMs);
            for (;;) {
                if (m_progress.cancelled())
                    throw ReceiverCancelled();
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    throw ReceiverLinkError(timeoutText(what, i, count));
                std::uint8_t byte = 0;
                const ReceiverPort::Read r =
                    m_port.readByte(byte, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
                if (r == ReceiverPort::Read::Byte) {
                    out.push_back(static_cast<char>(byte));
                    break;
                }
                if (r == ReceiverPort::Read::Failed) {
                    warnOnce(kReadErrorMessage);
                    // A device that fails at once must not spin the processor.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        }
        return out;
    }

    std::uint16_t receiveWord(std::string_view what)
    {
        const std::string w = receive(2, what);
        // The first byte received is the high one: bytes 0x01 0x02 give 0x0102, which is 258.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(w[0]) << 8 | static_cast<unsigned char>(w[1]));
    }

    /// The handshake; returns the identification text and the two words after it.
    std::string handshake(std::uint16_t& first, std::uint16_t& second)
    {
        // The sequence is the connect command, then a two-byte answer that must equal
        // settings.connectionAnswer, then those two bytes echoed back, then the open-session
        // command. A mismatched answer throws with both values in hex. The receiver then sends 16
        // identification bytes and two big-endian words.
        sendHex(receiver_command::Connect);
        const std::string answer = receive(2, "the answer to the connection request");
        if (answer != hexToBytes(m_settings.connectionAnswer))
            throw ReceiverLinkError(std::string(kNoConnectionMessage) + " (the receiver answered " +
                                    bytesToHex(answer) + ", expected " + m_settings.connectionAnswer + ")");
        send(answer);
        sendHex(receiver_command::OpenSession);
        // This is set before the identification is read, so a time-out from here on still lets the
        // destructor send the end command.
        m_started = true;
        std::string identification = receive(16, "the receiver's identification");
        first = receiveWord("the number of stored measurements");
        second = receiveWord("the second word after the identification");
        return identification;
    }

    /// Ends the session with "$GB" and releases the port.
    void finish()
    {
        // If this send throws on cancel, both flags stay set, so the destructor sends the end
        // command quietly and closes the port. After a normal finish the destructor does nothing.
        sendHex(receiver_command::EndSession);
        m_started = false;
        m_port.close();
        m_open = false;
    }

private:
    // The byte position is named only for answers longer than one byte, counted from 1; the third
    // of 16 bytes reads "(byte 3 of 16)".
    static std::string timeoutText(std::string_view what, size_t index, size_t count)
    {
        std::string text = "no answer from the receiver: waited for ";
        text += what;
        if (count > 1)
            text += " (byte " + std::to_string(index + 1) + " of " + std::to_string(count) + ")";
        return text;
    }
    void warnOnce(std::string_view text)
    {
        if (std::find(m_warnings.begin(), m_warnings.end(), text) == m_warnings.end())
            m_warnings.emplace_back(text);
    }
    void sendQuietly(std::string_view bytes)
    {
        for (const char c : bytes)
            m_port.writeByte(static_cast<std::uint8_t>(c));
    }

    ReceiverPort& m_port;
    const ReceiverLinkSettings& m_settings;
    Progress& m_progress;
    std::vector<std::string>& m_warnings;
    // True from construction until finish() closes the port.
    bool m_open = true;
    // True between the open-session command of the handshake and finish().
    bool m_started = false;
};

// Appends w big-endian, high byte first, the inverse of receiveWord: 0x8005 appends 0x80 then
// 0x05.
void appendWord(std::string& out, std::uint16_t w)
{
    out.push_back(static_cast<char>(w >> 8));
    out.push_back(static_cast<char>(w & 0xff));
}

// Parses the harmonic answer as a whole decimal int after trimming spaces and tabs. An empty or
// blank answer, a number out of range, or trailing text gives 0. So " 3 " gives 3 and "3a" gives
// 0.
int harmonicOf(const std::string& answer)
{
    const auto first = answer.find_first_not_of(" \t");
    const auto last = answer.find_last_not_of(" \t");
    if (first == std::string::npos)
        return 0;
    int h = 0;
    const char* b = answer.data() + first;
    const char* e = answer.data() + last + 1;
    const auto [p, ec] = std::from_chars(b, e, h);
    return ec == std::errc() && p == e ? h : 0;
}

} // namespace

std::string downloadedMessage(int count) { return "Успешно выгружено " + std::to_string(count) + " измерений"; }

std::array<std::uint16_t, 2> sequenceWords(const SequenceRecord& r)
{
    // The first word pairs M with A, the second pairs N with B.
    return {sequenceWord(r.m, r.a), sequenceWord(r.n, r.b)};
}

std::string receiverProtocolName(std::string_view name)
{
    // The name is exactly eight bytes: longer names are cut and shorter ones padded with spaces,
    // so "AB" becomes "AB" followed by six spaces.
    std::string out(name.substr(0, 8));
    out.resize(8, ' ');
    return out;
}

// Builds the whole upload: the start command, a length word, the eight-byte name, then two words
// per record. It throws before building anything when a record cannot be encoded.
std::string uploadBytes(std::string_view name, const std::vector<SequenceRecord>& records)
{
    // The length word counts 16-bit words: 4 for the name, 2 per record.
    constexpr size_t kMaxRecords = (0xffff - 4) / 2;
    // kMaxRecords is (0xffff - 4) / 2 = 32765, so the largest length word, 2 × 32765 + 4 = 65534,
    // still fits in 16 bits.
    if (records.size() > kMaxRecords)
        throw ReceiverLinkError("the receiver takes at most " + std::to_string(kMaxRecords) +
                                " measurements in one protocol, this one has " + std::to_string(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const SequenceRecord& r = records[i];
        // A number the word cannot hold would silently name another electrode.
        const auto fits = [](int e, int limit) { return e >= 0 && e <= limit; };
        const auto fitsSigned = [](int e) { return e >= -255 && e <= 255; };
        // Every record is checked before any byte is built. M and N must lie in 0..127, A and B in
        // -255..255. The message names the first failing record, counted from 1.
        if (!fits(r.m, 127) || !fits(r.n, 127) || !fitsSigned(r.a) || !fitsSigned(r.b))
            throw ReceiverLinkError("measurement " + std::to_string(i + 1) + " (A " + std::to_string(r.a) + " B " +
                                    std::to_string(r.b) + " M " + std::to_string(r.m) + " N " + std::to_string(r.n) +
                                    ") does not fit the receiver's sequence: M and N go up to 127, A and B up to 255");
    }
    std::string out = hexToBytes(receiver_command::StartUpload);
    // For 3 records the length word is 2 × 3 + 4 = 10.
    appendWord(out, static_cast<std::uint16_t>(2 * records.size() + 4));
    out += receiverProtocolName(name);
    for (const SequenceRecord& r : records)
        for (const std::uint16_t w : sequenceWords(r))
            appendWord(out, w);
    return out;
}

// The upload runs in this order: the bytes are built and checked, the port is opened and the
// handshake done, and the header is sent. Each 4-byte record follows with a pause after it. A
// two-byte acknowledgement is read but its value is not compared. Then come the end-upload command
// and the session end. On any throw, the Session destructor ends the session and closes the port.
ReceiverExchangeNotes UploadProtocol(ReceiverPort& port, const std::string& device, std::string_view protocolName,
                                     const std::vector<SequenceRecord>& records, const ReceiverLinkSettings& settings,
                                     Progress& progress)
{
    // Checked before the port is touched: a protocol the receiver cannot hold sends nothing.
    const std::string bytes = uploadBytes(protocolName, records);
    // The header is the start command (taken as five bytes), the length word and the name: 15
    // bytes. Record i therefore starts at byte 15 + 4 i.
    const size_t headerSize = 5 + 2 + 8;
    ReceiverExchangeNotes notes;
    Session session(port, device, settings, progress, notes.warnings);
    std::uint16_t first = 0, second = 0;
    notes.identification = session.handshake(first, second);
    progress.report(0.0, "identified");
    pause(settings.headerPauseMs, progress);
    session.send(std::string_view(bytes).substr(0, headerSize));
    pause(settings.headerPauseMs, progress);
    for (size_t i = 0; i < records.size(); ++i) {
        session.send(std::string_view(bytes).substr(headerSize + 4 * i, 4));
        pause(settings.recordPauseMs, progress);
        // Progress is reported after every 16th record: with 40 records at 16/40 and 32/40, then
        // 1.0 after the session ends.
        if (i % 16 == 15)
            progress.report(static_cast<double>(i + 1) / static_cast<double>(records.size()), {});
    }
    session.receive(2, "the receiver's acknowledgement of the protocol");
    session.sendHex(receiver_command::EndUpload);
    session.finish();
    progress.report(1.0, {});
    return notes;
}

// The stored count is the first word after the identification. The request sends it back with the
// top bit set, so 5 stored records request 0x8005. The record size depends on the identification,
// and each record is decoded as soon as its bytes arrive.
void receiveMeasurements(ReceiverPort& port, const std::string& device, const ReceiverLinkSettings& settings,
                         const HarmonicQuestion& askHarmonic, Progress& progress, ReceiverDownload& download)
{
    Session session(port, device, settings, progress, download.warnings);
    std::uint16_t count = 0, unused = 0;
    download.identification = session.handshake(count, unused);
    download.stored = count;
    download.fourChannel = isFourChannelReceiver(download.identification);
    // Asked before the request, so no record waits in the port's buffer while the user answers.
    if (download.fourChannel) {
        // Without a question callback, kHarmonicDefault is used. A question that returns no answer
        // cancels the download before any data is requested.
        std::optional<std::string> answer = askHarmonic ? askHarmonic() : std::optional<std::string>(kHarmonicDefault);
        if (!answer)
            throw ReceiverCancelled();
        download.harmonic = harmonicOf(*answer);
    }
    session.sendHex(receiver_command::RequestData);
    std::string word;
    appendWord(word, static_cast<std::uint16_t>(count | 0x8000u));
    session.send(word);
    const size_t size = download.fourChannel ? FourChannelRecordSize : SingleChannelRecordSize;
    download.records.reserve(count);
    // With no stored records the loop is skipped. The division by count runs only inside the loop,
    // so count is never 0 there.
    for (int i = 0; i < count; ++i) {
        const std::string bytes = session.receive(size, "measurement " + std::to_string(i + 1) + " of " + std::to_string(count));
        const RawMeasurementRecord raw =
            download.fourChannel ? decodeFourChannelRecord(bytes) : decodeSingleChannelRecord(bytes);
        download.records.push_back(decodeMeasurement(raw, download.fourChannel));
        // Progress is reported after every 8th record, for example 8/20 and 16/20 for 20 records.
        if (i % 8 == 7)
            progress.report(static_cast<double>(i + 1) / count, {});
    }
    session.finish();
    progress.report(1.0, {});
}

} // namespace tesk

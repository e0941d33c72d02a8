// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The exchanges with the VYR-ORBIVANE receiver over a byte channel: the
// handshake, the protocol upload and the download of stored measurements.
#pragma once

#include "core/instruments/ReceiverWire.h"
#include "core/model/Progress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Messages of the link, shown as they stand.
inline constexpr std::string_view kPortParametersMessage = "Неправильные параметры COM-порта";
inline constexpr std::string_view kNoConnectionMessage = "Не удается установить соединение";
inline constexpr std::string_view kWriteErrorMessage = "Error write";
inline constexpr std::string_view kReadErrorMessage = "Error read";
inline constexpr std::string_view kHarmonicQuestion = "Введите номер гармоники 1 - 4:";
inline constexpr std::string_view kHarmonicDefault = "1";
/// "Успешно выгружено N измерений".
std::string downloadedMessage(int count);

/// The serial device of one exchange: opened at 9600 baud, 8 data bits, no
/// parity, one stop bit, and released at its end.
class ReceiverPort {
public:
    virtual ~ReceiverPort() = default;
    /// Opens device for reading and writing, exclusively; false when it cannot.
    virtual bool open(const std::string& device) = 0;
    /// Releases the device; harmless when it is not open.
    virtual void close() = 0;
    /// Writes one byte; false when the write failed.
    virtual bool writeByte(std::uint8_t byte) = 0;
    /// What a one-byte read gave.
    enum class Read { Byte, TimedOut, Failed };
    /// Reads one byte into byte, waiting at most timeoutMs milliseconds.
    virtual Read readByte(std::uint8_t& byte, int timeoutMs) = 0;
};

/// Settings of the link.
struct ReceiverLinkSettings {
    /// Longest wait for one byte of the receiver, milliseconds.
    int byteTimeoutMs = 5000;
    /// The two bytes by which the receiver answers the connection request, as hexadecimal text.
    std::string connectionAnswer = "5652";
    /// Pauses that give the receiver time to store an upload, milliseconds.
    int headerPauseMs = 50;
    int recordPauseMs = 5;
};

/// An exchange that ended early: the port could not be opened, the receiver
/// did not identify itself, or an expected byte did not come in time.
class ReceiverLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An exchange the user stopped.
class ReceiverCancelled : public ReceiverLinkError {
public:
    ReceiverCancelled() : ReceiverLinkError("the exchange with the receiver was cancelled") {}
    explicit ReceiverCancelled(const std::string& text) : ReceiverLinkError(text) {}
};

/// One measurement of an upload: electrode numbers A, B, M, N (255 = absent).
struct SequenceRecord {
    int a = 255, b = 255, m = 255, n = 255;
    bool operator==(const SequenceRecord&) const = default;
};

/// The two words of a record: (M, A) and (N, B).
std::array<std::uint16_t, 2> sequenceWords(const SequenceRecord& r);

/// The protocol name as the receiver stores it: its first 8 bytes, or padded
/// with blanks to 8.
std::string receiverProtocolName(std::string_view name);

/// The bytes an upload sends after the handshake, up to the acknowledgement
/// (the "$DP" header, length word, name and the records' words). Throws
/// ReceiverLinkError when the records do not fit the receiver's words: M or N
/// above 127, |A| or |B| above 255, or more than 32 765 records.
std::string uploadBytes(std::string_view name, const std::vector<SequenceRecord>& records);

/// What an exchange noticed without stopping ("Error write", "Error read").
struct ReceiverExchangeNotes {
    std::string identification;          ///< 16 bytes as the receiver sent them
    std::vector<std::string> warnings;
};

/// UploadProtocol: handshake, the sequence as the receiver's measurement
/// program, "$A5EB" and "$GB"; the port is released at the end, also after a
/// failure. Throws ReceiverLinkError (ReceiverCancelled when progress asks to stop).
ReceiverExchangeNotes UploadProtocol(ReceiverPort& port, const std::string& device, std::string_view protocolName,
                                     const std::vector<SequenceRecord>& records, const ReceiverLinkSettings& settings,
                                     Progress& progress);

/// What a download received.
struct ReceiverDownload {
    std::string identification; ///< 16 bytes as received
    bool fourChannel = false;
    int stored = 0;                            ///< measurements the receiver announced
    std::vector<ReceiverMeasurement> records;  ///< decoded, in the receiver's order
    int harmonic = 1;                          ///< four channels: the harmonic listed as U (1 ... 4; other: no lines)
    std::vector<std::string> warnings;
};

/// The question of the four-channel download: the answer text, nullopt to stop.
using HarmonicQuestion = std::function<std::optional<std::string>()>;

/// The receiving half of DownloadMeasurements: handshake, "$UD", the stored
/// records, "$GB"; the port is released at the end. download is filled as the
/// records come, so a caller keeps what arrived before a failure. Throws
/// ReceiverLinkError (ReceiverCancelled when progress or the question stops it).
void receiveMeasurements(ReceiverPort& port, const std::string& device, const ReceiverLinkSettings& settings,
                         const HarmonicQuestion& askHarmonic, Progress& progress, ReceiverDownload& download);

} // namespace tesk

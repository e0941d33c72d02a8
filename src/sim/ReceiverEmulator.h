// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// A VYR-ORBIVANE receiver on a pseudo-terminal, for trying and testing the
// serial link without the instrument.
#pragma once

#include "core/instruments/ReceiverWire.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tesk::sim {

/// How the emulated receiver behaves.
struct ReceiverEmulatorConfig {
    bool fourChannel = false;
    /// 16 characters; empty: a single- or four-channel identification by fourChannel.
    std::string identification;
    /// The two bytes answered to the connection request, as hexadecimal text.
    std::string connectionAnswer = "5652";
    /// Stored measurements offered to a download.
    std::vector<RawMeasurementRecord> records;
    /// Never answers anything.
    bool silent = false;
    /// A download stops sending after this many records (negative: never).
    int stallAfterRecords = -1;
    /// An uploaded protocol replaces the stored records by its measurements,
    /// with voltages of a homogeneous earth.
    bool measureUploads = true;
};

/// A protocol the emulator received.
struct UploadedProtocol {
    std::string name;                 ///< the 8 name characters
    std::vector<std::uint16_t> words; ///< two per measurement
};

/// Stored records of a homogeneous earth of resistivity ohmm for the
/// measurements (A, B, M, N electrode numbers, 255 absent) at spacing metres,
/// 20 mA, method 3, 9.76 Hz.
std::vector<RawMeasurementRecord> homogeneousRecords(const std::vector<std::array<int, 4>>& abmn, double spacing,
                                                     double ohmm, bool fourChannel);

/// The emulator: a pseudo-terminal whose other end answers as the receiver,
/// served by a thread until stop() or destruction.
class ReceiverEmulator {
public:
    explicit ReceiverEmulator(ReceiverEmulatorConfig config);
    ~ReceiverEmulator();
    ReceiverEmulator(const ReceiverEmulator&) = delete;
    ReceiverEmulator& operator=(const ReceiverEmulator&) = delete;

    /// Opens the pseudo-terminal and starts answering. Throws std::runtime_error.
    void start();
    /// Stops answering and closes the pseudo-terminal.
    void stop();
    /// The device a program opens, e.g. "/dev/pts/3".
    const std::string& devicePath() const { return m_device; }

    /// The protocols uploaded so far.
    std::vector<UploadedProtocol> uploads() const;
    /// Completed sessions (ended by "$GB").
    int sessions() const { return m_sessions.load(); }
    /// Records sent to downloads so far.
    int recordsSent() const { return m_recordsSent.load(); }

private:
    void serve();
    bool readExact(std::string& out, size_t count, bool idleEndsSession = true);
    bool writeAll(std::string_view bytes);
    void session();

    ReceiverEmulatorConfig m_config;
    int m_master = -1;
    int m_slaveHold = -1;
    std::string m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_inSession = false;
    std::atomic<int> m_sessions{0};
    std::atomic<int> m_recordsSent{0};
    mutable std::mutex m_mutex;
    std::vector<UploadedProtocol> m_uploads;
};

} // namespace tesk::sim

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The receiver's serial port through Qt SerialPort, for the window and the CLI.
#pragma once

#include "core/instruments/ReceiverLink.h"

#include <memory>
#include <string>
#include <vector>

class QCoreApplication;
class QSerialPort;

namespace tesk::serial {

/// A receiver port on a serial device at 9600 baud, 8N1. Used from one thread
/// (the one of the exchange); needs no event loop.
class QtReceiverPort : public ReceiverPort {
public:
    QtReceiverPort();
    ~QtReceiverPort() override;
    bool open(const std::string& device) override;
    void close() override;
    bool writeByte(std::uint8_t byte) override;
    Read readByte(std::uint8_t& byte, int timeoutMs) override;

private:
    std::unique_ptr<QSerialPort> m_port;
};

/// The system's serial devices ("/dev/ttyS0", "/dev/ttyUSB0" ...), in the
/// order the system lists them.
std::vector<std::string> systemSerialPorts();

/// The application object serial ports need in a program without one (the
/// CLI); null when the program already has one.
std::unique_ptr<QCoreApplication> coreApplicationIfNone();

} // namespace tesk::serial

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "serial/QtReceiverPort.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace tesk::serial {

QtReceiverPort::QtReceiverPort() = default;
QtReceiverPort::~QtReceiverPort() { close(); }

// A port held from earlier is closed first. If opening fails, or setting 9600 baud 8N1 fails, the
// port object is dropped and false returned. So m_port is non-null only while a port is open and
// configured.
bool QtReceiverPort::open(const std::string& device)
{
    close();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(QString::fromStdString(device));
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_port.reset();
        return false;
    }
    const bool configured = m_port->setBaudRate(QSerialPort::Baud9600) && m_port->setDataBits(QSerialPort::Data8) &&
                            m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop);
    if (!configured) {
        close();
        return false;
    }
    // Bytes left from an earlier, broken exchange must not be read as answers.
    m_port->clear();
    return true;
}

// Does nothing when no port is held, so the destructor and open may both call it. Unsent bytes get
// at most 200 ms.
void QtReceiverPort::close()
{
    if (m_port) {
        if (m_port->isOpen()) {
            // The last command ("$GB") must leave before the port goes.
            if (m_port->bytesToWrite() > 0)
                m_port->waitForBytesWritten(200);
            m_port->close();
        }
        m_port.reset();
    }
}

bool QtReceiverPort::writeByte(std::uint8_t byte)
{
    if (!m_port)
        return false;
    const char c = static_cast<char>(byte);
    // The byte counts as sent if the write finishes within one second, or if nothing is left
    // queued even though the wait returned false.
    if (m_port->write(&c, 1) != 1)
        return false;
    return m_port->waitForBytesWritten(1000) || m_port->bytesToWrite() == 0;
}

ReceiverPort::Read QtReceiverPort::readByte(std::uint8_t& byte, int timeoutMs)
{
    if (!m_port)
        return Read::Failed;
    // Bytes already buffered are read without waiting. When the wait fails, a timeout error or no
    // recorded error counts as a timeout; any other error is a failure.
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(timeoutMs))
        return m_port->error() == QSerialPort::TimeoutError || m_port->error() == QSerialPort::NoError
                   ? Read::TimedOut
                   : Read::Failed;
    char c = 0;
    if (m_port->read(&c, 1) != 1)
        return Read::Failed;
    byte = static_cast<std::uint8_t>(c);
    return Read::Byte;
}

std::vector<std::string> systemSerialPorts()
{
    std::vector<std::string> out;
    // systemLocation gives the full device path, not the port's short name.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        out.push_back(info.systemLocation().toStdString());
    return out;
}

std::unique_ptr<QCoreApplication> coreApplicationIfNone()
{
    if (QCoreApplication::instance())
        return nullptr;
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // life.
    static int argc = 1;
    static char name[] = "tesk";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace tesk::serial

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "sim/ReceiverEmulator.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace tesk::sim {

namespace {

// Electrode number 255 means no electrode; it adds no term to the voltage.
constexpr int kAbsent = 255;
// After this many milliseconds without a byte inside a session, readExact gives up.
constexpr int kIdleSessionMs = 20000;

// Largest exponent 0 ... 5 that keeps |u| * 10^e within limit.
void encodeVoltage(double u, int limit, int& mantissa, int& exponent)
{
    // Take u = 1.23456 with limit 32767. The exponent rises while |u|·10^(e+1) ≤ 32767 and stops
    // at 4, since 123456 is over the limit. The mantissa is then 12346. The sign goes on the
    // mantissa only, and magnitudes over the limit at exponent 0 are clipped to it.
    exponent = 0;
    while (exponent < 5 && std::fabs(u) * std::pow(10.0, exponent + 1) <= limit)
        ++exponent;
    mantissa = static_cast<int>(std::lround(std::fabs(u) * std::pow(10.0, exponent)));
    mantissa = std::min(mantissa, limit);
    if (u < 0)
        mantissa = -mantissa;
}

std::uint16_t word(std::string_view two)
{
    // The first byte is the high one: bytes 0x01, 0x02 give 0x0102 = 258.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(two[0]) << 8 | static_cast<unsigned char>(two[1]));
}

std::string wordBytes(std::uint16_t w) { return {static_cast<char>(w >> 8), static_cast<char>(w & 0xff)}; }

std::array<int, 4> abmnOfWords(std::uint16_t w1, std::uint16_t w2)
{
    // Bit 8 of each word is a sign and bits 0–7 a magnitude; bits 9–15 are a second number. w1
    // gives A and M, w2 gives B and N. For example, 0x0305 gives −5 and 1.
    const auto signedPart = [](std::uint16_t w) {
        const int magnitude = w & 0xff;
        return (w & 0x100) ? -magnitude : magnitude;
    };
    return {signedPart(w1), signedPart(w2), w1 >> 9, w2 >> 9};
}

} // namespace

std::vector<RawMeasurementRecord> homogeneousRecords(const std::vector<std::array<int, 4>>& abmn, double spacing,
                                                     double ohmm, bool fourChannel)
{
    std::vector<RawMeasurementRecord> out;
    const double currentA = 0.02;
    for (size_t i = 0; i < abmn.size(); ++i) {
        const auto [a, b, m, n] = abmn[i];
        // The term is 1/(|source − potential|·spacing). It is zero when either electrode is absent
        // or a source sits on its own potential electrode.
        const auto term = [&](int source, int potential) {
            if (source == kAbsent || potential == kAbsent || source == potential)
                return 0.0;
            return 1.0 / (std::abs(source - potential) * spacing);
        };
        // For A=1, B absent, M=2, N=3 at 5 m, g = 1/5 − 1/10 = 0.1. At 100 Ω·m and 0.02 A, that
        // gives 100·0.02/(2π)·0.1 ≈ 0.0318 V, or 31.8 mV.
        const double g = term(a, m) - term(a, n) - term(b, m) + term(b, n);
        const double volts = ohmm * currentA / (2 * std::numbers::pi) * g;
        const double mv = volts * 1000;
        RawMeasurementRecord r;
        r.line = 1;
        r.file = 1;
        r.station = static_cast<int>(i + 1);
        r.methodCode = 12; // method 3
        r.frequencyCode = 4;
        r.currentCode = 6; // 20 mA
        r.a = a;
        r.b = b;
        r.m = m;
        r.n = n;
        if (fourChannel) {
            // Harmonics of a clean square wave: the first, a third of it, a fifth of it less a little polarisation.
            const double u[4] = {mv, mv / 3, mv / 5 * 0.98, mv / 7};
            for (size_t k = 0; k < 4; ++k)
                encodeVoltage(u[k], 32767, r.mantissas[k], r.exponents[k]);
        } else {
            // The single-channel limit is 65535, and the mantissa is stored without its sign.
            encodeVoltage(mv, 65535, r.mantissa, r.exponent);
            r.mantissa = std::abs(r.mantissa);
        }
        out.push_back(r);
    }
    return out;
}

ReceiverEmulator::ReceiverEmulator(ReceiverEmulatorConfig config) : m_config(std::move(config))
{
    if (m_config.identification.empty())
        m_config.identification = m_config.fourChannel ? "VYR ver-M4 2.1  " : "VYR-ORBIVANE 1.0";
    // Padded with spaces, or cut, to exactly 16 characters.
    m_config.identification.resize(16, ' ');
}

ReceiverEmulator::~ReceiverEmulator() { stop(); }

void ReceiverEmulator::start()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // Grant and unlock are needed before the other end can be opened by name.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
    const char* name = ptsname(m_master);
    if (!name)
        throw std::runtime_error("the pseudo-terminal has no device name");
    m_device = name;
    // Holding the other end open keeps reads working between sessions; raw mode
    // keeps the line discipline from echoing or translating bytes.
    m_slaveHold = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slaveHold >= 0) {
        termios t{};
        if (tcgetattr(m_slaveHold, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_slaveHold, TCSANOW, &t);
        }
    }
    m_stop = false;
    // The thread starts only after m_device is set, so devicePath() is usable once start returns.
    m_thread = std::thread([this] { serve(); });
}

void ReceiverEmulator::stop()
{
    // Set first, so the thread leaves within one 50 ms poll before the descriptors it uses are
    // closed. Also callable when start never ran, since the handles begin at −1.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    if (m_master >= 0)
        ::close(m_master);
    m_slaveHold = m_master = -1;
}

std::vector<UploadedProtocol> ReceiverEmulator::uploads() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads;
}

// Polls in 50 ms steps so m_stop is checked at least that often. Each read asks only for the bytes
// still missing, so nothing past count is taken. With idleEndsSession false, only stop ends the
// wait.
bool ReceiverEmulator::readExact(std::string& out, size_t count, bool idleEndsSession)
{
    out.clear();
    int idleMs = 0;
    while (out.size() < count) {
        if (m_stop)
            return false;
        pollfd p{m_master, POLLIN, 0};
        const int r = poll(&p, 1, 50);
        if (r <= 0 || !(p.revents & POLLIN)) {
            // A session whose other side went away is abandoned, so the next one starts clean.
            idleMs += 50;
            if (idleEndsSession && m_inSession && idleMs >= kIdleSessionMs)
                return false;
            continue;
        }
        idleMs = 0;
        char buf[256];
        const ssize_t got = ::read(m_master, buf, std::min(sizeof buf, count - out.size()));
        if (got > 0)
            out.append(buf, static_cast<size_t>(got));
    }
    return true;
}

bool ReceiverEmulator::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_stop)
            return false;
        // A partial write continues with the rest; EAGAIN and EINTR are retried at once.
        const ssize_t put = ::write(m_master, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Sessions run one after another until stop. A session that returns for any reason leaves the next
// one waiting for a fresh connection request.
void ReceiverEmulator::serve()
{
    while (!m_stop)
        session();
}

void ReceiverEmulator::session()
{
    m_inSession = false;
    std::string b;
    // Anything before the connection request is line noise.
    do {
        if (!readExact(b, 1))
            return;
    } while (b[0] != 0x07);
    // A silent emulator takes the request and returns, so it never sends a byte.
    if (m_config.silent)
        return;
    m_inSession = true;
    const std::string answer = hexToBytes(m_config.connectionAnswer);
    // Handshake: send the answer bytes, expect the same two bytes echoed back, then expect "$OK".
    if (!writeAll(answer) || !readExact(b, 2) || b != answer || !readExact(b, 3) || b != "$OK")
        return;
    std::vector<RawMeasurementRecord> records;
    {
        std::lock_guard lock(m_mutex);
        // The records are copied once per session under the lock. An upload changes what later
        // sessions offer, not this session's downloads.
        records = m_config.records;
    }
    // After the identification come two high-byte-first words: the record count, then zero.
    if (!writeAll(m_config.identification) || !writeAll(wordBytes(static_cast<std::uint16_t>(records.size()))) ||
        !writeAll(wordBytes(0)))
        return;
    for (;;) {
        if (!readExact(b, 3))
            return;
        if (b == "$GB") {
            ++m_sessions;
            return;
        }
        if (b == "$DP") {
            // The first of the two words is dropped. The second is the length in words: four for
            // the 8 name characters plus two per measurement, so 10 means 3 measurements.
            if (!readExact(b, 2) || !readExact(b, 2))
                return;
            const int words = word(b);
            UploadedProtocol up;
            if (!readExact(up.name, 8))
                return;
            const int count = std::max(0, (words - 4) / 2);
            std::vector<std::array<int, 4>> abmn;
            for (int i = 0; i < count; ++i) {
                if (!readExact(b, 4))
                    return;
                up.words.push_back(word(b.substr(0, 2)));
                up.words.push_back(word(b.substr(2, 2)));
                abmn.push_back(abmnOfWords(up.words[up.words.size() - 2], up.words.back()));
            }
            // Stored before the acknowledgement, so whoever got the acknowledgement sees the protocol.
            {
                std::lock_guard lock(m_mutex);
                m_uploads.push_back(up);
                if (m_config.measureUploads)
                    m_config.records = homogeneousRecords(abmn, 5.0, 100.0, m_config.fourChannel);
            }
            // The acknowledgement is two bytes, after which "$A5EB" must follow.
            if (!writeAll(std::string("\x06\x06", 2)) || !readExact(b, 5) || b != "$A5EB")
                return;
            continue;
        }
        if (b == "$UD") {
            if (!readExact(b, 2) || !readExact(b, 2))
                return;
            // Bit 15 is masked off, and the count is limited to the records held. For example,
            // 0x8005 with 3 records sends 3.
            const int asked = word(b) & 0x7fff;
            for (int i = 0; i < asked && i < static_cast<int>(records.size()); ++i) {
                // With stallAfterRecords = 2, records 0 and 1 are sent and then the emulator only
                // reads.
                if (m_config.stallAfterRecords >= 0 && i >= m_config.stallAfterRecords) {
                    // Stalled: wait for the other side to give up and end the session.
                    std::string tail;
                    // Reads with no idle limit, keeping the last three bytes so that "$GB" is
                    // found even when split across reads. The session then ends without being
                    // counted.
                    while (readExact(b, 1, false)) {
                        tail += b;
                        if (tail.size() > 3)
                            tail.erase(0, tail.size() - 3);
                        if (tail == "$GB")
                            return;
                    }
                    return;
                }
                const RawMeasurementRecord& r = records[static_cast<size_t>(i)];
                if (!writeAll(m_config.fourChannel ? encodeFourChannelRecord(r) : encodeSingleChannelRecord(r)))
                    return;
                // Counts records written across all sessions.
                ++m_recordsSent;
            }
            continue;
        }
        return; // an unknown command ends the session
    }
}

} // namespace tesk::sim

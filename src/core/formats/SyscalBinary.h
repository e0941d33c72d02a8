// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// One reading of a Syscal Pro binary download file. Values are the file's
/// float32 widened to double, unrounded; electrodes in the order A, B, M, N.
struct SyscalBinaryRecord {
    static constexpr int kWindows = 20;
    std::array<double, 4> x{};                 ///< positions along the line, m; a remote electrode lies at |x| >= 99999
    std::array<double, 4> y{};                 ///< m (zero in every sample file, so the y/z order is not confirmed)
    std::array<double, 4> z{};                 ///< m (as y)
    double rho = 0;                            ///< apparent resistivity, ohm m
    double deviation = 0;                      ///< "Dev.": standard deviation of the stacks, %
    double chargeability = 0;                  ///< "M": mean of the windows weighted by their times, mV/V
    double sp = 0;                             ///< self potential, mV
    double vp = 0;                             ///< primary voltage, mV
    double in = 0;                             ///< injected current, mA
    double delay = 0;                          ///< "Mdly": delay before the first IP window, ms
    std::array<double, kWindows> windowTime{}; ///< "TM1" ... "TM20", ms; 0 for an unused window
    std::array<double, kWindows> window{};     ///< "M1" ... "M20", mV/V
    // Readings meta, as stored (not checked for finiteness: the document takes none of it).
    int arrayCode = 0;        ///< 10 in both sample files, whose exports say "Mixed / non conventional"
    double injectionTime = 0; ///< "Time": length of one current pulse, ms
    int channel = 0;          ///< receiver channel of the reading, 1 ... 16
    int channels = 0;         ///< channels read on the same injection, 0 ... 15
    std::string name;         ///< "Name" of the export (a text of up to 20 bytes)
    double stack = 0;         ///< stacks made
    double vab = 0;           ///< voltage across A and B, V
    double txBattery = 0;     ///< transmitter battery, V
    double rxBattery = 0;     ///< receiver battery, V
    double temperature = 0;   ///< receiver temperature, degrees C
    double date = 0;          ///< date and time of the reading, days since 1899-12-30 00:00 (float64)
};

/// A Syscal Pro binary file decoded.
struct SyscalBinaryFile {
    std::string description; ///< the header's text without its zero bytes, e.g. "SYSCAL Pro at 8/26/2011 9:43:19 AM"
    std::vector<SyscalBinaryRecord> records;
};

/// Bytes of the header and of each reading record.
inline constexpr size_t syscalBinaryHeaderBytes = 1029;
inline constexpr size_t syscalBinaryRecordBytes = 304;

/// Decodes a Syscal Pro binary file. The file holds no count: the readings are
/// the whole records after the header. Throws FormatError(path, 0, reason) for
/// bytes that are not such a file (wrong start, a header or record cut short)
/// or a position, value or window that is not a finite number.
SyscalBinaryFile decodeSyscalBinary(std::string_view bytes, const std::string& path);

/// Readings as Syscal/Prosys text (tab-separated, LF): Spa.1 ... Spa.4, Rho, Dev.,
/// M, Sp, Vp, In, then M1 ... Mk, Mdly, TM1 ... TMk when some reading holds IP
/// values (k: the most leading windows of positive time of a reading). Every
/// number is the shortest text that reads back as exactly the decoded value.
std::string syscalBinaryAsText(const std::vector<SyscalBinaryRecord>& records);

/// Content test: the first bytes are a Syscal Pro binary header (02 00 00 80,
/// a type byte, then a printable description ended by a zero byte).
bool looksLikeSyscalBinary(std::string_view head);

/// The registry entry "syscal-bin" (".bin"; read only).
struct Format;
Format syscalBinaryFormat();

} // namespace tesk

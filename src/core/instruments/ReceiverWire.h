// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The VYR-ORBIVANE receiver's wire conventions: commands as hexadecimal text,
// big-endian words, bit fields numbered from 1 at the most significant bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesk {

/// Commands of the receiver as hexadecimal text.
namespace receiver_command {
inline constexpr std::string_view Connect = "07";            ///< connection request
inline constexpr std::string_view OpenSession = "244f4b";    ///< "$OK"
inline constexpr std::string_view StartUpload = "2444501800"; ///< "$DP", 18, 00
inline constexpr std::string_view EndUpload = "2441354542";  ///< "$A5EB"
inline constexpr std::string_view RequestData = "2455440000"; ///< "$UD", 00, 00
inline constexpr std::string_view EndSession = "244742";     ///< "$GB"
} // namespace receiver_command

/// Bytes of hexadecimal text, two digits per byte, most significant first;
/// a trailing odd digit is ignored. Throws std::invalid_argument for a
/// character that is no hexadecimal digit.
std::string hexToBytes(std::string_view hex);
/// Lower-case hexadecimal text of bytes.
std::string bytesToHex(std::string_view bytes);
/// Hexadecimal text as a string of "0"/"1", four characters per digit.
/// Throws std::invalid_argument for a character that is no hexadecimal digit.
std::string hexToBits(std::string_view hex);
/// A string of "0"/"1" as hexadecimal text; a trailing group of fewer than four
/// bits is dropped.
std::string bitsToHex(std::string_view bits);
/// A bit string as a whole number. Signed: the value of the bits after the
/// first, minus 256 when the first bit is 1 (two's complement for 9 bits).
long long bitsToNumber(std::string_view bits, bool isSigned);
/// The n lowest bits of value, most significant first.
std::string numberToBits(unsigned long long value, int n);
/// A 16-bit sequence word: bits 1-7 the low 7 bits of electrode, bit 8 set when
/// signedNumber < 0, bits 9-16 the low 8 bits of |signedNumber|.
std::uint16_t sequenceWord(int electrode, int signedNumber);

/// The bits first ... first + width - 1 (1-based from the most significant bit
/// of bytes[0]) as an unsigned number; width at most 32, all bits in bytes.
std::uint32_t fieldBits(std::string_view bytes, int first, int width);
/// The same field read by the signed rule of bitsToNumber.
int signedFieldBits(std::string_view bytes, int first, int width);

/// Record sizes of the two receiver kinds, bytes.
inline constexpr int SingleChannelRecordSize = 16;
inline constexpr int FourChannelRecordSize = 32;

/// The fields of a stored measurement record as the receiver sends them.
/// Single-channel records use exponent/mantissa; four-channel ones use
/// exponents/mantissas (signed 4- and 16-bit fields).
struct RawMeasurementRecord {
    int line = 0;          ///< signed 8 bits
    int file = 0;          ///< 8 bits
    int station = 0;       ///< 16 bits
    int methodCode = 0;    ///< 4 bits; 10 ... 13 name methods 1 ... 4
    int frequencyCode = 0; ///< 5 bits (single channel), 8 bits (four channels)
    int currentCode = 0;   ///< 11 bits (single channel), 16 bits (four channels)
    int m = 0;             ///< 7 bits
    int a = 0;             ///< signed 9 bits
    int n = 0;             ///< 7 bits
    int b = 0;             ///< signed 9 bits
    int exponent = 0;      ///< single channel: 3 bits
    int mantissa = 0;      ///< single channel: 16 bits
    std::array<int, 4> exponents{};  ///< four channels: signed 4 bits each
    std::array<int, 4> mantissas{};  ///< four channels: signed 16 bits each
    bool operator==(const RawMeasurementRecord&) const = default;
};

/// Reads a 16-byte single-channel record (bytes must hold 16 bytes).
RawMeasurementRecord decodeSingleChannelRecord(std::string_view bytes);
/// Reads a 32-byte four-channel record (bytes must hold 32 bytes).
RawMeasurementRecord decodeFourChannelRecord(std::string_view bytes);
/// The 16 bytes of a single-channel record (the receiver's side; the emulator
/// and tests use it). Fields are cut to their widths; signed fields follow the
/// signed rule, which gives back -256 ... -1 in a 9-bit field but only
/// -256 ... -(257 - 2^(w-1)) in a narrower one of w bits.
std::string encodeSingleChannelRecord(const RawMeasurementRecord& r);
/// The 32 bytes of a four-channel record.
std::string encodeFourChannelRecord(const RawMeasurementRecord& r);

/// Voltage in mV of mantissa and exponent: m / 10^e when e <= 5, otherwise
/// NoValue (listed as "*").
double receiverVoltage(int mantissa, int exponent);
/// Method number of a method code: 10 ... 13 give 1 ... 4, anything else -1.
int receiverMethod(int code);
/// Frequency in Hz of a code 0 ... 10; NoValue for any other code.
double receiverFrequency(int code);
/// Current in mA of a code 0 ... 16; NoValue for any other code.
double receiverCurrent(int code);

/// A stored measurement with its values decoded.
struct ReceiverMeasurement {
    int file = 0, line = 0, station = 0;
    double voltage = 0;   ///< mV; NoValue when the receiver marked it invalid
    double current = 0;   ///< mA; NoValue for a code outside the table
    int method = -1;      ///< 1 ... 4, -1 for an unknown code
    double frequency = 0; ///< Hz; NoValue for a code outside the table
    int a = 0, b = 0, m = 0, n = 0;
    std::array<double, 4> channels{}; ///< U1 ... U4 (four-channel receivers), mV or NoValue
};

/// Values of a raw record. fourChannel: U1 ... U4 from the exponents and
/// mantissas, voltage left NoValue (the listing shows the chosen harmonic).
ReceiverMeasurement decodeMeasurement(const RawMeasurementRecord& r, bool fourChannel);

/// True when an identification text names a four-channel receiver: lowercased
/// it holds "ver-" followed directly by "m".
bool isFourChannelReceiver(std::string_view identification);

} // namespace tesk

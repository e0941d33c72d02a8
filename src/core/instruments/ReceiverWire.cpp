// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/instruments/ReceiverWire.h"

#include "core/numeric/NoValue.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

namespace tesk {

namespace {

// Lower and upper case digits are both accepted; anything else throws std::invalid_argument, which
// hexToBytes and hexToBits pass on to their callers.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::invalid_argument(std::string("not a hexadecimal digit: '") + c + "'");
}

constexpr char kHex[] = "0123456789abcdef";

// Bits first ... first + width - 1 of a record under construction.
void putBits(std::string& bytes, int first, int width, std::uint32_t value)
{
    // Writes the lowest width bits of value, most significant first, into 0-based bit positions
    // first - 1 onward: byte bit / 8, mask 0x80 >> (bit % 8). For example, first 65 and width 7
    // touch bits 64 ... 70, all in byte 8, with masks 0x80 ... 0x02. Each bit is set or cleared,
    // so old contents of the field are overwritten, not merged.
    for (int i = 0; i < width; ++i) {
        const int bit = first - 1 + i;
        const bool on = (value >> (width - 1 - i)) & 1u;
        auto& byte = reinterpret_cast<unsigned char&>(bytes[static_cast<size_t>(bit / 8)]);
        const unsigned char mask = static_cast<unsigned char>(0x80u >> (bit % 8));
        byte = on ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
    }
}

// The inverse of the signed rule: the first bit tells a negative value, the
// others hold value + 256.
void putSignedBits(std::string& bytes, int first, int width, int value)
{
    // rest keeps the width - 1 bits below the sign. For width 9 and value -3: 253 & 255 = 253,
    // plus the sign bit 256 gives 509, which signedFieldBits reads back as 253 - 256 = -3.
    const std::uint32_t rest = (1u << (width - 1)) - 1;
    if (value < 0)
        putBits(bytes, first, width, (1u << (width - 1)) | (static_cast<std::uint32_t>(value + 256) & rest));
    else
        putBits(bytes, first, width, static_cast<std::uint32_t>(value) & rest);
}

void putUnsigned(std::string& bytes, int first, int width, int value)
{
    // The mask avoids shifting 1u by 32. Larger values lose their high bits, and a negative value
    // keeps its low two's-complement bits: -1 in 7 bits becomes 127.
    const std::uint32_t mask = width >= 32 ? 0xffffffffu : (1u << width) - 1;
    putBits(bytes, first, width, static_cast<std::uint32_t>(value) & mask);
}

// Electrode fields are common to both record kinds.
void putElectrodes(std::string& bytes, const RawMeasurementRecord& r)
{
    // M sits at bits 65-71, A at 72-80, N at 81-87 and B at 88-96, the same positions readHeader
    // reads.
    putUnsigned(bytes, 65, 7, r.m);
    putSignedBits(bytes, 72, 9, r.a);
    putUnsigned(bytes, 81, 7, r.n);
    putSignedBits(bytes, 88, 9, r.b);
}

void readHeader(std::string_view bytes, RawMeasurementRecord& r)
{
    // Both decoders share bits 1-32 (line signed, file and station unsigned) and 65-96
    // (electrodes); bits 33-64 differ between the record kinds and are read by each decoder.
    r.line = signedFieldBits(bytes, 1, 8);
    r.file = static_cast<int>(fieldBits(bytes, 9, 8));
    r.station = static_cast<int>(fieldBits(bytes, 17, 16));
    r.m = static_cast<int>(fieldBits(bytes, 65, 7));
    r.a = signedFieldBits(bytes, 72, 9);
    r.n = static_cast<int>(fieldBits(bytes, 81, 7));
    r.b = signedFieldBits(bytes, 88, 9);
}

void putHeader(std::string& bytes, const RawMeasurementRecord& r)
{
    // Mirrors readHeader field by field, so a header written here decodes to the same line, file,
    // station and electrodes within their widths.
    putSignedBits(bytes, 1, 8, r.line);
    putUnsigned(bytes, 9, 8, r.file);
    putUnsigned(bytes, 17, 16, r.station);
    putElectrodes(bytes, r);
}

} // namespace

std::string hexToBytes(std::string_view hex)
{
    std::string out;
    out.reserve(hex.size() / 2);
    // The loop stops while two digits remain, so an odd trailing digit is dropped. For example,
    // "5652" gives the bytes 0x56, 0x52, and empty text gives an empty string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
    return out;
}

std::string bytesToHex(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // The cast to unsigned char keeps bytes above 0x7f from producing a negative index into
        // kHex.
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

std::string hexToBits(std::string_view hex)
{
    std::string out;
    out.reserve(hex.size() * 4);
    for (const char c : hex) {
        const int d = hexDigit(c);
        // Each digit expands to four characters, high bit first, so "a5" becomes "10100101".
        for (int k = 3; k >= 0; --k)
            out.push_back((d >> k) & 1 ? '1' : '0');
    }
    return out;
}

std::string bitsToHex(std::string_view bits)
{
    std::string out;
    for (size_t i = 0; i + 4 <= bits.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 4; ++k)
            d = d * 2 + (bits[i + k] == '1');
        out.push_back(kHex[d]);
    }
    return out;
}

long long bitsToNumber(std::string_view bits, bool isSigned)
{
    long long v = 0;
    // In the signed case the first bit is skipped and later subtracts 256 when set. For example,
    // "111111101" gives 253 - 256 = -3.
    const size_t start = isSigned && !bits.empty() ? 1 : 0;
    for (size_t i = start; i < bits.size(); ++i)
        v = v * 2 + (bits[i] == '1');
    if (isSigned && !bits.empty() && bits[0] == '1')
        v -= 256;
    return v;
}

std::string numberToBits(unsigned long long value, int n)
{
    // A negative n gives an empty string, and positions past the 64th bit stay '0'. For example,
    // value 5 and n 4 give "0101".
    std::string out(static_cast<size_t>(std::max(n, 0)), '0');
    for (int i = 0; i < n && i < 64; ++i)
        if ((value >> i) & 1ull)
            out[static_cast<size_t>(n - 1 - i)] = '1';
    return out;
}

std::uint16_t sequenceWord(int electrode, int signedNumber)
{
    // For electrode 3 and signedNumber -5: 3 << 9 = 0x600, plus the sign bit 0x100, plus 5, gives
    // 0x0705.
    const unsigned high = (static_cast<unsigned>(electrode) & 0x7fu) << 9;
    const unsigned sign = signedNumber < 0 ? 0x100u : 0u;
    const unsigned low = static_cast<unsigned>(std::abs(signedNumber)) & 0xffu;
    return static_cast<std::uint16_t>(high | sign | low);
}

std::uint32_t fieldBits(std::string_view bytes, int first, int width)
{
    // The field spans at most five bytes: gather them and shift once.
    const int firstByte = (first - 1) / 8;
    // lastBit is 0-based. For first 72 and width 9: firstByte 8, lastBit 79, lastByte 9, so acc =
    // bytes[8] << 8 | bytes[9].
    const int lastBit = first - 1 + width - 1;
    const int lastByte = lastBit / 8;
    std::uint64_t acc = 0;
    for (int i = firstByte; i <= lastByte; ++i)
        acc = (acc << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    // Drops the bits that follow the field in its last byte; here that is 7 - 79 % 8 = 0.
    const int dropRight = 7 - lastBit % 8;
    acc >>= dropRight;
    // The mask is built in 64 bits so a width of 32 does not overflow the shift. Bytes are indexed
    // without a size check, so callers must pass the whole record.
    return static_cast<std::uint32_t>(acc & ((std::uint64_t{1} << width) - 1));
}

int signedFieldBits(std::string_view bytes, int first, int width)
{
    const std::uint32_t v = fieldBits(bytes, first, width);
    const std::uint32_t rest = v & ((1u << (width - 1)) - 1);
    // The sign is the field's top bit, but 256 is subtracted whatever the width. For example, the
    // 4-bit field 1011 gives 3 - 256 = -253.
    return (v >> (width - 1)) & 1u ? static_cast<int>(rest) - 256 : static_cast<int>(rest);
}

RawMeasurementRecord decodeSingleChannelRecord(std::string_view bytes)
{
    RawMeasurementRecord r;
    readHeader(bytes, r);
    // Bits 40-43 and 108-128 are not read by this decoder.
    r.exponent = static_cast<int>(fieldBits(bytes, 33, 3));
    r.methodCode = static_cast<int>(fieldBits(bytes, 36, 4));
    r.frequencyCode = static_cast<int>(fieldBits(bytes, 44, 5));
    r.mantissa = static_cast<int>(fieldBits(bytes, 49, 16));
    r.currentCode = static_cast<int>(fieldBits(bytes, 97, 11));
    return r;
}

RawMeasurementRecord decodeFourChannelRecord(std::string_view bytes)
{
    RawMeasurementRecord r;
    readHeader(bytes, r);
    // The exponents sit at bits 97, 101, 105 and 109, and the mantissas at 113, 129, 145 and 161,
    // ending at bit 176 of the 256.
    r.methodCode = static_cast<int>(fieldBits(bytes, 33, 4));
    r.frequencyCode = static_cast<int>(fieldBits(bytes, 41, 8));
    r.currentCode = static_cast<int>(fieldBits(bytes, 49, 16));
    for (int k = 0; k < 4; ++k) {
        r.exponents[static_cast<size_t>(k)] = signedFieldBits(bytes, 97 + 4 * k, 4);
        r.mantissas[static_cast<size_t>(k)] = signedFieldBits(bytes, 113 + 16 * k, 16);
    }
    return r;
}

std::string encodeSingleChannelRecord(const RawMeasurementRecord& r)
{
    // The record starts zeroed, so any bit no field writes goes out as 0.
    std::string bytes(SingleChannelRecordSize, '\0');
    putHeader(bytes, r);
    putUnsigned(bytes, 33, 3, r.exponent);
    putUnsigned(bytes, 36, 4, r.methodCode);
    putUnsigned(bytes, 44, 5, r.frequencyCode);
    putUnsigned(bytes, 49, 16, r.mantissa);
    putUnsigned(bytes, 97, 11, r.currentCode);
    return bytes;
}

std::string encodeFourChannelRecord(const RawMeasurementRecord& r)
{
    // The record starts zeroed, so any bit no field writes goes out as 0.
    std::string bytes(FourChannelRecordSize, '\0');
    putHeader(bytes, r);
    putUnsigned(bytes, 33, 4, r.methodCode);
    putUnsigned(bytes, 41, 8, r.frequencyCode);
    putUnsigned(bytes, 49, 16, r.currentCode);
    for (int k = 0; k < 4; ++k) {
        putSignedBits(bytes, 97 + 4 * k, 4, r.exponents[static_cast<size_t>(k)]);
        putSignedBits(bytes, 113 + 16 * k, 16, r.mantissas[static_cast<size_t>(k)]);
    }
    return bytes;
}

double receiverVoltage(int mantissa, int exponent)
{
    // For example, mantissa 12345 and exponent 2 give 123.45 mV. Negative exponents pass this
    // check and multiply instead of divide.
    if (exponent > 5)
        return NoValue;
    return mantissa / std::pow(10.0, exponent);
}

// Code 12 gives method 3.
int receiverMethod(int code) { return code >= 10 && code <= 13 ? code - 9 : -1; }

double receiverFrequency(int code)
{
    // The table has eleven entries, so codes 0 ... 10 are valid; code 5 gives 19.5 Hz.
    static constexpr double kHz[] = {0, 1.22, 2.44, 4.88, 9.76, 19.5, 50, 100, 625, 1250, 2500};
    return code >= 0 && code < static_cast<int>(std::size(kHz)) ? kHz[code] : NoValue;
}

double receiverCurrent(int code)
{
    // The table has seventeen entries, so codes 0 ... 16 are valid; code 4 gives 5 mA.
    static constexpr double kMilliamperes[] = {0.5, 1,   1.5,  2,    5,    10,   20,   50,  100,
                                               200, 500, 750, 1000, 1250, 1500, 1750, 2000};
    return code >= 0 && code < static_cast<int>(std::size(kMilliamperes)) ? kMilliamperes[code] : NoValue;
}

ReceiverMeasurement decodeMeasurement(const RawMeasurementRecord& r, bool fourChannel)
{
    ReceiverMeasurement out;
    out.file = r.file;
    out.line = r.line;
    out.station = r.station;
    out.method = receiverMethod(r.methodCode);
    out.frequency = receiverFrequency(r.frequencyCode);
    out.current = receiverCurrent(r.currentCode);
    out.a = r.a;
    out.b = r.b;
    out.m = r.m;
    out.n = r.n;
    // Only one kind of value is filled: four-channel records set the channels and leave voltage
    // NoValue, and single-channel records do the reverse.
    if (fourChannel) {
        out.voltage = NoValue;
        for (size_t k = 0; k < 4; ++k)
            out.channels[k] = receiverVoltage(r.mantissas[k], r.exponents[k]);
    } else {
        out.voltage = receiverVoltage(r.mantissa, r.exponent);
        out.channels.fill(NoValue);
    }
    return out;
}

bool isFourChannelReceiver(std::string_view identification)
{
    // A five-character window slides over the text, and only ASCII A-Z are lowered, so "VER-M" and
    // "Ver-m" match; text shorter than five characters gives false.
    for (size_t i = 0; i + 5 <= identification.size(); ++i) {
        const auto lower = [&](size_t k) {
            const char c = identification[i + k];
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(0) == 'v' && lower(1) == 'e' && lower(2) == 'r' && lower(3) == '-' && lower(4) == 'm')
            return true;
    }
    return false;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/instruments/ReceiverWire.h"

#include "core/numeric/NoValue.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tesk;

namespace {

std::string randomBytes(std::mt19937& rng, size_t n)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(byte(rng));
    return s;
}

// A value the signed rule can give for a field of width bits: the rest of the
// bits as a number, less 256 when the first bit is set.
int randomSigned(std::mt19937& rng, int width)
{
    // For width 8 the non-negative values are 0 to 127 and the negative ones -256 to -129; 256 is
    // subtracted at every width, matching bitsToNumber's signed rule.
    const int rest = (1 << (width - 1)) - 1;
    std::uniform_int_distribution<int> value(0, rest);
    return std::bernoulli_distribution(0.5)(rng) ? value(rng) - 256 : value(rng);
}

int randomUnsigned(std::mt19937& rng, int width)
{
    // Any value of width bits, 0 to 2^width - 1.
    return std::uniform_int_distribution<int>(0, (1 << width) - 1)(rng);
}

// Fields common to both record kinds, each within its width.
RawMeasurementRecord randomHeader(std::mt19937& rng)
{
    RawMeasurementRecord r;
    // A and B use nine bits, a sign and eight of magnitude; M and N use seven unsigned bits.
    r.line = randomSigned(rng, 8);
    r.file = randomUnsigned(rng, 8);
    r.station = randomUnsigned(rng, 16);
    r.m = randomUnsigned(rng, 7);
    r.a = randomSigned(rng, 9);
    r.n = randomUnsigned(rng, 7);
    r.b = randomSigned(rng, 9);
    return r;
}

} // namespace

TEST(ReceiverWireHelpers, HexTextAndBytes)
{
    EXPECT_EQ(hexToBytes(receiver_command::OpenSession), "$OK");
    EXPECT_EQ(hexToBytes(receiver_command::StartUpload), std::string("$DP\x18\x00", 5));
    // Upper and lower case digits both decode.
    EXPECT_EQ(hexToBytes("00FFa5"), std::string("\x00\xff\xa5", 3)); // either case
    EXPECT_EQ(hexToBytes("0a5"), "\x0a");                            // a trailing odd digit is no byte
    EXPECT_EQ(bytesToHex(std::string("\x00\x7f\x80\xff", 4)), "007f80ff");
    EXPECT_THROW(hexToBytes("0g"), std::invalid_argument);

    // A fixed seed keeps the run repeatable; lengths 0 to 49 include the empty string.
    std::mt19937 rng(1);
    for (int i = 0; i < 50; ++i) {
        const std::string bytes = randomBytes(rng, static_cast<size_t>(i));
        EXPECT_EQ(hexToBytes(bytesToHex(bytes)), bytes);
    }
}

TEST(ReceiverWireHelpers, HexTextAndBits)
{
    EXPECT_EQ(hexToBits("a5"), "10100101");
    EXPECT_EQ(hexToBits("0F"), "00001111");
    EXPECT_EQ(hexToBits(""), "");
    EXPECT_THROW(hexToBits("x1"), std::invalid_argument);
    EXPECT_EQ(bitsToHex("10100101"), "a5");
    // A trailing group of fewer than four bits is dropped.
    EXPECT_EQ(bitsToHex("1010010111"), "a5");
    EXPECT_EQ(bitsToHex("111"), "");
    EXPECT_EQ(bitsToHex(hexToBits("0123456789abcdef")), "0123456789abcdef");
}

TEST(ReceiverWireHelpers, BitStringsAsNumbers)
{
    struct Case {
        const char* bits;
        bool isSigned;
        long long value;
    };
    // Signed values use the bits after the first, less 256 when the first is 1, whatever the
    // width.
    const Case cases[] = {
        {"0101", false, 5},
        {"11111111", false, 255},
        {"", false, 0},
        {"", true, 0},
        // Signed: the bits after the first, less 256 when the first is 1.
        {"011111111", true, 255},
        {"111111111", true, -1}, // two's complement for nine bits
        {"100000000", true, -256},
        {"100000101", true, -251},
        {"11111111", true, 127 - 256}, // the rule, not two's complement, for other widths
        {"1", true, -256},
        {"0111", true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitsToNumber(c.bits, c.isSigned), c.value) << c.bits << (c.isSigned ? " signed" : "");

    EXPECT_EQ(numberToBits(5, 4), "0101");
    // 0x1ff keeps only its four low bits, 1111.
    EXPECT_EQ(numberToBits(0x1ff, 4), "1111"); // the lowest bits only
    EXPECT_EQ(numberToBits(1, 0), "");
    EXPECT_EQ(numberToBits(0x8001, 16), "1000000000000001");
}

TEST(ReceiverWireHelpers, SequenceWords)
{
    struct Case {
        int electrode, signedNumber;
        std::uint16_t word;
    };
    // Word layout: seven electrode bits, a sign bit, then eight bits of the magnitude; e.g. 3 with
    // -5 is 0x0600 | 0x0100 | 0x05 = 0x0705.
    const Case cases[] = {
        {3, 255, 0x06ff},                                      // M = 3 with A absent
        {4, 1, 0x0801},                                        // N = 4 with B = 1
        {3, -5, 0x0705},                                       // a negative A sets bit 8
        {127, -255, 0xffff}, {0, 0, 0x0000}, {1, 256, 0x0200}, // only the low 8 bits of the magnitude
    };
    for (const Case& c : cases)
        EXPECT_EQ(sequenceWord(c.electrode, c.signedNumber), c.word) << c.electrode << ' ' << c.signedNumber;

    // The same word by the bit-string route: 7 bits of the electrode, the sign, 8 bits of |number|.
    std::mt19937 rng(2);
    for (int i = 0; i < 500; ++i) {
        const int e = randomUnsigned(rng, 7);
        const int s = std::uniform_int_distribution<int>(-255, 255)(rng);
        // Builds the same sixteen bits by hand so sequenceWord is checked against the bit-string
        // helpers.
        const std::string bits = numberToBits(static_cast<unsigned>(e), 7) + (s < 0 ? "1" : "0") +
                                 numberToBits(static_cast<unsigned>(std::abs(s)), 8);
        const std::uint16_t w = sequenceWord(e, s);
        EXPECT_EQ(bitsToHex(bits), bytesToHex(std::string{static_cast<char>(w >> 8), static_cast<char>(w & 0xff)}))
            << e << ' ' << s;
    }
}

TEST(ReceiverWireTables, DecodedValues)
{
    EXPECT_EQ(receiverMethod(9), -1);
    // Codes 10 to 13 decode to methods 1 to 4; every other code gives -1.
    for (int code = 10; code <= 13; ++code)
        EXPECT_EQ(receiverMethod(code), code - 9);
    for (const int code : {0, 1, 14, 15, -1})
        EXPECT_EQ(receiverMethod(code), -1) << code;

    const double hz[] = {0, 1.22, 2.44, 4.88, 9.76, 19.5, 50, 100, 625, 1250, 2500};
    // Codes index the frequency table from 0 to 10; codes beyond it give no value.
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(receiverFrequency(code), hz[code]) << code;
    for (const int code : {-1, 11, 31, 255})
        EXPECT_TRUE(isNoValue(receiverFrequency(code))) << code;

    const double mA[] = {0.5, 1, 1.5, 2, 5, 10, 20, 50, 100, 200, 500, 750, 1000, 1250, 1500, 1750, 2000};
    for (int code = 0; code <= 16; ++code)
        EXPECT_EQ(receiverCurrent(code), mA[code]) << code;
    for (const int code : {-1, 17, 2047})
        EXPECT_TRUE(isNoValue(receiverCurrent(code))) << code;

    // Voltage m / 10^e, mV; e above 5 marks an invalid reading.
    constexpr double tol = 1e-12;
    // m / 10^e in millivolts: 12345 with e = 2 is 123.45.
    EXPECT_NEAR(receiverVoltage(12345, 0), 12345, tol);
    EXPECT_NEAR(receiverVoltage(12345, 2), 123.45, tol);
    EXPECT_NEAR(receiverVoltage(12345, 5), 0.12345, tol);
    EXPECT_NEAR(receiverVoltage(-3, 1), -0.3, tol);
    EXPECT_TRUE(isNoValue(receiverVoltage(12345, 6)));
    EXPECT_TRUE(isNoValue(receiverVoltage(1, 7)));
}

// The shift-and-mask reading against the bit strings of the helpers, over every
// field position and width of random records.
TEST(ReceiverWireFields, MatchTheBitStringRoute)
{
    std::mt19937 rng(3);
    for (int k = 0; k < 40; ++k) {
        // Random four-channel-sized records give the longest bit strings to try every start and
        // width on.
        const std::string bytes = randomBytes(rng, FourChannelRecordSize);
        const std::string bits = hexToBits(bytesToHex(bytes));
        for (int width = 1; width <= 32; ++width)
            for (int first = 1; first + width - 1 <= static_cast<int>(bits.size()); ++first) {
                const std::string_view field =
                    std::string_view(bits).substr(static_cast<size_t>(first - 1), static_cast<size_t>(width));
                // ASSERT stops at the first mismatch instead of reporting thousands.
                ASSERT_EQ(fieldBits(bytes, first, width), static_cast<std::uint32_t>(bitsToNumber(field, false)))
                    << "first " << first << " width " << width;
                ASSERT_EQ(signedFieldBits(bytes, first, width), bitsToNumber(field, true))
                    << "first " << first << " width " << width;
            }
    }
}

TEST(ReceiverWireRecords, RandomRecordsComeBackThroughEncodeAndDecode)
{
    std::mt19937 rng(4);
    for (int k = 0; k < 2000; ++k) {
        // Single-channel widths: exponent 3, method 4, frequency 5, mantissa 16 and current 11
        // bits.
        RawMeasurementRecord single = randomHeader(rng);
        single.exponent = randomUnsigned(rng, 3);
        single.methodCode = randomUnsigned(rng, 4);
        single.frequencyCode = randomUnsigned(rng, 5);
        single.mantissa = randomUnsigned(rng, 16);
        single.currentCode = randomUnsigned(rng, 11);
        const std::string s = encodeSingleChannelRecord(single);
        ASSERT_EQ(s.size(), static_cast<size_t>(SingleChannelRecordSize));
        // Encoding must give exactly SingleChannelRecordSize bytes, and decoding must return every
        // field unchanged.
        ASSERT_EQ(decodeSingleChannelRecord(s), single) << bytesToHex(s);

        RawMeasurementRecord four = randomHeader(rng);
        four.methodCode = randomUnsigned(rng, 4);
        // Four-channel widths: frequency 8 and current 16 bits, each channel a signed 4-bit
        // exponent and a signed 16-bit mantissa.
        four.frequencyCode = randomUnsigned(rng, 8);
        four.currentCode = randomUnsigned(rng, 16);
        for (size_t c = 0; c < 4; ++c) {
            four.exponents[c] = randomSigned(rng, 4);
            four.mantissas[c] = randomSigned(rng, 16);
        }
        const std::string f = encodeFourChannelRecord(four);
        ASSERT_EQ(f.size(), static_cast<size_t>(FourChannelRecordSize));
        ASSERT_EQ(decodeFourChannelRecord(f), four) << bytesToHex(f);
    }
}

TEST(ReceiverWireRecords, HandMadeSingleChannelRecord)
{
    // Line 5, File 3, Station 258; e = 2, method code 12, frequency code 6,
    // m = 12345; M 3, A -1, N 4, B 255; current code 6. Unused bits are set, so
    // a reading that strays into them shows.
    const std::string bytes = hexToBytes("05030102"
                                         "59e6"   // 010 1100 1 | 111 00110
                                         "3039"   // 12345
                                         "07ff"   // 0000011 | 1 11111111
                                         "08ff"   // 0000100 | 0 11111111
                                         "00df"   // 00000000110 | 11111
                                         "ffff"); // unused
    ASSERT_EQ(bytes.size(), static_cast<size_t>(SingleChannelRecordSize));
    const RawMeasurementRecord r = decodeSingleChannelRecord(bytes);
    EXPECT_EQ(r.line, 5);
    EXPECT_EQ(r.file, 3);
    EXPECT_EQ(r.station, 258);
    EXPECT_EQ(r.exponent, 2);
    EXPECT_EQ(r.methodCode, 12);
    EXPECT_EQ(r.frequencyCode, 6);
    EXPECT_EQ(r.mantissa, 12345);
    EXPECT_EQ(r.m, 3);
    EXPECT_EQ(r.a, -1);
    EXPECT_EQ(r.n, 4);
    EXPECT_EQ(r.b, 255);
    EXPECT_EQ(r.currentCode, 6);

    // 12345 with e = 2 gives 123.45 mV; method code 12 is method 3; frequency code 6 is 50 Hz;
    // current code 6 is 20 mA.
    const ReceiverMeasurement v = decodeMeasurement(r, false);
    EXPECT_NEAR(v.voltage, 123.45, 1e-12);
    EXPECT_EQ(v.method, 3);
    EXPECT_EQ(v.frequency, 50);
    EXPECT_EQ(v.current, 20);
    EXPECT_EQ(v.file, 3);
    EXPECT_EQ(v.line, 5);
    EXPECT_EQ(v.station, 258);
    EXPECT_EQ((std::array<int, 4>{v.a, v.b, v.m, v.n}), (std::array<int, 4>{-1, 255, 3, 4}));
    // A single-channel measurement has no channel values.
    for (const double c : v.channels)
        EXPECT_TRUE(isNoValue(c));
}

TEST(ReceiverWireRecords, HandMadeFourChannelRecord)
{
    // Line 16, File 32, Station 65535; method code 13, frequency code 10,
    // current code 16; M 1, A 2, N 3, B -256; e1..e4 = 0 1 2 6;
    // m1..m4 = 100 2500 -3 7; unused bits set.
    const std::string bytes = hexToBytes("1020ffff"
                                         "df0a"             // 1101 1111 | 00001010
                                         "0010"             // 16
                                         "0202"             // 0000001 | 0 00000010
                                         "0700"             // 0000011 | 1 00000000
                                         "0126"             // 0 1 2 6
                                         "006409c480fd0007" // 100, 2500, -3 (1 + 253), 7
                                         "ffffffffffffffffffff");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(FourChannelRecordSize));
    const RawMeasurementRecord r = decodeFourChannelRecord(bytes);
    EXPECT_EQ(r.line, 16);
    EXPECT_EQ(r.file, 32);
    EXPECT_EQ(r.station, 65535);
    EXPECT_EQ(r.methodCode, 13);
    EXPECT_EQ(r.frequencyCode, 10);
    // Current code 16 is the top of the table, 2000 mA.
    EXPECT_EQ(r.currentCode, 16);
    EXPECT_EQ((std::array<int, 4>{r.a, r.b, r.m, r.n}), (std::array<int, 4>{2, -256, 1, 3}));
    EXPECT_EQ(r.exponents, (std::array<int, 4>{0, 1, 2, 6}));
    EXPECT_EQ(r.mantissas, (std::array<int, 4>{100, 2500, -3, 7}));

    const ReceiverMeasurement v = decodeMeasurement(r, true);
    EXPECT_EQ(v.method, 4);
    EXPECT_EQ(v.frequency, 2500);
    EXPECT_EQ(v.current, 2000);
    EXPECT_TRUE(isNoValue(v.voltage)); // the listing shows the chosen harmonic instead
    constexpr double tol = 1e-12;
    EXPECT_NEAR(v.channels[0], 100, tol);
    // 2500 / 10^1 = 250, -3 / 10^2 = -0.03; e = 6 leaves channel 4 without a value.
    EXPECT_NEAR(v.channels[1], 250, tol);
    EXPECT_NEAR(v.channels[2], -0.03, tol);
    EXPECT_TRUE(isNoValue(v.channels[3]));
}

TEST(ReceiverWire, FourChannelIdentification)
{
    struct Case {
        const char* text;
        bool fourChannel;
    };
    const Case cases[] = {
        {"VYR ver-M4", true}, {"vyr VER-m", true}, {"xver-mx", true}, {"ver- m", false},
        {"ver-", false},      {"ver-4m", false},   {"verm", false},   {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isFourChannelReceiver(c.text), c.fourChannel) << '"' << c.text << '"';
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace tesk;

// The cases show that whole numbers print without a point, NoValue prints as a star, and 1e19 is
// written in full digits without an exponent.
TEST(CompactNumber, Cases)
{
    struct Case {
        double value;
        int extra;
        bool adaptive;
        const char* text;
    };
    const Case cases[] = {
        {2.5, 1, true, "2.50"},     {0.05, 1, true, "0.050"}, {7, 1, true, "7"},
        {NoValue, 1, true, "*"},    {-3, 3, true, "-3"},      {12.566, 3, true, "12.5660"},
        {0.25, 0, false, "0"},      {4.8828125, 2, true, "4.883"}, {0.5, 1, false, "0.5"},
        {-0.0015, 0, true, "-0.002"}, {1e19, 0, true, "10000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompactNumber(c.value, c.extra, c.adaptive), c.text) << c.value;
}

// ParseNumber accepts a comma as the decimal point, surrounding blanks, a plus sign and an
// exponent, and gives NoValue for anything else. That includes the words nan and inf, hex, a
// second sign, two numbers and an exponent too large for a double. The second argument decides
// whether a value equal to the third argument, the upper bound, passes. The fourth argument is the
// lower bound.
TEST(ParseNumber, Cases)
{
    EXPECT_EQ(ParseNumber("*"), NoValue);
    EXPECT_DOUBLE_EQ(ParseNumber("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(ParseNumber(" -1.5e2 "), -150.0);
    EXPECT_DOUBLE_EQ(ParseNumber("+3"), 3.0);
    EXPECT_EQ(ParseNumber("600", true, 500, 0.1), NoValue);
    EXPECT_DOUBLE_EQ(ParseNumber("500", true, 500, 0.1), 500.0);
    EXPECT_EQ(ParseNumber("500", false, 500, 0.1), NoValue);
    EXPECT_DOUBLE_EQ(ParseNumber("-7", true, 10, 0), -7.0) << "a bound of 0 is no bound";
    EXPECT_DOUBLE_EQ(ParseNumber("1e5", true, 1, 1), 1e5) << "min = max: no range test";
    // The long ones put a byte just outside the digits into the same eight-byte read.
    for (const char* bad : {"", "  ", "abc", "1.2.3", "nan", "inf", "0x10", "1,5,", "--1", "5 6", "1e999", "1234567:",
                            "12345678/9", "1234.567:", "-12345678901234a", "12345678.1234567;"})
        EXPECT_EQ(ParseNumber(bad), NoValue) << bad;
}

// Every plain decimal text reads to the very double from_chars gives, on both
// sides of the 15-digit limit of the short route and for every placing of the point.
TEST(ParseNumber, PlainDecimalsReadExactlyAsFromChars)
{
    // The fixed seed makes any failing text repeat from run to run.
    std::mt19937_64 random(42);
    for (int i = 0; i < 200000; ++i) {
        // Between 1 and 18 digits, so about a sixth of the texts exceed 15 digits.
        const int digits = 1 + static_cast<int>(random() % 18);
        std::string text = random() % 4 == 0 ? "-" : "";
        std::string digitText;
        for (int d = 0; d < digits; ++d)
            digitText += static_cast<char>('0' + random() % 10);
        // The point position runs from 0 to size+1. Position 0 gives a leading point, size gives a
        // trailing point, and size+1 leaves the text without a point.
        const size_t point = random() % (digitText.size() + 2);
        if (point <= digitText.size())
            digitText.insert(point, ".");
        text += digitText;
        double expected = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
        const double got = ParseNumber(text);
        // The test compares bit patterns rather than using ==, so a sign difference on zero would
        // fail too.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " " << got << " " << expected;
    }
    EXPECT_TRUE(std::signbit(ParseNumber("-0")));
    EXPECT_DOUBLE_EQ(ParseNumber(".5"), 0.5);
    EXPECT_DOUBLE_EQ(ParseNumber("5."), 5.0);
    EXPECT_EQ(ParseNumber("."), NoValue);
    EXPECT_EQ(ParseNumber("-"), NoValue);
    EXPECT_EQ(ParseNumber("-.") , NoValue);
}

TEST(SplitNumbers, DropsUnparsableTokensWithoutGaps)
{
    EXPECT_EQ(SplitNumbers("1 * 3"), (std::vector<double>{1, 3}));
    EXPECT_EQ(SplitNumbers("\t 1,5\t\tx  2  ", 0), (std::vector<double>{1.5, 2}));
    EXPECT_EQ(SplitNumbers("tconf 1 2 3", 1), (std::vector<double>{1, 2, 3}));
    // NoValue is itself the double 123456789, as TryParseNumber shows below, so that literal reads
    // to NoValue while the star is dropped.
    EXPECT_EQ(SplitNumbers("123456789 4"), (std::vector<double>{NoValue, 4})) << "the literal is a number";
    // Halves round away from zero, so -2.5 becomes -3, and words that are not numbers are skipped.
    EXPECT_EQ(SplitIntegers("1.6 -2.5 x 3"), (std::vector<long long>{2, -3, 3}));
    EXPECT_EQ(SplitWords("  a\tb  c ", 1), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(SplitNumbers("").empty());
}

TEST(JoinNumbers, SingleBlanksNoTrailingBlank)
{
    // Each value goes through the compact form with the given digits, and values are joined by one
    // blank with none after the last.
    EXPECT_EQ(JoinNumbers({NoValue, 3, -1, 12.566}, 3, true), "* 3 -1 12.5660");
    EXPECT_EQ(JoinIntegers({0, 1, 2}), "0 1 2");
    EXPECT_EQ(JoinIntegers({}), "");
}

TEST(ScientificNumber, FixedWidthFormAndRoundTrip)
{
    // The layout is a sign column that is blank when not negative, fifteen significant digits,
    // then E and a signed four-digit exponent, 23 characters in all.
    EXPECT_EQ(ScientificNumber(5), " 5.00000000000000E+0000");
    EXPECT_EQ(ScientificNumber(-0.25), "-2.50000000000000E-0001");
    EXPECT_EQ(ScientificNumber(0), " 0.00000000000000E+0000");
    EXPECT_EQ(ScientificNumber(NoValue), " 1.23456789000000E+0008");
    for (double v : {5.0, -0.25, 1e-300, 6.02214076e23, -123.456789012345, NoValue}) {
        std::string s = ScientificNumber(v);
        EXPECT_EQ(s.size(), 23u) << s;
        // The tolerance is relative, 1e-14 of the value, to match the fifteen printed digits.
        EXPECT_NEAR(ParseScientificNumber(s), v, std::fabs(v) * 1e-14) << s;
    }
}

// The cases show the compact form when its digits read back to the same double, as with 0.125, and
// otherwise the shortest exact digits, so 0.1 + 0.2 needs seventeen.
TEST(ExactNumber, CompactWhenExactOtherwiseShortest)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.125, "0.1250"}, {12.5, "12.5000"}, {7, "7"}, {NoValue, "*"}, {-0.0, "-0"},
        {0.1 + 0.2, "0.30000000000000004"}, {1.0 / 3, "0.3333333333333333"}, {123.456789, "123.456789"},
        {2.5e-9, "0.000000002500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExactNumber(c.value, 3, true), c.text) << c.value;

    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> exponent(-300, 300), mantissa(-10, 10);
    for (int i = 0; i < 2000; ++i) {
        // Magnitudes run from about 1e-300 to 1e301, so the read-back check covers tiny and huge
        // values alike.
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        EXPECT_EQ(ParseNumber(ExactNumber(v, 3, true)), v) << ShortestNumber(v);
    }
}

TEST(TextLines, SplitsAsSplitLines)
{
    // The texts cover CR, LF and CR LF ends, empty lines and a missing last end, and TextLines
    // must give the same views that splitLines gives for each.
    for (const char* text : {"", "a", "a\n", "a\r\nb\rc\n\nd", "\r\r\n", "x\n\n", "a\rb\rc", "\n\r\nq\r"}) {
        std::vector<std::string_view> lines;
        for (TextLines in(text); !in.atEnd();)
            lines.push_back(in.next());
        EXPECT_EQ(lines, splitLines(text)) << text;
    }
}

TEST(TryParseNumber, TellsTheNoValueNumberFromText)
{
    double v = 0;
    EXPECT_TRUE(TryParseNumber("123456789", v));
    EXPECT_EQ(v, NoValue);
    EXPECT_FALSE(TryParseNumber("*", v));
    double into[2] = {0, 0};
    // "x" is skipped, and all three numbers are counted even though only the first two fit in the
    // array.
    EXPECT_EQ(SplitNumbersInto("1 x 2,5 3", into, 2), 3u) << "all numbers counted, two kept";
    EXPECT_EQ(into[0], 1);
    EXPECT_EQ(into[1], 2.5);
}

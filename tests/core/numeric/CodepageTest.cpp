// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/Codepage.h"

#include <gtest/gtest.h>

using namespace tesk;

TEST(Codepage, RoundTripOfEveryByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // Byte 0 is left out, so the loop builds the 255 bytes 1 to 255 once each. Converting them to
    // UTF-8 and back must return every one of them unchanged.
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Codepage, KnownCharacters)
{
    EXPECT_EQ(cp1251ToUtf8("\xC0\xE1\xA8\xB8\xB9"), "АбЁё№");
    EXPECT_EQ(utf8ToCp1251("Профиль №1"), "\xCF\xF0\xEE\xF4\xE8\xEB\xFC \xB9"
                                           "1");
    // A character that the code page cannot hold is replaced by a single question mark rather than
    // dropped.
    EXPECT_EQ(utf8ToCp1251("漢"), "?") << "outside the code page";
}

TEST(Codepage, FileTextDetection)
{
    // A leading UTF-8 byte order mark is removed, and the ASCII after it passes through as it is.
    EXPECT_EQ(fileTextToCp1251("\xEF\xBB\xBF" "abc"), "abc");
    EXPECT_EQ(fileTextToCp1251("Разрез"), "\xD0\xE0\xE7\xF0\xE5\xE7");
    // 1251 text is not valid UTF-8 and stays as it is.
    EXPECT_EQ(fileTextToCp1251("\xD0\xE0\xE7"), "\xD0\xE0\xE7");
    EXPECT_EQ(fileTextToCp1251("plain ascii"), "plain ascii");
    // An overlong two-byte form is rejected, so text holding one is not taken as UTF-8.
    EXPECT_FALSE(isUtf8WithNonAscii("\xC0\x80")) << "overlong form";
}

TEST(Codepage, NonAsciiIsFoundAtAnyPlaceOfALongText)
{
    // Long ASCII runs are skipped in blocks: a character at any offset of a block still counts.
    for (size_t at = 0; at < 70; ++at) {
        SCOPED_TRACE(at);
        // The two ASCII runs always add up to 69 bytes, so the inserted character walks over every
        // offset of the text, including the very first and the very last.
        const std::string before(at, '1'), after(69 - at, '2');
        EXPECT_TRUE(isUtf8WithNonAscii(before + "\xD0\x96" + after)) << "UTF-8";
        EXPECT_FALSE(isUtf8WithNonAscii(before + "\xC6" + after)) << "1251";
        // The lead byte is followed by at most one ASCII byte and by no continuation byte, so the
        // sequence is incomplete and must not count as UTF-8.
        EXPECT_FALSE(isUtf8WithNonAscii(before + "\xD0" + after.substr(0, after.empty() ? 0 : 1))) << "cut";
        EXPECT_FALSE(isUtf8WithNonAscii(before + after)) << "ASCII only";
    }
}

TEST(Codepage, CaseFollowsThe1251Table)
{
    // Only letters change case: ASCII letters as usual and the code page's own letters through its
    // table, while the digits, comma, blank and star stay as they are.
    EXPECT_EQ(upper1251("abc \xE0\xFF\xB8\xB3"), "ABC \xC0\xDF\xA8\xB2");
    EXPECT_EQ(lower1251("XYZ \xC0\xDF\xA8\xA1"), "xyz \xE0\xFF\xB8\xA2");
    EXPECT_EQ(upper1251("1,5 *"), "1,5 *");
}

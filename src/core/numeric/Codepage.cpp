// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/Codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tesk {

namespace {

// Unicode code point of each byte 0x80 and up, indexed by byte - 0x80. fromUnicode searches only
// its first 64 entries.
const char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Case pairs outside the contiguous blocks A-Z / U+0410..U+042F (lower, upper).
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kCasePairs{{
    {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
    {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
    {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD},
}};

// Starts as identity, then pairs a-z with A-Z and 0xE0-0xFF with 0xC0-0xDF by a distance of 32,
// then adds the listed pairs. Example: 'a' (0x61) maps up to 0x41. Bytes in no pair map to
// themselves.
struct CaseTables {
    std::array<unsigned char, 256> up{}, low{};
    CaseTables()
    {
        for (int i = 0; i < 256; ++i)
            up[i] = low[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) {
            up[c] = static_cast<unsigned char>(c - 32);
            low[c - 32] = static_cast<unsigned char>(c);
        }
        for (int c = 0xE0; c <= 0xFF; ++c) {
            up[c] = static_cast<unsigned char>(c - 32);
            low[c - 32] = static_cast<unsigned char>(c);
        }
        for (auto [l, u] : kCasePairs) {
            up[l] = u;
            low[u] = l;
        }
    }
};

const CaseTables& caseTables()
{
    // Built once, on the first case conversion.
    static const CaseTables t;
    return t;
}

// Encodes in 1 to 4 bytes by range. Example: U+0410 gives 0xC0|0x10 = 0xD0, then 0x80|0x10 = 0x90.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when invalid.
size_t decodeUtf8(std::string_view text, size_t i, char32_t& cp)
{
    // The lead byte sets the length. Overlong forms, values past U+10FFFF and surrogates are
    // refused. Example: C0 80 decodes to 0, below kMin[2] = 0x80, so it returns 0.
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = b(i);
    size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

char fromUnicode(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    // U+0410 to U+044F map to bytes 0xC0 to 0xFF by offset; any other non-ASCII character needs
    // the linear table search.
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<char>(0xC0 + (cp - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

std::string cp1251ToUtf8(std::string_view text)
{
    std::string out;
    // Only a hint: a byte can expand to three UTF-8 bytes, and the string grows as needed.
    out.reserve(text.size() * 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else
            appendUtf8(out, kHigh[c - 0x80]);
    }
    return out;
}

std::string utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = decodeUtf8(text, i, cp);
        // A byte that starts no valid sequence is copied as it is and the scan moves on by one
        // byte. A stray 1251 byte in otherwise UTF-8 text therefore survives.
        if (len == 0) {
            out += text[i];
            ++i;
            continue;
        }
        out += fromUnicode(cp);
        i += len;
    }
    return out;
}

bool isUtf8WithNonAscii(std::string_view text)
{
    bool nonAscii = false;
    for (size_t i = 0; i < text.size();) {
        // ASCII in blocks of 32 bytes, then of 8: most data files have no other byte.
        if (i + 32 <= text.size()) {
            std::uint64_t words[4];
            std::memcpy(words, text.data() + i, sizeof words);
            // memcpy avoids unaligned loads. The mask tests the high bit of every byte at once, so
            // a zero result means all of them are ASCII.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        char32_t cp;
        size_t len = decodeUtf8(text, i, cp);
        // The first invalid sequence gives false, even when valid non-ASCII characters came before
        // it.
        if (len == 0)
            return false;
        nonAscii = nonAscii || len > 1;
        i += len;
    }
    // Pure ASCII gives false, so such text is kept as it is and never transcoded.
    return nonAscii;
}

std::string fileTextToCp1251(std::string_view bytes)
{
    // After a BOM the rest is transcoded without a validity check. Invalid bytes pass through
    // utf8ToCp1251 unchanged.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return utf8ToCp1251(bytes.substr(3));
    if (isUtf8WithNonAscii(bytes))
        return utf8ToCp1251(bytes);
    return std::string(bytes);
}

std::string_view fileTextView(std::string_view bytes, std::string& storage)
{
    // Same test as fileTextToCp1251, so storage is filled only when a copy is needed. The returned
    // view then points into storage, which must outlive it.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || isUtf8WithNonAscii(bytes)) {
        storage = fileTextToCp1251(bytes);
        return storage;
    }
    return bytes;
}

// Indexed as unsigned char so that bytes 0x80 and up give no negative index.
char upper1251(char c) { return static_cast<char>(caseTables().up[static_cast<unsigned char>(c)]); }
char lower1251(char c) { return static_cast<char>(caseTables().low[static_cast<unsigned char>(c)]); }

std::string upper1251(std::string_view text)
{
    // Copies the text and maps each byte in place; the length never changes.
    std::string out(text);
    for (char& c : out)
        c = upper1251(c);
    return out;
}

std::string lower1251(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower1251(c);
    return out;
}

} // namespace tesk

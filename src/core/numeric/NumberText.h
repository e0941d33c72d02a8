// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Calls f(word) for each token of a line split at runs of blanks, tabs, CR and LF.
template <typename F> void ForEachWord(std::string_view line, F&& f)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        const size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        f(line.substr(start, i - start));
    }
}

/// Lines of a text one at a time, split at LF, CR or CR LF; a final line break
/// ends the last line rather than starting an empty one.
class TextLines {
public:
    explicit TextLines(std::string_view text) : m_text(text) {}
    bool atEnd() const { return m_at >= m_text.size(); }
    /// Bytes not yet read.
    size_t remainingBytes() const { return m_text.size() - m_at; }
    /// Lines read so far: the 1-based number of the last line next() gave.
    size_t linesRead() const { return m_lines; }
    /// The next line; empty at the end.
    std::string_view next()
    {
        const size_t start = m_at;
        // The first '\n' and then any '\r' before it, both by memchr: a byte
        // loop here was the largest cost of reading a long line.
        // The '\n' found is kept, so text split by '\r' alone is not searched to its end for every line.
        const char* data = m_text.data();
        if (m_newline == kUnknown || m_newline < start) {
            const void* nl = std::memchr(data + start, '\n', m_text.size() - start);
            m_newline = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : m_text.size();
        }
        size_t i = m_newline;
        if (const void* cr = std::memchr(data + start, '\r', i - start))
            i = static_cast<size_t>(static_cast<const char*>(cr) - data);
        std::string_view line = m_text.substr(start, i - start);
        if (i < m_text.size() && m_text[i] == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n')
            ++i;
        m_at = i < m_text.size() ? i + 1 : i;
        ++m_lines;
        return line;
    }

private:
    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    std::string_view m_text;
    size_t m_at = 0;
    size_t m_lines = 0;
    size_t m_newline = kUnknown; ///< the next '\n' at or after m_at, or the text's size
};

/// Compact text of a number: "*" for NoValue, the integer text when the value is
/// whole, otherwise fixed notation with extra (+1 or more when adaptive) decimals.
std::string CompactNumber(double value, int extra, bool adaptive);

/// Bytes the text of putCompactNumber or putExactNumber may take.
inline constexpr size_t NumberTextRoom = 720;
/// CompactNumber written at out (NumberTextRoom bytes free); returns its end.
/// Writers of many numbers use it to spare a string per number.
char* putCompactNumber(char* out, double value, int extra, bool adaptive);
/// ExactNumber written at out (NumberTextRoom bytes free); returns its end.
char* putExactNumber(char* out, double value, int extra, bool adaptive);

/// Parses a number; the first "," counts as ".". Text that is not a number gives
/// NoValue. When min != max the value must lie in the range (bounds included when
/// inclusive; a bound of 0 is no bound), otherwise NoValue. Never throws.
double ParseNumber(std::string_view text, bool inclusive = false, double max = 0.0, double min = 0.0);

/// ParseNumber without a range, telling a failure (false) from the number
/// 123456789 that equals NoValue.
bool TryParseNumber(std::string_view text, double& value);

/// Numbers of a line split at runs of blanks and tabs, after skipping the first
/// skip tokens; unparsable tokens are dropped (later values move forward).
std::vector<double> SplitNumbers(std::string_view line, int skip = 0);
/// SplitNumbers without allocation: the first capacity numbers go to out;
/// returns how many numbers the line holds.
size_t SplitNumbersInto(std::string_view line, double* out, size_t capacity);
/// As SplitNumbers, each value rounded to the nearest integer.
std::vector<long long> SplitIntegers(std::string_view line, int skip = 0);
/// The tokens of a line split at runs of blanks and tabs, after skipping skip tokens.
std::vector<std::string> SplitWords(std::string_view line, int skip = 0);

/// Values as CompactNumber texts joined by single blanks, no trailing blank.
std::string JoinNumbers(const std::vector<double>& values, int extra, bool adaptive);
/// Integers joined by single blanks, no trailing blank.
std::string JoinIntegers(const std::vector<int>& values);

/// The shortest text that reads back as exactly value ("*" for NoValue).
std::string ShortestNumber(double value);
/// CompactNumber when that text reads back as exactly value, else ShortestNumber:
/// a number written this way is never rounded.
std::string ExactNumber(double value, int extra, bool adaptive);

/// Fixed-width scientific form, 23 characters: sign (blank or "-"), one digit, ".",
/// 14 digits, "E", exponent sign and 4 digits, e.g. " 5.00000000000000E+0000".
std::string ScientificNumber(double value);
/// ScientificNumber when that text reads back as exactly value, else ShortestNumber
/// (a blank before it when positive): the fixed form wherever it loses nothing.
std::string ExactScientificNumber(double value);
/// Reads a number written by ScientificNumber (or any number ParseNumber reads).
double ParseScientificNumber(std::string_view text);

} // namespace tesk

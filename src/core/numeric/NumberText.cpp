// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/NumberText.h"

#include "core/numeric/NoValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tesk {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename F> void forEachToken(std::string_view line, int skip, F&& f)
{
    int index = 0;
    ForEachWord(line, [&](std::string_view t) {
        if (index++ >= skip)
            f(t);
    });
}

} // namespace

char* putCompactNumber(char* out, double value, int extra, bool adaptive)
{
    if (isNoValue(value)) {
        *out = '*';
        return out + 1;
    }
    if (!std::isfinite(value)) {
        const std::string_view t = std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
        return std::copy(t.begin(), t.end(), out);
    }
    char* const end = out + NumberTextRoom;
    // Whole values below 2^52 go through an integer, which prints the digits
    // of "%.0f" without the call to round; from 2^52 on every double is whole.
    const double a = std::fabs(value);
    if (a >= 4503599627370496.0)
        return std::to_chars(out, end, value, std::chars_format::fixed, 0).ptr;
    if (const long long whole = static_cast<long long>(value); static_cast<double>(whole) == value) {
        if (value == 0 && std::signbit(value))
            *out++ = '-'; // "%.0f" keeps the sign of -0
        return std::to_chars(out, end, whole).ptr;
    }
    int d = 0;
    if (adaptive)
        d = a >= 1.0 ? 1 : static_cast<int>(std::ceil(std::fabs(std::log10(a))));
    // Exact decimal expansion, as printf's "%.*f".
    return std::to_chars(out, end, value, std::chars_format::fixed, std::clamp(extra + d, 0, 340)).ptr;
}

std::string CompactNumber(double value, int extra, bool adaptive)
{
    char buf[NumberTextRoom];
    return std::string(buf, putCompactNumber(buf, value, extra, adaptive));
}

namespace {

// "[-]digits[.digits]" with at most 15 digits, the form nearly every data file
// writes. The integer of the digits and the power of ten are both exact doubles,
// so the one division rounds exactly as from_chars does; false for any other form.
// Reads the run of digits from p on (not beyond last) into value; returns its end.
const char* readDigits(const char* p, const char* last, std::uint64_t& value)
{
    for (unsigned d; p != last && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
        value = value * 10 + d;
    return p;
}

bool parsePlainDecimal(const char* p, const char* last, double& v)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p != last && *p == '-';
    p += negative;
    // Too many digits wrap the integer around; the count refuses them below.
    std::uint64_t digitsValue = 0;
    const char* const whole = p;
    p = readDigits(p, last, digitsValue);
    std::ptrdiff_t digits = p - whole, decimals = 0;
    if (p != last && *p == '.') {
        const char* const fraction = ++p;
        p = readDigits(p, last, digitsValue);
        decimals = p - fraction;
        digits += decimals;
    }
    if (p != last || digits == 0 || digits > 15)
        return false;
    // A whole number needs no division.
    const double r = decimals == 0 ? static_cast<double>(digitsValue)
                                   : static_cast<double>(digitsValue) / kPowers[decimals];
    v = negative ? -r : r;
    return true;
}

// Length of the longest plain decimal: "-" and 15 digits around a point.
constexpr size_t kPlainDecimalMax = 17;

// parseText of text that is not a plain decimal without blanks around it: kept
// out of line, so the common case needs neither its buffer nor its registers.
[[gnu::noinline]] bool parseOtherText(std::string_view text, double& v)
{
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (b == e || e - b > 400)
        return false;
    // Text without blanks around it was tried as a plain decimal already.
    const bool triedPlain = b == 0 && e == text.size() && e <= kPlainDecimalMax;
    if (!triedPlain && parsePlainDecimal(text.data() + b, text.data() + e, v))
        return true;
    char buf[400];
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (const void* comma = std::memchr(first, ',', e - b)) {
        // A decimal comma: read a copy with the first one as ".".
        std::memcpy(buf, first, e - b);
        buf[static_cast<const char*>(comma) - first] = '.';
        first = buf;
        last = buf + (e - b);
    }
    if (*first == '+')
        ++first;
    if (first == last)
        return false;
    // Only plain decimal text: no "inf", "nan" or hexadecimal forms.
    for (const char* p = first; p != last; ++p) {
        char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    return ec == std::errc() && ptr == last;
}

// Strict parse of one number; false when the text is not a number.
bool parseText(std::string_view text, double& v)
{
    const size_t n = text.size();
    if (n != 0 && n <= kPlainDecimalMax && !isBlank(text[0]) && !isBlank(text[n - 1]) &&
        parsePlainDecimal(text.data(), text.data() + n, v))
        return true;
    return parseOtherText(text, v);
}

} // namespace

double ParseNumber(std::string_view text, bool inclusive, double max, double min)
{
    double v = 0.0;
    if (!parseText(text, v))
        return NoValue;
    if (min != max) {
        bool ok = inclusive ? ((min == 0.0 || v >= min) && (max == 0.0 || v <= max))
                            : ((min == 0.0 || v > min) && (max == 0.0 || v < max));
        if (!ok)
            return NoValue;
    }
    return v;
}

bool TryParseNumber(std::string_view text, double& value) { return parseText(text, value); }

std::vector<double> SplitNumbers(std::string_view line, int skip)
{
    std::vector<double> out;
    forEachToken(line, skip, [&](std::string_view t) {
        double v = 0.0;
        if (parseText(t, v))
            out.push_back(v);
    });
    return out;
}

size_t SplitNumbersInto(std::string_view line, double* out, size_t capacity)
{
    size_t n = 0;
    ForEachWord(line, [&](std::string_view t) {
        double v = 0.0;
        if (parseText(t, v)) {
            if (n < capacity)
                out[n] = v;
            ++n;
        }
    });
    return n;
}

std::vector<long long> SplitIntegers(std::string_view line, int skip)
{
    std::vector<long long> out;
    for (double v : SplitNumbers(line, skip)) {
        double r = std::round(v);
        if (!(r <= 9.2e18 && r >= -9.2e18)) // NaN too: its cast is undefined
            continue;
        out.push_back(static_cast<long long>(r));
    }
    return out;
}

std::vector<std::string> SplitWords(std::string_view line, int skip)
{
    std::vector<std::string> out;
    forEachToken(line, skip, [&](std::string_view t) { out.emplace_back(t); });
    return out;
}

std::string JoinNumbers(const std::vector<double>& values, int extra, bool adaptive)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ' ';
        out += CompactNumber(values[i], extra, adaptive);
    }
    return out;
}

std::string JoinIntegers(const std::vector<int>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ' ';
        out += std::to_string(values[i]);
    }
    return out;
}

std::string ShortestNumber(double value)
{
    if (isNoValue(value))
        return "*";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

char* putExactNumber(char* out, double value, int extra, bool adaptive)
{
    char* end = putCompactNumber(out, value, extra, adaptive);
    if (isNoValue(value) || !std::isfinite(value))
        return end;
    double back = 0.0;
    if (parseText(std::string_view(out, static_cast<size_t>(end - out)), back) && back == value &&
        std::signbit(back) == std::signbit(value))
        return end;
    return std::to_chars(out, out + NumberTextRoom, value).ptr; // the shortest text that reads back
}

std::string ExactNumber(double value, int extra, bool adaptive)
{
    char buf[NumberTextRoom];
    return std::string(buf, putExactNumber(buf, value, extra, adaptive));
}

std::string ScientificNumber(double value)
{
    std::string out;
    if (!std::isfinite(value)) {
        out = std::isnan(value) ? " NAN" : (value > 0 ? " INF" : "-INF");
        out.resize(23, ' ');
        return out;
    }
    // "%.14E" digits (exactly rounded), with a four-digit exponent.
    char buf[40];
    const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    const char* e = std::find(static_cast<const char*>(buf), end, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    out.reserve(23);
    out += (std::signbit(value) && value != 0.0) ? '-' : ' ';
    out.append(buf, static_cast<size_t>(e - buf));
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int a = std::abs(exponent);
    for (int d : {1000, 100, 10, 1})
        out += static_cast<char>('0' + a / d % 10);
    return out;
}

std::string ExactScientificNumber(double value)
{
    std::string fixed = ScientificNumber(value);
    if (isNoValue(value) || ParseNumber(fixed) == value || !std::isfinite(value))
        return fixed;
    const std::string shortest = ShortestNumber(value);
    return value < 0 ? shortest : " " + shortest;
}

double ParseScientificNumber(std::string_view text) { return ParseNumber(text); }

} // namespace tesk

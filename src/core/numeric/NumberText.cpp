// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/NumberText.h"

#include "core/numeric/NoValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tesk {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename F> void forEachToken(std::string_view line, int skip, F&& f)
{
    size_t i = 0;
    int index = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (index++ >= skip)
            f(line.substr(start, i - start));
    }
}

std::string formatFixed(double value, int decimals)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    if (n < 0)
        return {};
    return std::string(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

} // namespace

std::string CompactNumber(double value, int extra, bool adaptive)
{
    if (isNoValue(value))
        return "*";
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (value == std::round(value))
        return formatFixed(value, 0);
    int d = 0;
    if (adaptive) {
        double a = std::fabs(value);
        d = a >= 1.0 ? 1 : static_cast<int>(std::ceil(std::fabs(std::log10(a))));
    }
    int decimals = std::clamp(extra + d, 0, 340);
    return formatFixed(value, decimals);
}

namespace {

// Strict parse of one number; false when the text is not a number.
bool parseText(std::string_view text, double& v)
{
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (b == e || e - b > 400)
        return false;
    std::string s(text.substr(b, e - b));
    if (auto comma = s.find(','); comma != std::string::npos)
        s[comma] = '.';
    const char* first = s.data();
    const char* last = s.data() + s.size();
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

std::vector<long long> SplitIntegers(std::string_view line, int skip)
{
    std::vector<long long> out;
    for (double v : SplitNumbers(line, skip)) {
        double r = std::round(v);
        if (r > 9.2e18 || r < -9.2e18)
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

std::string ScientificNumber(double value)
{
    std::string out;
    if (!std::isfinite(value)) {
        out = std::isnan(value) ? " NAN" : (value > 0 ? " INF" : "-INF");
        out.resize(23, ' ');
        return out;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14E", std::fabs(value));
    std::string s(buf);
    auto epos = s.find('E');
    std::string mant = s.substr(0, epos);
    int exponent = std::atoi(s.c_str() + epos + 1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out = (std::signbit(value) && value != 0.0 ? "-" : " ") + mant + ebuf;
    return out;
}

double ParseScientificNumber(std::string_view text) { return ParseNumber(text); }

} // namespace tesk

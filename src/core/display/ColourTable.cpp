// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/ColourTable.h"

#include "core/numeric/FileIo.h"

#include <algorithm>
#include <charconv>

namespace tesk {

namespace {

// The first count integers in text, read from runs of digits (with a leading "-").
std::vector<long long> integersIn(std::string_view text, size_t count)
{
    std::vector<long long> out;
    size_t i = 0;
    while (i < text.size() && out.size() < count) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '-' counts only when a digit follows, so "a-b" yields nothing.
        const bool minus = text[i] == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        if (!digit && !minus) {
            ++i;
            continue;
        }
        long long v = 0;
        // When a number is out of range, from_chars leaves v untouched, so 0 is stored, and ptr
        // still points past the digits.
        auto res = std::from_chars(text.data() + i, text.data() + text.size(), v);
        out.push_back(v);
        i = static_cast<size_t>(res.ptr - text.data());
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i; // overlong numbers
    }
    return out;
}

// A colour component as written, out-of-range values clamped to 0 ... 255.
int component(long long v)
{
    // Example: 300 becomes 255 and -5 becomes 0.
    return static_cast<int>(std::clamp(v, 0LL, 255LL));
}

} // namespace

ColourTable readAttribIni(std::string_view text)
{
    ColourTable table;
    bool inColours = false;
    for (std::string_view line : splitLines(text)) {
        if (!inColours) {
            // The header line itself is not parsed. Every line after the first one containing
            // "[Colors]" is read, whatever header may follow it.
            inColours = line.find("[Colors]") != std::string_view::npos;
            continue;
        }
        // The name is the text before the first '=', kept untrimmed; findColour then needs the
        // same text, blanks included.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::vector<long long> rgb = integersIn(line.substr(eq + 1), 3);
        if (rgb.size() < 3)
            continue;
        table.push_back({std::string(line.substr(0, eq)),
                         rgbColour(component(rgb[0]), component(rgb[1]), component(rgb[2]))});
    }
    return table;
}

std::optional<ColourRef> findColour(const ColourTable& table, std::string_view name)
{
    // A linear search in file order, so the first entry of a repeated name wins.
    for (const cref& c : table)
        if (c.name == name)
            return c.colour;
    return std::nullopt;
}

} // namespace tesk

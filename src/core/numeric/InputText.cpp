// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/InputText.h"

#include <algorithm>
#include <cmath>

namespace tesk {

std::string quoteInput(std::string_view text, std::size_t maxLength)
{
    static const char* const kHex = "0123456789ABCDEF";
    // The cut counts bytes, and the note after it gives the full byte count: a 100-byte line with
    // the default maxLength of 80 shows 80 bytes, then "... (100 bytes)".
    const std::string_view shown = text.substr(0, std::min(text.size(), maxLength));
    std::string out = "\"";
    out.reserve(shown.size() + 32);
    for (const char ch : shown) {
        const auto b = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        // Other control bytes and DEL become \x and two hex digits taken from the high and low
        // nibble, so ESC (0x1B) becomes \x1B; bytes from 0x80 up are copied unchanged.
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
    if (shown.size() < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::optional<long long> integerIn(double value, long long lo, long long hi, bool round)
{
    // Compared as doubles before any cast: a cast of a value out of range is undefined.
    if (!std::isfinite(value))
        return std::nullopt;
    // With round true, 2.5 becomes 3 (half away from zero) and passes; with round false, 2.5 fails
    // the floor test and gives nullopt.
    const double v = round ? std::round(value) : value;
    if (v != std::floor(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi))
        return std::nullopt;
    return static_cast<long long>(v);
}

int clampedInt(double value, int lo, int hi, int fallback)
{
    if (!std::isfinite(value))
        return fallback;
    // Clamping while still a double keeps the cast in range, so 1e30 with hi 100 gives 100 and
    // -0.4 with lo 0 gives 0.
    return static_cast<int>(std::clamp(std::round(value), static_cast<double>(lo), static_cast<double>(hi)));
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tesk {

/// Characters of file text a message quotes at most.
inline constexpr std::size_t QuotedInputLength = 80;

/// File text as an error message quotes it: in double quotes, cut after
/// QuotedInputLength characters ("..." and the full length in bytes follow),
/// control bytes, quotes and backslashes escaped as \t, \n, \r, \", \\ or \xHH,
/// so no message carries a terminal sequence, a NUL or megabytes of a line.
std::string quoteInput(std::string_view text, std::size_t maxLength = QuotedInputLength);

/// A value read from a file as an integer in lo ... hi: nullopt when it is not
/// finite, not whole (rounded half away from zero first when round is true) or
/// out of range. The bounds must lie within +-2^53.
std::optional<long long> integerIn(double value, long long lo, long long hi, bool round = true);

/// A value read from a file rounded and clamped to lo ... hi; fallback when it
/// is not finite.
int clampedInt(double value, int lo, int hi, int fallback);

} // namespace tesk

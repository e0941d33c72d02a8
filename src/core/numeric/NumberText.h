// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Compact text of a number: "*" for NoValue, the integer text when the value is
/// whole, otherwise fixed notation with extra (+1 or more when adaptive) decimals.
std::string CompactNumber(double value, int extra, bool adaptive);

/// Parses a number; the first "," counts as ".". Text that is not a number gives
/// NoValue. When min != max the value must lie in the range (bounds included when
/// inclusive; a bound of 0 is no bound), otherwise NoValue. Never throws.
double ParseNumber(std::string_view text, bool inclusive = false, double max = 0.0, double min = 0.0);

/// Numbers of a line split at runs of blanks and tabs, after skipping the first
/// skip tokens; unparsable tokens are dropped (later values move forward).
std::vector<double> SplitNumbers(std::string_view line, int skip = 0);
/// As SplitNumbers, each value rounded to the nearest integer.
std::vector<long long> SplitIntegers(std::string_view line, int skip = 0);
/// The tokens of a line split at runs of blanks and tabs, after skipping skip tokens.
std::vector<std::string> SplitWords(std::string_view line, int skip = 0);

/// Values as CompactNumber texts joined by single blanks, no trailing blank.
std::string JoinNumbers(const std::vector<double>& values, int extra, bool adaptive);
/// Integers joined by single blanks, no trailing blank.
std::string JoinIntegers(const std::vector<int>& values);

/// Fixed-width scientific form, 23 characters: sign (blank or "-"), one digit, ".",
/// 14 digits, "E", exponent sign and 4 digits, e.g. " 5.00000000000000E+0000".
std::string ScientificNumber(double value);
/// Reads a number written by ScientificNumber (or any number ParseNumber reads).
double ParseScientificNumber(std::string_view text);

} // namespace tesk

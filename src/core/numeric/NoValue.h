// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

namespace tesk {

/// The value that marks "no value" in every real field, column, cell and file.
/// Tested by exact equality; text formats write it as "*".
inline constexpr double NoValue = 123456789.0;

/// True when v is exactly NoValue.
constexpr bool isNoValue(double v) { return v == NoValue; }
/// True when v holds a value (is not NoValue).
constexpr bool hasValue(double v) { return v != NoValue; }

} // namespace tesk

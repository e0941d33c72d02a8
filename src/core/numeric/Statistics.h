// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <vector>

namespace tesk {

/// Robust upper median: sorts ascending, cuts at the first NoValue, NoValue when
/// fewer than 2 values remain, drops the two largest when more than 8 remain,
/// returns the value at position floor(n/2).
double medianOf(std::vector<double> values);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/Palette.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// An entry of the colour table: a colour name and its colour.
struct cref {
    std::string name;
    ColourRef colour = 0;
};

/// The named colours of "attrib.ini".
using ColourTable = std::vector<cref>;

/// Reads the "[Colors]" section of an "attrib.ini" text: lines are skipped up to the first line
/// containing "[Colors]"; each later line containing "=" gives the name before "=" and the colour
/// of the first three integers after it (red, green, blue). Lines without three integers are skipped.
ColourTable readAttribIni(std::string_view text);

/// The colour of a name (exact match), if the table has it.
std::optional<ColourRef> findColour(const ColourTable& table, std::string_view name);

} // namespace tesk

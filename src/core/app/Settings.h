// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/SettingsValues.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesk {

struct Workbench;

/// Section of the settings file that holds the keys below.
inline constexpr std::string_view SettingsSection = "params";

/// Key texts as found in (or written to) the settings section.
using SettingValues = std::map<std::string, std::string, std::less<>>;

/// Every key of the settings section that is read at start, in table order.
const std::vector<std::string_view>& settingKeys();

/// Reads the keys found into the workbench. A missing key keeps the value in
/// force; a damaged one (not a number where a number is due) does too. Integers
/// are clamped to their ranges ("lang" 0 ... 1, indices into the current and
/// frequency tables in force, ports 0 ... 14, parameter 0 ... 8, electrodes
/// 4 ... 256, non-cable sources 0 ... 10). Never throws.
void readSettings(Workbench& wb, const SettingValues& values);

/// The keys written at close with their texts; the cable-set keys are only read.
std::vector<std::pair<std::string, std::string>> settingsToWrite(const Workbench& wb);

/// The keys of one section of an INI text ("[section]", "key=value" lines;
/// ";" and "#" lines are comments). Keys and values are trimmed; a key given
/// twice keeps its last value.
SettingValues readIniSection(std::string_view text, std::string_view section);

} // namespace tesk

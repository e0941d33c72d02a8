// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"

#include <QString>

#include <string>
#include <vector>

class QSettings;

namespace tesk::gui {

/// Environment variable naming the folder of the settings file (tests, portable runs).
inline constexpr const char* SettingsDirVariable = "TESK_SETTINGS_DIR";

/// The settings file of a program: named like the executable with ".in", in the
/// folder named by TESK_SETTINGS_DIR when set, else beside the executable when
/// that folder is writable and is no system folder, else in the user's
/// configuration folder.
QString settingsFilePath(const QString& executablePath);

/// Reads the settings section into the workbench; a missing or damaged file
/// leaves the values in force.
void readSettingsFile(const QString& path, Workbench& wb);
/// The interface language stored in a settings file (English when none).
Language storedLanguage(const QString& path);
/// The recent project files of section "FileOpen" (keys "1" ... "5"), newest first.
std::vector<std::string> readRecentFiles(const QString& path);
/// Writes the recent files into section "FileOpen"; nothing without a settings file.
void writeRecentFiles(const QString& path, const std::vector<std::string>& recent);
/// Writes the keys kept at close into store (an INI QSettings).
void writeSettings(QSettings& store, const Workbench& wb);

} // namespace tesk::gui

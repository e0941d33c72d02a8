// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/SwitchingTypes.h"

#include <functional>
#include <memory>

class QString;
class QWidget;

namespace tesk::gui {

class MainWindow;

/// Installs the program's Russian translation (and Qt's own, when the system
/// has it) for language 0; nothing for English. False when the program's
/// translation could not be loaded.
bool installTranslators(Language lang);

/// Starts the shell as the program does: finds the settings file of the
/// executable, installs the translation of its stored language, creates the main
/// window (which reads the settings) and registers the project file type.
std::unique_ptr<MainWindow> startShell(Edition edition, const QString& executablePath);

/// Calls done once the widget has painted itself for the first time.
void afterFirstPaint(QWidget* widget, std::function<void()> done);

} // namespace tesk::gui

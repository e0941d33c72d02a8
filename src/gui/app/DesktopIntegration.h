// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <QString>
#include <QStringList>

namespace tesk::gui {

/// File name of the desktop entry and of the media-type package.
inline constexpr const char* DesktopEntryName = "teskprotocol.desktop";
inline constexpr const char* MimePackageName = "teskprotocol.xml";

/// Registers ".qpx" for the user in the freedesktop way: writes the desktop entry
/// (into the user's "applications" data folder) and the media-type package (into
/// "mime/packages") when no data folder holds them yet, then asks the desktop to
/// refresh its media-type database. Silent: a folder that cannot be written is
/// passed over. Returns the files written.
QStringList registerFileTypeForUser(const QString& executablePath, const QString& caption);

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <string>
#include <string_view>

namespace tesk {

/// Media type of the ".qpx" project files.
inline constexpr std::string_view ProjectMimeType = "application/x-teskprotocol-project";
/// Description of the project file type shown by the desktop.
inline constexpr std::string_view ProjectTypeDescription = "TeskProtocol project";

/// Freedesktop desktop entry that opens project files with the program at
/// executablePath (quoted and escaped as the desktop-entry rules ask), "Name"
/// being the given caption.
std::string desktopEntryText(std::string_view executablePath, std::string_view name);

/// Shared-mime-info package that maps "*.qpx" to the project media type.
std::string mimePackageText();

} // namespace tesk

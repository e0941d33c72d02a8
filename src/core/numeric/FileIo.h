// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/numeric/Errors.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// The whole file as bytes; throws IoError when it cannot be read.
std::string readFileBytes(const std::string& path);
/// Writes bytes to a temporary file beside path and renames it over path, so a
/// failed write never destroys the previous file. Throws IoError.
void writeFileAtomically(const std::string& path, std::string_view bytes);
/// Splits text into lines at LF, CR LF or a lone CR; the line ends are dropped.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace tesk

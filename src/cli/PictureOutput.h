// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/SectionPicture.h"

#include <string>

namespace tesk::cli {

/// Checks that a picture path ends in .svg or .png (PNG only in builds with QtGui); an
/// explanation when it does not, empty when it does.
std::string pictureOutputProblem(const std::string& path);
/// Writes the picture as SVG or PNG by the path's extension. Throws IoError.
void writePicture(const SectionPicture& picture, const std::string& path);

} // namespace tesk::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"

#include <string>
#include <vector>

namespace tesk::cli {

/// The short names of the sequence formats, as --format and --sequence take them.
const std::vector<std::string>& sequenceShortNames();

/// Writes doc's sequence in the format of a short name (abem, kelx64, vyr, volar)
/// for the chosen path; what was left out goes to stderr. Returns the files.
/// Throws IoError; FormatError for an unknown short name.
SequenceFiles writeSequence(const Document& doc, const std::string& shortName, const std::string& chosen,
                            const WriteOptions& options);

} // namespace tesk::cli

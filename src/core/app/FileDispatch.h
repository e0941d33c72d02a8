// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk {

/// A file that was read but holds no data the system understands.
class FormatError : public std::runtime_error {
public:
    FormatError(const std::string& path, const std::string& reason) : std::runtime_error(path + ": " + reason) {}
};

/// A reader: bytes of a file to a new document; throws FormatError on bad data.
struct ReaderEntry {
    std::string name;                    ///< "--reader" name, e.g. "project"
    std::vector<std::string> extensions; ///< lower-case extensions with the dot
    std::function<Document(const std::string& path, const std::string& bytes)> read;
};

/// Every reader the system has, in the order "auto" tries them by extension.
const std::vector<ReaderEntry>& readers();

/// Reads a file into a new document with the named reader, or by extension when
/// reader is "auto". Throws IoError when the file cannot be read and FormatError
/// when no reader takes it.
Document openDocument(const std::string& path, const std::string& reader = "auto");

} // namespace tesk

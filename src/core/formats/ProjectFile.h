// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <string>
#include <string_view>

namespace tesk {

/// The project file text of a document (1251, CR LF).
std::string projectText(const Document& doc);
/// Writes the project; the extension of path is replaced by ".qpx". Returns the
/// path written. Throws IoError; a failed save leaves the previous file intact.
std::string saveProject(const Document& doc, const std::string& path);

/// A new document from project file text: cable set, profiles, rows, settings,
/// spacing and counts, with profiles recomputed, rows placed and classified and
/// profile 1 applied. Throws FormatError (naming path and line) on a missing or bad count line
/// or a file that ends early.
Document parseProject(std::string_view text, const std::string& path = "project");
/// Reads a project file; see parseProject.
Document loadProject(const std::string& path);

/// Merges a second project into the document: its electrodes shifted by
/// shift metres along x map onto electrodes at exactly that x or are appended
/// (on the profile), its rows are appended with their electrodes mapped, the
/// last profile is rebuilt from the marked electrodes, and rows are placed,
/// classified and checked against the error criteria (column 22). Throws
/// FormatError on a damaged file; the document is then unchanged.
void addToProject(Document& doc, std::string_view text, double shift, const std::string& path = "project",
                  const ErrorCriteria& criteria = {});
/// Fills columns 37 and 38 of the first current row matching each row of a
/// repeated survey (same source and receiver positions, either order).
/// Returns the number of rows filled. Throws FormatError on a damaged file.
int loadSecondDataSet(Document& doc, std::string_view text, const std::string& path = "project");

/// Header text as written on the settings line: blanks become "@", "&" and "@"
/// are escaped with "&" so that every text comes back unchanged.
std::string escapeHeader(std::string_view text);
/// Inverse of escapeHeader; a lone "&" or "@" of older files reads as a blank.
std::string unescapeHeader(std::string_view word);

/// The registry entry of project files (".qpx"): content test, reader and writer.
struct Format;
Format projectFormat();

} // namespace tesk

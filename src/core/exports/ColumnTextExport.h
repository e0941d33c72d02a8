// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <optional>
#include <string>
#include <string_view>

namespace tesk {

/// Extension of the inversion data file of a survey type: ".t2d" (2-D land and
/// water), ".t3d" (3-D land and water) or ".cht" (cross-borehole).
std::string columnTextExtension(int surveyType);

/// What the column-text export must ask before it writes (prepare step).
struct ColumnTextExportPlan {
    std::string path;           ///< the chosen name with the survey type's extension
    bool askOverwrite = false;  ///< the file exists: ask "Add to" or "Replace"
};
/// The path the export writes and whether the overwrite question is needed
/// (never for a file named "out.t2d", which is rewritten silently).
ColumnTextExportPlan prepareColumnTextExport(const std::string& path, int surveyType);

/// Start coordinate typed by the user; nullopt when the answer is not a number.
std::optional<double> parseStartCoordinate(std::string_view answer);

/// The answers of the column-text export dialogs (apply step).
struct ColumnTextOptions {
    double startX = 0.0;  ///< added to every electrode x
    bool append = false;  ///< "Add to": no header, appended to the existing file
};

/// The header keyword naming the value column: " tres " for a protocol without
/// observed U/I, " sres+ " when the first row's family code is 10, else " res ".
std::string columnTextValueKeyword(const Document& doc);

/// The column-text data of a document (1251, CR LF): header unless appending,
/// one line per row, then the topography block when the relief is not flat.
std::string columnTextExport(const Document& doc, const ColumnTextOptions& options);

/// Writes columnTextExport to the planned path. With options.append and an
/// existing file the new lines follow its measurement lines, before its
/// topography block (kept; the new one is written only when it has none).
/// Returns the path written. Throws IoError.
std::string exportColumnText(const Document& doc, const std::string& path, const ColumnTextOptions& options);

} // namespace tesk

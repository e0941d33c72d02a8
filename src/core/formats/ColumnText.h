// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Raw columns of a column-text line (electrode coordinates and values).
namespace rawcol {
inline constexpr int C1x = 0, C1y = 1, C1z = 2, C2x = 3, C2y = 4, C2z = 5;
inline constexpr int P1x = 6, P1y = 7, P1z = 8, P2x = 9, P2y = 10, P2z = 11;
inline constexpr int Res = 12, RoA = 13, Weight = 14, Profile = 15, Eta = 16;
inline constexpr int IpFirst = 17; ///< raw column of IP window k is 16 + k
inline constexpr int IpMaxWindow = 48;
inline constexpr int Sp = 65, Current = 66, Count = 67;
} // namespace rawcol

/// Raw column of each header field (-1 when unnamed); later fields win.
struct ColumnMap {
    std::array<int, rawcol::Count> fieldOf;
    int mapped = 0; ///< number of raw columns that got a field
};
/// Maps a lower-case header line to raw columns.
ColumnMap mapColumnHeader(std::string_view lowerHeader);

/// What a column-text load keeps from the document it replaces.
struct ColumnTextContext {
    int switchingType = 2;
    int surveyType = 0;
    int defaultCurrentIndex = 1;
    std::string spacing = "5";          ///< used by temporary protocols
    std::vector<IpWindow> ipWindows;    ///< kept when not empty
    std::vector<double> currentsTable;
    std::vector<double> frequencyTable;
    int defaultFrequencyIndex = 7;
    ErrorCriteria criteria;             ///< the "Errors" bounds that set column 22
    /// The settings a load keeps from the current document.
    static ColumnTextContext of(const Document& doc);
};

/// Builds a new document from column text (1251): cable set, electrode numbers,
/// elevations, rows, profiles, then chargeability, placement and classification.
/// temporaryProtocol selects the rules of translated instrument protocols
/// (numbers from x / spacing, spacing kept). Never throws on bad content.
Document parseColumnText(std::string_view text, const ColumnTextContext& context, bool temporaryProtocol = false);
/// Reads a column-text file (".t2d", ".t3d", ".cht" or plain text). Throws IoError.
Document LoadColumnTextFile(const std::string& path, const ColumnTextContext& context, bool temporaryProtocol = false);

/// Interpolates y at x in the polyline (xs, ys), extending the end segments.
double interpolateExtended(const std::vector<double>& xs, const std::vector<double>& ys, double x);

} // namespace tesk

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

/// The bytes of the file to write: the whole export, or with options.append the
/// existing file's bytes with the new lines added as exportColumnText says.
std::string columnTextFileBytes(const Document& doc, const ColumnTextOptions& options, std::string_view existing);

/// Writes columnTextExport to the planned path. With options.append and an
/// existing file the new lines follow its measurement lines, before its
/// topography block (kept; the new one is written only when it has none).
/// Returns the path written. Throws IoError.
std::string exportColumnText(const Document& doc, const std::string& path, const ColumnTextOptions& options);

/// Survey type named by a column-text extension (".cht" cross-borehole, ".t3d"
/// Land 3D, ".t2d" Land 2D); `otherwise` for any other extension.
int surveyTypeOfExtension(std::string_view extension, int otherwise);

/// The registry entry of column text (".t2d", ".t3d", ".cht"): content test, reader and writer.
struct Format;
Format columnTextFormat();

} // namespace tesk

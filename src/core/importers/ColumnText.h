// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <array>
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

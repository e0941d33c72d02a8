// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Role of a data column of the Coordinates window, in the order of its drop-down.
enum class CoordinateRole : int { None = 0, OldX = 1, NewX = 2, X = 3, Alt = 4 };
/// The five role texts in drop-down order: "None", "oX", "nX", "X", "Alt".
const std::vector<std::string>& coordinateRoleNames();
/// The role of a role text; None for an unknown text.
CoordinateRole coordinateRoleOf(std::string_view text);

/// The rows of a topography file, as the Coordinates window holds them.
struct CoordinateTable {
    int columns = 0;                            ///< C, the number of data columns
    std::vector<std::vector<std::string>> rows; ///< each exactly C texts, "*" for missing
    std::vector<CoordinateRole> roles;          ///< C roles, None at first
    std::vector<bool> matched;                  ///< per row: the "V" mark "v"
};

/// `readlnf` on the bytes of a text file: data lines are those with at least two
/// numbers (a line without numbers is split again with "," as blanks); C is
/// ceil(tokens / lines). Returns false and leaves table unchanged when the text has
/// no data line; otherwise table gets the rows, C roles None and no marks.
bool readlnf(std::string_view bytes, CoordinateTable& table);
/// readlnf on a file; throws IoError when it cannot be read.
bool readlnfFile(const std::string& path, CoordinateTable& table);

/// The distinct x of the electrodes (within 1e-5; NoValue skipped), ascending.
std::vector<double> distinctElectrodeX(const Document& doc);

/// First tool button: sets table.matched. Without an "oX"/"X" column every row is
/// marked when the row count equals the number of distinct x (otherwise nothing
/// changes); with one, rows whose match text lies within 1e-5 of an electrode x.
void checkCoordinates(const Document& doc, CoordinateTable& table);

/// Second tool button: applies "nX" (new x) and "Alt" (new elev) to the matched
/// electrodes (rightmost column of each role; "oX" and "X" one role). With a match
/// column the first row whose value equals an electrode's x exactly; without one,
/// and only with as many rows as distinct x, row k for the electrodes at the k-th
/// x. Texts that are not numbers change nothing. Returns the number of electrodes
/// whose x or elev took another value. When an x changed the caller reruns the
/// geometry (Change::Cable).
int applyCoordinates(Document& doc, const CoordinateTable& table);

} // namespace tesk

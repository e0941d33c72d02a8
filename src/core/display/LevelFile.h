// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/ColourTable.h"
#include "core/numeric/InputText.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Levels, isoline flags and colours read from or written to a level file (".lvl").
struct LevelFileData {
    std::vector<double> levels;        ///< ascending as in the file
    std::vector<int> flags;            ///< 0 suppresses the isoline of the level
    std::vector<ColourRef> lineColours; ///< isoline colour of each level
    std::vector<ColourRef> fillColours; ///< fill of band k (k = 0 ... n): band k + 1 lies above level k, band 0 repeats band 1
};

/// A level-file line whose colour is neither a known name nor R/G/B numbers.
class LevelFileError : public std::runtime_error {
public:
    LevelFileError(int line, const std::string& colour)
        : std::runtime_error("line " + std::to_string(line) + ": unknown colour " + quoteInput(colour)), m_line(line)
    {
    }
    /// 1-based line number in the file.
    int line() const { return m_line; }

private:
    int m_line;
};

/// Parses a level-file text: in each line blanks inside double quotes become "_", the quotes
/// become blanks and the line is split on blanks; lines of fewer than 7 fields (or whose first
/// field is no number) are skipped. Field 1 is the level, 2 the line flag, 3 the line colour,
/// 6 the fill colour of the band above. Throws LevelFileError on an unknown colour: the levels
/// read so far are lost.
LevelFileData parseLevelFile(std::string_view text, const ColourTable& table);

/// A colour field: a table name (with "_" read as blank) or letters R, G and B each followed by
/// an integer 0 ... 255, such as "R255_G0_B128". Empty when it is neither.
std::optional<ColourRef> parseLevelColour(std::string_view field, const ColourTable& table);

/// The level-file text of the data (a header line, then one line of 7 fields per level, colours
/// as quoted R/G/B texts), CR LF line ends; parseLevelFile reads it back.
std::string writeLevelFile(const LevelFileData& data);

} // namespace tesk

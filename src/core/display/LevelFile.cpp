// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/LevelFile.h"

#include "core/numeric/FileIo.h"
#include "core/numeric/InputText.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// The integer after the first occurrence of letter, or -1.
int componentAfter(std::string_view field, char letter)
{
    // Only the first occurrence of the letter is read, so in "R255_G0_B128" the 'R' at the start
    // gives 255; digits must follow it directly.
    const size_t at = field.find(letter);
    if (at == std::string_view::npos)
        return -1;
    size_t i = at + 1;
    int v = 0;
    int digits = 0;
    // At most four digits are read, so v cannot overflow: "R12345" stops at 1234 and "R0256" reads
    // 256, and both are rejected below.
    while (i < field.size() && field[i] >= '0' && field[i] <= '9' && digits < 4) {
        v = v * 10 + (field[i] - '0');
        ++i;
        ++digits;
    }
    // A letter with no digit after it, or a value above 255, gives -1, which makes
    // parseLevelColour fail.
    return digits == 0 || v > 255 ? -1 : v;
}

std::string quoteColour(ColourRef c)
{
    return "\"R" + std::to_string(redOf(c)) + " G" + std::to_string(greenOf(c)) + " B" + std::to_string(blueOf(c)) +
           "\"";
}

} // namespace

std::optional<ColourRef> parseLevelColour(std::string_view field, const ColourTable& table)
{
    std::string name(field);
    // parseLevelFile turned blanks inside quotes into "_", so they are turned back before the
    // table lookup; a table name is tried before R/G/B numbers are.
    std::replace(name.begin(), name.end(), '_', ' ');
    if (auto c = findColour(table, name))
        return c;
    // The components come from the unchanged field, e.g. "R255_G0_B128" gives 255, 0 and 128; all
    // three must be present.
    const int r = componentAfter(field, 'R'), g = componentAfter(field, 'G'), b = componentAfter(field, 'B');
    if (r < 0 || g < 0 || b < 0)
        return std::nullopt;
    return rgbColour(r, g, b);
}

LevelFileData parseLevelFile(std::string_view text, const ColourTable& table)
{
    LevelFileData data;
    int lineNo = 0;
    for (std::string_view raw : splitLines(text)) {
        ++lineNo;
        std::string line(raw);
        bool quoted = false;
        // A quoted colour such as "R1 G2 B3" becomes " R1_G2_B3 ", so SplitWords keeps it as one
        // field; without a closing quote, blanks up to the line end stay replaced.
        for (char& ch : line) {
            if (ch == '"') {
                quoted = !quoted;
                ch = ' ';
            } else if (quoted && (ch == ' ' || ch == '\t')) {
                ch = '_';
            }
        }
        const std::vector<std::string> f = SplitWords(line);
        // This also skips the "LEVELS" header that writeLevelFile puts first, since it has one
        // field.
        if (f.size() < 7)
            continue;
        const double level = ParseNumber(f[0]);
        if (isNoValue(level))
            continue;
        // An unreadable flag is stored as 1; any other value goes through clampedInt within
        // ±1000000. Fields 4, 5 and 7 are not read.
        const double flag = ParseNumber(f[1]);
        const auto lineColour = parseLevelColour(f[2], table);
        // The throw leaves the function, so the data gathered in earlier lines is dropped with it.
        if (!lineColour)
            throw LevelFileError(lineNo, f[2]);
        const auto fillColour = parseLevelColour(f[5], table);
        if (!fillColour)
            throw LevelFileError(lineNo, f[5]);
        // The four vectors grow together, so index k belongs to the same level in each until the
        // extra fill entry is added below.
        data.levels.push_back(level);
        data.flags.push_back(isNoValue(flag) ? 1 : clampedInt(flag, -1000000, 1000000, 1));
        data.lineColours.push_back(*lineColour);
        data.fillColours.push_back(*fillColour);
    }
    // Band k + 1 lies above level k; the band below the first level repeats its colour.
    if (!data.fillColours.empty())
        data.fillColours.insert(data.fillColours.begin(), data.fillColours.front());
    return data;
}

std::string writeLevelFile(const LevelFileData& data)
{
    std::string out = "LEVELS\r\n";
    for (size_t i = 0; i < data.levels.size(); ++i) {
        const ColourRef line = i < data.lineColours.size() ? data.lineColours[i] : colour::Black;
        // Fill i + 1 is used because entry 0 is the repeated band below the first level; missing
        // entries fall back to black, white and flag 1.
        const ColourRef fill = i + 1 < data.fillColours.size() ? data.fillColours[i + 1] : colour::White;
        const int flag = i < data.flags.size() ? data.flags[i] : 1;
        // There are seven fields: level, flag, line colour, "Solid", 0, fill, white.
        // parseLevelFile reads fields 1, 2, 3 and 6 of these. For a non-negative level the first
        // character of ScientificNumber's text is dropped.
        out += ScientificNumber(data.levels[i]).substr(data.levels[i] < 0 ? 0 : 1) + " " + std::to_string(flag) +
               " " + quoteColour(line) + " \"Solid\" 0 " + quoteColour(fill) + " " + quoteColour(colour::White) +
               "\r\n";
    }
    return out;
}

} // namespace tesk

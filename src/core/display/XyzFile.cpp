// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/XyzFile.h"

#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

namespace tesk {

// Every line, the header included, ends in CR LF.
std::string writeXyzFile(std::span<const XyzPoint> points)
{
    // readXyzPoints negates the second column back when it sees this header, so a written file
    // reads back with its original y.
    std::string out = "X -Y  Z\r\n";
    // This is only a size estimate: about 72 bytes per point for three 23-character numbers, two
    // blanks and the line end.
    out.reserve(points.size() * 72 + 16);
    for (const XyzPoint& p : points)
        out += ScientificNumber(p.x) + ' ' + ScientificNumber(-p.y) + ' ' + ScientificNumber(p.value) + "\r\n";
    return out;
}

std::vector<XyzPoint> readXyzPoints(std::string_view text)
{
    std::vector<XyzPoint> points;
    bool negated = false;
    bool first = true;
    for (std::string_view line : splitLines(text)) {
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        // Only the first non-blank line is tested for the header. A header found later is treated
        // as a data line and dropped unless it holds three numbers.
        if (first) {
            first = false;
            if (words.size() >= 3 && words[0] == "X" && words[1] == "-Y" && words[2] == "Z") {
                negated = true;
                continue;
            }
        }
        const std::vector<double> v = SplitNumbers(line);
        // A line is kept only when it has at least three words and three numbers, and none of the
        // first three numbers is the no-value marker. Any further columns are ignored.
        if (v.size() < 3 || words.size() < 3 || isNoValue(v[0]) || isNoValue(v[1]) || isNoValue(v[2]))
            continue;
        points.push_back({v[0], negated ? -v[1] : v[1], v[2]});
    }
    return points;
}

} // namespace tesk

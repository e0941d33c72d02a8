// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VolarSequence.h"

#include <filesystem>

namespace tesk {

// electrodeNumbers gives the text written for each electrode index. Rows are checked first against
// the cable, then for B. The five header lines are fixed text.
std::string volarSequence(const Document& doc, const std::vector<ExportRow>& rows, std::vector<std::string>* warnings)
{
    const std::vector<std::string> number = electrodeNumbers(doc);
    const std::string rule(61, '#');
    std::string out;
    out.reserve(400 + rows.size() * 20);
    out += rule + "\r\n";
    out += std::string(37, ' ') + "TEMAT: abcde270610\r\n";
    out += rule + "\r\n";
    out += "TYP    A   M   N   B          L\r\n";
    out += rule + "\r\n";
    size_t noB = 0, notInCable = 0;
    for (const ExportRow& r : rows) {
        // The cable check comes first, so a row failing both checks is counted only in notInCable.
        if (!refersToCable(r, doc.cableSet.size())) {
            ++notInCable;
            continue;
        }
        // Without A the row is a pole source at B; B is written in either case.
        if (r.B < 0) {
            ++noB;
            continue;
        }
        // Writes the electrode's text and a blank. A negative index writes nothing, so a line with
        // absent M loses that field instead of getting a placeholder.
        auto field = [&](int e) {
            if (e < 0)
                return;
            out += number[static_cast<size_t>(e)];
            out += ' ';
        };
        if (r.A >= 0) {
            out += "WS ";
            field(r.A);
            field(r.M);
            field(r.N);
            field(r.B);
        } else {
            out += "WA ";
            field(r.B);
            field(r.M);
            field(r.N);
        }
        // Every written line ends in "1 " and CR LF.
        out += "1 \r\n";
    }
    noteRowsLeftOut(warnings, noB, "the VOLAR sequence has no code for an absent B electrode");
    noteRowsLeftOut(warnings, notInCable, kNotInCableReason);
    return out;
}

SequenceFiles WriteVolarSequence(const Document& doc, const std::string& path, const WriteOptions& options)
{
    return saveSequence(volarSequenceFormat(), doc, path, options);
}

Format volarSequenceFormat()
{
    // The SequenceOptions argument is ignored; only the document, rows and warnings reach
    // volarSequence.
    return sequenceFormat("volar", "VOLAR", "VOLAR", ".tmg",
                          [](const Document& doc, const std::vector<ExportRow>& rows, const SequenceOptions&,
                             std::vector<std::string>* warnings) { return volarSequence(doc, rows, warnings); });
}

} // namespace tesk

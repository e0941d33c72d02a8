// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VyrSequence.h"

#include <filesystem>

namespace tesk {

std::string vyrOrbivaneSequence(const Document& doc, const std::vector<ExportRow>& rows,
                                std::vector<std::string>* warnings)
{
    const std::vector<std::string> number = electrodeNumbers(doc);
    const bool currentElectrodes =
        doc.switchingType == SwitchingType::VyrMN || doc.switchingType == SwitchingType::VyrABMN;
    size_t noPotential = 0, notInCable = 0, unselected = 0;
    std::string out;
    out.reserve(rows.size() * 16);
    for (const ExportRow& r : rows) {
        if (!r.selected) {
            ++unselected;
            continue;
        }
        if (!refersToCable(r, doc.cableSet.size())) {
            ++notInCable;
            continue;
        }
        if (r.M < 0 || r.N < 0) {
            ++noPotential;
            continue;
        }
        auto field = [&](int e) {
            out += e < 0 ? std::string_view("255") : std::string_view(number[static_cast<size_t>(e)]);
            out += ' ';
        };
        if (currentElectrodes) {
            field(r.A);
            field(r.B);
        }
        field(r.M);
        field(r.N);
        out += "\r\n";
    }
    noteRowsLeftOut(warnings, noPotential, "the VYR-ORBIVANE sequence has no code for an absent M or N electrode");
    noteRowsLeftOut(warnings, notInCable, kNotInCableReason);
    // Not a fault, but an imported file's rows are often all unselected and the
    // file would come out empty without a word.
    noteRowsLeftOut(warnings, unselected, "the VYR-ORBIVANE sequence holds the selected rows only");
    return out;
}

SequenceFiles WriteVyrOrbivaneSequence(const Document& doc, const std::string& path, const WriteOptions& options)
{
    return saveSequence(vyrSequenceFormat(), doc, path, options);
}

Format vyrSequenceFormat()
{
    Format f;
    f.name = "vyr-sequence";
    f.longName = "VYRORBIVANE protocol";
    f.extensions = {".txt"};
    f.sequence = true;
    f.targetPath = [](const Document&, const std::string& chosen) {
        return std::filesystem::path(chosen).replace_extension(".txt").string();
    };
    f.write = [](const Document& doc, const WriteOptions& o, std::string_view) {
        return vyrOrbivaneSequence(doc, BuildExportRows(doc, col::A, !o.secondPosition), o.warnings);
    };
    return f;
}

} // namespace tesk

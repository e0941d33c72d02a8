// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Kelx64Sequence.h"

#include <charconv>
#include <filesystem>

namespace tesk {

std::string kelx64Sequence(const Document& doc, const std::vector<ExportRow>& rows, std::vector<std::string>* warnings)
{
    const std::vector<std::string> number = electrodeNumbers(doc);
    std::string out = "# X Y Z\r\n";
    int running = 0;
    for (const elecrec& e : doc.cableSet) {
        if (e.ext)
            continue;
        out += std::to_string(++running);
        for (double v : {e.x, e.y, e.z}) {
            // to_chars is "%.2f" in the C locale whatever locale the program runs under.
            char buf[400];
            const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
            out += ' ';
            out.append(buf, r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0);
        }
        out += "\r\n";
    }
    out += "# A B M N\r\n";
    out.reserve(out.size() + rows.size() * 24);
    size_t incomplete = 0, notInCable = 0;
    int position = 0;
    for (const ExportRow& r : rows) {
        if (!refersToCable(r, doc.cableSet.size())) {
            ++notInCable;
            continue;
        }
        if (r.B < 0 || r.M < 0 || r.N < 0) {
            ++incomplete;
            continue;
        }
        char buf[16];
        out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, ++position).ptr - buf));
        for (int e : {r.A, r.B, r.M, r.N}) {
            out += ' ';
            out += e < 0 ? std::string_view("0") : std::string_view(number[static_cast<size_t>(e)]);
        }
        out += "\r\n";
    }
    noteRowsLeftOut(warnings, incomplete, "the KELx64 sequence has no code for an absent B, M or N electrode");
    noteRowsLeftOut(warnings, notInCable, kNotInCableReason);
    return out;
}

SequenceFiles WriteKelx64Sequence(const Document& doc, const std::string& path, const WriteOptions& options)
{
    return saveSequence(kelx64SequenceFormat(), doc, path, options);
}

Format kelx64SequenceFormat()
{
    Format f;
    f.name = "kelx64";
    f.longName = "KEL 64 protocol";
    f.extensions = {".swi"};
    f.sequence = true;
    f.targetPath = [](const Document&, const std::string& chosen) {
        return std::filesystem::path(chosen).replace_extension(".swi").string();
    };
    f.write = [](const Document& doc, const WriteOptions& o, std::string_view) {
        return kelx64Sequence(doc, BuildExportRows(doc, col::A, !o.secondPosition), o.warnings);
    };
    return f;
}

} // namespace tesk

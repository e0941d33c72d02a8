// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VyrSequence.h"

#include "core/numeric/InputText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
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

namespace {

constexpr int kAbsent = 255;

// Lines of four (or, as written for types 2 and 3, two) whole numbers 0 ... 255
// and nothing else, one of four at least; the last line of the head may be cut.
bool looksLikeVyrSequence(std::string_view head)
{
    std::string storage;
    const std::string_view text = fileTextView(head, storage);
    TextLines lines(text);
    int good = 0;
    while (!lines.atEnd()) {
        const std::string_view line = lines.next();
        if (lines.atEnd() && head.size() >= identifyBytes)
            break;
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        if (words.size() != 4 && words.size() != 2)
            return false;
        for (const std::string& w : words) {
            double v = 0;
            if (!TryParseNumber(w, v) || v != std::floor(v) || v < 0 || v > kAbsent)
                return false;
        }
        good += words.size() == 4;
    }
    return good > 0;
}

// The shortest text of the number the 15-digit scientific form of a position
// reads as: the same value for the reader, and a plain decimal it reads fast.
std::string positionText(double position) { return ShortestNumber(ParseNumber(ScientificNumber(position))); }

} // namespace

std::string vyrSequenceColumnText(std::string_view text, double spacing)
{
    std::string out = "c1 c2 p1 p2 ro_a\r\n";
    out.reserve(out.size() + (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1) * 32);
    // Receiver numbers are whole numbers below 255: each one's text is made once.
    std::array<std::string, kAbsent> known;
    TextLines lines(text);
    double n[5];
    while (!lines.atEnd()) {
        // 255 stands for an absent current electrode only: the receiver has no
        // code for an absent M or N, so such a line names no measurement.
        if (SplitNumbersInto(lines.next(), n, 5) != 4 || n[2] == kAbsent || n[3] == kAbsent)
            continue;
        for (int k = 0; k < 4; ++k) {
            if (n[k] == kAbsent) {
                out += '*';
            } else if (n[k] >= 0 && n[k] < kAbsent && n[k] == std::floor(n[k])) {
                std::string& t = known[static_cast<size_t>(n[k])];
                if (t.empty())
                    t = positionText(n[k] * spacing);
                out += t;
            } else {
                out += positionText(n[k] * spacing);
            }
            out += ' ';
        }
        out += "1\r\n";
    }
    return out;
}

Document parseVyrOrbivaneSequence(std::string_view text, const ColumnTextContext& context, const std::string& path)
{
    const double spacing = ParseNumber(context.spacing);
    if (!hasValue(spacing) || !(spacing > 0))
        throw FormatError(path, "the electrode spacing " + quoteInput(context.spacing) + " is not a positive number");
    const std::string columns = vyrSequenceColumnText(text, spacing);
    if (columns.find('\n') + 1 == columns.size())
        throw FormatError(path, "no line holds the four electrode numbers A B M N");
    Document doc = parseColumnText(columns, context, true);
    // A sequence lists what is to be measured: every row is selected, so that
    // writing the protocol again gives the same lines.
    for (MeasurementRow& r : doc.measurements)
        r[col::Selected] = 1;
    return doc;
}

Document LoadVyrOrbivaneSequence(const std::string& path, const ColumnTextContext& context)
{
    return parseVyrOrbivaneSequence(fileTextToCp1251(readFileBytes(path)), context, path);
}

Format vyrSequenceFormat()
{
    Format f =
        sequenceFormat("vyr-sequence", "VYRORBIVANE protocol", "VYR-ORBIVANE", ".txt",
                       [](const Document& doc, const std::vector<ExportRow>& rows, const SequenceOptions&,
                          std::vector<std::string>* warnings) { return vyrOrbivaneSequence(doc, rows, warnings); });
    f.identify = looksLikeVyrSequence;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return ReadResult{parseVyrOrbivaneSequence(fileTextView(bytes, storage), context.live, context.path), {}, true};
    };
    return f;
}

} // namespace tesk

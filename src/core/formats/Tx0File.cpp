// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Tx0File.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/InstrumentText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk {

namespace {

// Field positions from the data header, -1 when not named. abmn is in the order a, b, m, n.
struct Tx0Columns {
    std::array<int, 4> abmn{-1, -1, -1, -1};
    int i = -1, u = -1, phi = -1, du = -1, rho = -1;
};

// Works on lowercased text. "x y z " must include the trailing blank.
bool isElectrodeLine(std::string_view lower) { return holds(lower, "electrode") && holds(lower, "x y z "); }
// All three words are tested as substrings anywhere in the line.
bool isDataHeader(std::string_view lower) { return holds(lower, "rho") && holds(lower, "profile") && holds(lower, "num"); }

// a, b, m, n, i, u, phi and du need the exact word. Any word containing "rho" sets rho, and the
// last one wins.
Tx0Columns mapTx0Header(std::string_view lowerLine)
{
    Tx0Columns c;
    const std::vector<std::string> fields = SplitWords(lowerLine);
    static const char* kNames[] = {"a", "b", "m", "n"};
    for (size_t k = 0; k < fields.size(); ++k) {
        const std::string& f = fields[k];
        const int at = static_cast<int>(k);
        for (size_t e = 0; e < 4; ++e)
            if (f == kNames[e])
                c.abmn[e] = at;
        int* exact = f == "i" ? &c.i : f == "u" ? &c.u : f == "phi" ? &c.phi : f == "du" ? &c.du : nullptr;
        if (exact)
            *exact = at;
        if (holds(f, "rho"))
            c.rho = at;
    }
    return c;
}

} // namespace

// Any line of the head counts. An electrode line only counts when it holds at least three numbers.
bool looksLikeTx0File(std::string_view head)
{
    for (std::string_view line : splitLines(head)) {
        const std::string l = lower1251(line);
        if ((isElectrodeLine(l) && SplitNumbers(l).size() >= 3) || isDataHeader(l))
            return true;
    }
    return false;
}

// Two passes over one TextLines. The first collects electrode lines up to and including the data
// header, and the second reads the data after it. Electrode k, counted from 1, is the k-th
// electrode line with at least three numbers; other lines before the header are ignored.
ReadResult Opentx0(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    TextLines lines(text);
    int lineNo = 0;
    std::vector<std::array<double, 3>> electrodes;
    bool found = false;
    Tx0Columns c;
    // lineNo ends at the header's line and is used both for the missing-rho error and as
    // headerLine.
    while (!lines.atEnd() && !found) {
        const std::string l = lower1251(lines.next());
        ++lineNo;
        if (isDataHeader(l)) {
            c = mapTx0Header(l);
            found = true;
        } else if (isElectrodeLine(l)) {
            const std::vector<double> v = SplitNumbers(l);
            if (v.size() >= 3)
                electrodes.push_back({v[v.size() - 3], v[v.size() - 2], v[v.size() - 1]});
        }
    }
    if (!found)
        throw FormatError(path, 0, "no data header naming rho, profile and num");
    if (c.rho < 0)
        throw FormatError(path, lineNo, "the data header names no rho column");
    const int headerLine = lineNo;
    Translation t("c1x c1y c1z c2x c2y c2z p1x p1y p1z p2x p2y p2z res eta_a current weight err%");
    t.reserveFor(text);
    constexpr int kX[] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
    RowFields f(RowFields::Split::Words);
    while (!lines.atEnd()) {
        f.start(lines.next());
        // Lines that fail the field count, or whose rho field is not a number, are skipped without
        // error.
        if (!f.has(8) || isNoValue(f.number(c.rho)))
            continue;
        t.addRow();
        for (size_t e = 0; e < 4; ++e) {
            // A number n picks electrodes[n - 1]; for example, 3 picks the third electrode line. A
            // "*", 0, 2.5, or a number past the list leaves that electrode's coordinates unset.
            const double number = f.number(c.abmn[e]);
            if (isNoValue(number) || number != std::floor(number) || number < 1 ||
                number > static_cast<double>(electrodes.size()))
                continue; // "* * * ": no electrode
            const auto& p = electrodes[static_cast<size_t>(number) - 1];
            for (int k = 0; k < 3; ++k)
                t.set(kX[e] + k, p[static_cast<size_t>(k)]);
        }
        const double u = f.number(c.u), i = f.number(c.i), phi = f.number(c.phi), du = f.number(c.du);
        // U/I is u / i. It is left empty when i is 0 or either value is missing.
        t.set(rawcol::Res, hasValue(u) && hasValue(i) && i != 0 ? u / i : NoValue);
        // Example: phi 10 gives 10 / 1000 * 180 * 2.5 = 4.5.
        t.set(rawcol::Eta, hasValue(phi) ? phi / 1000 * 180 * 2.5 : NoValue);
        t.set(rawcol::Current, i);
        // du 20 gives weight 0.8, and du of 100 or more gives 0. Without du the weight is 1 and
        // the error column gets NoValue.
        t.set(rawcol::Weight, hasValue(du) ? std::max(0.0, 1 - du / 100) : 1.0);
        t.set(rawcol::Error, du);
        t.endRow();
    }
    return translatedDocument(t, instrumentContext(live), path, headerLine, "no data lines under the header");
}

Format tx0Format()
{
    Format f;
    f.name = "tx0";
    f.longName = "Electrode table";
    f.extensions = {".tx0"};
    f.identify = looksLikeTx0File;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return Opentx0(fileTextView(bytes, storage), context.live, context.path);
    };
    return f;
}

} // namespace tesk

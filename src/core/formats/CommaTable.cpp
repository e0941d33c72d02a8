// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/CommaTable.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/InstrumentText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk {

namespace {

struct CommaColumns {
    std::array<int, 4> abmn{-1, -1, -1, -1};
    int i = -1, u = -1, q = -1;
    bool positions() const { return std::any_of(abmn.begin(), abmn.end(), [](int f) { return f >= 0; }); }
};

std::string commasToBlanks(std::string_view line)
{
    std::string s(line);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

CommaColumns mapCommaHeader(std::string_view line)
{
    CommaColumns c;
    const std::vector<std::string> fields = SplitWords(lower1251(commasToBlanks(line)));
    static const char* kNames[] = {"a", "b", "m", "n"};
    for (size_t k = 0; k < fields.size(); ++k) {
        const int at = static_cast<int>(k);
        for (size_t e = 0; e < 4; ++e)
            if (fields[k] == kNames[e])
                c.abmn[e] = at;
        if (fields[k] == "i")
            c.i = at;
        if (fields[k] == "u")
            c.u = at;
        if (fields[k] == "q")
            c.q = at;
    }
    return c;
}

// A position as the translation writes it (CompactNumber), absent from 9999 on.
double position(double v)
{
    if (isNoValue(v) || !(std::fabs(v) < 9999))
        return NoValue;
    return ParseNumber(CompactNumber(v, 2, true)) + 0.0;
}

} // namespace

bool looksLikeCommaTable(std::string_view head)
{
    // Other tables with a, b, m, n columns name their values differently.
    TextLines lines(head);
    const CommaColumns c = mapCommaHeader(lines.next());
    return c.positions() && (c.u >= 0 || c.i >= 0);
}

ReadResult ReadCommaTable(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    TextLines lines(text);
    const CommaColumns c = mapCommaHeader(lines.next());
    if (!c.positions())
        throw FormatError(path, 1, "the header names no column a, b, m or n");
    Translation t("c1 c2 p1 p2 res current weight");
    constexpr int kX[] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
    std::vector<std::string> f;
    while (!lines.atEnd()) {
        f = SplitWords(commasToBlanks(lines.next()));
        if (f.empty())
            continue;
        joinTextFields(f);
        auto at = [&](int field) {
            return field >= 0 && static_cast<size_t>(field) < f.size() ? ParseNumber(f[static_cast<size_t>(field)]) : NoValue;
        };
        std::array<double, 4> x;
        for (size_t e = 0; e < 4; ++e)
            x[e] = position(at(c.abmn[e]));
        if (std::all_of(x.begin(), x.end(), [](double v) { return isNoValue(v); }))
            continue; // no electrode: not a measurement
        t.addRow();
        for (size_t e = 0; e < 4; ++e)
            t.set(kX[e], x[e]);
        const double u = at(c.u), i = at(c.i), q = at(c.q);
        t.set(rawcol::Res, hasValue(u) && hasValue(i) && i != 0 ? u / i : NoValue);
        t.set(rawcol::Current, i);
        t.set(rawcol::Weight, hasValue(q) && q > 0 ? std::max(0.0, 1 - std::sqrt(q)) : 1.0);
        t.endRow();
    }
    return translatedDocument(t, instrumentContext(live), path, 1, "no data lines under the header");
}

Format commaTableFormat()
{
    Format f;
    f.name = "comma-table";
    f.longName = "Comma table";
    f.extensions = {".csv"};
    f.identify = looksLikeCommaTable;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return ReadCommaTable(fileTextView(bytes, storage), context.live, context.path);
    };
    return f;
}

} // namespace tesk

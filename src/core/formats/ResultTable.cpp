// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ResultTable.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/InstrumentText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Column indices of a result-table header, each -1 when its field is absent; complete() needs A or
// B, M or N, and a result column.
struct ResultColumns {
    int a = -1, b = -1, m = -1, n = -1, l = -1, k = -1, iab = -1, ed = -1, r = -1, type = -1, sd = -1;
    int last = -1; ///< the largest mapped field
    bool complete() const { return (a >= 0 || b >= 0) && (m >= 0 || n >= 0) && r >= 0; }
};

// Exact names set A, B, M, N, L, K, IAB and ED, while substrings set the result, type and
// deviation columns. A later matching field overwrites an earlier one, so "a b m n appres result"
// maps r to 5. last ends as the largest mapped index.
ResultColumns mapResultHeader(std::string_view lowerLine)
{
    ResultColumns c;
    const std::vector<std::string> fields = SplitWords(lowerLine);
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        const int at = static_cast<int>(i);
        int* exact = f == "c1" || f == "a"   ? &c.a
                     : f == "c2" || f == "b" ? &c.b
                     : f == "p1" || f == "m" ? &c.m
                     : f == "p2" || f == "n" ? &c.n
                     : f == "l"              ? &c.l
                     : f == "k"              ? &c.k
                     : f == "iab"            ? &c.iab
                     : f == "ed"             ? &c.ed
                                             : nullptr;
        if (exact)
            *exact = at;
        if (holds(f, "appres") || holds(f, "result"))
            c.r = at;
        if (holds(f, "typ"))
            c.type = at;
        if (holds(f, "st-dev"))
            c.sd = at;
    }
    for (int f : {c.a, c.b, c.m, c.n, c.l, c.k, c.iab, c.ed, c.r, c.type, c.sd})
        c.last = std::max(c.last, f);
    return c;
}

// A line counts as a header only if it names "result" and holds at most one number, which keeps
// numeric data lines out.
bool isResultHeader(std::string_view lowerLine) { return holds(lowerLine, "result") && SplitNumbers(lowerLine).size() <= 1; }

// Whether the line holds "re" in any case, as its lower-case text would.
bool holdsRe(std::string_view line)
{
    // The loop stops one character early so the pair check stays in range; lines shorter than two
    // characters give false.
    for (size_t i = 0; i + 1 < line.size(); ++i)
        if (lower1251(line[i]) == 'r' && lower1251(line[i + 1]) == 'e')
            return true;
    return false;
}

} // namespace

// Only the first header-like line decides; later lines are never looked at.
bool looksLikeResultTable(std::string_view head)
{
    for (std::string_view line : splitLines(head)) {
        const std::string l = lower1251(line);
        if (isResultHeader(l))
            return mapResultHeader(l).complete();
    }
    return false;
}

ReadResult ReadResultTable(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    TextLines lines(text);
    int lineNo = 0;
    ResultColumns c;
    bool found = false;
    // lineNo ends on the header line, which is the line number used by both errors below and by
    // translatedDocument.
    while (!lines.atEnd() && !found) {
        const std::string l = lower1251(lines.next());
        ++lineNo;
        if (isResultHeader(l)) {
            c = mapResultHeader(l);
            found = true;
        }
    }
    if (!found)
        throw FormatError(path, 0, "no header line naming \"result\"");
    if (!c.complete())
        throw FormatError(path, lineNo, "the header names no A or B, no M or N, or no result column");
    const int headerLine = lineNo;
    // Without a "k" column the result is taken for the apparent resistivity.
    Translation t(c.k >= 0 ? "c1 c2 p1 p2 res current weight" : "c1 c2 p1 p2 ro_a current weight");
    t.reserveFor(text);
    RowFields f(RowFields::Split::Words);
    while (!lines.atEnd()) {
        f.start(lines.next());
        const int count = static_cast<int>(f.count());
        // Rows may be up to two fields short of the header, because "wa"/"wb" rows drop one field
        // and "wm" rows drop two. The short fields are made up by the offset o below. Empty lines
        // are skipped.
        if (count < c.last - 1 || count == 0)
            continue;
        auto at = [&](int field, int offset) {
            // Every field index is shifted left by the offset; an index that falls below zero
            // reads as NoValue.
            return field >= 0 && field - offset >= 0 ? f.number(field - offset) : NoValue;
        };
        // The type compared as its lower-case text, without making that text.
        const std::string_view type = c.type >= 0 && c.type < count ? f.text(static_cast<size_t>(c.type)) : "ws";
        auto is = [&](const char* name) {
            return type.size() == 2 && lower1251(type[0]) == name[0] && lower1251(type[1]) == name[1];
        };
        int o = 0;
        bool b = true, n = true;
        if (is("wa") || is("wb")) {
            // A Wenner row with last + 1 fields holds every column; one field fewer shifts every
            // later column left by one. B is not set either way.
            o = count == c.last + 1 ? 0 : 1;
            b = false;
        } else if (is("wm")) {
            // Pole-pole rows shift by two fields and set neither B nor N.
            o = 2;
            b = n = false;
        } else if (!is("ws") && !is("wo")) {
            // Rows of any other type are skipped without a row being added.
            continue;
        }
        // Positions are scaled by L times ED, each factor only when present. For example, L = 5
        // and ED = 2 turn position 3 into 30.
        double s = 1.0;
        if (const double l = at(c.l, o); hasValue(l))
            s = l;
        if (const double ed = at(c.ed, o); hasValue(ed))
            s *= ed;
        auto scaled = [&](int field, bool present) {
            const double v = present ? at(field, o) : NoValue;
            return hasValue(v) ? v * s : NoValue;
        };
        t.addRow();
        t.set(rawcol::C1x, scaled(c.a, true));
        t.set(rawcol::C2x, scaled(c.b, b));
        t.set(rawcol::P1x, scaled(c.m, true));
        t.set(rawcol::P2x, scaled(c.n, n));
        const double r = at(c.r, o);
        if (c.k >= 0) {
            const double k = at(c.k, o);
            // U/I = R / K; a missing or zero K leaves the value empty.
            t.set(rawcol::Res, hasValue(r) && hasValue(k) && k != 0 ? r / k : NoValue);
        } else {
            t.set(rawcol::RoA, r);
        }
        // Without an "iab" column the current is taken as 1.
        t.set(rawcol::Current, c.iab >= 0 ? at(c.iab, o) : 1.0);
        double weight = 1.0;
        if (c.sd >= 0) {
            // The deviation is read at its own index, not shifted by the offset. For example,
            // st-dev 0.04 gives weight 1 - 0.2 = 0.8, and any st-dev of 1 or more gives 0.
            const double sd = at(c.sd, 0);
            // A deviation that is not a positive number costs nothing.
            weight = hasValue(sd) && sd > 0 ? std::max(0.0, 1 - std::sqrt(sd)) : 1.0;
        }
        t.set(rawcol::Weight, weight);
        t.endRow();
    }
    ReadResult result = translatedDocument(t, instrumentContext(live), path, headerLine, "no data lines under the header");

    // Grounding-resistance lines "Re<n> = <kOhm>" anywhere in the file.
    TextLines all(text);
    // This second pass runs over the whole text again, including the header and data lines.
    while (!all.atEnd()) {
        const std::string_view line = all.next();
        // Most lines are data: they are passed over before any lower-case copy is made.
        if (line.find('=') == std::string_view::npos || !holdsRe(line))
            continue;
        std::string l = lower1251(line);
        const size_t re = l.find("re"), eq = l.find('=');
        // Blanking the first "re" and the first '=' leaves only the numbers, so "Re12 = 3.5"
        // splits into 12 and 3.5.
        l[re] = l[re + 1] = ' ';
        l[eq] = ' ';
        const std::vector<double> v = SplitNumbers(l);
        // The electrode number must be a whole number, and a line without both numbers is skipped.
        if (v.size() < 2 || v[0] != std::floor(v[0]))
            continue;
        // Electrode numbers are 1-based and kOhm becomes Ohm: "Re12 = 3.5" sets
        // cableSet[11].groundRes to 3500. Numbers outside the cable set are ignored.
        const double e = v[0] - 1;
        if (e >= 0 && e < static_cast<double>(result.document.cableSet.size()))
            result.document.cableSet[static_cast<size_t>(e)].groundRes = v[1] * 1000;
    }
    return result;
}

Format resultTableFormat()
{
    Format f;
    f.name = "result-table";
    f.longName = "Result table";
    f.extensions = {".2dm", ".dat"};
    f.identify = looksLikeResultTable;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        // storage lives through the read, so any text fileTextView places there stays valid while
        // ReadResultTable uses the view.
        std::string storage;
        return ReadResultTable(fileTextView(bytes, storage), context.live, context.path);
    };
    return f;
}

} // namespace tesk

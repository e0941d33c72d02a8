// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/OhmPiCsv.h"

#include "core/numeric/InputText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tesk {

namespace {

// Trimmed fields of a comma-separated line, no more than limit of them, into out.
void fields(std::string_view line, std::vector<std::string_view>& out, size_t limit = static_cast<size_t>(-1))
{
    // Splits only on commas, with no quote handling, and trims blanks, tabs and '"' from both
    // ends: `a, "b" ,c` gives a, b, c. An empty line gives one empty field and a trailing comma
    // gives a final empty one.
    out.clear();
    size_t start = 0;
    while (out.size() < limit) {
        // A byte loop: fields are a few bytes, shorter than a memchr call costs.
        size_t comma = start;
        while (comma < line.size() && line[comma] != ',')
            ++comma;
        std::string_view f = line.substr(start, comma - start);
        while (!f.empty() && (f.front() == ' ' || f.front() == '\t' || f.front() == '"'))
            f.remove_prefix(1);
        while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '"'))
            f.remove_suffix(1);
        out.push_back(f);
        // The last field has been taken; without this return, start would step past the end of the
        // line.
        if (comma == line.size())
            return;
        start = comma + 1;
    }
}

// Each member is a field index, with -1 for a column that is missing. complete() needs a, b, m and
// n, plus either r or both vmn and iab.
struct Columns {
    int electrode[4] = {-1, -1, -1, -1};
    int r = -1, vmn = -1, iab = -1, sp = -1, rStd = -1;
    bool complete() const
    {
        return std::all_of(std::begin(electrode), std::end(electrode), [](int c) { return c >= 0; }) &&
               (r >= 0 || (vmn >= 0 && iab >= 0));
    }
};

Columns columnsOf(std::string_view header)
{
    Columns c;
    std::vector<std::string_view> f;
    fields(header, f);
    for (size_t k = 0; k < f.size(); ++k) {
        // Names are compared exactly after lower-casing. If a name appears twice, the later column
        // wins.
        const std::string name = lower1251(f[k]);
        const int at = static_cast<int>(k);
        for (int e = 0; e < 4; ++e)
            if (name.size() == 1 && name[0] == "abmn"[e])
                c.electrode[e] = at;
        if (name == "r_[ohm]")
            c.r = at;
        else if (name == "vmn_[mv]")
            c.vmn = at;
        else if (name == "iab_[ma]")
            c.iab = at;
        else if (name == "sp_[mv]")
            c.sp = at;
        else if (name == "r_std_[%]")
            c.rStd = at;
    }
    return c;
}

std::string_view firstLine(std::string_view text)
{
    TextLines in(text);
    return in.next();
}

} // namespace

bool looksLikeOhmPiCsv(std::string_view head)
{
    const Columns c = columnsOf(firstLine(head));
    return c.complete() && (c.r >= 0 || c.vmn >= 0);
}

std::vector<ReadQuestion> prepareOhmPiCsv(std::string_view, const ReadContext& context)
{
    // With a cable set in force, positions come from it, so no spacing is asked for.
    if (!context.live.cableSet.empty())
        return {};
    return {{kOhmPiSpacingKey, "Electrode spacing, m", "1"}};
}

ReadResult readOhmPiCsv(std::string_view text, const ReadContext& context)
{
    const std::string& path = context.path;
    TextLines in(text);
    const Columns c = columnsOf(in.next());
    if (!c.complete())
        throw FormatError(path, 1, "the header names no a, b, m, n and r_[Ohm] (or vmn_[mV] and iab_[mA]) columns");

    // Electrode number to position: the cable set in force, else a line at the spacing given.
    const elecarray& cable = context.live.cableSet;
    // Holds only non-ext electrodes with a whole ind, keyed by that ind; for a duplicate ind the
    // first one stays. The pointers point into context.live.cableSet.
    std::unordered_map<long long, const elecrec*> byNumber;
    for (const elecrec& e : cable)
        if (!e.ext && e.ind == std::floor(e.ind))
            byNumber.emplace(static_cast<long long>(e.ind), &e);
    // Spacing 1 is used when no answer is given. An answer is ignored when a cable set is in
    // force.
    double spacing = 1;
    if (cable.empty()) {
        const auto answer = context.answers.find(kOhmPiSpacingKey);
        if (answer != context.answers.end()) {
            spacing = ParseNumber(answer->second);
            if (isNoValue(spacing) || !(spacing > 0) || !std::isfinite(spacing))
                throw FormatError(path, "the electrode spacing " + quoteInput(answer->second) + " is not a positive number");
        }
    }

    // The file's electrode numbers are the takeouts sequences address.
    RawColumnText raw(mapColumnHeader(
        "c1x c1y c1z c2x c2y c2z p1x p1y p1z p2x p2y p2z res current sp weight voltage err% c1n c2n p1n p2n"));
    RawRows& rows = raw.rows;
    rows.reserve(text.size() / 64);
    std::map<std::array<double, 3>, double> elevationAt;
    constexpr int kX[4] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
    // needed is the highest column used plus one; missing columns, at -1, add nothing.
    int needed = 0;
    for (int k : {c.electrode[0], c.electrode[1], c.electrode[2], c.electrode[3], c.r, c.vmn, c.iab, c.sp, c.rStd})
        needed = std::max(needed, k + 1);
    std::vector<bool> placed; // by electrode number (at most 10^6, checked before use)
    std::vector<std::string_view> f;
    int lineNo = 1;
    while (!in.atEnd()) {
        const std::string_view line = in.next();
        ++lineNo;
        // Lines of only blanks, tabs and commas are skipped.
        if (line.find_first_not_of(" \t,") == std::string_view::npos)
            continue;
        // Fields past the last one read are not split: a short line is split whole.
        fields(line, f, static_cast<size_t>(needed));
        if (static_cast<int>(f.size()) < needed)
            throw FormatError(path, lineNo,
                              "the line holds " + std::to_string(f.size()) + " fields, " + std::to_string(needed) +
                                  " needed");
        // A missing column reads as NoValue.
        auto number = [&](int k) { return k >= 0 ? ParseNumber(f[static_cast<size_t>(k)]) : NoValue; };
        rows.addRow();
        for (int e = 0; e < 4; ++e) {
            const double n = number(c.electrode[e]);
            // 0 passes this check: it marks an absent electrode and leaves that electrode's
            // columns unset.
            if (isNoValue(n) || n != std::floor(n) || n < 0 || n > 1e6)
                throw FormatError(path, lineNo,
                                  "electrode number " + quoteInput(f[static_cast<size_t>(c.electrode[e])]) +
                                      " is not a whole number from 1");
            if (n == 0)
                continue;
            // Without a cable set, number n lies on a straight line: with spacing 2, n = 5 sits at
            // x = 8.
            std::array<double, 3> p{(n - 1) * spacing, 0.0, 0.0};
            double elev = 0;
            if (!cable.empty()) {
                const auto it = byNumber.find(static_cast<long long>(n));
                if (it == byNumber.end())
                    throw FormatError(path, lineNo,
                                      "electrode " + CompactNumber(n, 0, false) + " is not in the cable set in force");
                p = {it->second->x, it->second->y, it->second->z};
                elev = it->second->elev;
            }
            // One number always gives the same place and elevation: only its
            // first row adds to the map, as later ones would find it there.
            const size_t seen = static_cast<size_t>(n);
            if (seen >= placed.size())
                placed.resize(seen + 1, false);
            if (!placed[seen]) {
                placed[seen] = true;
                elevationAt.emplace(p, elev);
            }
            // The y and z columns are taken as the two columns right after each x column.
            rows.set(kX[e], p[0]);
            rows.set(kX[e] + 1, p[1]);
            rows.set(kX[e] + 2, p[2]);
            rows.set(rawcol::takeout(e), n);
        }
        const double vmn = number(c.vmn), iab = number(c.iab);
        // The r column comes first. Failing that, vmn / iab is used when iab is nonzero: 50 mV
        // over 10 mA gives 5 Ω.
        double ui = number(c.r);
        if (isNoValue(ui) && hasValue(vmn) && hasValue(iab) && iab != 0)
            ui = vmn / iab;
        rows.set(rawcol::Res, ui);
        rows.set(rawcol::Current, iab);
        rows.set(rawcol::Voltage, vmn);
        rows.set(rawcol::Sp, number(c.sp));
        if (const double error = number(c.rStd); hasValue(error)) {
            rows.set(rawcol::Error, error);
            // The percentage becomes a weight of 1 - |err| / 100, clamped at 0: 3 % gives 0.97,
            // and 150 % gives 0.
            rows.set(rawcol::Weight, std::max(0.0, 1 - std::fabs(error) / 100));
        }
    }

    // The text is released only after its last use, since the fields are views into it.
    if (context.releaseText)
        context.releaseText();
    Document doc = documentWithKeptSettings(context.live);
    const RawElectrodes electrodes = electrodesFromRawRows(rows);
    cableSetFromElectrodes(doc, electrodes, false);
    for (elecrec& e : doc.cableSet)
        e.elev = elevationAt.at({e.x, e.y, e.z});
    // Numbering, then rows and profiles, then finishing: each step works on the cable set built
    // just above.
    numberElectrodes(doc, raw, electrodes, false);
    rowsAndProfiles(doc, raw, electrodes);
    finishColumnTextRows(doc, context.live.criteria);
    return ReadResult{std::move(doc), {}, true};
}

Format ohmPiCsvFormat()
{
    Format f;
    f.name = "ohmpi";
    f.longName = "OhmPi data";
    f.extensions = {".csv"};
    f.identify = looksLikeOhmPiCsv;
    f.prepare = prepareOhmPiCsv;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return readOhmPiCsv(fileTextView(bytes, storage), context);
    };
    return f;
}

} // namespace tesk

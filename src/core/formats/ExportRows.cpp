// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ExportRows.h"

#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unordered_set>
#include <utility>

namespace tesk {

namespace {

using Quad = std::array<int, 4>;

// Mixes the four electrodes in order, one xor and one multiply each. Each value is cast to uint32
// first, so -1 and -2 hash by their bit patterns. The final xor-shift folds high bits into the low
// bits that a bucket index uses.
struct QuadHash {
    size_t operator()(const Quad& q) const
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int e : q)
            h = (h ^ static_cast<std::uint32_t>(e)) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Takes four adjacent columns starting at firstColumn as A, B, M and N, so the electrode columns
// must lie in that order.
Quad quadOf(const MeasurementRow& r, int firstColumn)
{
    return {r.electrode(firstColumn), r.electrode(firstColumn + 1), r.electrode(firstColumn + 2),
            r.electrode(firstColumn + 3)};
}

// Centre and spacing come from the electrode indices and the family code. With ABMN (code 3) and
// a=0, b=1, m=2, n=3, centre is 1.5 and spacing is |0.5 - 2.5| = 2.
ExportRow exportRow(const MeasurementRow& r, const Quad& q)
{
    ExportRow e;
    e.A = q[0];
    e.B = q[1];
    e.M = q[2];
    e.N = q[3];
    e.selected = r[col::Selected] == 1.0;
    const double a = q[0], b = q[1], m = q[2], n = q[3];
    const double mn = (m + n) / 2;
    const double all = (a + b + m + n) / 4;
    const double half = (std::max({a, b, m, n}) - std::min({a, b, m, n})) / 2;
    const double family = r[col::Family];
    // A NaN or infinite family becomes -1 and falls to the default branch; 2.6 rounds to 3.
    const long long c = std::isfinite(family) ? std::llround(family) : -1;
    switch (c) {
    case 0:
    case 1:
    case 2: // other, AMN, MNA
        // An absent B (-1) loses every max against a present index. So for AMN with a=4, b=-1,
        // m=5, n=6, spacing is |4 - 5.5| = 1.5.
        e.centre = mn;
        e.spacing = std::fabs(std::max(a, b) - mn);
        break;
    case 3:
    case 4: // ABMN, MNAB
        e.centre = all;
        e.spacing = std::fabs((a + b) / 2 - mn);
        break;
    case 8:
    case 9: // AM, MA
        // With a=2, b=-1, m=5, n=-1: centre (2+5)/2 = 3.5, spacing 1.5.
        e.centre = (std::max(a, b) + std::max(m, n)) / 2;
        e.spacing = std::fabs(std::max(a, b) - std::max(m, n)) / 2;
        break;
    default: // Wenner, gradient and every other code
        e.centre = all;
        // For Wenner 0,1,2,3: centre 1.5, spacing half the range, 1.5.
        e.spacing = half;
        break;
    }
    return e;
}

} // namespace

std::vector<ExportRow> BuildExportRows(const Document& doc, int firstColumn, bool allRows)
{
    const std::vector<MeasurementRow>& rows = doc.measurements;
    std::vector<ExportRow> out;
    if (allRows) {
        out.reserve(rows.size());
        for (const MeasurementRow& r : rows)
            out.push_back(exportRow(r, quadOf(r, firstColumn)));
        return out;
    }
    // With no shift there is no second position, so the result is empty.
    const int s = doc.cableShift;
    if (s < 1)
        return out;
    // Row j maps onto row i when i's present electrodes are j's shifted by s and
    // their absent ones agree; so i has a preimage exactly when i's electrodes
    // less s (absent kept) form some row. One hash look-up per row.
    std::unordered_set<Quad, QuadHash> present;
    present.reserve(rows.size());
    std::vector<Quad> quads;
    quads.reserve(rows.size());
    for (const MeasurementRow& r : rows) {
        // Unshifted quads are kept apart from the look-up copies, so the exported row keeps its
        // own electrodes.
        quads.push_back(quadOf(r, firstColumn));
        present.insert(quads.back());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        Quad back = quads[i];
        bool reachable = true;
        // Shifts the copy only. Example: with s=12, row (14,15,20,21) looks up (2,3,8,9); if that
        // row exists, this one is left out.
        for (int& e : back) {
            if (e == -1)
                continue;
            // A shifted electrode lies at s or beyond, and no reference shifts onto a broken one.
            if (e < s) {
                // A -2 reference also lands here, since it is below any s of 1 or more, so such
                // rows are always exported.
                reachable = false;
                break;
            }
            e -= s;
        }
        if (!reachable || !present.contains(back))
            out.push_back(exportRow(rows[i], quads[i]));
    }
    return out;
}

// With cableSize 48, index 47 passes and 48 fails; -2 and anything below it fail.
bool refersToCable(const ExportRow& row, size_t cableSize)
{
    for (int e : {row.A, row.B, row.M, row.N})
        if (e < -1 || (e >= 0 && static_cast<size_t>(e) >= cableSize))
            return false;
    return true;
}

std::vector<std::string> electrodeNumbers(const Document& doc)
{
    std::vector<std::string> out;
    out.reserve(doc.cableSet.size());
    // Entry k matches cable-set index k, which ExportRow's A, B, M and N hold.
    for (const elecrec& e : doc.cableSet)
        out.push_back(CompactNumber(e.ind, 0, true));
    return out;
}

void noteRowsLeftOut(std::vector<std::string>* warnings, size_t count, std::string_view reason)
{
    if (!warnings || count == 0)
        return;
    // A count of 3 gives "3 rows were left out: <reason>."
    warnings->push_back(std::to_string(count) + (count == 1 ? " row was" : " rows were") +
                        " left out: " + std::string(reason) + ".");
}

Format sequenceFormat(std::string name, std::string longName, std::string instrument, std::string extension,
                      SequenceWriter write)
{
    Format f;
    f.name = std::move(name);
    f.longName = std::move(longName);
    f.instrument = std::move(instrument);
    f.extensions = {extension};
    f.sequence = true;
    // The extension is captured by value. "line.dat" with ".xml" becomes "line.xml"; a name
    // without an extension gains it.
    f.targetPath = [extension](const Document&, const std::string& chosen) {
        return std::filesystem::path(chosen).replace_extension(extension).string();
    };
    f.write = [write = std::move(write)](const Document& doc, const WriteOptions& o, std::string_view) {
        const SequenceOptions sequence = optionsOf<SequenceOptions>(o);
        // secondPosition false asks for every row; true asks for the rows of the second cable
        // position. The existing bytes are ignored.
        return write(doc, BuildExportRows(doc, col::A, !sequence.secondPosition), sequence, o.warnings);
    };
    return f;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Kelx64Sequence.h"

#include "core/formats/SequenceProtocol.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <tuple>

namespace tesk {

// Electrode lines come from doc.cableSet in stored order, skipping `ext` ones; row electrodes are
// written as the strings electrodeNumbers gives, indexed by the row's electrode index.
std::string kelx64Sequence(const Document& doc, const std::vector<ExportRow>& rows, std::vector<std::string>* warnings)
{
    const std::vector<std::string> number = electrodeNumbers(doc);
    std::string out = "# X Y Z\r\n";
    int running = 0;
    for (const elecrec& e : doc.cableSet) {
        if (e.ext)
            continue;
        // The running number counts only the electrodes written, so a cable set of [cable, ext,
        // cable] is numbered 1 and 2 with no gap.
        out += std::to_string(++running);
        for (double v : {e.x, e.y, e.z}) {
            // to_chars is "%.2f" in the C locale whatever locale the program runs under.
            char buf[400];
            const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
            out += ' ';
            // If the conversion failed, nothing follows the space, so the field is left empty
            // rather than holding stray bytes.
            out.append(buf, r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0);
        }
        out += "\r\n";
    }
    out += "# A B M N\r\n";
    // A rough guess of 24 bytes per row saves repeated growth on long sequences.
    out.reserve(out.size() + rows.size() * 24);
    size_t incomplete = 0, notInCable = 0;
    int position = 0;
    for (const ExportRow& r : rows) {
        // The cable check comes first, so a row that is both off the cable and incomplete is
        // counted only as not in the cable.
        if (!refersToCable(r, doc.cableSet.size())) {
            ++notInCable;
            continue;
        }
        // Only A may be absent. It is written as 0 below, while a negative B, M or N drops the
        // row.
        if (r.B < 0 || r.M < 0 || r.N < 0) {
            ++incomplete;
            continue;
        }
        char buf[16];
        // position rises only for rows actually written, so the row numbers run 1, 2, 3… even when
        // rows are dropped.
        out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, ++position).ptr - buf));
        for (int e : {r.A, r.B, r.M, r.N}) {
            out += ' ';
            // After the checks above only A can still be negative here; every other index reaches
            // number[] as a valid electrode index.
            out += e < 0 ? std::string_view("0") : std::string_view(number[static_cast<size_t>(e)]);
        }
        out += "\r\n";
    }
    noteRowsLeftOut(warnings, incomplete, "the KELx64 sequence has no code for an absent B, M or N electrode");
    noteRowsLeftOut(warnings, notInCable, kNotInCableReason);
    return out;
}

// The format descriptor carries the writer lambda; saveSequence handles the path, the extension
// and any second-position file.
SequenceFiles WriteKelx64Sequence(const Document& doc, const std::string& path, const WriteOptions& options)
{
    return saveSequence(kelx64SequenceFormat(), doc, path, options);
}

namespace {

// The byte is compared after lower1251, so the letter is found in either case; word must be given
// in lower case.
bool containsLower(std::string_view line, char word)
{
    return std::any_of(line.begin(), line.end(), [&](char c) { return lower1251(c) == word; });
}

// The '#' and the letter may sit anywhere in the line and in any order, so "# X Y Z" matches 'x'
// and "# A B M N" matches 'a'.
bool blockLine(std::string_view line, char word)
{
    return line.find('#') != std::string_view::npos && containsLower(line, word);
}

// Electrode numbers are whole numbers of a sane size; anything else is damage.
int electrodeNumber(double v, const std::string& path, int line)
{
    // Rejects NaN, infinities, fractions and magnitudes above 10^6, which keeps the int cast in
    // range. Negative whole numbers pass here and are range-checked by the caller.
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 1e6)
        throw FormatError(path, line, "electrode number \"" + CompactNumber(v, 0, true) + "\" is not a whole number");
    return static_cast<int>(v);
}

// Electrode numbers as written in the file, plus the line they came from.
struct Measure {
    int a, b, m, n, line;
};

} // namespace

ReadResult readKelx64Sequence(std::string_view text, const ReadContext& context)
{
    const std::string& path = context.path;
    // The new document starts from the settings kept from the live context.
    Document doc = documentWithKeptSettings(context.live);
    std::vector<double> cableX;
    TextLines in(text);
    int lineNo = 0;
    bool electrodeBlock = false;
    // The first pass looks for the "# X…" header. When it is found, the electrode block starts on
    // the next line.
    while (!in.atEnd()) {
        ++lineNo;
        if (blockLine(in.next(), 'x')) {
            electrodeBlock = true;
            break;
        }
    }
    // Without an electrode header the text is scanned again from the top, so the measure block can
    // still be found. cableX stays empty in that case.
    if (!electrodeBlock) {
        in = TextLines(text);
        lineNo = 0;
    }
    bool measureBlock = false;
    while (!in.atEnd()) {
        const std::string_view line = in.next();
        ++lineNo;
        if (blockLine(line, 'a')) {
            measureBlock = true;
            break;
        }
        double v[2];
        // Only inside the electrode block, and only on lines with at least two numbers: the first
        // is the running number, the second is x.
        if (electrodeBlock && SplitNumbersInto(line, v, 2) >= 2)
            cableX.push_back(v[1]);
    }
    if (!measureBlock)
        throw FormatError(path, "no \"# A B M N\" line: not a KELx64 sequence");

    // With fewer than two cable electrodes the spacing in force numbers the others.
    double spacing = cableX.size() >= 2 ? std::fabs(cableX[1] - cableX[0]) : ParseNumber(context.live.spacing);
    // An unusable spacing becomes 0. Off-cable positions then all fall at (n - 1) × 0 = 0 and get
    // no ind.
    if (isNoValue(spacing))
        spacing = 0;
    const int cable = static_cast<int>(cableX.size());
    std::vector<Measure> measures;
    bool anyA = false;
    while (!in.atEnd()) {
        const std::string_view line = in.next();
        ++lineNo;
        double v[5];
        // Lines with fewer than five numbers are skipped without an error. v[0], the running
        // number, is not used.
        if (SplitNumbersInto(line, v, 5) < 5)
            continue;
        Measure m{electrodeNumber(v[1], path, lineNo), electrodeNumber(v[2], path, lineNo),
                  electrodeNumber(v[3], path, lineNo), electrodeNumber(v[4], path, lineNo), lineNo};
        // 0 means absent. With no electrode block cable is 0, so any nonzero M or N throws.
        for (int p : {m.m, m.n})
            if (p < 0 || p > cable)
                throw FormatError(path, lineNo,
                                  "potential electrode " + std::to_string(p) + " is not one of the " +
                                      std::to_string(cable) + " cable electrodes");
        // One nonzero A anywhere makes every row's A a real source. An A of 0 in such a file then
        // maps to position(0) = -spacing.
        anyA = anyA || m.a != 0;
        measures.push_back(m);
    }

    // Cable numbers take their file x; any other n is placed on the line. With spacing 5 and 64
    // cable electrodes, n = 70 lies at 345.
    auto position = [&](int n) { return n >= 1 && n <= cable ? cableX[static_cast<size_t>(n - 1)] : (n - 1) * spacing; };
    // Cable electrodes are pushed first with ind 1, 2, … in file order. Later code relies on cable
    // number m being original index m - 1.
    for (double x : cableX) {
        elecrec e;
        e.x = e.xHoriz = x;
        e.onProfile = 1;
        e.ind = static_cast<double>(doc.cableSet.size() + 1);
        doc.cableSet.push_back(e);
    }
    // Source positions off the cable become non-cable electrodes, ascending.
    std::vector<double> offCable;
    auto onCable = [&](double x) {
        return std::any_of(cableX.begin(), cableX.end(), [&](double c) { return std::fabs(c - x) < 0.001; });
    };
    // k starts at 0, which includes A, only when some row has a nonzero A.
    for (const Measure& m : measures)
        for (int k = anyA ? 0 : 1; k < 2; ++k)
            if (const double x = position(k == 0 ? m.a : m.b); !onCable(x))
                offCable.push_back(x);
    // Sorting lets the check below drop any position within 0.001 of the last one kept, so each
    // place yields one electrode.
    std::sort(offCable.begin(), offCable.end());
    double last = NoValue;
    for (double x : offCable) {
        if (hasValue(last) && std::fabs(x - last) < 0.001)
            continue;
        last = x;
        elecrec e;
        e.x = e.xHoriz = x;
        e.onProfile = 1;
        e.ext = 1;
        // For example, x = 345 with spacing 5 gives round(70) = 70. With spacing 0 the electrode
        // gets no ind.
        e.ind = spacing != 0 ? std::round(x / spacing + 1) : NoValue;
        doc.cableSet.push_back(e);
    }
    // The count covers only cable electrodes; the added off-cable ones are not included.
    doc.electrodeCount = cable;
    doc.spacing = CompactNumber(spacing, 0, true);

    // Electrodes sorted by z, y, x; cable electrodes first among equals.
    std::vector<int> order(doc.cableSet.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps insertion order among equal keys, so at equal z, y and x the cable
    // electrodes, pushed first, stay ahead.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const elecrec &p = doc.cableSet[static_cast<size_t>(a)], &q = doc.cableSet[static_cast<size_t>(b)];
        return std::tie(p.z, p.y, p.x) < std::tie(q.z, q.y, q.x);
    });
    // rank maps an original index to its place in the sorted set; the row indices below are all
    // given in sorted places.
    std::vector<int> rank(order.size());
    elecarray sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
        sorted.push_back(doc.cableSet[static_cast<size_t>(order[i])]);
    }
    // Electrodes by position, for the source look-up (first match within 0.001).
    std::vector<std::pair<double, int>> byX;
    for (size_t e = 0; e < doc.cableSet.size(); ++e)
        byX.push_back({doc.cableSet[e].x, static_cast<int>(e)});
    std::stable_sort(byX.begin(), byX.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    auto sourceIndex = [&](double x) {
        // The comparator finds the first entry with x above x - 0.001. The loop then scans up to x
        // + 0.001 and keeps the smallest original index, so a cable electrode wins over a
        // coinciding off-cable one. It returns -1 when nothing is in range.
        auto it = std::lower_bound(byX.begin(), byX.end(), x - 0.001, [](const auto& p, double v) { return p.first <= v; });
        int best = -1;
        for (; it != byX.end() && it->first < x + 0.001; ++it)
            best = best < 0 ? it->second : std::min(best, it->second);
        return best < 0 ? -1 : rank[static_cast<size_t>(best)];
    };
    // The move comes only after byX and rank are built; sourceIndex uses only those two, never
    // cableSet.
    doc.cableSet = std::move(sorted);

    std::vector<SequenceQuadruple> rows;
    rows.reserve(measures.size());
    // A is -1 in every row when no A was given. M and N of 0 become -1; otherwise cable number m
    // maps through its original index m - 1.
    for (const Measure& s : measures)
        rows.push_back({anyA ? sourceIndex(position(s.a)) : -1, sourceIndex(position(s.b)),
                        s.m >= 1 ? rank[static_cast<size_t>(s.m - 1)] : -1,
                        s.n >= 1 ? rank[static_cast<size_t>(s.n - 1)] : -1});
    finishSequenceProtocol(doc, rows, context.live.criteria);
    return ReadResult{std::move(doc), {}, true};
}

// storage lives through the whole parse, because the view fileTextView returns may point into it.
Document ReadKelx64Sequence(const std::string& path, const ColumnTextContext& context)
{
    ReadContext c;
    c.path = path;
    c.live = context;
    std::string storage;
    return readKelx64Sequence(fileTextView(readFileBytes(path), storage), c).document;
}

Format kelx64SequenceFormat()
{
    // The writer ignores the SequenceOptions it is given.
    Format f = sequenceFormat("kelx64", "KEL 64 protocol", "KELx64", ".swi",
                              [](const Document& doc, const std::vector<ExportRow>& rows, const SequenceOptions&,
                                 std::vector<std::string>* warnings) { return kelx64Sequence(doc, rows, warnings); });
    // Only the first non-blank line decides: it must be a '#' line holding x, y and z. A blank or
    // empty head is rejected.
    f.identify = [](std::string_view head) {
        TextLines in(head);
        while (!in.atEnd()) {
            const std::string_view line = in.next();
            if (line.find_first_not_of(" \t") != std::string_view::npos)
                return blockLine(line, 'x') && containsLower(line, 'y') && containsLower(line, 'z');
        }
        return false;
    };
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return readKelx64Sequence(fileTextView(bytes, storage), context);
    };
    return f;
}

} // namespace tesk

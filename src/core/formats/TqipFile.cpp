// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/TqipFile.h"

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

// Every window a row holds; the time list is t0 and the widths.
constexpr size_t kMaxTimes = kRowIpWindows + 1;
// Highest window index "ipk" a header may name. Window slots run from 1 to this value, so the
// array in TqipColumns has one more entry and slot 0 is never filled.
constexpr int kMaxWindow = kRowIpWindows;

// The field position of each header column in the data lines. A position stays -1 when the header
// does not name that column.
struct TqipColumns {
    int c1 = -1, c2 = -1, p1 = -1, p2 = -1, vp = -1, res = -1, i = -1, sd = -1, sp = -1, mx = -1;
    // window[k] holds the field of "ipk", for k from 1 to kMaxWindow.
    std::array<int, kMaxWindow + 1> window{};
    // The fill is needed because window{} zero-fills, and 0 would point at the first field of
    // every line.
    TqipColumns() { window.fill(-1); }
};

// Walks the header words once, so a later word overwrites an earlier match. c1 ... i need the
// exact word. sd, sp and mx only need the word to contain them, so one word can set more than one
// column.
TqipColumns mapTqipHeader(std::string_view lowerLine)
{
    TqipColumns c;
    const std::vector<std::string> fields = SplitWords(lowerLine);
    for (size_t k = 0; k < fields.size(); ++k) {
        const std::string& f = fields[k];
        const int at = static_cast<int>(k);
        int* exact = f == "c1"    ? &c.c1
                     : f == "c2"  ? &c.c2
                     : f == "p1"  ? &c.p1
                     : f == "p2"  ? &c.p2
                     : f == "vp"  ? &c.vp
                     : f == "res" ? &c.res
                     : f == "i"   ? &c.i
                                  : nullptr;
        if (exact)
            *exact = at;
        if (holds(f, "sd"))
            c.sd = at;
        if (holds(f, "sp"))
            c.sp = at;
        if (holds(f, "mx"))
            c.mx = at;
        // A word containing "ip" and longer than two characters is read from its third character
        // on. For example, "ip3" parses to 3 and sets window[3]. A non-whole number, 0, or a
        // number above kMaxWindow is ignored.
        if (holds(f, "ip") && f.size() > 2) {
            const double w = ParseNumber(std::string_view(f).substr(2));
            if (hasValue(w) && w == std::floor(w) && w >= 1 && w <= kMaxWindow)
                c.window[static_cast<size_t>(w)] = at;
        }
    }
    return c;
}

// Window times in seconds from the line "t= t0, w1, w2 ..." (milliseconds).
std::vector<double> windowTimes(std::string_view line)
{
    // Lowercasing first lets "T=" match too. Commas become blanks, so "t= 20, 40, 80" gives 20 40
    // 80 ms and then 0.02 0.04 0.08 s. Extra times past kMaxTimes are dropped, and a line with
    // neither "t=" nor "t =" gives an empty list.
    std::string l = lower1251(line);
    size_t at = l.find("t=");
    size_t skip = 2;
    if (at == std::string::npos) {
        at = l.find("t =");
        skip = 3;
    }
    if (at == std::string::npos)
        return {};
    std::string rest = l.substr(at + skip);
    std::replace(rest.begin(), rest.end(), ',', ' ');
    std::vector<double> t = SplitNumbers(rest);
    if (t.size() > kMaxTimes)
        t.resize(kMaxTimes);
    for (double& v : t)
        v /= 1000;
    return t;
}

} // namespace

// Only the first line is checked, for "tqip" anywhere in it, in either case.
bool looksLikeTqipFile(std::string_view head)
{
    TextLines lines(head);
    return holds(lower1251(lines.next()), "tqip");
}

// The first three lines are taken by position, each consumed with lines.next(): the name, the
// times, then the header. No line is searched for. The translation's column names get an "ipik"
// entry only for the windows the header names.
ReadResult ReadTqipFile(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    TextLines lines(text);
    if (!looksLikeTqipFile(lines.next()))
        throw FormatError(path, 1, "the first line does not name \"tqip\"");
    const std::vector<double> times = windowTimes(lines.next());
    const TqipColumns c = mapTqipHeader(lower1251(lines.next()));
    std::string names = "c1 c2 p1 p2 ro_a weight current sp eta_a err% ";
    for (int k = 1; k <= kMaxWindow; ++k)
        if (c.window[static_cast<size_t>(k)] >= 0)
            names += "ipi" + std::to_string(k) + " ";
    Translation t(names);
    t.reserveFor(text);
    // The fields the rows are read from, each once, ascending.
    std::vector<int> read{c.c1, c.c2, c.p1, c.p2, c.vp, c.res, c.i, c.sd, c.sp, c.mx};
    read.insert(read.end(), c.window.begin() + 1, c.window.end());
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    RowFields f(RowFields::Split::Words);
    while (!lines.atEnd()) {
        f.start(lines.next());
        // A line that fails this test is skipped, not reported. Only when no line passes does
        // translatedDocument raise the error given below.
        if (!f.moreNumbersThan(11, read))
            continue;
        t.addRow();
        t.set(rawcol::C1x, f.number(c.c1));
        t.set(rawcol::C2x, f.number(c.c2));
        t.set(rawcol::P1x, f.number(c.p1));
        t.set(rawcol::P2x, f.number(c.p2));
        t.set(rawcol::RoA, f.number(c.res));
        // The weight stays 1 unless there is an sd column and both sd and vp are numbers with vp
        // non-zero. Example: sd 2, vp 10 gives weight 1 - 0.1 = 0.9 and error |2 / 10| * 100 = 20.
        // sd 30, vp 10 gives 1 - 1.5, which is clamped to 0.
        double weight = 1.0;
        if (const double sd = f.number(c.sd), vp = f.number(c.vp);
            c.sd >= 0 && hasValue(sd) && hasValue(vp) && vp != 0) {
            weight = std::max(0.0, 1 - 0.5 * sd / vp);
            t.set(rawcol::Error, std::fabs(sd / vp) * 100);
        }
        t.set(rawcol::Weight, weight);
        const double i = f.number(c.i);
        // Current is written ×1000. A missing current stays NoValue instead of being scaled.
        t.set(rawcol::Current, hasValue(i) ? i * 1000 : NoValue);
        t.set(rawcol::Sp, f.number(c.sp));
        t.set(rawcol::Eta, f.number(c.mx));
        for (int k = 1; k <= kMaxWindow; ++k)
            if (const double w = f.number(c.window[static_cast<size_t>(k)]); hasValue(w))
                t.set(rawcol::ipWindow(k), w / 10);
        t.endRow();
    }
    ColumnTextContext context = instrumentContext(live);
    // Needs t0 and at least one width. With fewer times, the windows from instrumentContext(live)
    // are kept.
    if (times.size() >= 2)
        context.ipWindows = windowsFromTimes(times);
    // 3 is the header's line number, passed with the message used when no row was added.
    return translatedDocument(t, context, path, 3, "no data lines of more than 11 numbers");
}

Format tqipFormat()
{
    Format f;
    f.name = "tqip";
    f.longName = "Time-window table";
    f.extensions = {".dat"};
    f.identify = looksLikeTqipFile;
    // storage lives until the lambda returns, so text that fileTextView puts there stays valid for
    // the whole of ReadTqipFile.
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return ReadTqipFile(fileTextView(bytes, storage), context.live, context.path);
    };
    return f;
}

} // namespace tesk

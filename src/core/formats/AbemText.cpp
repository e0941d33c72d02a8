// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/AbemText.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/InstrumentText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tesk {

namespace {

// Every window a row holds; the time list is t0 and the widths.
constexpr int kMaxWindows = kRowIpWindows;
// The IP_WindowSecList line gives t0 and then one width per window, so it needs one number more
// than there are windows; any further numbers are cut off when the line is read.
constexpr size_t kMaxTimes = kRowIpWindows + 1;

// Field of each translated quantity in the table (-1 when absent).
struct AbemColumns {
    // x, y and address are indexed by electrode in the order A, B, M, N. Each entry holds the tab
    // field where the header names that quantity.
    std::array<int, 4> x{-1, -1, -1, -1}, y{-1, -1, -1, -1}, address{-1, -1, -1, -1};
    int chargeability = -1, resistance = -1, current = -1, variance = -1, voltage = -1;
    std::array<int, kMaxWindows + 1> window{}; // by window number, [0] unused
    // `window{}` fills the array with 0, which is a real field index, so every entry is set to -1
    // to mark it absent.
    AbemColumns() { window.fill(-1); }
};

// Window number of "ip(k)" or "ip#k(...)" (blanks removed), else 0.
int windowNumber(const std::string& f)
{
    // The short form takes a single digit only: "ip(3)" gives 3. "ip(0)" gives 0, which means no
    // window.
    if (f.size() == 5 && f.compare(0, 3, "ip(") == 0 && f[3] >= '0' && f[3] <= '9' && f[4] == ')')
        return f[3] - '0';
    // The prefix test comes first, so f.back() is never called on an empty field.
    if (f.compare(0, 3, "ip#") != 0 || f.back() != ')')
        return 0;
    const size_t open = f.find('(');
    if (open == std::string::npos)
        return 0;
    // The text between "ip#" and "(" must be a whole number from 1 to kMaxWindows, as
    // "ip#12(mv/v)" gives 12. Any other text gives 0.
    const double k = ParseNumber(std::string_view(f).substr(3, open - 3));
    return hasValue(k) && k == std::floor(k) && k >= 1 && k <= kMaxWindows ? static_cast<int>(k) : 0;
}

// When two fields match the same name, the later field wins. A field can match more than one slot:
// "ip#1(mv/v)" is both the chargeability and window 1.
AbemColumns mapAbemHeader(std::string_view line)
{
    AbemColumns c;
    const std::vector<std::string_view> fields = splitTabs(line);
    static const char* kX[] = {"a(x)", "b(x)", "m(x)", "n(x)"};
    static const char* kY[] = {"a(y)", "b(y)", "m(y)", "n(y)"};
    static const char* kAddress[] = {"a(adr)", "b(adr)", "m(adr)", "n(adr)"};
    for (size_t i = 0; i < fields.size(); ++i) {
        // "IP #1(mV/V)" is matched as "ip#1(mv/v)".
        std::string f = lower1251(fields[i]);
        f.erase(std::remove(f.begin(), f.end(), ' '), f.end());
        const int at = static_cast<int>(i);
        for (size_t e = 0; e < 4; ++e) {
            if (f == kX[e])
                c.x[e] = at;
            if (f == kY[e])
                c.y[e] = at;
            if (f == kAddress[e])
                c.address[e] = at;
        }
        // "ip#10(" does not start with "ip#1(", so a tenth window is never taken as the
        // chargeability.
        if (f == "ip(1)" || f.compare(0, 5, "ip#1(") == 0)
            c.chargeability = at;
        if (f == "r(ohm)")
            c.resistance = at;
        if (f == "i(ma)")
            c.current = at;
        if (f == "u(v)")
            c.voltage = at;
        // Any field whose text contains "var" is taken as the variance; the last such field wins.
        if (holds(f, "var"))
            c.variance = at;
        if (const int k = windowNumber(f); k > 0)
            c.window[static_cast<size_t>(k)] = at;
    }
    return c;
}

// The column-text names of the translation.
std::string translationNames(const AbemColumns& c)
{
    // When any y column exists, every electrode gets both an x and a y name; otherwise each
    // electrode gets one coordinate name. Window names are added only for the windows found, so
    // windows 1 and 3 give "ipi1 ipi3 ".
    const bool withY = std::any_of(c.y.begin(), c.y.end(), [](int f) { return f >= 0; });
    std::string names = withY ? "c1x c1y c2x c2y p1x p1y p2x p2y " : "c1 c2 p1 p2 ";
    names += "res eta_a weight current err% voltage ";
    if (std::any_of(c.address.begin(), c.address.end(), [](int f) { return f >= 0; }))
        names += "c1n c2n p1n p2n ";
    for (int k = 1; k <= kMaxWindows; ++k)
        if (c.window[static_cast<size_t>(k)] >= 0)
            names += "ipi" + std::to_string(k) + " ";
    return names;
}

// Percent from mV/V with exactly two decimals, as the translated text holds it.
double percentTwoDecimals(double perMille)
{
    if (isNoValue(perMille) || !std::isfinite(perMille))
        return NoValue;
    char buf[64];
    // Dividing by 10 turns mV/V into percent, and the result is rounded to two decimals: 12.345
    // mV/V gives 1.2345, which is written "1.23" and read back as 1.23.
    const double percent = perMille / 10;
    // to_chars rounds as printf's "%.2f" at a fraction of its cost; the text of
    // a larger value would not fit, and snprintf cuts it where it did before.
    if (std::fabs(percent) < 1e15) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 2);
        if (ec == std::errc())
            return ParseNumber(std::string_view(buf, static_cast<size_t>(end - buf))) + 0.0;
    }
    // This path handles magnitudes of 1e15 and above, or a failed to_chars. snprintf cuts the text
    // to fit the 64-byte buffer.
    std::snprintf(buf, sizeof buf, "%.2f", percent);
    return ParseNumber(buf) + 0.0;
}

} // namespace

// A table header naming both A(x) and M(x) settles the check at once. Otherwise the head needs an
// "ArrayCode:" line and also one of the instrument lines; the two may be on separate lines.
bool looksLikeAbemTextExport(std::string_view head)
{
    bool arrayCode = false, instrument = false;
    for (std::string_view line : splitLines(head)) {
        const std::string l = lower1251(line);
        if (holds(l, "a(x)") && holds(l, "m(x)"))
            return true;
        arrayCode = arrayCode || l.rfind("arraycode:", 0) == 0;
        instrument = instrument || l.rfind("measurement mode:", 0) == 0 || l.rfind("spreadfile:", 0) == 0 ||
                     holds(l, "ip_windowseclist");
    }
    return arrayCode && instrument;
}

ReadResult ReadAbemTextExport(std::string_view text, const ColumnTextContext& live, const std::string& path,
                              const std::function<void()>& textRead)
{
    // The first pass reads up to the table header and keeps the numbers of the last
    // IP_WindowSecList line seen, since each later one replaces the earlier.
    TextLines lines(text);
    int lineNo = 0;
    std::vector<double> times;
    std::string_view header;
    bool found = false;
    while (!lines.atEnd()) {
        std::string_view line = lines.next();
        ++lineNo;
        const std::string l = lower1251(line);
        if (holds(l, "a(x)") && holds(l, "m(x)")) {
            header = line;
            found = true;
            break;
        }
        if (holds(l, "ip_windowseclist")) {
            times = SplitNumbers(line);
            if (times.size() > kMaxTimes)
                times.resize(kMaxTimes);
        }
    }
    if (!found)
        throw FormatError(path, 0, "no table header naming A(x) and M(x)");
    const int headerLine = lineNo;
    const AbemColumns c = mapAbemHeader(header);
    Translation t(translationNames(c));
    t.reserveFor(text);
    // Each electrode's y raw column is taken as its x column + 1, as the loop below sets them.
    constexpr int kX[] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
    // The fields the rows are read from, each once, ascending.
    std::vector<int> read(c.x.begin(), c.x.end());
    read.insert(read.end(), c.y.begin(), c.y.end());
    read.insert(read.end(), {c.resistance, c.chargeability, c.variance, c.current, c.voltage});
    read.insert(read.end(), c.address.begin(), c.address.end());
    read.insert(read.end(), c.window.begin() + 1, c.window.end());
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    RowFields f(RowFields::Split::Tabs);
    while (!lines.atEnd()) {
        std::string_view line = lines.next();
        ++lineNo;
        // A line starting with "---" ends the table; the lines below it are not read.
        if (line.rfind("---", 0) == 0) // the event log follows
            break;
        f.start(line);
        if (!f.moreNumbersThan(11, read))
            continue;
        t.addRow();
        for (size_t e = 0; e < 4; ++e) {
            t.set(kX[e], f.number(c.x[e]));
            t.set(kX[e] + 1, f.number(c.y[e]));
        }
        t.set(rawcol::Res, f.number(c.resistance));
        t.set(rawcol::Eta, percentTwoDecimals(f.number(c.chargeability)));
        // Without a variance the weight is 1 and no error is set. With one, a variance of 5 gives
        // weight 0.95, and a variance above 100 gives weight 0.
        double weight = 1.0;
        if (const double variance = f.number(c.variance); hasValue(variance)) {
            weight = std::max(0.0, 1 - variance / 100);
            t.set(rawcol::Error, variance);
        }
        t.set(rawcol::Weight, weight);
        t.set(rawcol::Current, f.number(c.current));
        // The voltage is turned from V into mV: 0.25 V gives 250.
        if (const double volts = f.number(c.voltage); hasValue(volts))
            t.set(rawcol::Voltage, volts * 1000);
        // An address becomes a takeout only when it is a whole number from 1 to 1e6 and the same
        // electrode has an x value, so an absent electrode gets no takeout.
        for (size_t e = 0; e < 4; ++e)
            if (const double n = f.number(c.address[e]);
                hasValue(n) && n >= 1 && n == std::floor(n) && n <= 1e6 && hasValue(f.number(c.x[e])))
                t.set(rawcol::takeout(static_cast<int>(e)), n);
        for (int k = 1; k <= kMaxWindows; ++k)
            if (const double w = f.number(c.window[static_cast<size_t>(k)]); hasValue(w))
                t.set(rawcol::ipWindow(k), w / 10);
        t.endRow();
    }
    // From here on only the table and the column map are used, so the caller may release the text.
    if (textRead)
        textRead();
    ColumnTextContext context = instrumentContext(live);
    const bool windowColumns = std::any_of(c.window.begin(), c.window.end(), [](int f) { return f >= 0; });
    // The IP windows come from the time list only when the table has window columns and the list
    // holds at least t0 and one width.
    if (windowColumns && times.size() >= 2)
        context.ipWindows = windowsFromTimes(times);
    return translatedDocument(t, context, path, headerLine, "no measurement lines under the table header");
}

Format abemTextFormat()
{
    Format f;
    f.name = "abem-text";
    f.longName = "ABEM Terrameter LS export";
    f.extensions = {".txt", ".dat"};
    f.identify = looksLikeAbemTextExport;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        // storage is kept for the whole call because the view fileTextView returns may point into
        // it.
        std::string storage;
        return ReadAbemTextExport(fileTextView(bytes, storage), context.live, context.path, context.releaseText);
    };
    return f;
}

} // namespace tesk

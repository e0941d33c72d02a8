// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SyscalText.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/InstrumentText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

constexpr double kRemote = 99999; // positions this far away are remote (absent) electrodes
constexpr int kElectrodeX[4] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Inlined: it runs on every field of every line.
[[gnu::always_inline]] inline std::string_view trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The separator of a header line: a tab, comma or semicolon when it holds one.
char separatorOf(std::string_view header)
{
    for (char c : {'\t', ',', ';'})
        if (header.find(c) != std::string_view::npos)
            return c;
    return ' ';
}

// Fields of a line up to field `upTo` (all when negative). With ' ' the line
// splits at runs of blanks and neighbouring non-number fields join into one,
// so a label such as "Mixed / non conventional" stays one field.
void splitFields(std::string_view line, char separator, int upTo, bool joinTexts, std::vector<std::string_view>& out)
{
    out.clear();
    const size_t limit = upTo < 0 ? SIZE_MAX : static_cast<size_t>(upTo) + 1;
    if (separator != ' ') {
        size_t start = 0;
        while (out.size() < limit) {
            // A byte loop: fields are a few bytes, shorter than a memchr call costs.
            size_t end = start;
            while (end < line.size() && line[end] != separator)
                ++end;
            out.push_back(trimmed(line.substr(start, end - start)));
            if (end == line.size())
                break;
            start = end + 1;
        }
        return;
    }
    bool previousText = false;
    ForEachWord(line, [&](std::string_view w) {
        if (out.size() > limit)
            return;
        double v;
        const bool text = joinTexts && !TryParseNumber(w, v);
        if (text && previousText) {
            // The joined field spans both words (the blanks between count as "-").
            std::string_view& last = out.back();
            last = std::string_view(last.data(), static_cast<size_t>(w.data() + w.size() - last.data()));
        } else {
            out.push_back(w);
        }
        previousText = text;
    });
    if (out.size() > limit)
        out.resize(limit);
}

// A header name in lower case without its unit: "Rho (Ohm.m)" gives "rho".
std::string headerName(std::string_view field)
{
    std::string name = lower1251(trimmed(field));
    if (!name.empty() && name.back() == ')')
        if (const size_t open = name.rfind('('); open != std::string::npos)
            name = std::string(trimmed(std::string_view(name).substr(0, open)));
    return name;
}

// k of "<prefix>k" with k in 1 ... 20, else 0.
int windowNumber(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return 0;
    int k = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9' || k > SyscalColumns::kWindows)
            return 0;
        k = k * 10 + (c - '0');
    }
    return k >= 1 && k <= SyscalColumns::kWindows ? k : 0;
}

// 0 ... 3 for the number column of A, B, M or N: "N° electrode A" (the degree
// sign in whatever code page the export used) or "El.A"; -1 otherwise.
int electrodeNumberColumn(std::string_view name)
{
    static constexpr std::string_view kSuffix = "electrode ";
    if (name.size() == 4 && name.substr(0, 3) == "el.") {
        const size_t e = std::string_view("abmn").find(name[3]);
        return e == std::string_view::npos ? -1 : static_cast<int>(e);
    }
    if (name.size() < kSuffix.size() + 1 || name.substr(name.size() - kSuffix.size() - 1, kSuffix.size()) != kSuffix)
        return -1;
    if (name.substr(0, 1) != "n")
        return -1; // "Depth A" and the like name no number
    const size_t e = std::string_view("abmn").find(name.back());
    return e == std::string_view::npos ? -1 : static_cast<int>(e);
}

std::string_view firstNonBlankLine(TextLines& lines, int& lineNumber)
{
    while (!lines.atEnd()) {
        std::string_view l = lines.next();
        ++lineNumber;
        if (!trimmed(l).empty())
            return l;
    }
    return {};
}

// The translation's column names: electrodes, then the values, then the windows.
std::string translationHeader(const SyscalColumns& c)
{
    std::string names = "c1 c2 p1 p2 res eta_a current weight sp err% voltage ";
    if (c.number[0] >= 0 || c.number[1] >= 0 || c.number[2] >= 0 || c.number[3] >= 0)
        names += "c1n c2n p1n p2n ";
    if (c.voltage < 0 || c.current < 0)
        names += "ro_a ";
    for (int k = 1; k <= SyscalColumns::kWindows; ++k)
        if (c.window[static_cast<size_t>(k - 1)] >= 0)
            names += "ipi" + std::to_string(k) + ' ';
    return names;
}

double finiteOrNone(double v) { return std::isfinite(v) ? v + 0.0 : NoValue; }

// An electrode number as a takeout: a whole number from 1, else none.
double takeoutNumber(double n)
{
    return hasValue(n) && n >= 1 && n <= 1e6 && n == std::floor(n) ? n : NoValue;
}

// IP windows from the delay and the window times (ms) of a row, in order of the
// mapped windows; empty when a mapped window has no positive time.
std::vector<IpWindow> windowsOfRow(const SyscalColumns& c, const std::vector<std::string_view>& f)
{
    auto value = [&](int at) { return at >= 0 && static_cast<size_t>(at) < f.size() ? ParseNumber(f[static_cast<size_t>(at)]) : NoValue; };
    double t = value(c.delay);
    if (isNoValue(t))
        return {};
    std::vector<IpWindow> out;
    for (int k = 0; k < SyscalColumns::kWindows; ++k) {
        const double w = value(c.windowTime[static_cast<size_t>(k)]);
        if (c.window[static_cast<size_t>(k)] >= 0) {
            if (isNoValue(w) || w <= 0)
                return {};
            out.push_back({w / 1000, (t + w / 2) / 1000});
        }
        if (hasValue(w))
            t += w;
    }
    return out;
}

} // namespace

SyscalColumns mapSyscalHeader(std::string_view header)
{
    SyscalColumns c;
    c.separator = separatorOf(header);
    std::vector<std::string_view> fields;
    splitFields(header, c.separator, -1, false, fields);
    static constexpr const char* kPositions[4][2] = {{"spa.1", "xa"}, {"spa.2", "xb"}, {"spa.3", "xm"}, {"spa.4", "xn"}};
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = headerName(fields[i]);
        const int f = static_cast<int>(i);
        int* slot = nullptr;
        for (int e = 0; e < 4; ++e)
            if (name == kPositions[e][0] || name == kPositions[e][1])
                slot = &c.position[static_cast<size_t>(e)];
        if (name == "sp")
            slot = &c.sp;
        else if (name == "m")
            slot = &c.chargeability;
        else if (name == "in" || name == "iab")
            slot = &c.current;
        else if (name == "vp" || name == "vmn")
            slot = &c.voltage;
        else if (name == "rho")
            slot = &c.rho;
        else if (name == "mdly")
            slot = &c.delay;
        else if (name.find("dev") != std::string::npos && name != "dev. m")
            slot = &c.deviation;
        else if (const int e = electrodeNumberColumn(name); e >= 0)
            slot = &c.number[static_cast<size_t>(e)];
        else if (int k = windowNumber(name, "m"))
            slot = &c.window[static_cast<size_t>(k - 1)];
        else if (int t = windowNumber(name, "tm"))
            slot = &c.windowTime[static_cast<size_t>(t - 1)];
        if (slot) {
            *slot = f;
            c.last = std::max(c.last, f);
            if (!(slot > &c.windowTime.front() && slot <= &c.windowTime.back()))
                c.lastValue = std::max(c.lastValue, f);
        }
    }
    return c;
}

SyscalData::SyscalData(const SyscalColumns& c) : columns(c), raw(mapColumnHeader(translationHeader(c))) {}

std::optional<SyscalData> readSyscalText(std::string_view text)
{
    TextLines lines(text);
    int lineNumber = 0;
    const SyscalColumns columns = mapSyscalHeader(firstNonBlankLine(lines, lineNumber));
    if (!columns.hasElectrodes())
        return std::nullopt;
    SyscalData data(columns);
    const SyscalColumns& c = data.columns;
    RawRows& rows = data.raw.rows;
    {
        // Rows the text can hold at the first data line's length (bounded by the file's size).
        TextLines peek = lines;
        int n = 0;
        const size_t length = firstNonBlankLine(peek, n).size();
        rows.reserve(lines.remainingBytes() / std::max<size_t>({length * 3 / 4, static_cast<size_t>(c.last) + 1, 1}) + 1);
    }
    const bool resistivityOnly = c.voltage < 0 || c.current < 0;
    std::vector<std::string_view> f;
    struct Skipped {
        int count = 0, first = 0;
    } shortLines, noElectrodes, otherTiming;
    std::array<std::string_view, 2> timing; // delay and first window time of the first row
    auto skipped = [&](Skipped& s) {
        if (s.count++ == 0)
            s.first = lineNumber;
    };
    while (!lines.atEnd()) {
        const std::string_view line = lines.next();
        ++lineNumber;
        // The window times are read from the first row only.
        const int upTo = rows.size() == 0 ? c.last : c.lastValue;
        splitFields(line, c.separator, upTo, true, f);
        if (std::all_of(f.begin(), f.end(), [](std::string_view s) { return s.empty(); }))
            continue; // blank, or separators only
        if (static_cast<int>(f.size()) <= c.lastValue) {
            skipped(shortLines);
            continue;
        }
        auto value = [&](int at) { return at >= 0 ? ParseNumber(f[static_cast<size_t>(at)]) : NoValue; };
        auto field = [&](int at) { return at >= 0 && static_cast<size_t>(at) < f.size() ? f[static_cast<size_t>(at)] : std::string_view(); };
        double read[4], x[4];
        bool any = false;
        for (int e = 0; e < 4; ++e) {
            read[e] = value(c.position[static_cast<size_t>(e)]);
            x[e] = hasValue(read[e]) && std::fabs(read[e]) < kRemote ? read[e] : NoValue;
            any = any || hasValue(x[e]);
        }
        if (!any) {
            skipped(noElectrodes);
            continue;
        }
        if (rows.size() == 0) {
            data.ipWindows = windowsOfRow(c, f);
            timing = {field(c.delay), field(c.windowTime[0])};
        } else if (!data.ipWindows.empty() && otherTiming.count == 0 &&
                   (field(c.delay) != timing[0] || field(c.windowTime[0]) != timing[1])) {
            skipped(otherTiming);
        }
        rows.addRow();
        for (int e = 0; e < 4; ++e)
            rows.set(kElectrodeX[e], x[e]);
        rows.completeCoordinates();
        const double current = value(c.current), voltage = value(c.voltage);
        rows.set(rawcol::Res, hasValue(voltage) && hasValue(current) ? finiteOrNone(voltage / current) : NoValue);
        if (resistivityOnly)
            rows.set(rawcol::RoA, value(c.rho));
        // Chargeability is kept in percent, as the windows are.
        const double m = value(c.chargeability);
        rows.set(rawcol::Eta, hasValue(m) ? m / 10 : NoValue);
        rows.set(rawcol::Current, current);
        const double dev = value(c.deviation);
        rows.set(rawcol::Weight, isNoValue(dev) ? 1.0 : std::max(0.0, 1 - dev / 100));
        rows.set(rawcol::Error, dev);
        rows.set(rawcol::Voltage, voltage);
        for (int e = 0; e < 4; ++e)
            if (hasValue(x[e]))
                rows.set(rawcol::takeout(e), takeoutNumber(value(c.number[static_cast<size_t>(e)])));
        // SP oriented by the order of the potential electrodes as the file gives them.
        const double sp = value(c.sp), mRaw = read[2], nRaw = read[3];
        if (c.sp < 0)
            rows.set(rawcol::Sp, 0.0);
        else if (hasValue(sp) && hasValue(mRaw) && hasValue(nRaw))
            rows.set(rawcol::Sp, mRaw > nRaw ? sp : mRaw < nRaw ? -sp : 0.0);
        for (int k = 0; k < SyscalColumns::kWindows; ++k)
            if (const int at = c.window[static_cast<size_t>(k)]; at >= 0) {
                const double w = value(at);
                rows.set(rawcol::ipWindow(k + 1), hasValue(w) ? w / 10 : NoValue);
            }
    }
    if (shortLines.count > 0)
        data.warnings.push_back(std::to_string(shortLines.count) +
                                " line(s) with fewer fields than the header passed over (first: line " +
                                std::to_string(shortLines.first) + ")");
    if (noElectrodes.count > 0)
        data.warnings.push_back(std::to_string(noElectrodes.count) +
                                " line(s) without an electrode position passed over (first: line " +
                                std::to_string(noElectrodes.first) + ")");
    if (otherTiming.count > 0)
        data.warnings.push_back("IP window times differ from the first row's from line " + std::to_string(otherTiming.first) +
                                " on; the first row's are used");
    return data;
}

std::optional<Document> ReadSyscalTextExport(std::string_view text, const ColumnTextContext& context,
                                             std::vector<std::string>* warnings, const std::function<void()>& textRead)
{
    std::optional<SyscalData> data = readSyscalText(text);
    if (!data)
        return std::nullopt;
    if (textRead)
        textRead();
    ColumnTextContext live = instrumentContext(context);
    live.ipWindows = data->ipWindows.empty() ? context.ipWindows : data->ipWindows;
    if (warnings)
        warnings->insert(warnings->end(), data->warnings.begin(), data->warnings.end());
    return documentFromRawColumnText(data->raw, live, false);
}

bool looksLikeSyscalText(std::string_view head)
{
    TextLines lines(head);
    int lineNumber = 0;
    const SyscalColumns c = mapSyscalHeader(firstNonBlankLine(lines, lineNumber));
    return c.hasElectrodes() && (c.voltage >= 0 || c.rho >= 0);
}

Format syscalTextFormat()
{
    Format f;
    f.name = "syscal";
    f.longName = "Syscal/Prosys text export";
    f.extensions = {".txt", ".csv"};
    f.identify = looksLikeSyscalText;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        ReadResult result;
        std::optional<Document> doc = ReadSyscalTextExport(fileTextView(bytes, storage), context.live, &result.warnings,
                                                          context.releaseText);
        if (!doc)
            throw FormatError(context.path, 1, "no electrode columns (Spa.1 ... Spa.4 or xA ... xN) in the header");
        result.document = std::move(*doc);
        result.rowsFinished = true;
        return result;
    };
    return f;
}

} // namespace tesk

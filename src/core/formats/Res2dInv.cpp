// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Res2dInv.h"

#include "core/formats/FormatRegistry.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/Lookup.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tesk {

namespace {

enum class IpKind { None, FrequencyEffect, MetalFactor, Chargeability, Phase };

class Lines {
public:
    explicit Lines(std::string_view text) : m_lines(splitLines(text)) {}
    bool atEnd() const { return m_next >= m_lines.size(); }
    std::string_view next() { return atEnd() ? std::string_view{} : m_lines[m_next++]; }
    // The next line that is not blank; empty at the end of the file.
    std::string_view nextNonEmpty()
    {
        while (!atEnd()) {
            std::string_view l = m_lines[m_next++];
            if (l.find_first_not_of(" \t") != std::string_view::npos)
                return l;
        }
        return {};
    }
    std::string_view peekNonEmpty() const
    {
        for (size_t i = m_next; i < m_lines.size(); ++i)
            if (m_lines[i].find_first_not_of(" \t") != std::string_view::npos)
                return m_lines[i];
        return {};
    }

private:
    std::vector<std::string_view> m_lines;
    size_t m_next = 0;
};

std::string commasToBlanks(std::string_view line)
{
    std::string s(line);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

double firstNumber(std::string_view line)
{
    std::vector<double> v = SplitNumbers(commasToBlanks(line));
    return v.empty() ? NoValue : v[0];
}

int wholeNumber(std::string_view line, int fallback)
{
    double v = firstNumber(line);
    if (isNoValue(v) || !std::isfinite(v) || std::fabs(v) > 2e9)
        return fallback;
    return static_cast<int>(std::lround(v));
}

double round01(double x) { return isNoValue(x) ? x : std::round(x * 100) / 100; }

struct Electrodes {
    double c1 = NoValue, c2 = NoValue, p1 = NoValue, p2 = NoValue;
};

// Positions of one data line; returns the index of the measured value.
size_t positions(int type, bool midPoint, const std::vector<double>& v, Electrodes& e)
{
    const double x = v[0], a = v[1], n = v.size() > 2 ? v[2] : NoValue;
    switch (type) {
    case 1:
        if (!midPoint)
            e = {x, x + 3 * a, x + a, x + 2 * a};
        else
            e = {x - 1.5 * a, x + 1.5 * a, x - 0.5 * a, x + 0.5 * a};
        return 2;
    case 2:
        if (!midPoint)
            e.c1 = x, e.p1 = x + a;
        else
            e.c1 = x - 0.5 * a, e.p1 = x + 0.5 * a;
        return 2;
    case 3:
        if (!midPoint)
            e = {x, x + a, x + a + n * a, x + 2 * a + n * a};
        else
            e = {x - n * a / 2 - a, x - n * a / 2, x + n * a / 2, x + n * a / 2 + a};
        return 3;
    case 4:
        if (!midPoint)
            e = {x, x + a, x + 2 * a, x + 3 * a};
        else
            e = {x - 1.5 * a, x - 0.5 * a, x + 0.5 * a, x + 1.5 * a};
        return 2;
    case 5:
        if (!midPoint)
            e = {x, x + 2 * a, x + a, x + 3 * a};
        else
            e = {x - 1.5 * a, x + 0.5 * a, x - 0.5 * a, x + 1.5 * a};
        return 2;
    case 6:
        if (n >= 0) {
            if (!midPoint) {
                e.c1 = x, e.p1 = x + n * a, e.p2 = x + n * a + a;
            } else {
                double h = (n * a + a) / 2;
                e.c1 = x - h, e.p1 = x + h - a, e.p2 = x + h;
            }
        } else {
            if (!midPoint) {
                e.p2 = x, e.p1 = x + a, e.c1 = x + (std::fabs(n) + 1) * a;
            } else {
                double h = (std::fabs(n) * a + a) / 2;
                e.p2 = x - h, e.p1 = x - h + a, e.c1 = x + h;
            }
        }
        return 3;
    case 7:
        if (!midPoint)
            e = {x, x + 2 * n * a + a, x + n * a, x + n * a + a};
        else
            e = {x - (n + 0.5) * a, x + (n + 0.5) * a, x - a / 2, x + a / 2};
        return 3;
    default: { // 11: m, then x and z of each electrode
        int m = static_cast<int>(std::lround(v[0]));
        m = std::clamp(m, 0, 4);
        auto xOf = [&](int k) { return static_cast<size_t>(1 + 2 * k) < v.size() ? v[static_cast<size_t>(1 + 2 * k)] : NoValue; };
        if (m == 4)
            e = {xOf(0), xOf(1), xOf(2), xOf(3)};
        else if (m == 3)
            e.c1 = xOf(0), e.p1 = xOf(1), e.p2 = xOf(2);
        else if (m == 2)
            e.c1 = xOf(0), e.p1 = xOf(1);
        return static_cast<size_t>(2 * m + 1);
    }
    }
}

} // namespace

std::optional<Res2dInvTranslation> translateRes2dInv(std::string_view text)
{
    Res2dInvTranslation out;
    Lines in(text);
    in.next(); // title
    in.nextNonEmpty(); // unit spacing: every data line carries its own
    const int type = wholeNumber(in.nextNonEmpty(), -1);
    out.arrayType = type;
    if (!((type >= 1 && type <= 7) || type == 11))
        return std::nullopt;
    bool resistance = false;
    if (type == 11) {
        in.nextNonEmpty(); // sub-array type
        in.nextNonEmpty(); // text
        resistance = wholeNumber(in.nextNonEmpty(), 0) == 1;
    }
    int count = 0;
    {
        std::string_view line = in.nextNonEmpty();
        std::string lower = lower1251(line);
        if (type == 2 && (lower.find("remote") != std::string::npos || lower.find("p2") != std::string::npos ||
                          lower.find("c2") != std::string::npos)) {
            while (!in.atEnd()) {
                std::vector<double> v = SplitNumbers(in.next());
                if (v.size() == 1) {
                    count = static_cast<int>(std::lround(std::clamp(v[0], 0.0, 1e9)));
                    break;
                }
            }
        } else {
            count = std::max(0, wholeNumber(line, 0));
        }
    }
    const bool midPoint = wholeNumber(in.nextNonEmpty(), 0) != 0;
    int ipFlag = wholeNumber(in.nextNonEmpty(), 0);
    IpKind kind = IpKind::None;
    std::string unit;
    double t0 = 0, t1 = 0;
    int windows = 0;
    if (ipFlag != 0) {
        std::string kindLine = lower1251(in.nextNonEmpty());
        for (auto [word, k] : {std::pair{"percent", IpKind::FrequencyEffect}, std::pair{"effect", IpKind::FrequencyEffect},
                               std::pair{"metal", IpKind::MetalFactor}, std::pair{"factor", IpKind::MetalFactor},
                               std::pair{"charg", IpKind::Chargeability}, std::pair{"phase", IpKind::Phase}})
            if (kindLine.find(word) != std::string::npos)
                kind = k;
        unit = lower1251(in.nextNonEmpty());
        std::string timing(in.nextNonEmpty());
        if (auto comma = timing.find(','); comma != std::string::npos)
            timing[comma] = ' ';
        std::vector<double> t = SplitNumbers(timing);
        t0 = t.size() > 0 ? t[0] : 0;
        t1 = t.size() > 1 ? t[1] : 0;
        if (ipFlag == 11 && t.size() > 4) {
            windows = std::min<int>(static_cast<int>(t.size()) - 4, 15);
            if (windows >= 2) {
                double T = t1;
                for (int k = 1; k <= windows; ++k) {
                    double w = t[static_cast<size_t>(k + 1)];
                    out.ipWindows.push_back({w, T + w / 2});
                    T += w;
                }
            }
        }
        if (kind == IpKind::None)
            ipFlag = 0;
    }
    if (ipFlag != 11 || windows < 2)
        windows = 0;
    // Error estimates shift every later value of a data line by one.
    bool errors = false;
    if (lower1251(in.peekNonEmpty()).find("error estimate") != std::string::npos) {
        errors = true;
        in.nextNonEmpty();
        in.nextNonEmpty();
        in.nextNonEmpty();
    }

    auto toPercent = [&](double v, double measured) {
        if (isNoValue(v))
            return v;
        switch (kind) {
        case IpKind::FrequencyEffect:
            return v;
        case IpKind::Chargeability:
            // Per mille is mV/V under another name.
            if (unit.find("mv/v") != std::string::npos || unit.find("promille") != std::string::npos)
                return v / 10;
            if (unit.find("msec") != std::string::npos)
                return t1 != t0 ? v / std::fabs(t1 - t0) / 10 : NoValue;
            return v;
        case IpKind::Phase:
            return v / 1000 * 180 * 2.5;
        case IpKind::MetalFactor:
            return (resistance || isNoValue(measured)) ? NoValue : v * measured / (2 * M_PI * 100000);
        default:
            return v;
        }
    };

    std::string header = resistance ? "c1 c2 p1 p2 res " : "c1 c2 p1 p2 ro_a ";
    if (ipFlag != 0)
        header += "eta_a ";
    for (int k = 1; k <= windows; ++k)
        header += "ipi" + std::to_string(k) + " ";
    std::string body;
    std::vector<ValuePair> electrodeXZ;
    PairLookup xzLookup(electrodeXZ, 0.01);
    double firstZ = NoValue;
    bool zVaries = false;
    for (int i = 0; i < count && !in.atEnd(); ++i) {
        std::string_view raw = in.nextNonEmpty();
        if (raw.empty())
            break;
        ++out.dataLines;
        std::vector<double> v = SplitNumbers(commasToBlanks(raw));
        if (v.size() < 3)
            continue;
        Electrodes e;
        size_t valueAt = positions(type, midPoint, v, e);
        if (type == 11) {
            int m = std::clamp(static_cast<int>(std::lround(v[0])), 0, 4);
            for (int k = 0; k < m; ++k) {
                size_t xi = static_cast<size_t>(1 + 2 * k);
                if (xi + 1 < v.size()) {
                    xzLookup.findOrAdd({v[xi], v[xi + 1]});
                    if (isNoValue(firstZ))
                        firstZ = v[xi + 1];
                    else if (v[xi + 1] != firstZ)
                        zVaries = true;
                }
            }
        }
        auto at = [&](size_t k) { return k < v.size() ? v[k] : NoValue; };
        const double measured = at(valueAt);
        const size_t ipAt = valueAt + (errors ? 2 : 1);
        for (double x : {e.c1, e.c2, e.p1, e.p2})
            body += ScientificNumber(round01(x)) + " ";
        body += ScientificNumber(measured) + " ";
        if (ipFlag != 0)
            body += ScientificNumber(toPercent(at(ipAt), measured));
        for (int k = 0; k < windows && k < 16; ++k)
            body += " " + ScientificNumber(toPercent(at(ipAt + static_cast<size_t>(k)), measured));
        body += "\r\n";
    }

    // Topography.
    std::vector<ValuePair> topo;
    std::string_view flagLine = in.nextNonEmpty();
    int flag = flagLine.empty() ? 0 : wholeNumber(flagLine, 0);
    if (flag == 1 || flag == 2) {
        int points = std::max(0, wholeNumber(in.nextNonEmpty(), 0));
        for (int k = 0; k < points && !in.atEnd(); ++k) {
            std::vector<double> p = SplitNumbers(commasToBlanks(in.nextNonEmpty()));
            if (p.size() >= 2)
                topo.push_back({p[0], p[1]});
        }
    } else if (type == 11 && zVaries) {
        topo = electrodeXZ;
    }
    if (topo.size() >= 2) {
        body += "topo^\r\n";
        for (const ValuePair& p : topo)
            body += ScientificNumber(p.first) + " " + ScientificNumber(p.second) + "\r\n";
    }
    out.columnText = header + "\r\n" + body;
    return out;
}

std::optional<Document> parseRes2dInv(std::string_view text, const ColumnTextContext& context)
{
    std::optional<Res2dInvTranslation> t = translateRes2dInv(text);
    if (!t)
        return std::nullopt;
    ColumnTextContext c = context;
    if (!t->ipWindows.empty())
        c.ipWindows = t->ipWindows;
    return parseColumnText(t->columnText, c, false);
}

std::optional<Document> ReadRes2dInvFile(const std::string& path, const ColumnTextContext& context)
{
    return parseRes2dInv(fileTextToCp1251(readFileBytes(path)), context);
}

} // namespace tesk

namespace tesk {

std::string res2dInvExport(const Document& doc)
{
    const auto& rows = doc.measurements;
    const auto measured = [](const MeasurementRow& r) { return hasValue(r[col::ObservedUI]); };
    const bool ip = std::any_of(rows.begin(), rows.end(),
                                [](const MeasurementRow& r) { return hasValue(r[col::Chargeability]); });
    auto compact = [](double v) { return CompactNumber(v, 2, true); };

    std::string out = "Imported from TeskProtocol\r\n" + doc.spacing + "\r\n11\r\n15\r\n"
                      "Type of measurement (0=app. resistivity,1=resistance)\r\n1\r\n" +
                      std::to_string(std::count_if(rows.begin(), rows.end(), measured)) + "\r\n1\r\n";
    out += ip ? "1\r\nChargeability\r\nmV/V\r\n0.0,1.0\r\n" : "0\r\n";

    for (const MeasurementRow& r : rows) {
        if (!measured(r))
            continue;
        std::string electrodes;
        int n = 0;
        for (int c : {col::A, col::B, col::M, col::N}) {
            int e = r.electrode(c);
            if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
                continue;
            const elecrec& el = doc.cableSet[static_cast<size_t>(e)];
            electrodes += " " + compact(el.x) + " " + compact(el.elev) + " ";
            ++n;
        }
        out += std::to_string(n) + electrodes + " " + compact(r[col::ObservedUI]);
        if (ip && hasValue(r[col::Chargeability]))
            out += " " + compact(10 * r[col::Chargeability]);
        out += "\r\n";
    }
    for (int k = 0; k < 5; ++k)
        out += "0\r\n";
    return out;
}

std::string exportRes2dInv(const Document& doc, const std::string& path)
{
    std::filesystem::path p(path);
    p.replace_extension(".dat");
    writeFileAtomically(p.string(), res2dInvExport(doc));
    return p.string();
}

} // namespace tesk

namespace tesk {

namespace {

// Title, unit spacing, then the array-type code alone on its line.
bool looksLikeRes2dInv(std::string_view head)
{
    std::vector<std::string_view> lines = splitLines(head);
    if (lines.size() < 4)
        return false;
    std::vector<std::string> spacing = SplitWords(lines[1]);
    std::vector<std::string> type = SplitWords(lines[2]);
    if (spacing.size() != 1 || type.size() != 1 || isNoValue(ParseNumber(spacing[0])))
        return false;
    double t = ParseNumber(type[0]);
    return hasValue(t) && t == std::floor(t) && t >= 1 && t <= 15;
}

} // namespace

Format res2dInvFormat()
{
    Format f;
    f.name = "res2dinv";
    f.longName = "File Res2dInv";
    f.extensions = {".dat"};
    f.identify = looksLikeRes2dInv;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        const std::string text = fileTextToCp1251(bytes);
        std::optional<Document> doc = parseRes2dInv(text, context.live);
        if (!doc) {
            std::vector<std::string_view> lines = splitLines(text);
            std::string type = lines.size() > 2 ? std::string(lines[2]) : std::string();
            throw FormatError(context.path, 3, "unsupported Res2dInv array type \"" + type + "\"");
        }
        return ReadResult{std::move(*doc), {}};
    };
    f.targetPath = [](const Document&, const std::string& chosen) {
        return std::filesystem::path(chosen).replace_extension(".dat").string();
    };
    f.write = [](const Document& doc, const WriteOptions&, std::string_view) { return res2dInvExport(doc); };
    return f;
}

} // namespace tesk

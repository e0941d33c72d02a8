// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Res2dInv.h"

#include "core/cableset/CableSet.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/Geometry.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/InputText.h"
#include "core/numeric/Lookup.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace tesk {

namespace {

using IpKind = Res2dInvHeader::Ip;

// The next line that is not blank; empty at the end of the file.
std::string_view nextNonEmpty(TextLines& in)
{
    while (!in.atEnd()) {
        std::string_view l = in.next();
        if (l.find_first_not_of(" \t") != std::string_view::npos)
            return l;
    }
    return {};
}

std::string_view peekNonEmpty(TextLines in) { return nextNonEmpty(in); }

// Runs a parse whose errors carry no path (the header readers know none) and
// gives them the file's.
template <typename F> auto withPath(const std::string& path, F&& parse)
{
    try {
        return parse();
    } catch (const FormatError& e) {
        if (!e.path().empty())
            throw;
        throw FormatError(path, e.line(), e.reason());
    }
}

std::string commasToBlanks(std::string_view line)
{
    std::string s(line);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

double firstNumber(std::string_view line)
{
    double v = NoValue;
    return SplitNumbersInto(commasToBlanks(line), &v, 1) > 0 ? v : NoValue;
}

int wholeNumber(std::string_view line, int fallback)
{
    double v = firstNumber(line);
    if (isNoValue(v) || !std::isfinite(v) || std::fabs(v) > 2e9)
        return fallback;
    return static_cast<int>(std::lround(v));
}

// A computed value as the translated text gives it back (ScientificNumber):
// 15 significant digits, -0 as 0, NoValue for what is not finite.
double throughText(double v)
{
    if (!std::isfinite(v))
        return NoValue;
    char buf[40];
    const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
    return ParseNumber(std::string_view(buf, static_cast<size_t>(end - buf))) + 0.0;
}

// Numbers of a data line split at blanks and commas, kept as read (-0 as 0);
// unparsable tokens are dropped. Only the first kCapacity are kept.
struct NumberLine {
    static constexpr size_t kCapacity = 64;
    double v[kCapacity];
    size_t n = 0;
    double at(size_t k) const { return k < n && k < kCapacity ? v[k] : NoValue; }
};

void readNumbers(std::string_view line, NumberLine& out)
{
    out.n = 0;
    size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; };
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !separator(line[i]))
            ++i;
        if (start == i)
            break;
        std::string_view token = line.substr(start, i - start);
        double v = 0.0;
        if (!TryParseNumber(token, v))
            continue;
        if (out.n < NumberLine::kCapacity)
            out.v[out.n] = v + 0.0;
        ++out.n;
    }
}

} // namespace

namespace {

struct Electrodes {
    double c1 = NoValue, c2 = NoValue, p1 = NoValue, p2 = NoValue;
};

// Positions of a general-array line (m, then x and z of each electrode);
// returns the index of the measured value.
size_t generalArrayPositions(const NumberLine& v, Electrodes& e)
{
    const int m = clampedInt(v.at(0), 0, 4, 0);
    auto xOf = [&](int k) { return v.at(static_cast<size_t>(1 + 2 * k)); };
    if (m == 4)
        e = {xOf(0), xOf(1), xOf(2), xOf(3)};
    else if (m == 3)
        e.c1 = xOf(0), e.p1 = xOf(1), e.p2 = xOf(2);
    else if (m == 2)
        e.c1 = xOf(0), e.p1 = xOf(1);
    return static_cast<size_t>(2 * m + 1);
}

// Positions of one data line; returns the index of the measured value.
size_t positions(int type, bool midPoint, const NumberLine& v, Electrodes& e)
{
    const double x = v.at(0), a = v.at(1), n = v.at(2);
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
    default:
        return generalArrayPositions(v, e);
    }
}

// An electrode x rounded to 0.01 m, as the translated text gives it back.
double round01(double x)
{
    if (isNoValue(x))
        return x;
    const double hundredths = std::round(x * 100);
    // Fewer than 16 digits: the 15-digit text holds the quotient exactly.
    return std::fabs(hundredths) < 1e15 ? hundredths / 100 + 0.0 : throughText(hundredths / 100);
}

// A data line holds x, spacing and value at least: "0 1 5" and its line end.
constexpr size_t kDataLineBytes = 6;

// A count as the file gives it: negative, fractional or more lines than the
// rest of the file could hold (each line at least lineBytes) is damage,
// refused with the line. The path is filled in by the caller.
int checkedCount(double v, std::string_view line, const TextLines& in, size_t lineBytes)
{
    const int at = static_cast<int>(std::min<size_t>(in.linesRead(), INT_MAX));
    if (!std::isfinite(v) || isNoValue(v) || v != std::floor(v))
        throw FormatError({}, at, "data count " + quoteInput(line) + " is not a whole number");
    if (v < 0)
        throw FormatError({}, at, "data count " + quoteInput(line) + " is negative");
    if (v > static_cast<double>(in.remainingBytes() / lineBytes) + 1 || v > INT_MAX)
        throw FormatError({}, at, "data count " + quoteInput(line) + " is more than the file holds");
    return static_cast<int>(v);
}

// x, y and z of a remote electrode's line; nullopt when it does not hold three numbers.
std::optional<std::array<double, 3>> remotePosition(std::string_view line)
{
    double v[4];
    if (SplitNumbersInto(commasToBlanks(line), v, 4) != 3)
        return std::nullopt;
    return std::array<double, 3>{v[0] + 0.0, v[1] + 0.0, v[2] + 0.0};
}

// The data-line count; a pole array naming its remote electrodes puts it on the
// first later line that holds a single number, after the electrodes' positions
// and the kind of geometric factor.
int dataCount(TextLines& in, Res2dInvHeader& h)
{
    std::string_view line = nextNonEmpty(in);
    const std::string lower = lower1251(line);
    if ((h.arrayType == 2 || h.arrayType == 6) &&
        (lower.find("remote") != std::string::npos || lower.find("p2") != std::string::npos ||
         lower.find("c2") != std::string::npos)) {
        std::optional<std::array<double, 3>> c2, p2, *named = nullptr;
        bool exact = false;
        while (!in.atEnd()) {
            const std::string_view next = in.next();
            const std::string l = lower1251(next);
            double v[2];
            if (SplitNumbersInto(next, v, 2) == 1) {
                if (exact) {
                    h.remoteC2 = c2;
                    h.remoteP2 = p2;
                }
                return checkedCount(v[0], next, in, kDataLineBytes);
            }
            if (l.find("c2") != std::string::npos)
                named = &c2;
            else if (l.find("p2") != std::string::npos)
                named = &p2;
            else if (l.find("exact") != std::string::npos)
                exact = true;
            else if (named && !*named)
                *named = remotePosition(next);
        }
        return 0;
    }
    return checkedCount(firstNumber(line), line, in, kDataLineBytes);
}

// The IP kind, unit and timing lines.
void readIpLines(TextLines& in, Res2dInvHeader& h)
{
    std::string kindLine = lower1251(nextNonEmpty(in));
    for (auto [word, k] : {std::pair{"percent", IpKind::FrequencyEffect}, std::pair{"effect", IpKind::FrequencyEffect},
                           std::pair{"metal", IpKind::MetalFactor}, std::pair{"factor", IpKind::MetalFactor},
                           std::pair{"charg", IpKind::Chargeability}, std::pair{"phase", IpKind::Phase}})
        if (kindLine.find(word) != std::string::npos)
            h.ip = k;
    h.unit = lower1251(nextNonEmpty(in));
    std::string timing(nextNonEmpty(in));
    if (auto comma = timing.find(','); comma != std::string::npos)
        timing[comma] = ' ';
    std::vector<double> t = SplitNumbers(timing);
    h.t0 = t.size() > 0 ? t[0] : 0;
    h.t1 = t.size() > 1 ? t[1] : 0;
    if (h.ipFlag == 11 && t.size() > 4) {
        h.statedWindows = static_cast<int>(t.size()) - 4;
        h.windows = std::min<int>(h.statedWindows, kRowIpWindows);
        if (h.windows >= 2) {
            double T = h.t1;
            for (int k = 1; k <= h.windows; ++k) {
                double w = t[static_cast<size_t>(k + 1)];
                h.ipWindows.push_back({w, T + w / 2});
                T += w;
            }
        }
    }
    if (h.ip == IpKind::None)
        h.ipFlag = 0;
}

// The column-text header naming the translation's columns.
std::string columnNames(const Res2dInvHeader& h)
{
    std::string names = h.resistance ? "c1 c2 p1 p2 res " : "c1 c2 p1 p2 ro_a ";
    if (h.ipFlag != 0)
        names += "eta_a ";
    for (int k = 1; k <= h.windows; ++k)
        names += "ipi" + std::to_string(k) + " ";
    if (h.errors)
        names += h.ipFlag != 0 && h.windows == 0 ? "err% iperr% " : "err% ";
    if (h.remoteC2 || h.remoteP2)
        names += "c2y c2z p2y p2z ";
    return names;
}

// Whether the IP values go into percent unchanged.
bool ipUnchanged(const Res2dInvHeader& h)
{
    if (h.ip == IpKind::MetalFactor || h.ip == IpKind::Phase)
        return false;
    return h.ip != IpKind::Chargeability || (h.unit.find("mv/v") == std::string::npos &&
                                             h.unit.find("promille") == std::string::npos &&
                                             h.unit.find("msec") == std::string::npos);
}

} // namespace

Res2dInvData::Res2dInvData(const Res2dInvHeader& h, const std::string& names)
    : header(h), columnHeader(names), columns(mapColumnHeader(lower1251(names)))
{
}

Res2dInvHeader readRes2dInvHeader(TextLines& in)
{
    Res2dInvHeader h;
    in.next(); // title
    nextNonEmpty(in); // unit spacing: every data line carries its own
    h.arrayType = wholeNumber(nextNonEmpty(in), -1);
    if (!((h.arrayType >= 1 && h.arrayType <= 7) || h.arrayType == 11))
        return h;
    if (h.arrayType == 11) {
        nextNonEmpty(in); // sub-array type
        nextNonEmpty(in); // text
        h.resistance = wholeNumber(nextNonEmpty(in), 0) == 1;
    }
    h.count = dataCount(in, h);
    h.midPoint = wholeNumber(nextNonEmpty(in), 0) != 0;
    h.ipFlag = wholeNumber(nextNonEmpty(in), 0);
    if (h.ipFlag != 0)
        readIpLines(in, h);
    if (h.ipFlag != 11 || h.windows < 2)
        h.windows = 0;
    // Error estimates shift every later value of a data line by one.
    if (lower1251(peekNonEmpty(in)).find("error estimate") != std::string::npos) {
        h.errors = true;
        nextNonEmpty(in);
        nextNonEmpty(in); // "Type of error estimate (0=same unit as data)"
        h.relativeErrors = wholeNumber(nextNonEmpty(in), 0) == 1;
    }
    return h;
}

double res2dInvIpPercent(const Res2dInvHeader& h, double v, double measured)
{
    if (isNoValue(v))
        return v;
    switch (h.ip) {
    case IpKind::FrequencyEffect:
        return v;
    case IpKind::Chargeability:
        // Per mille is mV/V under another name.
        if (h.unit.find("mv/v") != std::string::npos || h.unit.find("promille") != std::string::npos)
            return v / 10;
        if (h.unit.find("msec") != std::string::npos)
            return h.t1 != h.t0 ? v / std::fabs(h.t1 - h.t0) / 10 : NoValue;
        return v;
    case IpKind::Phase:
        return v / 1000 * 180 * 2.5;
    case IpKind::MetalFactor:
        return (h.resistance || isNoValue(measured)) ? NoValue : v * measured / (2 * M_PI * 100000);
    default:
        return v;
    }
}

namespace {

// Distinct general-array electrode positions (x, z) as read, first match within
// 0.01; exact repeats are answered from a hash map.
class ElectrodePositions {
public:
    explicit ElectrodePositions(std::vector<ValuePair>& list) : m_lookup(list, 0.01) {}
    void add(double x, double z)
    {
        if (m_seen.emplace(std::pair{x + 0.0, z + 0.0}, 0).second)
            m_lookup.findOrAdd({x, z});
    }

private:
    struct Hash {
        size_t operator()(const std::pair<double, double>& p) const
        {
            return std::hash<double>{}(p.first) * 0x9E3779B97F4A7C15ull ^ std::hash<double>{}(p.second);
        }
    };
    PairLookup m_lookup;
    std::unordered_map<std::pair<double, double>, int, Hash> m_seen;
};

// The general array's electrodes of a line: positions, and whether z varies.
void noteElectrodes(const NumberLine& v, ElectrodePositions& positions, Res2dInvData& data)
{
    const int m = clampedInt(v.v[0], 0, 4, 0);
    for (int k = 0; k < m; ++k) {
        const size_t xi = static_cast<size_t>(1 + 2 * k);
        if (xi + 1 >= v.n)
            continue;
        const double z = v.v[xi + 1];
        positions.add(v.v[xi], z);
        if (isNoValue(data.firstZ))
            data.firstZ = z;
        else if (z != data.firstZ)
            data.zVaries = true;
    }
}

} // namespace

namespace {

// An error estimate as the relative error of the value, in percent.
double relativeError(const Res2dInvHeader& h, double error, double value)
{
    if (isNoValue(error))
        return NoValue;
    if (h.relativeErrors)
        return throughText(error * 100);
    return hasValue(value) && value != 0 ? throughText(std::fabs(error / value) * 100) : NoValue;
}

} // namespace

void readRes2dInvDataLines(TextLines& in, Res2dInvData& data)
{
    ElectrodePositions positionsRead(data.electrodeXZ);
    const Res2dInvHeader& h = data.header;
    RawRows& rows = data.columns.rows;
    const bool unchanged = ipUnchanged(h);
    const int valueColumn = h.resistance ? rawcol::Res : rawcol::RoA;
    // A data line takes at least six bytes, so a damaged count reserves no more than the text could hold.
    rows.reserve(std::min(static_cast<size_t>(h.count), in.remainingBytes() / 6));
    NumberLine v;
    for (int i = 0; i < h.count && !in.atEnd(); ++i) {
        std::string_view line = nextNonEmpty(in);
        if (line.empty())
            break;
        ++data.dataLines;
        readNumbers(line, v);
        if (v.n < 3)
            continue;
        Electrodes e;
        const size_t valueAt = positions(h.arrayType, h.midPoint, v, e);
        if (h.arrayType == 11)
            noteElectrodes(v, positionsRead, data);
        const double measured = v.at(valueAt);
        rows.addRow();
        rows.set(rawcol::C1x, round01(e.c1));
        rows.set(rawcol::C2x, round01(e.c2));
        rows.set(rawcol::P1x, round01(e.p1));
        rows.set(rawcol::P2x, round01(e.p2));
        // A pole array's remote electrodes where its factor counts them.
        for (auto [remote, x] : {std::pair{&h.remoteC2, rawcol::C2x}, std::pair{&h.remoteP2, rawcol::P2x}})
            if (*remote && isNoValue(rows.at(rows.size() - 1, x)))
                for (int c = 0; c < 3; ++c)
                    rows.set(x + c, (**remote)[static_cast<size_t>(c)]);
        rows.completeCoordinates();
        rows.set(valueColumn, measured);
        const size_t ipAt = valueAt + (h.errors ? 2 : 1);
        auto percent = [&](size_t k) {
            const double p = res2dInvIpPercent(h, v.at(k), measured);
            return unchanged ? p : throughText(p);
        };
        if (h.errors)
            rows.set(rawcol::Error, relativeError(h, v.at(valueAt + 1), measured));
        if (h.ipFlag != 0)
            rows.set(rawcol::Eta, percent(ipAt));
        if (h.errors && h.ipFlag != 0 && h.windows == 0)
            rows.set(rawcol::IpError, percent(ipAt + 1));
        for (int k = 0; k < h.windows && k < kRowIpWindows; ++k)
            rows.set(rawcol::ipWindow(k + 1), percent(ipAt + static_cast<size_t>(k)));
    }
}

void readRes2dInvTopography(TextLines& in, Res2dInvData& data)
{
    RawColumnText& raw = data.columns;
    std::string_view flagLine = nextNonEmpty(in);
    int flag = flagLine.empty() ? 0 : wholeNumber(flagLine, 0);
    std::vector<double> xs, zs;
    if (flag == 1 || flag == 2) {
        const std::string_view countLine = nextNonEmpty(in);
        // A point line holds x and z: "0 0" and its line end at least.
        const int points = checkedCount(firstNumber(countLine), countLine, in, 4);
        NumberLine p;
        for (int k = 0; k < points && !in.atEnd(); ++k) {
            readNumbers(nextNonEmpty(in), p);
            if (p.n >= 2) {
                xs.push_back(p.v[0]);
                zs.push_back(p.v[1]);
            }
        }
    } else if (data.header.arrayType == 11 && data.zVaries) {
        for (const auto& [x, z] : data.electrodeXZ) {
            xs.push_back(x);
            zs.push_back(z);
        }
    }
    if (xs.size() >= 2) {
        // Interpolation walks the points by increasing x, whatever order the file met them in.
        std::vector<size_t> order(xs.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xs[a] < xs[b]; });
        std::vector<double> sx(xs.size()), sz(zs.size());
        for (size_t k = 0; k < order.size(); ++k)
            sx[k] = xs[order[k]], sz[k] = zs[order[k]];
        xs = std::move(sx);
        zs = std::move(sz);
        raw.topoX = std::move(xs);
        raw.topoZ = std::move(zs);
    }
}

std::optional<Res2dInvData> readRes2dInv(std::string_view text)
{
    TextLines in(text);
    const Res2dInvHeader header = readRes2dInvHeader(in);
    const int type = header.arrayType;
    if (!((type >= 1 && type <= 7) || type == 11))
        return std::nullopt;
    Res2dInvData data(header, columnNames(header));
    for (const auto& remote : {header.remoteC2, header.remoteP2})
        if (remote)
            data.columns.remote.push_back(*remote);
    readRes2dInvDataLines(in, data);
    readRes2dInvTopography(in, data);
    return data;
}

std::string res2dInvColumnText(const Res2dInvData& data)
{
    const RawRows& rows = data.columns.rows;
    const Res2dInvHeader& h = data.header;
    std::string out = data.columnHeader + "\r\n";
    out.reserve(rows.size() * 24 * (5 + static_cast<size_t>(h.windows) + (h.ipFlag != 0)));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c : {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x})
            out += ScientificNumber(rows.at(r, c)) + " ";
        out += ScientificNumber(rows.at(r, h.resistance ? rawcol::Res : rawcol::RoA)) + " ";
        if (h.ipFlag != 0)
            out += ScientificNumber(rows.at(r, rawcol::Eta));
        for (int k = 0; k < h.windows && k < kRowIpWindows; ++k)
            out += " " + ScientificNumber(rows.at(r, rawcol::ipWindow(k + 1)));
        if (h.errors)
            out += " " + ScientificNumber(rows.at(r, rawcol::Error));
        if (h.errors && h.ipFlag != 0 && h.windows == 0)
            out += " " + ScientificNumber(rows.at(r, rawcol::IpError));
        if (h.remoteC2 || h.remoteP2)
            for (int c : {rawcol::C2y, rawcol::C2z, rawcol::P2y, rawcol::P2z})
                out += " " + ScientificNumber(rows.at(r, c));
        out += "\r\n";
    }
    const RawColumnText& raw = data.columns;
    if (raw.topoX.size() >= 2) {
        out += "topo^\r\n";
        for (size_t k = 0; k < raw.topoX.size(); ++k)
            out += ScientificNumber(raw.topoX[k]) + " " + ScientificNumber(raw.topoZ[k]) + "\r\n";
    }
    return out;
}

std::optional<Res2dInvTranslation> translateRes2dInv(std::string_view text)
{
    std::optional<Res2dInvData> data = readRes2dInv(text);
    if (!data)
        return std::nullopt;
    Res2dInvTranslation out;
    out.arrayType = data->header.arrayType;
    out.columnText = res2dInvColumnText(*data);
    out.ipWindows = data->header.ipWindows;
    out.dataLines = data->dataLines;
    return out;
}

std::optional<Document> parseRes2dInv(std::string_view text, const ColumnTextContext& context)
{
    std::optional<Res2dInvData> data = readRes2dInv(text);
    if (!data)
        return std::nullopt;
    ColumnTextContext c = context;
    if (!data->header.ipWindows.empty())
        c.ipWindows = data->header.ipWindows;
    return documentFromRawColumnText(data->columns, c, false);
}

std::optional<Document> ReadRes2dInvFile(const std::string& path, const ColumnTextContext& context)
{
    const std::string text = fileTextToCp1251(readFileBytes(path));
    return withPath(path, [&] { return parseRes2dInv(text, context); });
}

} // namespace tesk

namespace tesk {

namespace {

// Chargeability in mV/V that the reader, dividing by 10, turns back into
// exactly percent: 10 times it, or a neighbouring double when that one does.
double perMille(double percent)
{
    const double v = 10 * percent;
    for (double candidate : {v, std::nextafter(v, HUGE_VAL), std::nextafter(v, -HUGE_VAL)})
        if (candidate / 10 == percent)
            return candidate;
    return v;
}

// IP windows the file carries: those of the document whose columns some row fills.
int res2dInvWindowCount(const Document& doc)
{
    int last = 0;
    const int windows = std::min<int>(static_cast<int>(doc.ipWindows.size()), kRowIpWindows);
    for (const MeasurementRow& r : doc.measurements)
        for (int k = windows; k > last; --k)
            if (hasValue(r[col::ipWindow(k)])) {
                last = k;
                break;
            }
    return last;
}

// A Wenner alpha row: M and N split AB in three equal parts.
bool isWennerAlpha(const Document& doc, const MeasurementRow& r)
{
    const double ab = electrodeDistance(doc, r.electrode(col::A), r.electrode(col::B));
    const double mn = electrodeDistance(doc, r.electrode(col::M), r.electrode(col::N));
    return hasValue(ab) && hasValue(mn) && std::fabs(ab - 3 * mn) <= 1e-6 * ab;
}

// A row's relative error in percent: the one the file stated, else the weight's.
double rowRelativeError(const MeasurementRow& r)
{
    if (hasValue(r[col::DataError]))
        return r[col::DataError];
    return hasValue(r[col::Weight]) ? (1 - r[col::Weight]) * 100 : 0.0;
}

// The fraction the reader of relative errors turns back into exactly this percentage.
double res2dInvRelativeErrorText(double percent)
{
    const double v = percent / 100;
    for (double candidate : {v, std::nextafter(v, HUGE_VAL), std::nextafter(v, -HUGE_VAL)})
        if (throughText(candidate * 100) == percent)
            return candidate;
    return v;
}

} // namespace

int res2dInvSubArray(const Document& doc)
{
    // Res2dInv's codes: 1 Wenner, 2 pole-pole, 3 dipole-dipole, 6 pole-dipole,
    // 7 Wenner-Schlumberger, 15 gradient, 0 mixed or other.
    int code = -1;
    for (const MeasurementRow& r : doc.measurements) {
        if (isNoValue(r[col::ObservedUI]))
            continue;
        int c = 0;
        switch (static_cast<int>(std::isfinite(r[col::Family]) ? std::lround(r[col::Family]) : -1)) {
        case static_cast<int>(ArrayFamily::AMN):
        case static_cast<int>(ArrayFamily::MNA):
            c = 6;
            break;
        case static_cast<int>(ArrayFamily::ABMN):
        case static_cast<int>(ArrayFamily::MNAB):
            c = 3;
            break;
        case static_cast<int>(ArrayFamily::Wenner):
            c = isWennerAlpha(doc, r) ? 1 : 7;
            break;
        case static_cast<int>(ArrayFamily::Gradient):
            c = 15;
            break;
        case static_cast<int>(ArrayFamily::AM):
        case static_cast<int>(ArrayFamily::MA):
            c = 2;
            break;
        default:
            c = 0;
        }
        if (code >= 0 && c != code)
            return 0;
        code = c;
    }
    return std::max(code, 0);
}

std::string res2dInvExport(const Document& doc)
{
    const auto& rows = doc.measurements;
    const auto measured = [](const MeasurementRow& r) { return hasValue(r[col::ObservedUI]); };
    auto anyMeasured = [&](int c) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const MeasurementRow& r) { return measured(r) && hasValue(r[c]); });
    };
    // A 2-D file has one coordinate along the line: a layout off it is refused, not flattened.
    if (isSurvey3D(doc.surveyType))
        throw FormatError({}, "a 3-D survey cannot be written as 2-D Res2dInv data: export it as column text (.t3d)");
    const elecrec* first = nullptr;
    for (const elecrec& e : doc.cableSet)
        if (!e.ext) {
            if (first && e.y != first->y)
                throw FormatError({}, "the electrodes do not lie on one line (their y differ): export the data as "
                                      "column text (.t3d) for a 3-D inversion");
            first = first ? first : &e;
        }
    const bool ip = anyValue(doc, col::Chargeability);
    const int windows = ip ? res2dInvWindowCount(doc) : 0;
    const bool errors = anyMeasured(col::DataError) || (ip && windows == 0 && anyMeasured(col::IpError));
    auto compact = [](double v) { return CompactNumber(v, 2, true); };
    // The line's horizontal positions, with the elevations beside them.
    const bool sloped = doc.surveyType == SurveyType::Land2D; // a cable laid over the relief
    const std::vector<double> horizontal = sloped ? horizontalPositionsForExport(doc.cableSet) : std::vector<double>{};

    std::string out = "Imported from TeskProtocol\r\n" + doc.spacing + "\r\n11\r\n" +
                      std::to_string(res2dInvSubArray(doc)) +
                      "\r\nType of measurement (0=app. resistivity,1=resistance)\r\n1\r\n" +
                      std::to_string(std::count_if(rows.begin(), rows.end(), measured)) + "\r\n1\r\n";
    if (windows > 0) {
        // Window count, delay, widths, then the end of the last window and a spare 0.
        const IpWindow& w1 = doc.ipWindows.front();
        out += "11\r\nChargeability\r\nmV/V\r\n" + std::to_string(windows) + " " +
               ExactNumber(w1.centre - w1.width / 2, 2, true);
        for (int k = 0; k < windows; ++k)
            out += " " + ExactNumber(doc.ipWindows[static_cast<size_t>(k)].width, 2, true);
        const IpWindow& last = doc.ipWindows[static_cast<size_t>(windows - 1)];
        out += " " + ExactNumber(last.centre + last.width / 2, 2, true) + " 0\r\n";
    } else {
        out += ip ? "1\r\nChargeability\r\nmV/V\r\n0.0,1.0\r\n" : "0\r\n";
    }
    if (errors)
        out += "Error estimate for data present\r\nType of error estimate (0=same unit as data)\r\n1\r\n";

    for (const MeasurementRow& r : rows) {
        if (!measured(r))
            continue;
        std::string electrodes;
        int n = 0;
        // A lone B or N is written first of its pair, which reverses that pair.
        const bool reversed = (r.electrode(col::A) < 0 && r.electrode(col::B) >= 0) !=
                              (r.electrode(col::M) < 0 && r.electrode(col::N) >= 0);
        for (int c : {col::A, col::B, col::M, col::N}) {
            int e = r.electrode(c);
            if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
                continue;
            const elecrec& el = doc.cableSet[static_cast<size_t>(e)];
            const double x = sloped ? horizontal[static_cast<size_t>(e)] : el.x;
            electrodes += " " + compact(x) + " " + compact(el.elev) + " ";
            ++n;
        }
        // Measured values in a form that reads back exactly.
        out += std::to_string(n) + electrodes + " " + ExactNumber(reversed ? -r[col::ObservedUI] : r[col::ObservedUI], 2, true);
        if (errors)
            out += " " + ExactNumber(res2dInvRelativeErrorText(rowRelativeError(r)), 2, true);
        if (windows > 0) {
            for (int k = 1; k <= windows; ++k) {
                const double w = r[col::ipWindow(k)];
                out += " " + (hasValue(w) ? ExactNumber(perMille(w), 2, true) : std::string("0"));
            }
        } else if (ip && hasValue(r[col::Chargeability])) {
            out += " " + ExactNumber(perMille(r[col::Chargeability]), 2, true);
            if (errors)
                out += " " + ExactNumber(hasValue(r[col::IpError]) ? perMille(r[col::IpError]) : 0.0, 2, true);
        }
        out += "\r\n";
    }
    for (int k = 0; k < 5; ++k)
        out += "0\r\n";
    return out;
}

std::string exportRes2dInv(const Document& doc, const std::string& path)
{
    return saveDocument(res2dInvFormat(), doc, path);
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
        std::string storage;
        const std::string_view text = fileTextView(bytes, storage);
        std::optional<Document> doc = withPath(context.path, [&] { return parseRes2dInv(text, context.live); });
        std::vector<std::string> warnings;
        {
            TextLines lines(text);
            if (const std::string note = windowsLeftOut(readRes2dInvHeader(lines).statedWindows); !note.empty())
                warnings.push_back(note);
        }
        if (!doc) {
            TextLines lines(text);
            lines.next();
            lines.next();
            throw FormatError(context.path, 3, "unsupported Res2dInv array type " + quoteInput(lines.next()));
        }
        return ReadResult{std::move(*doc), std::move(warnings), true};
    };
    f.targetPath = [](const Document&, const std::string& chosen) {
        return std::filesystem::path(chosen).replace_extension(".dat").string();
    };
    f.write = [](const Document& doc, const WriteOptions&, std::string_view) { return res2dInvExport(doc); };
    return f;
}

} // namespace tesk

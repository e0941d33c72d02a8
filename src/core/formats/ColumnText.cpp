// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ColumnText.h"

#include "core/formats/FormatRegistry.h"
#include "core/cableset/Profiles.h"
#include "core/model/Placement.h"
#include "core/model/SwitchingTypes.h"
#include "core/model/Classification.h"
#include "core/model/Geometry.h"
#include "core/model/WindowChargeability.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/Lookup.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tesk {

ColumnMap mapColumnHeader(std::string_view header)
{
    ColumnMap m;
    m.fieldOf.fill(-1);
    struct Named {
        const char* contains;
        const char* equals;
        int raw;
    };
    static const Named kNames[] = {
        {"c1x", "c1", rawcol::C1x},
        {"c1y", nullptr, rawcol::C1y},
        {"c1z", nullptr, rawcol::C1z},
        {"c2x", "c2", rawcol::C2x},
        {"c2y", nullptr, rawcol::C2y},
        {"c2z", nullptr, rawcol::C2z},
        {"p1x", "p1", rawcol::P1x},
        {"p1y", nullptr, rawcol::P1y},
        {"p1z", nullptr, rawcol::P1z},
        {"p2x", "p2", rawcol::P2x},
        {"p2y", nullptr, rawcol::P2y},
        {"p2z", nullptr, rawcol::P2z},
        {"res", nullptr, rawcol::Res},
        {"ro_a", nullptr, rawcol::RoA},
        {"weight", nullptr, rawcol::Weight},
        {"pr", nullptr, rawcol::Profile},
        {"eta", nullptr, rawcol::Eta},
        {"sp", nullptr, rawcol::Sp},
        {"current", nullptr, rawcol::Current},
        // Named whole only: fields that merely contain these are other columns.
        {nullptr, "voltage", rawcol::Voltage},
        {nullptr, "err%", rawcol::Error},
        {nullptr, "iperr%", rawcol::IpError},
        {nullptr, "c1n", rawcol::C1n},
        {nullptr, "c2n", rawcol::C2n},
        {nullptr, "p1n", rawcol::P1n},
        {nullptr, "p2n", rawcol::P2n},
    };
    // Word by word as views: a long header line costs no copies of its words.
    int f = -1;
    ForEachWord(header, [&](std::string_view field) {
        if (f == INT_MAX)
            return;
        ++f;
        for (const Named& n : kNames)
            if ((n.contains && field.find(n.contains) != std::string_view::npos) || (n.equals && field == n.equals))
                m.fieldOf[static_cast<size_t>(n.raw)] = f;
        if (field.find("ipi") != std::string_view::npos && field.size() > 3) {
            double k = ParseNumber(field.substr(3));
            if (hasValue(k) && k == std::floor(k) && k >= 1 && k <= rawcol::IpMaxWindow)
                m.fieldOf[static_cast<size_t>(rawcol::ipWindow(static_cast<int>(k)))] = f;
        }
    });
    m.mapped = static_cast<int>(std::count_if(m.fieldOf.begin(), m.fieldOf.end(), [](int f) { return f >= 0; }));
    return m;
}

namespace {

// The settings a load keeps, copied from a document into a context or back.
template <class From, class To> void copyKeptSettings(const From& from, To& to)
{
    to.switchingType = from.switchingType;
    to.surveyType = from.surveyType;
    to.defaultCurrentIndex = from.defaultCurrentIndex;
    to.spacing = from.spacing;
    to.ipWindows = from.ipWindows;
    to.currentsTable = from.currentsTable;
    to.frequencyTable = from.frequencyTable;
    to.defaultFrequencyIndex = from.defaultFrequencyIndex;
}

} // namespace

ColumnTextContext ColumnTextContext::of(const Document& doc)
{
    ColumnTextContext c;
    copyKeptSettings(doc, c);
    c.cableSet = doc.cableSet;
    return c;
}

double interpolateExtended(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    if (xs.empty())
        return NoValue;
    if (xs.size() == 1)
        return ys[0];
    size_t i = 1;
    while (i + 1 < xs.size() && x > xs[i])
        ++i;
    if (x == xs[i])
        return ys[i];
    double dx = xs[i] - xs[i - 1];
    if (dx == 0)
        return ys[i];
    return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / dx;
}

namespace {

constexpr int kElectrodeX[4] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};

// Case-insensitive (1251) search of an ASCII lower-case word, without a copy.
bool containsLower(std::string_view line, std::string_view word)
{
    if (line.size() < word.size())
        return false;
    for (size_t i = 0; i + word.size() <= line.size(); ++i) {
        // Only 'X' and 'x' lower-case to an ASCII 'x': a cheap first test.
        if ((line[i] | 0x20) != word[0])
            continue;
        size_t k = 0;
        while (k < word.size() && lower1251(line[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

// Large row buffers in 2 MB pages: filling them then costs a few page faults
// instead of one per 4 KB, which dominated loading big files.
void adviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t{1} << 21;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// A polyline through (xs, ys) in the given order. The segment of x ends at the
// first point from the second on with x <= its x (else at the last point); the
// running maximum of the xs finds that point by bisection, in any order.
class Polyline {
public:
    Polyline(const std::vector<double>& xs, const std::vector<double>& ys) : m_xs(xs), m_ys(ys), m_runningMax(xs)
    {
        for (size_t i = 2; i < m_runningMax.size(); ++i)
            m_runningMax[i] = std::max(m_runningMax[i], m_runningMax[i - 1]);
    }
    // interpolateExtended(xs, ys, x).
    double extended(double x) const
    {
        if (m_xs.size() < 2)
            return interpolateExtended(m_xs, m_ys, x);
        const auto first = m_runningMax.begin() + 1, last = m_runningMax.end() - 1;
        const size_t i = static_cast<size_t>(std::lower_bound(first, last, x) - m_runningMax.begin());
        if (x == m_xs[i])
            return m_ys[i]; // a point's own value exactly, not rebuilt from a slope
        double dx = m_xs[i] - m_xs[i - 1];
        if (dx == 0)
            return m_ys[i];
        return m_ys[i - 1] + (m_ys[i] - m_ys[i - 1]) * (x - m_xs[i - 1]) / dx;
    }
    // The end values held beyond the first and last points.
    double held(double x) const
    {
        if (x <= m_xs.front())
            return m_ys.front();
        if (x >= m_xs.back())
            return m_ys.back();
        return extended(x);
    }

private:
    const std::vector<double>& m_xs;
    const std::vector<double>& m_ys;
    std::vector<double> m_runningMax;
};

// The topography block after its "topo" line: points of exactly two numbers up to a "model" line.
void readTopography(TextLines& lines, std::string_view topoLine, RawColumnText& raw)
{
    if (containsLower(topoLine, "w"))
        raw.waterHeader = std::string(topoLine);
    if (topoLine.find('#') != std::string_view::npos && !lines.atEnd())
        raw.topoSubHeader = std::string(lines.next());
    while (!lines.atEnd()) {
        std::string_view point = lines.next();
        if (containsLower(point, "model"))
            break;
        double v[3];
        if (SplitNumbersInto(point, v, 3) == 2) {
            raw.topoX.push_back(v[0]);
            raw.topoZ.push_back(v[1]);
        }
    }
}

} // namespace

RawRows::RawRows(const ColumnMap& map)
{
    m_slot.fill(-1);
    m_xOf.fill(-1);
    for (size_t c = 0; c < m_slot.size(); ++c)
        if (map.fieldOf[c] >= 0)
            m_slot[c] = m_width++;
    for (int x : kElectrodeX)
        m_xOf[static_cast<size_t>(x + 1)] = m_xOf[static_cast<size_t>(x + 2)] = x;
}

void RawRows::reserve(size_t rows)
{
    m_values.reserve(rows * static_cast<size_t>(m_width));
    adviseHugePages(m_values.data(), m_values.capacity() * sizeof(double));
}

void RawRows::addRow()
{
    m_values.resize(m_values.size() + static_cast<size_t>(m_width), NoValue);
    ++m_count;
}

void RawRows::completeCoordinates()
{
    for (int x : kElectrodeX)
        if (hasValue(at(m_count - 1, x)))
            for (int c : {x + 1, x + 2})
                if (holds(c) && isNoValue(at(m_count - 1, c)))
                    set(c, 0);
}

RawColumnText readRawColumnText(std::string_view text)
{
    TextLines lines(text);
    RawColumnText raw(mapColumnHeader(lower1251(lines.next())));
    // Raw columns of each field, so a line is read word by word.
    std::vector<std::pair<int, int>> columnsOfField;
    for (int c = 0; c < rawcol::Count; ++c)
        if (raw.map.fieldOf[static_cast<size_t>(c)] >= 0)
            columnsOfField.push_back({raw.map.fieldOf[static_cast<size_t>(c)], c});
    std::sort(columnsOfField.begin(), columnsOfField.end());
    // Words past the last mapped field are counted, not kept: a long line costs no memory.
    const size_t kept = columnsOfField.empty() ? 0 : static_cast<size_t>(columnsOfField.back().first) + 1;
    raw.rows.reserve(text.size() / 48);
    std::vector<std::string_view> words;
    while (!lines.atEnd()) {
        std::string_view line = lines.next();
        if (containsLower(line, "model"))
            break;
        if (containsLower(line, "topo")) {
            readTopography(lines, line, raw);
            break;
        }
        words.clear();
        size_t count = 0;
        ForEachWord(line, [&](std::string_view w) {
            if (count++ < kept)
                words.push_back(w);
        });
        if (count < static_cast<size_t>(std::max(raw.map.mapped, 0)) || count == 0)
            continue;
        raw.rows.addRow();
        for (auto [field, c] : columnsOfField)
            if (static_cast<size_t>(field) < words.size())
                raw.rows.set(c, ParseNumber(words[static_cast<size_t>(field)]));
        raw.rows.completeCoordinates();
    }
    return raw;
}

namespace {

// An electrode as rows name it: x, y, z and the file's number (NoValue when none).
using ElectrodeKey = std::array<double, 4>;

// Distinct electrodes by exact value, in an open-addressed table: a row asks for
// four electrodes, so this look-up is on the path of every row read.
class PositionIndex {
public:
    // Index of p among the electrodes met so far, adding it when new.
    int findOrAdd(const ElectrodeKey& p, std::vector<ElectrodeKey>& positions)
    {
        if ((positions.size() + 1) * 2 > m_slots.size())
            grow(positions);
        for (size_t i = hashOf(p) & m_mask;; i = (i + 1) & m_mask) {
            const int id = m_slots[i];
            if (id < 0) {
                m_slots[i] = static_cast<int>(positions.size());
                positions.push_back(p);
                return m_slots[i];
            }
            if (positions[static_cast<size_t>(id)] == p)
                return id;
        }
    }

private:
    static size_t hashOf(const ElectrodeKey& p)
    {
        std::uint64_t h = 0;
        for (double v : p) {
            v += 0.0; // -0 hashes as 0, the position it equals
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return static_cast<size_t>(h);
    }

    void grow(const std::vector<ElectrodeKey>& positions)
    {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), -1);
        m_mask = m_slots.size() - 1;
        for (size_t id = 0; id < positions.size(); ++id) {
            size_t i = hashOf(positions[id]) & m_mask;
            while (m_slots[i] >= 0)
                i = (i + 1) & m_mask;
            m_slots[i] = static_cast<int>(id);
        }
    }

    std::vector<int> m_slots;
    size_t m_mask = 0;
};

} // namespace

RawElectrodes electrodesFromRawRows(const RawRows& rows)
{
    RawElectrodes out;
    out.ofRow.resize(rows.size());
    PositionIndex seen;
    std::vector<ElectrodeKey> keys;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < 4; ++k) {
            const int x = kElectrodeX[k];
            int& id = out.ofRow[r][static_cast<size_t>(k)];
            id = -1;
            if (isNoValue(rows.at(r, x)))
                continue;
            id = seen.findOrAdd({rows.at(r, x), rows.at(r, x + 1), rows.at(r, x + 2), rows.at(r, rawcol::takeout(k))},
                                keys);
        }
    // Sorted by z, then y, then x, then number; first-seen order among equals.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto &p = keys[static_cast<size_t>(a)], &q = keys[static_cast<size_t>(b)];
        return std::tie(p[2], p[1], p[0], p[3]) < std::tie(q[2], q[1], q[0], q[3]);
    });
    std::vector<int> rank(order.size());
    out.positions.resize(order.size());
    out.numbers.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
        const ElectrodeKey& key = keys[static_cast<size_t>(order[i])];
        out.positions[i] = {key[0], key[1], key[2]};
        out.numbers[i] = key[3];
    }
    for (auto& ids : out.ofRow)
        for (int& id : ids)
            if (id >= 0)
                id = rank[static_cast<size_t>(id)];
    return out;
}

void cableSetFromElectrodes(Document& doc, const RawElectrodes& electrodes, bool temporaryProtocol)
{
    for (const auto& p : electrodes.positions) {
        elecrec el;
        el.x = el.xHoriz = p[0];
        el.y = p[1];
        el.z = p[2];
        el.zImage = -el.z;
        el.onProfile = 1;
        doc.cableSet.push_back(el);
    }
    // Spacing from the steps between neighbours in sorted order.
    std::vector<double> steps;
    for (size_t e = 1; e < doc.cableSet.size(); ++e)
        steps.push_back(std::hypot(doc.cableSet[e].x - doc.cableSet[e - 1].x, doc.cableSet[e].y - doc.cableSet[e - 1].y));
    double step = steps.empty() ? 0 : steps.size() == 1 ? steps[0] : steps.size() == 2 ? (steps[0] + steps[1]) / 2
                                                                                         : steps[(steps.size() - 1) / 2];
    if (!temporaryProtocol)
        doc.spacing = CompactNumber(std::round(step * 10) / 10, 0, true);

    // Non-cable flags: only single (pole) current electrodes stay non-cable.
    const auto& rows = electrodes.ofRow;
    bool poleSources = std::any_of(rows.begin(), rows.end(), [](const auto& e) { return e[0] < 0 || e[1] < 0; });
    std::uint8_t startExt = (switchingTraits(doc.switchingType).keepsNonCableSources && poleSources) ? 1 : 0;
    for (elecrec& e : doc.cableSet)
        e.ext = startExt;
    for (const auto& e : rows) {
        for (int p : {e[2], e[3]})
            if (p >= 0)
                doc.cableSet[static_cast<size_t>(p)].ext = 0;
        if (e[0] >= 0 && e[1] >= 0)
            doc.cableSet[static_cast<size_t>(e[0])].ext = doc.cableSet[static_cast<size_t>(e[1])].ext = 0;
    }
    int extCount = 0;
    for (const elecrec& e : doc.cableSet)
        extCount += e.ext;
    doc.electrodeCount = static_cast<int>(doc.cableSet.size()) - extCount;
    doc.nonCableSourcesPerSide = extCount / 2;
}

void numberElectrodes(Document& doc, const RawColumnText& raw, const RawElectrodes& electrodes, bool temporaryProtocol)
{
    // The file's own numbers (takeouts) are what sequences must address: they stay.
    auto stated = [&](size_t e) { return e < electrodes.numbers.size() && hasValue(electrodes.numbers[e]); };
    double highest = NoValue;
    for (size_t e = 0; e < doc.cableSet.size(); ++e)
        if (stated(e))
            highest = isNoValue(highest) ? electrodes.numbers[e] : std::max(highest, electrodes.numbers[e]);
    if (temporaryProtocol) {
        double s = ParseNumber(doc.spacing);
        for (elecrec& e : doc.cableSet)
            e.ind = (hasValue(s) && s != 0) ? e.x / s : NoValue;
    } else {
        double next = isNoValue(highest) ? switchingTraits(doc.switchingType).electrodeNumberBase : highest + 1;
        std::vector<double> cableX, cableInd;
        for (size_t i = 0; i < doc.cableSet.size(); ++i)
            if (elecrec& e = doc.cableSet[i]; !e.ext) {
                e.ind = stated(i) ? electrodes.numbers[i] : next++;
                cableX.push_back(e.x);
                cableInd.push_back(e.ind);
            }
        const Polyline cable(cableX, cableInd);
        for (size_t i = 0; i < doc.cableSet.size(); ++i)
            if (elecrec& e = doc.cableSet[i]; e.ext) {
                e.ind = next++;
                if (cableX.size() >= 2 && isNoValue(highest))
                    e.ind = cable.extended(e.x);
            }
    }
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        if (stated(i))
            doc.cableSet[i].ind = electrodes.numbers[i];
    if (raw.topoX.size() >= 2) {
        const Polyline relief(raw.topoX, raw.topoZ);
        for (elecrec& e : doc.cableSet)
            e.elev = relief.held(e.x);
    }
    landReliefCheck(doc);
}

namespace {

// Electrodes A, B, M, N of a raw row's C1, C2, P1, P2: a lone electrode of a pair comes second.
std::array<int, 4> rowElectrodes(const std::array<int, 4>& c)
{
    std::array<int, 4> e = c;
    if (e[1] == -1)
        std::swap(e[0], e[1]);
    if (e[3] == -1)
        std::swap(e[2], e[3]);
    return e;
}

// Stable sort of order within each run of neighbours that sameRun joins.
template <typename Same, typename Key> void sortRuns(std::vector<size_t>& order, Same sameRun, Key key)
{
    size_t b = 0;
    while (b < order.size()) {
        size_t e = b + 1;
        while (e < order.size() && sameRun(order[e - 1], order[e]))
            ++e;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(b), order.begin() + static_cast<std::ptrdiff_t>(e),
                         [&](size_t x, size_t y) { return key(x) < key(y); });
        b = e;
    }
}

// The order the protocol sort's first stages give (A within runs of rows with
// A, then B within equal A), on the pairs it normalises; rows built in it are
// left in place by those stages instead of being moved.
std::vector<size_t> sourceOrder(const std::vector<std::array<int, 4>>& electrodes)
{
    std::vector<size_t> order(electrodes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    auto a = [&](size_t r) { return std::min(electrodes[r][0], electrodes[r][1]); };
    auto b = [&](size_t r) { return std::max(electrodes[r][0], electrodes[r][1]); };
    sortRuns(order, [&](size_t x, size_t y) { return a(x) != -1 && a(y) != -1; }, a);
    sortRuns(order, [&](size_t x, size_t y) { return a(x) == a(y) && b(x) != -1 && b(y) != -1; }, b);
    return order;
}

// Profile of each raw row: distinct numbers ascending, renumbered 0, 1, ...;
// each profile lists its electrodes in order of first use.
std::vector<int> profilesOfRows(Document& doc, const RawColumnText& raw, const std::vector<std::array<int, 4>>& electrodes)
{
    auto numberOf = [&](size_t r) {
        const double p = raw.rows.at(r, rawcol::Profile);
        return hasValue(p) ? p : 0.0;
    };
    std::vector<double> numbers;
    {
        AbsLookup lookup(numbers, 0.00001);
        double previous = NoValue; // a repeated number finds what it found before
        for (size_t r = 0; r < raw.rows.size(); ++r)
            if (const double n = numberOf(r); r == 0 || n != previous) {
                lookup.findOrAdd(n);
                previous = n;
            }
    }
    std::vector<double> sorted = numbers;
    std::stable_sort(sorted.begin(), sorted.end());
    doc.profiles.assign(sorted.size(), apr{});
    // Every row's number lies within the tolerance of some listed number, so this
    // look-up only finds, never adds.
    AbsLookup sortedLookup(sorted, 0.00001);
    std::vector<int> profileOf(raw.rows.size());
    std::unordered_set<std::uint64_t> used;
    std::vector<int> lastProfile(doc.cableSet.size(), -1); // spares the set most look-ups
    int p = -1;
    for (size_t r = 0; r < raw.rows.size(); ++r) {
        if (r == 0 || numberOf(r) != numberOf(r - 1))
            p = sortedLookup.findOrAdd(numberOf(r));
        if (static_cast<size_t>(p) >= doc.profiles.size())
            doc.profiles.resize(static_cast<size_t>(p) + 1);
        profileOf[r] = p;
        for (int e : electrodes[r]) {
            if (e < 0 || lastProfile[static_cast<size_t>(e)] == p)
                continue;
            lastProfile[static_cast<size_t>(e)] = p;
            if (used.insert(static_cast<std::uint64_t>(p) << 32 | static_cast<std::uint32_t>(e)).second)
                doc.profiles[static_cast<size_t>(p)].electrodes.push_back(e);
        }
    }
    return profileOf;
}

} // namespace

std::vector<int> rowWindowColumns(const ColumnMap& map)
{
    std::vector<int> windows;
    for (int k = 1; k <= rawcol::IpMaxWindow && static_cast<int>(windows.size()) < kRowIpWindows; ++k)
        if (map.fieldOf[static_cast<size_t>(rawcol::ipWindow(k))] >= 0)
            windows.push_back(rawcol::ipWindow(k));
    return windows;
}

std::string windowsLeftOut(const ColumnMap& map)
{
    int named = 0;
    for (int k = 1; k <= rawcol::IpMaxWindow; ++k)
        named += map.fieldOf[static_cast<size_t>(rawcol::ipWindow(k))] >= 0;
    return windowsLeftOut(named);
}

std::string windowsLeftOut(int windows)
{
    if (windows <= kRowIpWindows)
        return {};
    return std::to_string(windows - kRowIpWindows) + " IP window(s) beyond the " + std::to_string(kRowIpWindows) +
           " a row holds left out";
}

void rowsAndProfiles(Document& doc, const RawColumnText& raw, const RawElectrodes& electrodes)
{
    const RawRows& rows = raw.rows;
    std::vector<std::array<int, 4>> abmn(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        abmn[r] = rowElectrodes(electrodes.ofRow[r]);
    // A lone electrode moved to the second place of its pair reverses that pair.
    auto reversed = [&](size_t r, int k) { return abmn[r][static_cast<size_t>(k)] != electrodes.ofRow[r][static_cast<size_t>(k)]; };
    auto negated = [](double v, bool reverse) { return reverse && hasValue(v) ? -v : v; };
    const std::vector<int> profileOf = profilesOfRows(doc, raw, abmn);
    const std::vector<int> windows = rowWindowColumns(raw.map);
    const bool errors = rows.holds(rawcol::Error), ipErrors = rows.holds(rawcol::IpError),
               voltages = rows.holds(rawcol::Voltage);

    doc.measurements.reserve(doc.measurements.size() + rows.size());
    adviseHugePages(doc.measurements.data(), doc.measurements.capacity() * sizeof(MeasurementRow));
    const std::vector<size_t> order = sourceOrder(abmn);
    for (size_t i = 0; i < order.size(); ++i) {
        // Rows are read in source order, far from file order: fetch a few ahead.
        if (constexpr size_t ahead = 8; i + ahead < order.size()) {
            const size_t later = order[i + ahead];
            rows.prefetch(later);
            __builtin_prefetch(&abmn[later]);
            __builtin_prefetch(&electrodes.ofRow[later]);
            __builtin_prefetch(&profileOf[later]);
        }
        const size_t r = order[i];
        MeasurementRow& m = doc.measurements.emplace_back();
        m[col::A] = abmn[r][0];
        m[col::B] = abmn[r][1];
        m[col::M] = abmn[r][2];
        m[col::N] = abmn[r][3];
        m[col::Current] = doc.defaultCurrentIndex;
        m[col::AppRes] = rows.at(r, rawcol::RoA);
        m[col::ObservedUI] = negated(rows.at(r, rawcol::Res), reversed(r, 0) != reversed(r, 2));
        m[col::Weight] = rows.at(r, rawcol::Weight);
        if (errors) {
            // An error without a weight of its own weighs as the instruments' quality factors do.
            const double error = rows.at(r, rawcol::Error);
            m[col::DataError] = error;
            if (isNoValue(m[col::Weight]) && hasValue(error))
                m[col::Weight] = std::max(0.0, 1 - std::fabs(error) / 100);
        }
        if (ipErrors)
            m[col::IpError] = rows.at(r, rawcol::IpError);
        if (voltages)
            m[col::Voltage] = negated(rows.at(r, rawcol::Voltage), reversed(r, 0) != reversed(r, 2));
        m[col::Chargeability] = rows.at(r, rawcol::Eta);
        m[col::SP] = negated(rows.at(r, rawcol::Sp), reversed(r, 2));
        m[col::MeasuredCurrent] = rows.at(r, rawcol::Current);
        m[col::Profile] = profileOf[r];
        m[col::Selected] = (isNoValue(m[col::ObservedUI]) && isNoValue(m[col::AppRes])) ? 1 : 0;
        int packed = col::IpFirst;
        for (int c : windows)
            m[packed++] = rows.at(r, c);
    }
    recomputeProfiles(doc);
}

void finishColumnTextRows(Document& doc, const ErrorCriteria& criteria)
{
    if (!doc.ipWindows.empty()) {
        // The chargeability a file states is the instrument's own: the windows
        // give one only to rows that state none.
        const WindowChargeabilityOfRows chargeability(doc);
        for (MeasurementRow& m : doc.measurements)
            if (isNoValue(m[col::Chargeability]) && anyIpWindowValue(m))
                m[col::Chargeability] = chargeability(m);
    }
    // Placement depends on the row alone, and placing a placed row again changes
    // nothing; the sort only moves rows unless it puts a pair into normal order.
    // So a row with a pair out of order gets only what the checks and the sort
    // read (K and the values), and is placed whole once the sort turned it; a
    // plot x that is not a number marks it.
    constexpr double kPlaceAgain = std::numeric_limits<double>::quiet_NaN();
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r) {
        MeasurementRow& m = doc.measurements[static_cast<size_t>(r)];
        if (m[col::A] > m[col::B] || m[col::M] > m[col::N]) {
            PlaceMeasurementValues(doc, r);
            m[col::PlotX] = kPlaceAgain;
        } else {
            PlaceMeasurement(doc, r);
        }
        m[col::Family] = ClassifyArrayFamily(doc, m);
        GetNewIzmer(doc, r, criteria);
    }
    SortProtocol(doc.measurements, doc.cableSet);
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r)
        if (std::isnan(doc.measurements[static_cast<size_t>(r)][col::PlotX]))
            PlaceMeasurement(doc, r);
    classifyMeasurements(doc);
}

namespace {

// A document with the settings a load keeps, before any data.
Document settingsOnly(const ColumnTextContext& context)
{
    Document doc;
    copyKeptSettings(context, doc);
    doc.topoHeader.clear();
    doc.topoSubHeader = "n";
    return doc;
}

} // namespace

Document documentWithKeptSettings(const ColumnTextContext& context) { return settingsOnly(context); }

void markRemoteElectrodes(Document& doc, const RawColumnText& raw)
{
    if (raw.remote.empty())
        return;
    for (elecrec& e : doc.cableSet)
        for (const auto& p : raw.remote)
            if (e.x == p[0] && e.y == p[1] && e.z == p[2])
                e.ext = 1;
    const int ext = static_cast<int>(
        std::count_if(doc.cableSet.begin(), doc.cableSet.end(), [](const elecrec& e) { return e.ext != 0; }));
    doc.electrodeCount = static_cast<int>(doc.cableSet.size()) - ext;
    doc.nonCableSourcesPerSide = ext / 2;
}

Document documentFromRawColumnText(const RawColumnText& raw, const ColumnTextContext& context, bool temporaryProtocol)
{
    Document doc = settingsOnly(context);
    doc.topoSubHeader = raw.topoSubHeader;
    if (!raw.waterHeader.empty()) {
        doc.surveyType = SurveyType::Water2D;
        doc.topoHeader = raw.waterHeader;
    }
    if (doc.ipWindows.empty())
        for (int k = 1; k <= rawcol::IpMaxWindow && static_cast<int>(doc.ipWindows.size()) < kRowIpWindows; ++k)
            if (raw.map.fieldOf[static_cast<size_t>(rawcol::ipWindow(k))] >= 0)
                doc.ipWindows.push_back({0.1, 0.1 * k + 0.05});

    const RawElectrodes electrodes = electrodesFromRawRows(raw.rows);
    cableSetFromElectrodes(doc, electrodes, temporaryProtocol);
    markRemoteElectrodes(doc, raw);
    numberElectrodes(doc, raw, electrodes, temporaryProtocol);
    rowsAndProfiles(doc, raw, electrodes);
    finishColumnTextRows(doc, context.criteria);
    return doc;
}

Document parseColumnText(std::string_view text, const ColumnTextContext& context, bool temporaryProtocol,
                         const std::function<void()>& textRead)
{
    if (text.empty())
        return settingsOnly(context);
    const RawColumnText raw = readRawColumnText(text);
    if (textRead)
        textRead();
    return documentFromRawColumnText(raw, context, temporaryProtocol);
}

Document LoadColumnTextFile(const std::string& path, const ColumnTextContext& context, bool temporaryProtocol)
{
    return parseColumnText(fileTextToCp1251(readFileBytes(path)), context, temporaryProtocol);
}

} // namespace tesk

namespace tesk {

namespace {

// Family code of rows measured with the "sres+" convention.
constexpr int SresFamily = 10;

const elecrec* electrodeOf(const Document& doc, const MeasurementRow& r, int c)
{
    int e = r.electrode(c);
    if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
        return nullptr;
    return &doc.cableSet[static_cast<size_t>(e)];
}

const char* electrodeHeader(SurveyType surveyType)
{
    if (isSurvey3D(surveyType))
        return "c1x c2x p1x p2x c1y c2y p1y p2y c1z c2z p1z p2z ";
    if (surveyType == SurveyType::CrossBorehole2D)
        return "c1x c2x p1x p2x c1z c2z p1z p2z ";
    return "c1 c2 p1 p2 c1z c2z p1z p2z ";
}

} // namespace

std::string columnTextExtension(SurveyType surveyType)
{
    if (isSurvey3D(surveyType))
        return ".t3d";
    if (surveyType == SurveyType::CrossBorehole2D)
        return ".cht";
    return ".t2d";
}

ColumnTextExportPlan prepareColumnTextExport(const std::string& path, SurveyType surveyType)
{
    ColumnTextExportPlan plan;
    std::filesystem::path p(path);
    p.replace_extension(columnTextExtension(surveyType));
    plan.path = p.string();
    std::error_code ec;
    plan.askOverwrite = std::filesystem::exists(p, ec) && lower1251(p.filename().string()) != "out.t2d";
    return plan;
}

std::optional<double> parseStartCoordinate(std::string_view answer)
{
    double x0 = ParseNumber(answer);
    if (isNoValue(x0))
        return std::nullopt;
    return x0;
}

std::string columnTextValueKeyword(const Document& doc)
{
    if (!anyObservedUI(doc))
        return " tres ";
    if (!doc.measurements.empty() && doc.measurements.front()[col::Family] == SresFamily)
        return " sres+ ";
    return " res ";
}

namespace {

struct ColumnTextParts {
    std::string header, lines, topography;
};

// The topography block: distinct (x, elev) pairs; a flat line needs no block.
std::string reliefBlock(const Document& doc, const ColumnTextOptions& options)
{
    std::string topo;
    std::vector<ValuePair> relief;
    PairLookup lookup(relief, 0.01); // first match as findOrAddPair, without a scan per electrode
    for (const elecrec& el : doc.cableSet)
        lookup.findOrAdd({el.x, el.elev});
    const bool raised = std::any_of(relief.begin(), relief.end(),
                                    [&](const ValuePair& p) { return p.second != relief.front().second; });
    if (relief.size() >= 2 && raised) {
        // The reader interpolates in file order, so the points go by increasing x,
        // in the same coordinates as the electrodes of the data lines.
        std::stable_sort(relief.begin(), relief.end(),
                         [](const ValuePair& a, const ValuePair& b) { return a.first < b.first; });
        topo += (doc.topoHeader.empty() || doc.topoHeader == "n") ? std::string("topo^") : doc.topoHeader;
        topo += "\r\n";
        if (doc.topoSubHeader != "n")
            topo += doc.topoSubHeader + "\r\n";
        for (const ValuePair& p : relief)
            topo += ScientificNumber(p.first + options.startX) + ' ' + ScientificNumber(p.second) + "\r\n";
    }
    return topo;
}

ColumnTextParts columnTextParts(const Document& doc, const ColumnTextOptions& options)
{
    ColumnTextParts parts;
    const bool ip = anyValue(doc, col::Chargeability);
    const std::string keyword = columnTextValueKeyword(doc);
    const bool synthetic = !options.append && keyword == " tres ";
    const bool is3D = isSurvey3D(doc.surveyType);

    std::string& head = parts.header;
    if (!options.append) {
        head += electrodeHeader(doc.surveyType);
        head += keyword;
        head += " weight";
        if (ip)
            head += " eta_a";
        head += "\r\n";
    }

    std::string& out = parts.lines;

    static constexpr int electrodes[] = {col::A, col::B, col::M, col::N};
    for (const MeasurementRow& r : doc.measurements) {
        const elecrec* e[4];
        for (int k = 0; k < 4; ++k)
            e[k] = electrodeOf(doc, r, electrodes[k]);
        auto field = [&out](const elecrec* el, double v) {
            out += el ? ScientificNumber(v) : std::string("*");
            out += ' ';
        };
        for (const elecrec* el : e)
            field(el, el ? el->x + options.startX : 0.0);
        if (is3D)
            for (const elecrec* el : e)
                field(el, el ? el->y : 0.0);
        for (const elecrec* el : e)
            field(el, el ? el->z : 0.0);
        out += ScientificNumber(r[synthetic ? col::SyntheticUI : col::ObservedUI]) + ' ';
        out += ScientificNumber(hasValue(r[col::Weight]) ? r[col::Weight] : 1.0) + ' ';
        if (ip)
            out += ScientificNumber(r[col::Chargeability]) + ' ';
        else
            out += ' ';
        out += "\r\n";
    }

    parts.topography = reliefBlock(doc, options);
    return parts;
}

// Offset of the line ending an existing file's measurement lines (its first
// "topo" or "model" line after the header), or its size.
size_t endOfMeasurements(const std::string& text)
{
    size_t pos = text.find('\n');
    while (pos != std::string::npos && pos + 1 < text.size()) {
        size_t start = pos + 1;
        size_t end = text.find('\n', start);
        std::string line = lower1251(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (line.find("topo") != std::string::npos || line.find("model") != std::string::npos)
            return start;
        pos = end;
    }
    return text.size();
}

} // namespace

std::string columnTextExport(const Document& doc, const ColumnTextOptions& options)
{
    ColumnTextParts parts = columnTextParts(doc, options);
    return parts.header + parts.lines + parts.topography;
}

std::string columnTextFileBytes(const Document& doc, const ColumnTextOptions& options, std::string_view existing)
{
    if (!options.append || existing.empty())
        return columnTextExport(doc, {options.startX, false});
    // The new lines go after the existing measurement lines: behind a topography
    // block the reader would take them for relief points. An existing block is kept.
    ColumnTextParts parts = columnTextParts(doc, options);
    const std::string text(existing);
    size_t at = endOfMeasurements(text);
    std::string head = text.substr(0, at), tail = text.substr(at);
    if (!head.empty() && head.back() != '\n')
        head += "\r\n";
    return head + parts.lines + (tail.empty() ? parts.topography : tail);
}

std::string exportColumnText(const Document& doc, const std::string& path, const ColumnTextOptions& options)
{
    return saveDocument(columnTextFormat(), doc, path, options);
}

} // namespace tesk

namespace tesk {

namespace {

// The header line names at least the first current and potential electrodes.
bool looksLikeColumnText(std::string_view head)
{
    std::vector<std::string_view> lines = splitLines(head);
    if (lines.empty())
        return false;
    std::vector<std::string> words = SplitWords(lower1251(lines[0]));
    auto has = [&](std::initializer_list<const char*> names) {
        return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return std::any_of(names.begin(), names.end(), [&](const char* n) { return w == n; });
        });
    };
    return has({"c1", "c1x"}) && has({"p1", "p1x"});
}

} // namespace

SurveyType surveyTypeOfExtension(std::string_view extension, SurveyType otherwise)
{
    if (extension == ".cht")
        return SurveyType::CrossBorehole2D;
    if (extension == ".t3d")
        return SurveyType::Land3D;
    if (extension == ".t2d")
        return SurveyType::Land2D;
    return otherwise;
}

Format columnTextFormat()
{
    Format f;
    f.name = "column";
    f.longName = "Tesk file";
    f.extensions = {".t2d", ".t3d", ".cht"};
    f.dialogName = " Tesk file";
    // The open dialog lists the 2-D kinds first.
    f.openExtensions = {".t2d", ".cht", ".t3d"};
    f.identify = looksLikeColumnText;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        // The extension names the survey type before the reader runs.
        ColumnTextContext live = context.live;
        live.surveyType = surveyTypeOfExtension(extensionOf(context.path), live.surveyType);
        std::string storage;
        const std::string_view text = fileTextView(bytes, storage);
        ReadResult result;
        TextLines header(text);
        if (const std::string note = windowsLeftOut(mapColumnHeader(lower1251(header.next()))); !note.empty())
            result.warnings.push_back(note);
        result.document = parseColumnText(text, live, false, context.releaseText);
        result.rowsFinished = true;
        return result;
    };
    f.targetPath = [](const Document& doc, const std::string& chosen) {
        return prepareColumnTextExport(chosen, doc.surveyType).path;
    };
    f.write = [](const Document& doc, const WriteOptions& options, std::string_view existing) {
        return columnTextFileBytes(doc, optionsOf<ColumnTextOptions>(options), existing);
    };
    return f;
}

} // namespace tesk

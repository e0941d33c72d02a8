// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/ErrorStatistics.h"

#include "core/numeric/NumberText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tesk {

namespace {

// Passes is the number of re-estimation rounds in measurement mode. LogFloor is added before every
// log so that a zero error still has a finite logarithm.
constexpr int Passes = 11;
constexpr double LogFloor = 1e-30;

// Texts of the error window, as the system shows them.
std::string noSetText(Language lang)
{
    // This text becomes the message when no reciprocal set is found; the prefix below carries the
    // number of sets.
    return lang == Language::Russian ? "Нет измерений соответствующих критерию оценки" : "No reciprocity measurements";
}
std::string errorPrefix(Language lang, std::size_t sets)
{
    return lang == Language::Russian
               ? "Средняя ошибка измерений, в ед. log(U/I) по " + std::to_string(sets) + " позициям "
               : "Average error in log(U/I) by " + std::to_string(sets) + " records ";
}
std::string weightPrefix(Language lang)
{
    return lang == Language::Russian ? "Средняя ошибка,% " : "Average error,% ";
}

// An unordered electrode pair as one key.
std::uint64_t pairKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Unlike pairKey, the order is kept, so (s, m) and (m, s) are different keys. This matters where
// the first part must be the source.
std::uint64_t unsignedKey(int a, int b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// A row under a two-part key; sorted, the rows of one key follow each other in row order.
struct Keyed {
    std::uint64_t a, b;
    int row;
    // Compares a, then b, then row. A lower_bound with row i + 1 therefore lands on the first row
    // after i under the same key.
    bool operator<(const Keyed& o) const { return a != o.a ? a < o.a : b != o.b ? b < o.b : row < o.row; }
};

// First row after i under key (a, b), -1 when none.
int firstAfter(const std::vector<Keyed>& index, std::uint64_t a, std::uint64_t b, int i)
{
    // Example: if the key holds rows 2, 5 and 9, i = 5 searches from row 6 and returns 9, while i
    // = 9 runs past the key and returns -1.
    auto it = std::lower_bound(index.begin(), index.end(), Keyed{a, b, i + 1});
    return it != index.end() && it->a == a && it->b == b ? it->row : -1;
}

// A row whose smaller source electrode is -1 counts as a pole row. source() then returns the other
// electrode, which for other rows is simply the larger one.
struct RowElectrodes {
    int a, b, m, n;
    int source() const { return std::max(a, b); }
    bool pole() const { return std::min(a, b) == -1; }
};

double logOf(double v)
{
    // The natural log of the magnitude; callers rule out zero before calling it.
    return std::log(std::fabs(v));
}

// i and j are always members; l1 and l2 are added only when set (0 or more), giving two or four
// rows.
std::vector<int> setRows(const ReciprocalSet& s)
{
    std::vector<int> r{s.i, s.j};
    if (s.l1 >= 0)
        r.push_back(s.l1);
    if (s.l2 >= 0)
        r.push_back(s.l2);
    return r;
}

} // namespace

// Uses a relative tolerance of 0.1 %. Example: 10.0 and 10.009 differ by 0.009 / 10.009 < 0.001,
// so they match, while 10.0 and 10.02 do not. The 1e-12 floor makes two zeros match, since 0 /
// 1e-12 is 0.
bool sameDepth(double a, double b)
{
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-12}) < 0.001;
}

// Builds three sorted indexes: by source pair then receiver pair, by receiver pair then source
// electrode, and by source plus one receiver electrode then the other receiver electrode. Each row
// i finds at most one set, always with partners after i. A normal row needs one reciprocal row j;
// a pole row needs j plus two linking rows l1 and l2.
std::vector<ReciprocalSet> findReciprocalSets(const Document& doc)
{
    const auto& rows = doc.measurements;
    const int count = static_cast<int>(rows.size());
    std::vector<RowElectrodes> el(rows.size());
    for (int r = 0; r < count; ++r) {
        const MeasurementRow& row = rows[static_cast<std::size_t>(r)];
        el[static_cast<std::size_t>(r)] = {row.electrode(col::A), row.electrode(col::B), row.electrode(col::M),
                                           row.electrode(col::N)};
    }

    // Rows are indexed once, by sorting, so that each row finds its partners by binary search
    // instead of a scan of the later rows.
    std::vector<Keyed> byAbMn, byMnSource;
    // (S(k), one electrode of MN(k)) and the other MN electrode: after compaction, the last row.
    std::vector<Keyed> partners;
    byAbMn.reserve(rows.size());
    byMnSource.reserve(rows.size());
    partners.reserve(2 * rows.size());
    for (int r = 0; r < count; ++r) {
        const RowElectrodes& e = el[static_cast<std::size_t>(r)];
        const std::uint64_t mn = pairKey(e.m, e.n);
        byAbMn.push_back({pairKey(e.a, e.b), mn, r});
        const int s = e.source();
        // The source is stored as its 32-bit pattern, so -1 still fits in the unsigned second key.
        byMnSource.push_back({mn, static_cast<std::uint32_t>(s), r});
        // Each row is entered under both of its receiver electrodes, so it can be found from
        // either one; when M equals N it is entered once.
        partners.push_back({unsignedKey(s, e.m), static_cast<std::uint32_t>(e.n), r});
        if (e.n != e.m)
            partners.push_back({unsignedKey(s, e.n), static_cast<std::uint32_t>(e.m), r});
    }
    std::sort(byAbMn.begin(), byAbMn.end());
    std::sort(byMnSource.begin(), byMnSource.end());
    std::sort(partners.begin(), partners.end());
    {
        // After sorting, duplicates of one (a, b) key are adjacent and ascending by row, so only
        // the latest row survives. Example: rows 3 and 8 under one key leave a single entry with
        // row 8.
        std::size_t w = 0;
        for (std::size_t k = 0; k < partners.size(); ++k) {
            if (w > 0 && partners[w - 1].a == partners[k].a && partners[w - 1].b == partners[k].b)
                partners[w - 1].row = partners[k].row; // ascending: the later row wins
            else
                partners[w++] = partners[k];
        }
        partners.resize(w);
    }
    using Range = std::pair<std::vector<Keyed>::const_iterator, std::vector<Keyed>::const_iterator>;
    // Returns the entries whose first key is (source, member). Their b values are the other
    // receiver electrodes measured with that source while member is a receiver.
    auto partnersOf = [&](int source, int member) -> Range {
        const std::uint64_t a = unsignedKey(source, member);
        auto lo = std::lower_bound(partners.cbegin(), partners.cend(), Keyed{a, 0, 0});
        auto hi = lo;
        while (hi != partners.cend() && hi->a == a)
            ++hi;
        return {lo, hi};
    };

    std::vector<ReciprocalSet> sets;
    auto ui = [&](int r) { return rows[static_cast<std::size_t>(r)][col::ObservedUI]; };
    for (int i = 0; i < count; ++i) {
        const RowElectrodes& e = el[static_cast<std::size_t>(i)];
        ReciprocalSet set;
        set.i = i;
        if (e.pole()) {
            // The partner j must have a source s such that rows after i measure (S(i), s) from
            // N(i) and from M(i); the first j over every such s is the one a scan meets first.
            const int si = e.source();
            // fromN lists the rows with source N(i) whose receiver pair holds S(i); each such
            // row's b is a candidate source s for j.
            const Range fromN = partnersOf(e.n, si);
            if (fromN.first == fromN.second)
                continue;
            const Range fromM = partnersOf(e.m, si);
            const std::uint64_t mn = pairKey(e.m, e.n);
            for (auto p1 = fromN.first; p1 != fromN.second; ++p1) {
                if (p1->row <= i)
                    continue;
                // Searches inside fromM for the entry with the same other electrode s. Since only
                // the latest row per key is kept, the test on row asks whether that latest row
                // lies after i.
                auto p2 = std::lower_bound(fromM.first, fromM.second, Keyed{unsignedKey(e.m, si), p1->b, 0});
                if (p2 == fromM.second || p2->b != p1->b || p2->row <= i)
                    continue;
                const int j = firstAfter(byMnSource, mn, p1->b, i);
                if (j >= 0 && (set.j < 0 || j < set.j)) {
                    set.j = j;
                    set.l1 = p1->row;
                    set.l2 = p2->row;
                }
            }
            if (set.j < 0)
                continue;
            const double d1 = std::fabs(ui(i) - ui(set.j));
            const double d2 = std::fabs(ui(set.l1) - ui(set.l2));
            // A zero difference has no logarithm, so that set is dropped.
            if (d1 == 0.0 || d2 == 0.0)
                continue;
            const double d = std::log(d1) - std::log(d2);
            set.e = d * d;
        } else {
            // j is the first later row whose source pair is i's receiver pair and whose receiver
            // pair is i's source pair, both unordered. Example: row 2 with A=1, B=2, M=3, N=4 and
            // row 7 with A=4, B=3, M=2, N=1 form a set with j = 7.
            set.j = firstAfter(byAbMn, pairKey(e.m, e.n), pairKey(e.a, e.b), i);
            if (set.j < 0)
                continue;
            if (ui(i) == 0.0 || ui(set.j) == 0.0)
                continue;
            // The error is the squared difference of the log magnitudes: U/I values 1.0 and e^0.1
            // give e = 0.01.
            const double d = logOf(ui(i)) - logOf(ui(set.j));
            set.e = d * d;
        }
        // Only a finite error makes a set; a NaN or infinite e leaves the row without one.
        if (std::isfinite(set.e))
            sets.push_back(set);
    }
    return sets;
}

// Records each set's error against the group of every member row: pseudo-depth, electrode or the
// row itself. Each group's bar is then derived from these records. Only spacing mode writes to the
// document, through auxStatistics.
ErrorStatistics ReciprocalErrors(Document& doc, ErrorStatisticMode mode, Language lang)
{
    ErrorStatistics out;
    out.mode = mode;
    out.measurementCount = static_cast<int>(doc.measurements.size());
    out.sets = findReciprocalSets(doc);
    if (out.sets.empty()) {
        out.message = noSetText(lang);
        return out;
    }
    out.found = true;
    out.prefix = errorPrefix(lang, out.sets.size());

    // Group of each record: pseudo-depth index, electrode or row.
    std::vector<double> depths;
    std::unordered_map<std::uint64_t, int> depthGroup; // exact value -> its first tolerant match
    // An exact-bit cache answers values already seen. A new value takes the first earlier depth
    // within tolerance, or else starts a new group. Example: 10.0 makes group 0, 10.005 joins
    // group 0, and 10.02 starts group 1.
    auto groupOfDepth = [&](double d) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
        if (auto it = depthGroup.find(bits); it != depthGroup.end())
            return it->second;
        // Depths are only appended, so the first tolerant match of a value never changes.
        int g = -1;
        for (std::size_t k = 0; k < depths.size() && g < 0; ++k)
            if (sameDepth(depths[k], d))
                g = static_cast<int>(k);
        if (g < 0) {
            g = static_cast<int>(depths.size());
            depths.push_back(d);
        }
        depthGroup.emplace(bits, g);
        return g;
    };

    const std::size_t electrodeCount = doc.cableSet.size();
    // In spacing mode the number of groups is only known once every depth has been met, so record
    // grows the vectors as needed.
    std::size_t groupCount = mode == ErrorStatisticMode::Electrodes ? electrodeCount : doc.measurements.size();
    std::vector<double> sumLog, records;
    std::vector<std::vector<int>> rawRows;
    auto record = [&](int g, double e, int row) {
        const auto k = static_cast<std::size_t>(g);
        if (k >= sumLog.size()) {
            sumLog.resize(k + 1, 0.0);
            records.resize(k + 1, 0.0);
            rawRows.resize(k + 1);
        }
        sumLog[k] += std::log(LogFloor + e);
        records[k] += 1.0;
        rawRows[k].push_back(row);
    };
    if (mode != ErrorStatisticMode::Spacings) {
        sumLog.assign(groupCount, 0.0);
        records.assign(groupCount, 0.0);
        rawRows.assign(groupCount, {});
    }

    for (const ReciprocalSet& s : out.sets) {
        const std::vector<int> members = setRows(s);
        for (int r : members) {
            const MeasurementRow& row = doc.measurements[static_cast<std::size_t>(r)];
            switch (mode) {
            case ErrorStatisticMode::Spacings:
                record(groupOfDepth(row[col::PseudoDepth]), s.e, r);
                break;
            case ErrorStatisticMode::Electrodes:
                // Each electrode column in range adds a record, so one member row can add up to
                // four records to electrode groups.
                for (int c : {col::A, col::B, col::M, col::N}) {
                    const int e = row.electrode(c);
                    if (e >= 0 && static_cast<std::size_t>(e) < electrodeCount)
                        record(e, s.e, r);
                }
                break;
            // Here the group is the row itself, and its bar lists every row of each set it belongs
            // to.
            case ErrorStatisticMode::Measurements:
                // The row's bar lists every member of its sets.
                for (int m : members)
                    rawRows[static_cast<std::size_t>(r)].push_back(m);
                sumLog[static_cast<std::size_t>(r)] += std::log(LogFloor + s.e);
                records[static_cast<std::size_t>(r)] += 1.0;
                break;
            }
        }
    }
    // groupCount is taken again because spacing mode only now knows its group count.
    groupCount = sumLog.size();

    std::vector<double> f(groupCount, 0.0);
    for (std::size_t g = 0; g < groupCount; ++g)
        if (records[g] > 0)
            f[g] = std::sqrt(std::exp(sumLog[g] / records[g]));

    if (mode == ErrorStatisticMode::Measurements) {
        // Every record links to its set's rows, so every row group is re-estimated.
        std::vector<double> num(groupCount), den(groupCount);
        std::vector<std::vector<int>> members;
        members.reserve(out.sets.size());
        for (const ReciprocalSet& s : out.sets)
            members.push_back(setRows(s));
        // On each pass a set's weight is 1 / m, where m is the geometric mean of its rows' current
        // f. Each row's f then becomes the weighted mean of its sets' e. Example: a row in sets
        // with e = 0.01 (m = 0.1) and e = 0.04 (m = 0.2) gets (0.1 + 0.2) / (10 + 5) = 0.02.
        for (int pass = 0; pass < Passes; ++pass) {
            std::fill(num.begin(), num.end(), 0.0);
            std::fill(den.begin(), den.end(), 0.0);
            for (std::size_t k = 0; k < out.sets.size(); ++k) {
                double meanLog = 0.0;
                for (int r : members[k])
                    meanLog += std::log(LogFloor + f[static_cast<std::size_t>(r)]);
                const double m = std::exp(meanLog / static_cast<double>(members[k].size()));
                for (int r : members[k]) {
                    num[static_cast<std::size_t>(r)] += out.sets[k].e / m;
                    den[static_cast<std::size_t>(r)] += 1.0 / m;
                }
            }
            for (std::size_t g = 0; g < groupCount; ++g)
                if (records[g] > 0)
                    f[g] = num[g] / den[g];
        }
    }

    // Groups are visited in order, and mark holds the last group that listed each row. A row that
    // occurs several times in one group's raw list is therefore listed once.
    std::vector<int> mark(doc.measurements.size(), -1);
    double sumNonZero = 0.0;
    int nonZero = 0;
    for (std::size_t g = 0; g < groupCount; ++g) {
        if (records[g] <= 0)
            continue;
        ErrorBar bar;
        bar.group = static_cast<int>(g);
        bar.value = f[g];
        for (int r : rawRows[g])
            if (mark[static_cast<std::size_t>(r)] != static_cast<int>(g)) {
                mark[static_cast<std::size_t>(r)] = static_cast<int>(g);
                bar.rows.push_back(r);
            }
        switch (mode) {
        case ErrorStatisticMode::Spacings:
            bar.x = depths[g];
            bar.colour = BarBlue;
            break;
        case ErrorStatisticMode::Electrodes:
            bar.x = doc.cableSet[g].ind;
            bar.colour = BarRed;
            break;
        case ErrorStatisticMode::Measurements:
            bar.x = static_cast<double>(g) + 1.0;
            bar.colour = weightRampColour(doc.measurements[g][col::Weight]);
            break;
        }
        if (bar.value != 0.0) {
            sumNonZero += bar.value;
            ++nonZero;
        }
        out.bars.push_back(std::move(bar));
    }
    // overall is the square root of the mean of the non-zero bars, unlike the plain mean that the
    // title uses.
    out.overall = nonZero > 0 ? std::sqrt(sumNonZero / nonZero) : 0.0;
    if (mode == ErrorStatisticMode::Spacings)
        doc.auxStatistics = std::move(depths);
    return out;
}

// Gives each electrode the mean of (1 - weight) x 100 over the rows that use it; a NoValue weight
// counts as 0. Example: a weight of 0.8 adds 20. Every cable-set electrode gets a bar, with 0 when
// no row uses it.
ErrorStatistics WeightVariance(const Document& doc, Language lang)
{
    ErrorStatistics out;
    out.found = true;
    out.weights = true;
    out.mode = ErrorStatisticMode::Electrodes;
    out.measurementCount = static_cast<int>(doc.measurements.size());
    out.prefix = weightPrefix(lang);
    const std::size_t electrodeCount = doc.cableSet.size();
    std::vector<double> sum(electrodeCount, 0.0);
    std::vector<int> count(electrodeCount, 0);
    out.bars.resize(electrodeCount);
    for (std::size_t r = 0; r < doc.measurements.size(); ++r) {
        const MeasurementRow& row = doc.measurements[r];
        const double w = row[col::Weight];
        const double v = isNoValue(w) ? 0.0 : (1.0 - w) * 100.0;
        for (int c : {col::A, col::B, col::M, col::N}) {
            const int e = row.electrode(c);
            if (e < 0 || static_cast<std::size_t>(e) >= electrodeCount)
                continue;
            const auto k = static_cast<std::size_t>(e);
            sum[k] += v;
            ++count[k];
            auto& rows = out.bars[k].rows;
            // Rows arrive in order, so checking the last entry is enough to list a row once per
            // electrode, even when it uses that electrode in two columns.
            if (rows.empty() || rows.back() != static_cast<int>(r))
                rows.push_back(static_cast<int>(r));
        }
    }
    for (std::size_t k = 0; k < electrodeCount; ++k) {
        ErrorBar& bar = out.bars[k];
        bar.group = static_cast<int>(k);
        bar.x = doc.cableSet[k].ind;
        bar.value = count[k] > 0 ? sum[k] / count[k] : 0.0;
        bar.colour = BarRed;
    }
    out.overall = meanOfNonZeroBars(out);
    return out;
}

// Zero bars are ignored, and with no non-zero bar the result is 0.
double meanOfNonZeroBars(const ErrorStatistics& stats)
{
    double sum = 0.0;
    int n = 0;
    for (const ErrorBar& b : stats.bars)
        if (b.value != 0.0) {
            sum += b.value;
            ++n;
        }
    return n > 0 ? sum / n : 0.0;
}

std::string errorStatisticsTitle(const ErrorStatistics& stats, double line)
{
    const auto above =
        std::count_if(stats.bars.begin(), stats.bars.end(), [&](const ErrorBar& b) { return b.value > line; });
    // The title is the prefix, then the mean of the non-zero bars, then the count of bars above
    // line over the number of measurement rows.
    return stats.prefix + " " + CompactNumber(meanOfNonZeroBars(stats), 3, true) + ", " + std::to_string(above) + "/" +
           std::to_string(stats.measurementCount);
}

// Only adds to the selection and never clears it; returns how many rows were newly set to 1.
// Spacing bars are matched back to rows by sameDepth on pseudo-depth, electrode bars by the bit
// pattern of ind, and measurement bars by row index.
int selectAboveThreshold(Document& doc, const ErrorStatistics& stats, double line)
{
    std::vector<char> flag(doc.measurements.size(), 0);
    std::vector<double> depths;
    std::unordered_set<std::uint64_t> inds;
    for (const ErrorBar& b : stats.bars) {
        // The negated test also skips NaN bar values.
        if (!(b.value > line))
            continue;
        switch (stats.mode) {
        case ErrorStatisticMode::Spacings:
            depths.push_back(b.x);
            break;
        case ErrorStatisticMode::Electrodes:
            inds.insert(std::bit_cast<std::uint64_t>(b.x + 0.0)); // +0.0 folds -0 into 0
            break;
        case ErrorStatisticMode::Measurements:
            if (b.group >= 0 && static_cast<std::size_t>(b.group) < flag.size())
                flag[static_cast<std::size_t>(b.group)] = 1;
            break;
        }
    }
    if (!depths.empty())
        for (std::size_t r = 0; r < flag.size(); ++r) {
            const double d = doc.measurements[r][col::PseudoDepth];
            // The flag is assigned, not or-ed; in spacing mode no other case has set a flag.
            flag[r] = std::any_of(depths.begin(), depths.end(), [&](double x) { return sameDepth(x, d); });
        }
    if (!inds.empty()) {
        std::vector<char> hit(doc.cableSet.size(), 0);
        for (std::size_t k = 0; k < hit.size(); ++k)
            hit[k] = inds.count(std::bit_cast<std::uint64_t>(doc.cableSet[k].ind + 0.0)) > 0;
        for (std::size_t r = 0; r < flag.size(); ++r)
            for (int c : {col::A, col::B, col::M, col::N}) {
                const int e = doc.measurements[r].electrode(c);
                if (e >= 0 && static_cast<std::size_t>(e) < hit.size() && hit[static_cast<std::size_t>(e)])
                    flag[r] = 1;
            }
    }
    int changed = 0;
    for (std::size_t r = 0; r < flag.size(); ++r)
        if (flag[r] && doc.measurements[r][col::Selected] != 1.0) {
            doc.measurements[r][col::Selected] = 1.0;
            ++changed;
        }
    return changed;
}

BarColour weightRampColour(double weight)
{
    if (isNoValue(weight) || !std::isfinite(weight))
        return BarBlue;
    // Red, yellow, green, blue at 0, 1/3, 2/3 and 1 of the 201 steps.
    static constexpr BarColour stops[4] = {{255, 0, 0}, {255, 255, 0}, {0, 128, 0}, {0, 0, 255}};
    // Example: weight 0.5 gives k = 100, t = 1.5, seg = 1 and u = 0.5, so the colour is halfway
    // between yellow and green, (128, 192, 0).
    const double k = std::clamp(std::round(weight * 200.0), 0.0, 200.0);
    const double t = k / 200.0 * 3.0;
    // seg is capped at 2, so weight 1 (t = 3) uses the last segment with u = 1 and gives pure
    // blue.
    const int seg = std::min(2, static_cast<int>(t));
    const double u = t - seg;
    auto mix = [&](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * u)); };
    const BarColour& a = stops[seg];
    const BarColour& b = stops[seg + 1];
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace tesk
{

namespace protocolkey
{

double indOf(const elecarray& cableSet, double e)
{
    if (!(e >= 0.0) || e >= static_cast<double>(cableSet.size()))
        return NoValue;
    return cableSet[static_cast<std::size_t>(e)].ind;
}

double receiverLength(const elecarray& cableSet, const MeasurementRow& r)
{
    return std::fabs(indOf(cableSet, r[col::M]) - indOf(cableSet, r[col::N]));
}

double receiverCentre(const elecarray& cableSet, const MeasurementRow& r)
{
    return (indOf(cableSet, r[col::M]) + indOf(cableSet, r[col::N])) / 2.0;
}

} // namespace protocolkey

namespace
{

using protocolkey::mid;
using protocolkey::present;
using Rows = std::vector<MeasurementRow>;

// Each stage only ever exchanges neighbours inside a run of rows that share the
// stage's group values; such runs never change during the stage, so every run is
// sorted on its own: by a stable sort when the exchange rule is a strict weak
// order on a key, otherwise by the neighbour exchanges themselves.

// Two-part key compared lexicographically.
struct Key {
    double first = 0.0;
    double second = 0.0;
};

bool finite(const Key& k)
{
    return !std::isnan(k.first) && !std::isnan(k.second);
}

// Stable sort of rows [b, e) by key; false (and nothing done) when a key is NaN.
template <class KeyFn> bool stableSortRun(Rows& rows, std::size_t b, std::size_t e, KeyFn keyOf)
{
    if (e - b < 2)
        return true;
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(e - b);
    bool ordered = true;
    for (std::size_t i = b; i < e; ++i) {
        Key k = keyOf(rows[i]);
        if (!finite(k))
            return false;
        if (!keys.empty()) {
            const Key& p = keys.back().first;
            if (k.first < p.first || (k.first == p.first && k.second < p.second))
                ordered = false;
        }
        keys.emplace_back(k, i);
    }
    if (ordered)
        return true;
    std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
        return x.first.first < y.first.first || (x.first.first == y.first.first && x.first.second < y.first.second);
    });
    Rows sorted;
    sorted.reserve(e - b);
    for (const auto& k : keys)
        sorted.push_back(rows[k.second]);
    std::move(sorted.begin(), sorted.end(), rows.begin() + static_cast<std::ptrdiff_t>(b));
    return true;
}

// Neighbour exchanges over rows [b, e) until a sweep exchanges nothing or maxSweeps sweeps ran.
template <class SwapFn>
void exchangeRun(Rows& rows, std::size_t b, std::size_t e, SwapFn swapWanted, long long maxSweeps = -1)
{
    for (long long sweep = 0; maxSweeps < 0 || sweep < maxSweeps; ++sweep) {
        bool exchanged = false;
        for (std::size_t i = b; i + 1 < e; ++i)
            if (swapWanted(rows[i], rows[i + 1])) {
                std::swap(rows[i], rows[i + 1]);
                exchanged = true;
            }
        if (!exchanged)
            break;
    }
}

// Calls process(b, e) for each maximal run of neighbours that sameRun joins.
template <class SameFn, class ProcessFn> void forEachRun(Rows& rows, SameFn sameRun, ProcessFn process)
{
    std::size_t b = 0;
    while (b < rows.size()) {
        std::size_t e = b + 1;
        while (e < rows.size() && sameRun(rows[e - 1], rows[e]))
            ++e;
        process(b, e);
        b = e;
    }
}

bool sameSource(const MeasurementRow& x, const MeasurementRow& y)
{
    return x[col::A] == y[col::A] && x[col::B] == y[col::B];
}

// The receiver-midpoint stage of one run by a key when the exchange rule is an
// order there: every row has M and N, midpoints are equal or at least 0.1 apart,
// and rows of one midpoint all lie on the same side of B (|K| descending beyond
// B, ascending before it, no order when M = B).
bool receiverStageByKey(Rows& rows, std::size_t b, std::size_t e)
{
    std::vector<std::pair<double, double>> midSide; // (midpoint, side of M against B)
    midSide.reserve(e - b);
    for (std::size_t i = b; i < e; ++i) {
        const MeasurementRow& r = rows[i];
        if (!present(r[col::M]) || !present(r[col::N]) || std::isnan(mid(r)) || std::isnan(r[col::K]))
            return false;
        const double side = r[col::M] > r[col::B] ? 1.0 : (r[col::M] < r[col::B] ? -1.0 : 0.0);
        if (r[col::M] != r[col::M] || r[col::B] != r[col::B])
            return false;
        midSide.emplace_back(mid(r), side);
    }
    std::sort(midSide.begin(), midSide.end());
    for (std::size_t i = 1; i < midSide.size(); ++i) {
        const double gap = midSide[i].first - midSide[i - 1].first;
        if (gap == 0.0 ? midSide[i].second != midSide[i - 1].second : gap < 0.1)
            return false;
    }
    return stableSortRun(rows, b, e, [](const MeasurementRow& r) {
        const double k = std::fabs(r[col::K]);
        const double side = r[col::M] > r[col::B] ? -1.0 : (r[col::M] < r[col::B] ? 1.0 : 0.0);
        return Key{mid(r), side * k};
    });
}

// The receiver-midpoint exchanges of one run when they are no order: rows of one
// midpoint on both sides of B trade places on every sweep and may never settle,
// so all 2n - 1 sweeps would run. Two things give the same result faster. A cut
// where every row before it lies at least 0.1 below every row after it (by
// midpoint) can never be crossed, so the pieces between cuts are swept on their
// own. And once a piece's order comes back (found by a hash of the order, then
// confirmed by running the period again) the sweeps left count modulo the period.
class ReceiverExchanges {
public:
    ReceiverExchanges(Rows& rows, std::size_t b, std::size_t e) : m_rows(rows), m_b(b)
    {
        m_items.reserve(e - b);
        for (std::size_t i = b; i < e; ++i) {
            const MeasurementRow& r = rows[i];
            m_items.push_back({present(r[col::M]) && present(r[col::N]), mid(r), std::fabs(r[col::K]), r[col::M],
                               r[col::B], static_cast<std::uint32_t>(i)});
        }
    }

    void run(long long maxSweeps)
    {
        piece(0, m_items.size(), maxSweeps);
        Rows sorted;
        sorted.reserve(m_items.size());
        for (const Item& item : m_items)
            sorted.push_back(m_rows[item.row]);
        std::move(sorted.begin(), sorted.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(m_b));
    }

private:
    struct Item {
        bool hasMN;
        double mid, absK, M, B;
        std::uint32_t row;
    };

    // Exchange when the next midpoint is smaller; on equal midpoints by the |K| rule, from M's side of B.
    static bool wanted(const Item& r, const Item& s)
    {
        if (!r.hasMN)
            return false;
        if (s.mid < r.mid)
            return true;
        if (std::fabs(r.mid - s.mid) < 0.1)
            return (r.absK < s.absK && r.M > r.B) || (r.absK > s.absK && r.M < r.B);
        return false;
    }

    bool sweep(std::size_t lo, std::size_t hi)
    {
        bool exchanged = false;
        for (std::size_t i = lo; i + 1 < hi; ++i)
            if (wanted(m_items[i], m_items[i + 1])) {
                std::swap(m_items[i], m_items[i + 1]);
                exchanged = true;
            }
        return exchanged;
    }

    // Positions c in (lo, hi) such that no row before c can ever exchange with one from c on.
    std::vector<std::size_t> cuts(std::size_t lo, std::size_t hi) const
    {
        std::vector<double> suffixMin(hi - lo + 1, std::numeric_limits<double>::infinity());
        for (std::size_t i = hi; i-- > lo;) {
            const double m = m_items[i].mid;
            if (std::isnan(m))
                return {};
            suffixMin[i - lo] = std::min(m, suffixMin[i - lo + 1]);
        }
        std::vector<std::size_t> out;
        double prefixMax = -std::numeric_limits<double>::infinity();
        for (std::size_t i = lo; i + 1 < hi; ++i) {
            if (m_items[i].hasMN)
                prefixMax = std::max(prefixMax, m_items[i].mid);
            if (prefixMax + 0.1 <= suffixMin[i + 1 - lo])
                out.push_back(i + 1);
        }
        return out;
    }

    std::uint64_t hashOf(std::size_t lo, std::size_t hi) const
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = lo; i < hi; ++i) {
            h ^= m_items[i].row + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xFF51AFD7ED558CCDull;
        }
        return h;
    }

    void piece(std::size_t lo, std::size_t hi, long long left)
    {
        std::unordered_map<std::uint64_t, long long> seen;
        long long done = 0;
        while (hi - lo > 1 && done < left) {
            const std::vector<std::size_t> c = cuts(lo, hi);
            if (!c.empty()) {
                std::size_t from = lo;
                for (std::size_t cut : c) {
                    piece(from, cut, left - done);
                    from = cut;
                }
                piece(from, hi, left - done);
                return;
            }
            if (!sweep(lo, hi))
                return;
            ++done;
            const auto [it, fresh] = seen.emplace(hashOf(lo, hi), done);
            if (fresh)
                continue;
            // Confirm the period by running it once more from here.
            const long long period = done - it->second;
            std::vector<std::uint32_t> here;
            here.reserve(hi - lo);
            for (std::size_t i = lo; i < hi; ++i)
                here.push_back(m_items[i].row);
            long long ran = 0;
            while (ran < std::min(period, left - done) && sweep(lo, hi))
                ++ran;
            done += ran;
            bool same = ran == period;
            for (std::size_t i = lo; same && i < hi; ++i)
                same = m_items[i].row == here[i - lo];
            if (same) {
                for (long long k = 0, rest = (left - done) % period; k < rest; ++k)
                    sweep(lo, hi);
                return;
            }
            seen.clear(); // settled, out of sweeps or a hash collision: the loop sees which
            seen.emplace(hashOf(lo, hi), done);
            if (ran < period && done < left)
                return; // a sweep exchanged nothing: settled
        }
    }

    Rows& m_rows;
    std::size_t m_b;
    std::vector<Item> m_items;
};

} // namespace

void normaliseElectrodePairs(Rows& rows)
{
    auto negate = [](MeasurementRow& r, int c) {
        if (hasValue(r[c]))
            r[c] = -r[c];
    };
    for (MeasurementRow& r : rows) {
        const bool ab = r[col::A] > r[col::B], mn = r[col::M] > r[col::N];
        if (ab)
            std::swap(r[col::A], r[col::B]);
        // SP keeps its value: the readers store it already in the order M < N.
        if (mn)
            std::swap(r[col::M], r[col::N]);
        // One pair reversed reverses the measured voltage; chargeability, a ratio of two voltages, keeps its sign.
        if (ab != mn)
            for (int c : {col::Voltage, col::ObservedUI, col::SecondUI})
                negate(r, c);
    }
}

void SortProtocol(Rows& rows, const elecarray& cableSet)
{
    normaliseElectrodePairs(rows);

    // A, with pole rows (A = -1) as fixed walls.
    forEachRun(
        rows, [](const MeasurementRow& x, const MeasurementRow& y) { return present(x[col::A]) && present(y[col::A]); },
        [&](std::size_t b, std::size_t e) {
            if (!stableSortRun(rows, b, e, [](const MeasurementRow& r) { return Key{r[col::A], 0.0}; }))
                exchangeRun(rows, b, e,
                            [](const MeasurementRow& r, const MeasurementRow& s) { return r[col::A] > s[col::A]; });
        });

    // B within equal A.
    forEachRun(
        rows,
        [](const MeasurementRow& x, const MeasurementRow& y) {
            return x[col::A] == y[col::A] && present(x[col::B]) && present(y[col::B]);
        },
        [&](std::size_t b, std::size_t e) {
            if (!stableSortRun(rows, b, e, [](const MeasurementRow& r) { return Key{r[col::B], 0.0}; }))
                exchangeRun(rows, b, e,
                            [](const MeasurementRow& r, const MeasurementRow& s) { return r[col::B] > s[col::B]; });
        });

    // Receiver midpoint with the |K| tie-break; the exchanges need not settle, hence the sweep limit.
    const long long limit = receiverStageSweepLimit(rows.size());
    forEachRun(rows, sameSource, [&](std::size_t b, std::size_t e) {
        if (!receiverStageByKey(rows, b, e))
            ReceiverExchanges(rows, b, e).run(limit);
    });

    // Pole receivers by M.
    forEachRun(rows, sameSource, [&](std::size_t b, std::size_t e) {
        std::size_t lacking = 0;
        for (std::size_t i = b; i < e; ++i)
            lacking += !present(rows[i][col::M]) || !present(rows[i][col::N]);
        if (lacking == 0)
            return;
        if (lacking == e - b && stableSortRun(rows, b, e, [](const MeasurementRow& r) { return Key{r[col::M], 0.0}; }))
            return;
        exchangeRun(rows, b, e, [](const MeasurementRow& r, const MeasurementRow& s) {
            return (!present(r[col::M]) || !present(r[col::N])) && r[col::M] > s[col::M];
        });
    });

    // Midpoint again.
    forEachRun(rows, sameSource, [&](std::size_t b, std::size_t e) {
        if (!stableSortRun(rows, b, e, [](const MeasurementRow& r) { return Key{mid(r), 0.0}; }))
            exchangeRun(rows, b, e, [](const MeasurementRow& r, const MeasurementRow& s) { return mid(s) < mid(r); });
    });

    // Receiver dipole length within equal source and family: longest first for
    // receiver-first families, shortest first for source-first ones.
    forEachRun(
        rows,
        [](const MeasurementRow& x, const MeasurementRow& y) {
            return sameSource(x, y) && x[col::Family] == y[col::Family];
        },
        [&](std::size_t b, std::size_t e) {
            const double family = rows[b][col::Family];
            double sign = 0.0;
            if (family == 2.0 || family == 4.0)
                sign = -1.0;
            else if (family == 1.0 || family == 3.0)
                sign = 1.0;
            if (sign == 0.0)
                return;
            auto keyOf = [&](const MeasurementRow& r) {
                return Key{sign * protocolkey::receiverLength(cableSet, r), protocolkey::receiverCentre(cableSet, r)};
            };
            if (!stableSortRun(rows, b, e, keyOf))
                exchangeRun(rows, b, e, [&](const MeasurementRow& r, const MeasurementRow& s) {
                    const Key x = keyOf(r), y = keyOf(s);
                    return x.first > y.first || (x.first == y.first && x.second > y.second);
                });
        });
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numeric>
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

// Puts rows[source[k]] at rows[b + k] for every k (source: a permutation of
// b ... b + n - 1), following the permutation's cycles: each row is copied
// once, and one more per cycle, instead of twice through a sorted copy.
template <class SourceOf> void permuteRows(Rows& rows, std::size_t b, std::size_t n, SourceOf sourceOf)
{
    std::vector<bool> placed(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        if (placed[k] || sourceOf(k) == b + k)
            continue;
        const MeasurementRow first = rows[b + k];
        std::size_t j = k;
        for (;;) {
            placed[j] = true;
            const std::size_t from = sourceOf(j);
            if (from == b + k) {
                rows[b + j] = first;
                break;
            }
            rows[b + j] = rows[from];
            j = from - b;
        }
    }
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
    permuteRows(rows, b, e - b, [&](std::size_t k) { return keys[k].second; });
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
// so all 2n - 1 sweeps would run. Three things give the same result faster.
// A sweep visits only the rows it moves: it starts each carry at the next pair
// that wants an exchange, kept in a bit per pair. A cut where every row before
// it lies at least 0.1 below every row after it (by midpoint) can never be
// crossed, so the pieces between cuts are swept on their own. And once a
// piece's order comes back (Brent's cycle search on the order, a hash kept up
// with the moves first, then the rows compared) the sweeps left count modulo
// the period.
class ReceiverExchanges {
public:
    ReceiverExchanges(Rows& rows, std::size_t b, std::size_t e) : m_rows(rows), m_b(b)
    {
        const std::size_t n = e - b;
        m_items.reserve(n);
        m_weight.reserve(n);
        for (std::size_t i = b; i < e; ++i) {
            const MeasurementRow& r = rows[i];
            Side side = Side::None;
            if (present(r[col::M]) && present(r[col::N]))
                side = r[col::M] > r[col::B] ? Side::Beyond : (r[col::M] < r[col::B] ? Side::Before : Side::OnB);
            m_items.push_back({mid(r), std::fabs(r[col::K]), static_cast<std::uint32_t>(i), side});
            m_weight.push_back(mix(i - b));
        }
        m_wants.assign(n / 64 + 1, 0);
        for (std::size_t i = 0; i + 1 < n; ++i)
            setWants(i, wanted(m_items[i], m_items[i + 1]));
    }

    void run(long long maxSweeps)
    {
        piece(0, m_items.size(), maxSweeps);
        permuteRows(m_rows, m_b, m_items.size(), [&](std::size_t k) { return std::size_t{m_items[k].row}; });
    }

private:
    // Where M lies against B; None when the row lacks M or N and so never moves on its own.
    enum class Side : std::uint8_t { None, Beyond, Before, OnB };

    struct Item {
        double mid, absK;
        std::uint32_t row;
        Side side;
    };

    static std::uint64_t mix(std::uint64_t x)
    {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    // Exchange when the next midpoint is smaller; on equal midpoints by the |K| rule, from M's side of B.
    static bool wanted(const Item& r, const Item& s)
    {
        if (r.side == Side::None)
            return false;
        if (s.mid < r.mid)
            return true;
        if (std::fabs(r.mid - s.mid) < 0.1)
            return (r.side == Side::Beyond && r.absK < s.absK) || (r.side == Side::Before && r.absK > s.absK);
        return false;
    }

    bool wants(std::size_t i) const { return (m_wants[i / 64] >> (i % 64)) & 1; }

    void setWants(std::size_t i, bool on)
    {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        m_wants[i / 64] = on ? m_wants[i / 64] | bit : m_wants[i / 64] & ~bit;
    }

    // The first pair in [from, to) whose rows want an exchange, or to.
    std::size_t nextWanted(std::size_t from, std::size_t to) const
    {
        while (from < to) {
            const std::uint64_t bits = m_wants[from / 64] >> (from % 64);
            if (bits != 0)
                return std::min(to, from + static_cast<std::size_t>(std::countr_zero(bits)));
            from = (from / 64 + 1) * 64;
        }
        return to;
    }

    // Order hash of rows [lo, hi): each row number weighted by its position.
    std::uint64_t hashOf(std::size_t lo, std::size_t hi) const
    {
        std::uint64_t h = 0;
        for (std::size_t i = lo; i < hi; ++i)
            h += m_items[i].row * m_weight[i];
        return h;
    }

    // One sweep over [lo, hi); false when no pair wanted an exchange. Hashed keeps
    // hash up with the moves, needed only while a period is sought.
    template <bool Hashed> bool sweep(std::size_t lo, std::size_t hi, std::uint64_t& hash)
    {
        const std::size_t last = hi - 1; // pairs i, i + 1 with i < last
        std::size_t i = nextWanted(lo, last);
        if (i == last)
            return false;
        m_moved.clear();
        std::uint64_t h = hash;
        while (i < last) {
            const std::size_t start = i;
            const Item carried = m_items[i];
            while (i < last && wanted(carried, m_items[i + 1])) {
                if constexpr (Hashed)
                    h += (std::uint64_t{m_items[i + 1].row} - m_items[i].row) * m_weight[i];
                m_items[i] = m_items[i + 1];
                ++i;
            }
            if constexpr (Hashed)
                h += (std::uint64_t{carried.row} - m_items[i].row) * m_weight[i];
            m_items[i] = carried;
            m_moved.emplace_back(start, i);
            i = nextWanted(i + 1, last);
        }
        hash = h;
        // Only pairs touching a moved row can have changed. Inside a carry each
        // row moved down one place next to the row that was its neighbour. A carry
        // starts at a pair that wants an exchange, so it moves at least once (to > from).
        for (const auto& [from, to] : m_moved) {
            if (from > lo)
                setWants(from - 1, wanted(m_items[from - 1], m_items[from]));
            for (std::size_t j = from; j + 2 <= to; ++j)
                setWants(j, wants(j + 1));
            for (std::size_t j = to - 1; j <= to && j < last; ++j)
                setWants(j, wanted(m_items[j], m_items[j + 1]));
        }
        return true;
    }

    // Positions c in (lo, hi) such that no row before c can ever exchange with one from c on.
    std::vector<std::size_t> cuts(std::size_t lo, std::size_t hi)
    {
        const std::size_t n = hi - lo;
        m_suffixMin.resize(n + 1);
        double low = std::numeric_limits<double>::infinity();
        bool nan = false;
        m_suffixMin[n] = low;
        for (std::size_t i = n; i-- > 0;) {
            const double m = m_items[lo + i].mid;
            nan |= std::isnan(m);
            low = m < low ? m : low;
            m_suffixMin[i] = low;
        }
        std::vector<std::size_t> out;
        if (nan)
            return out;
        double prefixMax = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const Item& item = m_items[lo + i];
            if (item.side != Side::None && item.mid > prefixMax)
                prefixMax = item.mid;
            if (prefixMax + 0.1 <= m_suffixMin[i + 1])
                out.push_back(lo + i + 1);
        }
        return out;
    }

    bool sameRows(std::size_t lo, const std::vector<std::uint32_t>& saved) const
    {
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (m_items[lo + i].row != saved[i])
                return false;
        return true;
    }

    void save(std::size_t lo, std::size_t hi, std::vector<std::uint32_t>& saved) const
    {
        saved.resize(hi - lo);
        for (std::size_t i = lo; i < hi; ++i)
            saved[i - lo] = m_items[i].row;
    }

    // Sweeps the pieces between the cuts of [lo, hi) on their own; false when
    // there is no cut. swept: sweeps run on the whole run before.
    bool split(std::size_t lo, std::size_t hi, long long left, long long swept)
    {
        const std::vector<std::size_t> c = cuts(lo, hi);
        if (c.empty())
            return false;
        // Each piece is free of cuts as it starts.
        std::size_t from = lo;
        for (std::size_t cut : c) {
            piece(from, cut, left, swept, false);
            from = cut;
        }
        piece(from, hi, left, swept, false);
        return true;
    }

    void piece(std::size_t lo, std::size_t hi, long long left, long long swept = 0, bool mayHaveCuts = true)
    {
        if (hi - lo < 2 || left <= 0 || nextWanted(lo, hi - 1) == hi - 1 ||
            (mayHaveCuts && split(lo, hi, left, swept)))
            return;
        // A piece that settles mostly does so within a few sweeps: the search for
        // a period starts after that, so settling pieces never copy their order.
        const long long watchFrom = std::min<long long>(static_cast<long long>(hi - lo), 32);
        std::uint64_t hash = 0, savedHash = 0;
        std::vector<std::uint32_t> saved; // the order at the last checkpoint
        long long done = 0, power = 1, distance = -1;
        while (done < left) {
            if (!(distance < 0 ? sweep<false>(lo, hi, hash) : sweep<true>(lo, hi, hash)))
                return;
            ++done;
            // Cuts are sought when the run's sweeps reach a power of two: sweeping
            // across a cut gives the same rows, it only hides the pieces' own periods.
            if (const long long total = swept + done; (total & (total - 1)) == 0 && split(lo, hi, left - done, total))
                return;
            if (distance < 0) {
                if (done < watchFrom)
                    continue;
                hash = hashOf(lo, hi);
                distance = power; // a checkpoint now
            } else if (++distance; hash == savedHash && sameRows(lo, saved)) {
                // The order came back after `distance` sweeps: only the remainder is left.
                for (long long k = 0, rest = (left - done) % distance; k < rest; ++k)
                    sweep<false>(lo, hi, hash);
                return;
            }
            if (distance == power) {
                save(lo, hi, saved);
                savedHash = hash;
                power *= 2;
                distance = 0;
            }
        }
    }

    Rows& m_rows;
    std::size_t m_b;
    std::vector<Item> m_items;
    std::vector<std::uint64_t> m_weight;             // per position, for the order hash
    std::vector<std::uint64_t> m_wants;              // bit i: rows i and i + 1 want an exchange
    std::vector<std::pair<std::size_t, std::size_t>> m_moved; // first and last position of each carry
    std::vector<double> m_suffixMin;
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

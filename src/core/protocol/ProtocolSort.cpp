// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <cmath>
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

bool receiverSwap(const MeasurementRow& r, const MeasurementRow& s)
{
    if (!present(r[col::M]) || !present(r[col::N]))
        return false;
    const double m1 = mid(r), m2 = mid(s);
    if (m2 < m1)
        return true;
    if (std::fabs(m1 - m2) < 0.1) {
        const double k1 = std::fabs(r[col::K]), k2 = std::fabs(s[col::K]);
        return (k1 < k2 && r[col::M] > r[col::B]) || (k1 > k2 && r[col::M] < r[col::B]);
    }
    return false;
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
        if (mn) {
            std::swap(r[col::M], r[col::N]);
            negate(r, col::SP);
        }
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
            exchangeRun(rows, b, e, receiverSwap, limit);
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

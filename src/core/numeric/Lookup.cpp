// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/Lookup.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tesk {

int findOrAddAbs(std::vector<double>& list, double value, double tol)
{
    // The scan runs in index order, so when several stored values lie within tol the earliest one
    // wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (std::fabs(list[i] - value) < tol)
            return static_cast<int>(i);
    list.push_back(value);
    return static_cast<int>(list.size() - 1);
}

int findOrAddRel(std::vector<double>& list, double value, double tol)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (std::fabs(list[i] - value) / std::max(std::fabs(value), std::fabs(list[i])) < tol)
            return static_cast<int>(i);
    list.push_back(value);
    return static_cast<int>(list.size() - 1);
}

int findPair(const std::vector<ValuePair>& list, ValuePair pair, double tol)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (std::fabs(list[i].first - pair.first) + std::fabs(list[i].second - pair.second) < tol)
            return static_cast<int>(i);
    return -1;
}

int findOrAddPair(std::vector<ValuePair>& list, ValuePair pair, double tol)
{
    int i = findPair(list, pair, tol);
    if (i >= 0)
        return i;
    list.push_back(pair);
    return static_cast<int>(list.size() - 1);
}

namespace {

// Bucket of width tol; values that cannot match anything (not finite, or too
// large for a bucket number) get no bucket and are compared linearly.
bool bucketOf(double v, double tol, std::int64_t& key)
{
    // The bucket number is floor(v / tol): with tol 0.5, 1.3 falls in bucket 2; the 4e18 bound
    // keeps the cast within int64.
    double q = std::floor(v / tol);
    if (!std::isfinite(q) || std::fabs(q) > 4.0e18)
        return false;
    key = static_cast<std::int64_t>(q);
    return true;
}

// A value within tol lies at most one bucket away in exact arithmetic; the second bucket on each
// side covers rounding in v / tol.
constexpr int kReach = 2; // neighbouring buckets searched on each side (rounding margin)

} // namespace

namespace {

std::uint64_t bitsOf(double v)
{
    std::uint64_t bits;
    // The raw bit pattern makes the memo key exact, so 0.0 and -0.0 are separate keys.
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

std::size_t FoundMemo::slotOf(std::uint64_t a, std::uint64_t b)
{
    // Both keys are mixed into one product, and its top 13 bits index the 8192 slots; a later key
    // landing in the same slot overwrites the entry.
    std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h >> 51); // the top 13 bits: 8192 slots
}

int FoundMemo::get(double a, double b) const
{
    // The table is allocated by the first put, so before that every get misses.
    if (m_entries.empty())
        return -1;
    const std::uint64_t x = bitsOf(a), y = bitsOf(b);
    const Entry& e = m_entries[slotOf(x, y)];
    // Both stored bit patterns must match, so a slot taken by another key gives -1 and the caller
    // searches.
    return e.index >= 0 && e.a == x && e.b == y ? e.index : -1;
}

void FoundMemo::put(double a, double b, int index)
{
    // A miss (-1) is not kept, because a later add could make that key match.
    if (index < 0 || !std::isfinite(a) || !std::isfinite(b))
        return;
    if (m_entries.empty())
        m_entries.resize(8192);
    const std::uint64_t x = bitsOf(a), y = bitsOf(b);
    m_entries[slotOf(x, y)] = {x, y, index};
}

AbsLookup::AbsLookup(std::vector<double>& list, double tol) : m_list(list), m_tol(tol)
{
    // Existing entries are indexed in ascending order, so the ids in every bucket ascend.
    for (size_t i = 0; i < list.size(); ++i)
        insert(static_cast<int>(i));
}

void AbsLookup::insert(int index)
{
    std::int64_t key;
    // An entry without a bucket goes to the INT64_MIN key, which bucketOf never yields because it
    // caps the magnitude at 4e18.
    if (bucketOf(m_list[static_cast<size_t>(index)], m_tol, key))
        m_buckets[key].push_back(index);
    else
        m_buckets[std::numeric_limits<std::int64_t>::min()].push_back(index);
}

int AbsLookup::findOrAdd(double value)
{
    // A single value is kept in the memo with 0.0 as its second key.
    if (const int kept = m_memo.get(value, 0.0); kept >= 0)
        return kept;
    int best = -1;
    auto scan = [&](const std::vector<int>& ids) {
        for (int i : ids) {
            // A later id cannot beat the current best, so across all scanned buckets best ends as
            // the smallest matching index, the same as findOrAddAbs.
            if (best >= 0 && i >= best)
                break; // ids ascend within a bucket
            if (std::fabs(m_list[static_cast<size_t>(i)] - value) < m_tol)
                best = i;
        }
    };
    std::int64_t key;
    if (!std::isfinite(value)) {
        // matches nothing
    } else if (bucketOf(value, m_tol, key)) {
        for (std::int64_t k = key - kReach; k <= key + kReach; ++k)
            if (auto it = m_buckets.find(k); it != m_buckets.end())
                scan(it->second);
        // Entries without a bucket are compared as well.
        if (auto it = m_buckets.find(std::numeric_limits<std::int64_t>::min()); it != m_buckets.end())
            scan(it->second);
    } else {
        // A finite value too large for a bucket falls back to a plain scan in index order.
        for (size_t i = 0; i < m_list.size() && best < 0; ++i)
            if (std::fabs(m_list[i] - value) < m_tol)
                best = static_cast<int>(i);
    }
    if (best < 0) {
        m_list.push_back(value);
        best = static_cast<int>(m_list.size() - 1);
        // The new index joins its bucket, so later look-ups find it.
        insert(best);
    }
    m_memo.put(value, 0.0, best);
    return best;
}

PairLookup::PairLookup(std::vector<ValuePair>& list, double tol) : m_list(list), m_tol(tol)
{
    for (size_t i = 0; i < list.size(); ++i)
        insert(static_cast<int>(i));
}

void PairLookup::insert(int index)
{
    std::int64_t key;
    if (bucketOf(m_list[static_cast<size_t>(index)].first, m_tol, key))
        m_buckets[key].push_back(index);
    else
        m_buckets[std::numeric_limits<std::int64_t>::min()].push_back(index);
}

int PairLookup::find(ValuePair pair) const
{
    if (const int kept = m_memo.get(pair.first, pair.second); kept >= 0)
        return kept;
    const int found = search(pair);
    m_memo.put(pair.first, pair.second, found);
    return found;
}

int PairLookup::search(ValuePair pair) const
{
    int best = -1;
    auto scan = [&](const std::vector<int>& ids) {
        for (int i : ids) {
            if (best >= 0 && i >= best)
                break;
            const ValuePair& p = m_list[static_cast<size_t>(i)];
            if (std::fabs(p.first - pair.first) + std::fabs(p.second - pair.second) < m_tol)
                best = i;
        }
    };
    std::int64_t key;
    if (!std::isfinite(pair.first) || !std::isfinite(pair.second)) {
        // matches nothing
    } else if (bucketOf(pair.first, m_tol, key)) {
        for (std::int64_t k = key - kReach; k <= key + kReach; ++k)
            if (auto it = m_buckets.find(k); it != m_buckets.end())
                scan(it->second);
        if (auto it = m_buckets.find(std::numeric_limits<std::int64_t>::min()); it != m_buckets.end())
            scan(it->second);
    } else {
        // Without a bucket for the first component, the linear findPair gives the result.
        return findPair(m_list, pair, m_tol);
    }
    return best;
}

int PairLookup::findOrAdd(ValuePair pair)
{
    int i = find(pair);
    if (i >= 0)
        return i;
    m_list.push_back(pair);
    int index = static_cast<int>(m_list.size() - 1);
    insert(index);
    // The new index is kept at once, so the same pair repeated skips the search.
    m_memo.put(pair.first, pair.second, index);
    return index;
}

} // namespace tesk

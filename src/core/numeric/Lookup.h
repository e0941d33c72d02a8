// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesk {

using ValuePair = std::pair<double, double>;

/// First index i with |list[i] - value| < tol; otherwise appends value and returns its index.
int findOrAddAbs(std::vector<double>& list, double value, double tol);
/// First index i with |list[i] - value| / max(|value|, |list[i]|) < tol; otherwise appends.
int findOrAddRel(std::vector<double>& list, double value, double tol);
/// First index of a stored pair (p, q) with |p - a| + |q - b| < tol, or -1.
int findPair(const std::vector<ValuePair>& list, ValuePair pair, double tol);
/// Adds the pair unless findPair finds it; returns the index of the match or of the new pair.
int findOrAddPair(std::vector<ValuePair>& list, ValuePair pair, double tol);

/// Answers found for exact keys, in a small direct-mapped table. A found index
/// stays right while the list only grows, since an entry added later never comes
/// first; a key that is not finite is never kept (it matches nothing).
class FoundMemo {
public:
    /// The index kept for the key (a, b), or -1.
    int get(double a, double b) const;
    void put(double a, double b, int index);

private:
    struct Entry {
        std::uint64_t a = 0, b = 0;
        int index = -1;
    };
    static std::size_t slotOf(std::uint64_t a, std::uint64_t b);
    std::vector<Entry> m_entries; ///< 8192 slots once the first answer is kept
};

/// findOrAddAbs over a list with a bucket index: same first-match result, without
/// a linear scan per look-up. The list is owned by the caller and must only grow
/// through this object while it lives. Not for use by several threads at once.
class AbsLookup {
public:
    /// Indexes the values already in list.
    AbsLookup(std::vector<double>& list, double tol);
    /// Same result as findOrAddAbs(list, value, tol).
    int findOrAdd(double value);

private:
    void insert(int index);
    std::vector<double>& m_list;
    double m_tol;
    std::unordered_map<std::int64_t, std::vector<int>> m_buckets;
    FoundMemo m_memo;
};

/// findPair / findOrAddPair with a bucket index on the first component; same
/// first-match results as the linear functions. Not for use by several threads at once.
class PairLookup {
public:
    /// Indexes the pairs already in list.
    PairLookup(std::vector<ValuePair>& list, double tol);
    /// Same result as findPair(list, pair, tol).
    int find(ValuePair pair) const;
    /// Same result as findOrAddPair(list, pair, tol).
    int findOrAdd(ValuePair pair);

private:
    int search(ValuePair pair) const;
    void insert(int index);
    std::vector<ValuePair>& m_list;
    double m_tol;
    std::unordered_map<std::int64_t, std::vector<int>> m_buckets;
    mutable FoundMemo m_memo;
};

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/ElectrodeHealth.h"

#include "core/quality/ErrorStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace tesk {

namespace {

// The two electrodes are ordered first, so (3, 7) and (7, 3) give one key. Each int is taken as
// its 32-bit unsigned pattern, so -1 fills only its own half as 0xFFFFFFFF.
std::uint64_t pairKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// The configuration is the key pair of the source pair and the receiver pair; the defaulted
// equality lets the unordered_map compare keys.
struct Configuration {
    std::uint64_t source, receiver;
    bool operator==(const Configuration&) const = default;
};

// Combines both pair keys into one value before std::hash, so the whole configuration decides the
// bucket.
struct ConfigurationHash {
    std::size_t operator()(const Configuration& c) const
    {
        return std::hash<std::uint64_t>{}(c.source * 0x9E3779B97F4A7C15ull ^ c.receiver);
    }
};

// Sorts its own copy. Example: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and h = 2, giving (2 + 3) / 2 =
// 2.5; an empty list gives NoValue.
double plainMedian(std::vector<double> v)
{
    if (v.empty())
        return NoValue;
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2.0;
}

std::string format(const char* pattern, double v)
{
    char buf[64];
    // snprintf writes into the fixed 64-byte buffer and cuts longer output short, so the result is
    // always terminated.
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}

// "<value><unit>, 4.0 times the line's median" (the ratio only when it means something).
std::string measure(const char* name, double value, const char* unit, double median)
{
    std::string s = std::string(name) + " " + format("%.3g", value) + unit;
    // The ratio is left out when the median is NoValue, zero or negative, so there is never a
    // division by zero.
    if (hasValue(median) && median > 0.0)
        s += ", " + format("%.1f", value / median) + " times the line's median";
    return s;
}

} // namespace

// Fills the entries from the cable set, then takes the reciprocal bars from ReciprocalErrors in
// electrode mode and makes one pass over the rows for repeats. It then works out both medians and
// ranks the worst electrodes from these values.
ElectrodeHealth electrodeHealth(const Document& doc)
{
    ElectrodeHealth out;
    const std::size_t count = doc.cableSet.size();
    out.electrodes.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const elecrec& e = doc.cableSet[k];
        ElectrodeHealthEntry& h = out.electrodes[k];
        h.electrode = static_cast<int>(k);
        h.ind = e.ind;
        h.x = e.x;
        // A zero, non-finite or NoValue grounding resistance leaves the entry at NoValue.
        if (std::isfinite(e.groundRes) && e.groundRes != 0.0 && hasValue(e.groundRes))
            h.groundRes = e.groundRes;
    }

    // The statistic takes a mutable document; a copy keeps the caller's untouched.
    Document copy = doc;
    // Only found and bars are read from the statistic, so the language of its message makes no
    // difference here.
    const ErrorStatistics stats = ReciprocalErrors(copy, ErrorStatisticMode::Electrodes, Language::English);
    out.reciprocalsFound = stats.found;
    // In electrode mode a bar's group is the cable-set index; groups outside the cable set are
    // ignored.
    for (const ErrorBar& bar : stats.bars)
        if (bar.group >= 0 && static_cast<std::size_t>(bar.group) < count)
            out.electrodes[static_cast<std::size_t>(bar.group)].reciprocalError = bar.value;

    // Repeats: the previous row of each configuration, found through a hash of its two pairs.
    std::vector<double> repeatSum(count, 0.0);
    std::unordered_map<Configuration, int, ConfigurationHash> previous;
    previous.reserve(doc.measurements.size());
    for (std::size_t r = 0; r < doc.measurements.size(); ++r) {
        const MeasurementRow& row = doc.measurements[r];
        const double ui = row[col::ObservedUI];
        if (isNoValue(ui) || !std::isfinite(ui))
            continue;
        const int a = row.electrode(col::A), b = row.electrode(col::B);
        const int m = row.electrode(col::M), n = row.electrode(col::N);
        // -1 is still accepted, so a row with one missing source electrode can still form a
        // configuration; any lower value rules the row out.
        if (std::min({a, b, m, n}) < -1)
            continue; // a column that is no electrode reference never pairs
        // try_emplace stores the row only for a new configuration. For one already seen, it
        // returns the stored previous row without overwriting it.
        auto [it, first] = previous.try_emplace(Configuration{pairKey(a, b), pairKey(m, n)}, static_cast<int>(r));
        if (first)
            continue;
        const double before = doc.measurements[static_cast<std::size_t>(it->second)][col::ObservedUI];
        // The stored row moves to the current one, so three rows p, q, r of a configuration give
        // two comparisons: q with p, then r with q.
        it->second = static_cast<int>(r);
        // Magnitudes: a swapped pair flips the sign of U/I, not the measurement.
        const double d =
            std::fabs(std::fabs(ui) - std::fabs(before)) / std::max({std::fabs(ui), std::fabs(before), 1e-10}) * 100.0;
        // seen stops an electrode that appears in two columns of one row from receiving the same
        // difference twice. Negative and out-of-range indices receive nothing.
        int seen[4];
        int used = 0;
        for (int e : {a, b, m, n}) {
            if (e < 0 || static_cast<std::size_t>(e) >= count || std::find(seen, seen + used, e) != seen + used)
                continue;
            seen[used++] = e;
            repeatSum[static_cast<std::size_t>(e)] += d;
            ++out.electrodes[static_cast<std::size_t>(e)].repeatPairs;
        }
    }

    std::vector<double> reciprocal, repeat;
    for (std::size_t k = 0; k < count; ++k) {
        ElectrodeHealthEntry& h = out.electrodes[k];
        if (h.repeatPairs > 0) {
            h.repeatError = repeatSum[k] / h.repeatPairs;
            repeat.push_back(h.repeatError);
        }
        if (hasValue(h.reciprocalError))
            reciprocal.push_back(h.reciprocalError);
    }
    out.medianReciprocalError = plainMedian(reciprocal);
    out.medianRepeatError = plainMedian(repeat);

    // NoValue is the largest double the entries hold, so "none" is mapped below every error.
    auto rank = [](double v) { return hasValue(v) ? v : -1.0; };
    std::vector<int> order;
    // Electrodes whose errors are both NoValue or zero are not ranked.
    for (const ElectrodeHealthEntry& h : out.electrodes)
        if (rank(h.reciprocalError) > 0.0 || rank(h.repeatError) > 0.0)
            order.push_back(h.electrode);
    // The sort is stable, so electrodes with equal errors keep their cable order.
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) {
        const ElectrodeHealthEntry& a = out.electrodes[static_cast<std::size_t>(p)];
        const ElectrodeHealthEntry& b = out.electrodes[static_cast<std::size_t>(q)];
        if (rank(a.reciprocalError) != rank(b.reciprocalError))
            return rank(a.reciprocalError) > rank(b.reciprocalError);
        return rank(a.repeatError) > rank(b.repeatError);
    });
    if (order.size() > static_cast<std::size_t>(WorstCount))
        order.resize(WorstCount);
    for (int k : order) {
        const ElectrodeHealthEntry& h = out.electrodes[static_cast<std::size_t>(k)];
        // ind is printed with %.0f, so a fractional number appears rounded.
        std::string reason = "electrode " + format("%.0f", h.ind) + ":";
        if (hasValue(h.reciprocalError))
            reason += " " + measure("reciprocal error", h.reciprocalError, "", out.medianReciprocalError);
        if (hasValue(h.repeatError))
            reason += std::string(hasValue(h.reciprocalError) ? ";" : "") + " " +
                      measure("repeat error", h.repeatError, " %", out.medianRepeatError);
        out.worst.push_back({k, std::move(reason)});
    }
    return out;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/Averaging.h"

#include "core/model/ChangeStep.h"
#include "core/model/Placement.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesk {

namespace {

// Source pair (first two) and receiver pair (last two), each as (min, max).
struct Quad {
    int s1, s2, r1, r2;
    bool operator==(const Quad&) const = default;
    Quad swapped() const { return {r1, r2, s1, s2}; }
};

struct QuadHash {
    size_t operator()(const Quad& q) const noexcept
    {
        auto u = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)); };
        std::uint64_t h = (u(q.s1) << 32 | u(q.s2)) * 0x9E3779B97F4A7C15ull;
        h ^= (u(q.r1) << 32 | u(q.r2)) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Rows of each configuration in protocol order: only rows that can take part
// (an observed U/I and electrode columns that are references at all).
using QuadIndex = std::unordered_map<Quad, std::vector<int>, QuadHash>;

bool quadOf(const MeasurementRow& r, Quad& q)
{
    const int a = r.electrode(col::A), b = r.electrode(col::B), m = r.electrode(col::M), n = r.electrode(col::N);
    if (a == -2 || b == -2 || m == -2 || n == -2)
        return false;
    q = {std::min(a, b), std::max(a, b), std::min(m, n), std::max(m, n)};
    return true;
}

QuadIndex indexRows(const Document& doc, std::vector<Quad>& quads, std::vector<char>& takesPart)
{
    const size_t count = doc.measurements.size();
    quads.assign(count, Quad{});
    takesPart.assign(count, 0);
    QuadIndex index;
    index.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const MeasurementRow& r = doc.measurements[i];
        if (isNoValue(r[col::ObservedUI]) || !quadOf(r, quads[i]))
            continue;
        takesPart[i] = 1;
        index[quads[i]].push_back(static_cast<int>(i));
    }
    return index;
}

// Both values non-zero and of one sign: the geometric mean is defined.
bool haveMean(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b) && ((a > 0 && b > 0) || (a < 0 && b < 0));
}

struct Sums {
    double sum = 0;
    int count = 0;
    int skipped = 0;
};

// Averages rows first and second (which may be the same row) as the values
// stand; false when the pair has no geometric mean and is left alone.
bool averagePair(Document& doc, int first, int second, Sums& sums)
{
    MeasurementRow& p = doc.measurements[static_cast<size_t>(first)];
    MeasurementRow& q = doc.measurements[static_cast<size_t>(second)];
    const double ui1 = p[col::ObservedUI], ui2 = q[col::ObservedUI];
    const bool voltages = hasValue(p[col::Voltage]) && hasValue(q[col::Voltage]);
    if (!haveMean(ui1, ui2) || (voltages && !haveMean(p[col::Voltage], q[col::Voltage]))) {
        ++sums.skipped;
        return false;
    }
    sums.sum += relativeDifference(ui1, ui2);
    ++sums.count;
    const double mean = geometricMean(ui1, ui2);
    p[col::ObservedUI] = q[col::ObservedUI] = mean;
    if (voltages) {
        p[col::Voltage] = q[col::Voltage] = geometricMean(p[col::Voltage], q[col::Voltage]);
        p[col::AppRes] = q[col::AppRes] = NoValue;
    } else {
        // A lone voltage follows its U/I, so that placing the row again keeps the mean.
        for (auto [r, before] : {std::pair{&p, ui1}, std::pair{&q, ui2}})
            if (hasValue((*r)[col::Voltage])) {
                (*r)[col::Voltage] *= mean / before;
                (*r)[col::AppRes] = NoValue;
            }
    }
    PlaceMeasurement(doc, second);
    PlaceMeasurement(doc, first);
    return true;
}

AveragingResult result(const Sums& sums, MsgId none, Language lang)
{
    AveragingResult r;
    r.ran = true;
    r.pairs = sums.count;
    r.skipped = sums.skipped;
    if (sums.count > 0) {
        r.meanDifference = 100 * sums.sum / sums.count;
        r.message = std::string(message(MsgId::AverageError, lang)) + CompactNumber(r.meanDifference, 0, true);
    } else {
        r.message = std::string(message(none, lang));
    }
    if (sums.skipped > 0)
        r.message += "\n" + std::string(message(MsgId::PairsSkipped, lang)) + std::to_string(sums.skipped);
    return r;
}

} // namespace

double geometricMean(double a, double b)
{
    const double mean = std::exp((std::log(std::fabs(a)) + std::log(std::fabs(b))) / 2);
    return a < 0 ? -mean : mean;
}

double relativeDifference(double a, double b)
{
    return std::fabs(b - a) / std::max({std::fabs(a), std::fabs(b), 1e-10});
}

AveragingResult AverageReciprocals(Document& doc, Language lang)
{
    if (doc.measurements.empty())
        return {};
    std::vector<Quad> quads;
    std::vector<char> takesPart;
    const QuadIndex index = indexRows(doc, quads, takesPart);
    Sums sums;
    const int count = static_cast<int>(doc.measurements.size());
    for (int j = 0; j < count; ++j) {
        if (!takesPart[static_cast<size_t>(j)])
            continue;
        // Placement keeps a present U/I present, so the index stays valid as rows are averaged.
        const auto group = index.find(quads[static_cast<size_t>(j)].swapped());
        if (group == index.end())
            continue;
        const auto k = std::lower_bound(group->second.begin(), group->second.end(), j);
        if (k != group->second.end())
            averagePair(doc, j, *k, sums);
    }
    return result(sums, MsgId::NoReciprocals, lang);
}

AveragingResult AverageRepeats(Document& doc, Language lang)
{
    if (doc.measurements.empty())
        return {};
    std::vector<Quad> quads;
    std::vector<char> takesPart;
    const QuadIndex index = indexRows(doc, quads, takesPart);
    // The next row of the same configuration, for each row that takes part.
    const size_t count = doc.measurements.size();
    std::vector<int> next(count, -1);
    for (const auto& [quad, rows] : index)
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            next[static_cast<size_t>(rows[i])] = rows[i + 1];
    std::vector<char> removed(count, 0);
    Sums sums;
    for (size_t i = 0; i < count; ++i)
        if (next[i] >= 0 && averagePair(doc, static_cast<int>(i), next[i], sums))
            removed[static_cast<size_t>(next[i])] = 1;
    AveragingResult r = result(sums, MsgId::NoRepeats, lang);
    if (sums.count > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (!removed[i])
                doc.measurements[kept++] = doc.measurements[i];
        r.removedRows = static_cast<int>(count - kept);
        doc.measurements.resize(kept);
    }
    return r;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Classification.h"

#include "core/model/Geometry.h"
#include "core/numeric/Lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <numeric>

namespace tesk {

void GetDataSp(const Document& doc, MeasurementRow& row)
{
    double profileValue = row[col::Profile];
    int profile = (hasValue(profileValue) && std::isfinite(profileValue)) ? static_cast<int>(std::lround(profileValue)) : -1;
    if (profile < 0 || profile >= static_cast<int>(doc.profiles.size())) {
        row[col::Spacing] = NoValue;
        return;
    }
    // Absent electrodes sit at NoValue, which makes their pair's maximum NoValue.
    auto pos = [&](int c) {
        int e = row.electrode(c);
        if (e == -1)
            return NoValue;
        double d = distanceFromProfileOrigin(doc, profile, e);
        return d;
    };
    double pA = pos(col::A), pB = pos(col::B), pM = pos(col::M), pN = pos(col::N);
    double maxAB = std::max(pA, pB), minAB = std::min(pA, pB);
    double maxMN = std::max(pM, pN), minMN = std::min(pM, pN);
    double midAB = (pA + pB) / 2, midMN = (pM + pN) / 2;
    bool sourceComplete = maxAB != NoValue;
    bool receiverComplete = maxMN != NoValue;
    if (sourceComplete && receiverComplete) {
        if (std::fabs(midAB - midMN) < 1e-4)
            row[col::Spacing] = std::fabs(pA - pB) / 2;
        else if (maxMN >= minAB && minMN <= maxAB)
            row[col::Spacing] = (pM + pN - pA - pB) / 4;
        else
            row[col::Spacing] = midMN - midAB;
    } else if (!sourceComplete && receiverComplete) {
        row[col::Spacing] = midMN - minAB;
    } else if (!sourceComplete && !receiverComplete) {
        row[col::Spacing] = minMN - minAB;
    }
}

MnClassing classifyLengths(const std::vector<double>& lengths)
{
    MnClassing r;
    r.index.resize(lengths.size());
    for (double t = 0.01;; t *= 2) {
        r.classes.clear();
        bool tooMany = false;
        // Lengths that never match (zero or not finite) would double the tolerance
        // forever; past any sensible tolerance the last pass is taken as it is.
        const bool lastPass = t > 1e300;
        for (size_t i = 0; i < lengths.size(); ++i) {
            r.index[i] = findOrAddRel(r.classes, lengths[i], t);
            // A pass ending with more than 9 classes is repeated anyway, so stop it
            // early: the list never exceeds 10 entries and each look-up stays short.
            if (!lastPass && r.classes.size() > 9) {
                tooMany = true;
                break;
            }
        }
        r.tolerance = t;
        if (!tooMany)
            break;
    }
    return r;
}

namespace {

void assignMnClasses(Document& doc)
{
    std::vector<double> lengths(doc.measurements.size());
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const MeasurementRow& row = doc.measurements[i];
        int m = row.electrode(col::M), n = row.electrode(col::N);
        lengths[i] = (m == -1 || n == -1) ? 0.1 : electrodeDistance(doc, m, n);
    }
    MnClassing c = classifyLengths(lengths);
    for (size_t i = 0; i < doc.measurements.size(); ++i)
        doc.measurements[i][col::MnClass] = c.index[i];
    std::vector<double>& classes = c.classes;
    double smallest = 1e19;
    for (double v : classes)
        if (v != 0 && v < smallest)
            smallest = v;
    for (double& v : classes)
        v = std::round(v / smallest);
    // Rank: smallest first, the earlier entry first on ties.
    std::vector<size_t> order(classes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return classes[a] < classes[b]; });
    doc.mnClasses.assign(classes.size(), 0.0);
    for (size_t r = 0; r < order.size(); ++r)
        doc.mnClasses[order[r]] = static_cast<double>(r + 1);
}

void assignLevels(Document& doc)
{
    std::vector<ValuePair> pairs;
    std::vector<ValuePair> keys(doc.measurements.size());
    {
        PairLookup lookup(pairs, 1e-7);
        for (size_t i = 0; i < doc.measurements.size(); ++i) {
            const MeasurementRow& row = doc.measurements[i];
            double K = row[col::K];
            keys[i] = {std::log(std::fabs(K)), row[col::MnClass]};
            lookup.findOrAdd(keys[i]);
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const ValuePair& a, const ValuePair& b) { return a.first < b.first; });
    doc.levels.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        doc.levels[i] = pairs[i].first;
    PairLookup sorted(pairs, 1e-7);
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const int level = sorted.find(keys[i]);
        doc.measurements[i][col::Level] = level >= 0 ? level : NoValue;
    }
}

// Groups of electrode pairs: distinct pairs in row order, compared as (min, max),
// then ordered by key (max when one electrode is absent, min otherwise) with a
// stable sort, which gives what repeated neighbour exchanges give.
void assignGroups(Document& doc, int c1, int c2, int target, std::vector<ElectrodePair>& groups)
{
    groups.clear();
    auto keyOf = [](int a, int b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
               static_cast<std::uint32_t>(std::max(a, b));
    };
    std::unordered_map<std::uint64_t, int> seen;
    std::vector<std::uint64_t> rowKeys(doc.measurements.size());
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const MeasurementRow& row = doc.measurements[i];
        int a = row.electrode(c1), b = row.electrode(c2);
        rowKeys[i] = keyOf(a, b);
        // Rows of one pair mostly follow each other: the map is asked only when the pair changes.
        if (i > 0 && rowKeys[i] == rowKeys[i - 1])
            continue;
        if (seen.emplace(rowKeys[i], static_cast<int>(groups.size())).second)
            groups.push_back({a, b});
    }
    auto sortKey = [](const ElectrodePair& p) {
        return (p.first == -1 || p.second == -1) ? std::max(p.first, p.second) : std::min(p.first, p.second);
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const ElectrodePair& x, const ElectrodePair& y) { return sortKey(x) < sortKey(y); });
    for (size_t i = 0; i < groups.size(); ++i)
        seen[keyOf(groups[i].first, groups[i].second)] = static_cast<int>(i);
    int group = 0;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        if (i == 0 || rowKeys[i] != rowKeys[i - 1])
            group = seen[rowKeys[i]];
        doc.measurements[i][target] = group;
    }
}

} // namespace

void ProcessGeom(Document& doc)
{
    for (MeasurementRow& row : doc.measurements)
        GetDataSp(doc, row);
    {
        AbsLookup spacing(doc.spacingClasses, 0.01);
        for (MeasurementRow& row : doc.measurements)
            row[col::SpacingClass] = spacing.findOrAdd(row[col::Spacing]);
    }
    assignMnClasses(doc);
    assignLevels(doc);
}

void classifyMeasurements(Document& doc)
{
    ProcessGeom(doc);
    assignGroups(doc, col::A, col::B, col::SourceGroup, doc.sourcePairs);
    assignGroups(doc, col::M, col::N, col::ReceiverGroup, doc.receiverPairs);
}

} // namespace tesk

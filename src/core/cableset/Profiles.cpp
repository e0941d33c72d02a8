// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/Profiles.h"

#include "core/model/ChangeStep.h"
#include "core/model/Geometry.h"
#include "core/numeric/Lookup.h"
#include "core/numeric/NoValue.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tesk {

namespace {

// Rounding to d decimals as the relief check defines it: halves to even.
double roundTo(double v, int d)
{
    // unit is 10^-d; nearbyint in the default rounding mode sends halves to the even neighbour.
    // Example: v = 2.346, d = 1 gives 23.46 units, which rounds to 23, so 2.3.
    const double unit = std::pow(10.0, -d);
    return std::nearbyint(v / unit) * unit;
}

void addStep(std::vector<double>& list, double s)
{
    // A NoValue step is never listed.
    if (isNoValue(s))
        return;
    // A step within 0.1 % (relative to the larger magnitude) of a listed one counts as the same
    // step, e.g. 2.000 and 2.001. The 1e-12 floor keeps the division finite when both are zero.
    for (double v : list)
        if (std::fabs(v - s) / std::max({std::fabs(s), std::fabs(v), 1e-12}) < 0.001)
            return;
    list.push_back(s);
}

} // namespace

CableOutcome setProfile(Document& doc)
{
    // The checks run in this order: measured data present, then an empty cable, then the
    // electrodes marked onProfile are collected in cable order.
    if (auto m = isDataPresent(doc))
        return {false, m};
    if (doc.cableSet.empty())
        return {false, MsgId::FirstCreateCableSet};
    apr p;
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        if (doc.cableSet[i].onProfile == 1)
            p.electrodes.push_back(static_cast<int>(i));
    // With no electrode marked the call still succeeds, but it leaves no profiles and returns the
    // CreateProfile message.
    if (p.electrodes.empty()) {
        doc.profiles.clear();
        doc.activeProfile = 0;
        return {true, MsgId::CreateProfile};
    }
    // Replaces every existing profile by this single one. Its geometry is computed before it is
    // selected, and index size() - 1 is 0 here.
    doc.profiles.assign(1, std::move(p));
    recomputeProfiles(doc);
    selectActiveProfile(doc, static_cast<int>(doc.profiles.size()) - 1);
    return {true, std::nullopt};
}

bool selectActiveProfile(Document& doc, int index)
{
    if (index < 0 || index >= static_cast<int>(doc.profiles.size()))
        return false;
    doc.activeProfile = index;
    // All marks are cleared first, so an electrode outside the chosen profile never stays marked.
    // Member indices outside the cable are skipped.
    for (elecrec& e : doc.cableSet)
        e.onProfile = 0;
    for (int m : doc.profiles[static_cast<size_t>(index)].electrodes)
        if (m >= 0 && m < static_cast<int>(doc.cableSet.size()))
            doc.cableSet[static_cast<size_t>(m)].onProfile = 1;
    return true;
}

bool profileWithoutRows(const Document& doc, int index)
{
    return std::none_of(doc.measurements.begin(), doc.measurements.end(), [index](const MeasurementRow& r) {
        const double p = r[col::Profile];
        // The profile column is rounded before comparing. Rows whose value is not finite never
        // name a profile.
        return std::isfinite(p) && std::nearbyint(p) == static_cast<double>(index);
    });
}

bool landReliefCheck(Document& doc)
{
    if (doc.surveyType != SurveyType::Land2D || doc.cableSet.empty())
        return false;

    // Distinct (x, elev) pairs in cable order, and the pair each electrode falls on.
    std::vector<ValuePair> pairs;
    PairLookup lookup(pairs, 0.01);
    std::vector<int> pairOf(doc.cableSet.size());
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        pairOf[i] = lookup.findOrAdd({doc.cableSet[i].x, doc.cableSet[i].elev});
    // A single position has no steps to compare.
    if (pairs.size() < 2)
        return false;

    // Neighbour exchanges on a strictly larger x are a stable sort by x.
    std::vector<int> order(pairs.size());
    // order lists pair indices sorted by x. Pairs with equal x keep their cable order because the
    // sort is stable.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return pairs[static_cast<size_t>(a)].first < pairs[static_cast<size_t>(b)].first;
    });

    // Straight distance between the k-1-th and k-th pairs in x order. Example: dx 3 and elevation
    // change 4 give 5.
    auto slant = [&](size_t k) {
        const ValuePair& a = pairs[static_cast<size_t>(order[k - 1])];
        const ValuePair& b = pairs[static_cast<size_t>(order[k])];
        const double dx = b.first - a.first, de = b.second - a.second;
        return std::sqrt(dx * dx + de * de);
    };

    std::vector<double> horizontal, slanted;
    for (size_t k = 1; k < order.size(); ++k) {
        addStep(horizontal, pairs[static_cast<size_t>(order[k])].first - pairs[static_cast<size_t>(order[k - 1])].first);
        addStep(slanted, slant(k));
    }
    // The test compares the distinct step counts minus one. Example: 4 distinct horizontal steps
    // (h = 3) and 2 slanted ones (s = 1) pass, since 3 > 1.3. With all slanted steps equal (s =
    // 0), any second horizontal step passes.
    const double h = static_cast<double>(horizontal.size()) - 1.0;
    const double s = static_cast<double>(slanted.size()) - 1.0;
    if (!(h > 1.3 * s))
        return false;

    // Positions along the cable, by rank of the sorted pair.
    std::vector<double> along(order.size());
    // Positions start at the x of the leftmost pair and grow by one rounded slant step per pair.
    along[0] = pairs[static_cast<size_t>(order[0])].first;
    for (size_t k = 1; k < order.size(); ++k) {
        double step = slant(k);
        const double r = roundTo(step, 2);
        // If rounding to 2 decimals moves the step by at most 1 %, the step is rounded to 1
        // decimal instead. Example: 5.099 rounds to 5.10, only 0.02 % away, so the step becomes
        // 5.1.
        step = std::fabs(step - r) / std::fabs(step) <= 0.01 ? roundTo(step, 1) : r;
        along[k] = along[k - 1] + step;
        // Sums that cancel to within 1e-7 of zero are stored as exactly 0.
        if (std::fabs(along[k]) < 1e-7)
            along[k] = 0.0;
    }
    // rankOf inverts order: for each pair index it gives the pair's place in x order, which is its
    // index into along.
    std::vector<size_t> rankOf(pairs.size());
    for (size_t k = 0; k < order.size(); ++k)
        rankOf[static_cast<size_t>(order[k])] = k;
    // Only x is replaced; elev is kept. Electrodes on the same pair get identical x.
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        doc.cableSet[i].x = along[rankOf[static_cast<size_t>(pairOf[i])]];
    return true;
}

} // namespace tesk

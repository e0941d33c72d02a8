// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/CableEditing.h"

#include "core/model/Classification.h"
#include "core/model/Placement.h"
#include "core/numeric/AkimaSpline.h"
#include "core/numeric/NoValue.h"
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace tesk {

namespace {

constexpr int kElectrodeColumns[] = {col::A, col::B, col::M, col::N};

// Rewrites every electrode reference through newIndex (old cable index -> new index,
// -1 for a removed electrode). Rows that used a removed electrode are dropped and
// counted; values that name no electrode of the old cable are left alone.
// reordered: newIndex is no increasing map, so profile members need sorting again.
int remapElectrodes(Document& doc, const std::vector<int>& newIndex, bool reordered)
{
    const int oldSize = static_cast<int>(newIndex.size());
    auto mapped = [&](int e) { return (e >= 0 && e < oldSize) ? newIndex[static_cast<std::size_t>(e)] : e; };
    auto named = [&](int e) { return e >= 0 && e < oldSize; };

    const std::size_t before = doc.measurements.size();
    std::erase_if(doc.measurements, [&](const MeasurementRow& r) {
        return std::any_of(std::begin(kElectrodeColumns), std::end(kElectrodeColumns),
                           [&](int c) { return named(r.electrode(c)) && mapped(r.electrode(c)) < 0; });
    });
    for (MeasurementRow& r : doc.measurements)
        for (int c : kElectrodeColumns)
            if (named(r.electrode(c)))
                r[c] = mapped(r.electrode(c));

    for (apr& p : doc.profiles) {
        std::vector<int> members;
        members.reserve(p.electrodes.size());
        for (int e : p.electrodes)
            if (!named(e) || mapped(e) >= 0)
                members.push_back(mapped(e));
        // Members are kept in cable order, which a reordering of the cable changes.
        if (reordered)
            std::stable_sort(members.begin(), members.end());
        p.electrodes = std::move(members);
    }

    // The group lists are derived from the rows; they are rebuilt by the
    // classification, but must not name other electrodes until then.
    for (auto* pairs : {&doc.sourcePairs, &doc.receiverPairs})
        for (ElectrodePair& pr : *pairs) {
            pr.first = named(pr.first) ? std::max(mapped(pr.first), -1) : pr.first;
            pr.second = named(pr.second) ? std::max(mapped(pr.second), -1) : pr.second;
        }
    return static_cast<int>(before - doc.measurements.size());
}

// The cable page's electrode count follows the cable as a project load sets it:
// cable electrodes, non-cable sources not counted.
void updateElectrodeCount(Document& doc)
{
    const auto ext =
        std::count_if(doc.cableSet.begin(), doc.cableSet.end(), [](const elecrec& e) { return e.ext == 1; });
    doc.electrodeCount = static_cast<int>(doc.cableSet.size()) - static_cast<int>(ext);
}

std::uint8_t newElectrodeExt(const Document& doc)
{
    return doc.switchingType == SwitchingType::VyrMN ? 0 : 1;
}

// "a after b" in the neighbour-exchange order: larger x, or equal x and larger y,
// or equal x and y and larger z.
bool placedAfter(const elecrec& a, const elecrec& b)
{
    return a.x > b.x || (a.x == b.x && (a.y > b.y || (a.y == b.y && a.z > b.z)));
}

// Cable order after the sort: order[k] is the old index of the electrode at position k.
std::vector<std::size_t> sortedOrder(const elecarray& cs)
{
    std::vector<std::size_t> order(cs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const bool comparable = std::none_of(
        cs.begin(), cs.end(), [](const elecrec& e) { return std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z); });
    if (comparable) {
        // A stable sort gives what repeated neighbour exchanges give.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return placedAfter(cs[b], cs[a]); });
        return order;
    }
    // With a NaN the relation is no ordering a library sort accepts; the exchanges
    // themselves are run then (a NaN coordinate stops electrodes passing each other).
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (std::size_t i = 0; i + 1 < order.size(); ++i)
            if (placedAfter(cs[order[i]], cs[order[i + 1]])) {
                std::swap(order[i], order[i + 1]);
                exchanged = true;
            }
    }
    return order;
}

// Piecewise-linear interpolation in knots taken in cable order.
double linearElevation(const std::vector<double>& kx, const std::vector<double>& ky, double x)
{
    const auto it = std::find_if(kx.begin(), kx.end(), [x](double k) { return k >= x; });
    if (it == kx.end())
        return ky.back();
    const auto k = static_cast<std::size_t>(it - kx.begin());
    if (k == 0)
        return ky.front();
    if (kx[k] == kx[k - 1])
        return ky[k - 1];
    return ky[k - 1] + (x - kx[k - 1]) * (ky[k] - ky[k - 1]) / (kx[k] - kx[k - 1]);
}

} // namespace

CableEditOutcome addElectrode(Document& doc, int current)
{
    CableEditOutcome out;
    if ((out.message = isDataPresent(doc)))
        return out;
    elecarray& cs = doc.cableSet;
    if (cs.empty()) {
        elecrec e;
        e.ind = electrodeNumberBase(doc.switchingType);
        e.ext = newElectrodeExt(doc);
        e.onProfile = 1;
        cs.push_back(e);
    } else {
        const int n = static_cast<int>(cs.size());
        const int c = std::clamp(current, 0, n - 1);
        const elecrec& at = cs[static_cast<std::size_t>(c)];
        elecrec e = c + 1 < n ? cs[static_cast<std::size_t>(c + 1)] : elecrec{};
        e.x = at.x;
        e.y = at.y;
        e.ind = at.ind;
        e.onProfile = at.onProfile;
        e.ext = newElectrodeExt(doc);
        // The depth is never negative, whatever the elevation it is taken from.
        e.z = std::max(at.elev, 0.0);
        e.zImage = -e.z;

        std::vector<int> newIndex(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            newIndex[static_cast<std::size_t>(i)] = i <= c ? i : i + 1;
        cs.insert(cs.begin() + c + 1, e);
        remapElectrodes(doc, newIndex, false);
    }
    computeHorizontalPositions(doc);
    updateElectrodeCount(doc);
    ProcessGeom(doc);
    out.changed = true;
    return out;
}

CableEditOutcome removeElectrode(Document& doc, int current)
{
    CableEditOutcome out;
    if ((out.message = isDataPresent(doc)))
        return out;
    elecarray& cs = doc.cableSet;
    const int n = static_cast<int>(cs.size());
    if (current < 0 || current >= n)
        return out;
    std::vector<int> newIndex(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        newIndex[static_cast<std::size_t>(i)] = i < current ? i : (i == current ? -1 : i - 1);
    cs.erase(cs.begin() + current);
    out.removedRows = remapElectrodes(doc, newIndex, false);
    computeHorizontalPositions(doc);
    updateElectrodeCount(doc);
    // The source and receiver groups may name the removed electrode: they are rebuilt with the rest.
    classifyMeasurements(doc);
    out.changed = true;
    return out;
}

bool sortCableSet(Document& doc)
{
    elecarray& cs = doc.cableSet;
    const std::vector<std::size_t> order = sortedOrder(cs);
    std::vector<int> newIndex(cs.size());
    bool moved = false;
    for (std::size_t k = 0; k < order.size(); ++k) {
        newIndex[order[k]] = static_cast<int>(k);
        moved = moved || order[k] != k;
    }
    if (!moved)
        return false;
    elecarray sorted;
    sorted.reserve(cs.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(cs[i]));
    cs = std::move(sorted);
    remapElectrodes(doc, newIndex, true);
    computeHorizontalPositions(doc);
    return true;
}

bool reverseCable(Document& doc)
{
    if (doc.surveyType != SurveyType::Land2D || doc.cableSet.empty())
        return false;
    double mn = std::numeric_limits<double>::infinity(), mx = -mn;
    for (const elecrec& e : doc.cableSet)
        if (!std::isnan(e.x)) {
            mn = std::min(mn, e.x);
            mx = std::max(mx, e.x);
        }
    if (mn <= mx)
        for (elecrec& e : doc.cableSet)
            e.x = mx - (e.x - mn);
    sortCableSet(doc);
    computeHorizontalPositions(doc);
    refreshAllMeasurements(doc);
    SortProtocol(doc.measurements, doc.cableSet);
    // The sort may exchange A and B or M and N, which turns the sign of K: place
    // the rows again before the classification reads them.
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r)
        PlaceMeasurement(doc, r);
    classifyMeasurements(doc);
    return true;
}

bool reverseElevations(Document& doc)
{
    elecarray& cs = doc.cableSet;
    const std::size_t n = cs.size();
    if (n < 2)
        return false;
    for (std::size_t i = 0; i < n / 2; ++i)
        std::swap(cs[i].elev, cs[n - 1 - i].elev);
    computeHorizontalPositions(doc);
    return true;
}

int interpolateElevation(Document& doc, int electrode)
{
    elecarray& cs = doc.cableSet;
    const int n = static_cast<int>(cs.size());
    if (electrode != -1 && (electrode < 0 || electrode >= n))
        return 0;
    std::vector<double> kx, ky;
    for (const elecrec& e : cs)
        if (e.elev != 0.0) {
            kx.push_back(e.x);
            ky.push_back(e.elev);
        }
    if (kx.empty())
        return 0;
    // Knots sharing an x can leave fewer than six for the spline; the linear rule still holds then.
    const AkimaSpline spline = kx.size() >= 6 ? BuildAkimaSpline(kx, ky) : AkimaSpline{};

    int changed = 0;
    const int first = electrode == -1 ? 0 : electrode;
    const int last = electrode == -1 ? n - 1 : electrode;
    for (int i = first; i <= last; ++i) {
        elecrec& e = cs[static_cast<std::size_t>(i)];
        if (e.elev != 0.0)
            continue;
        const double v = spline.valid() ? EvaluateSpline(spline, e.x) : linearElevation(kx, ky, e.x);
        if (!std::isfinite(v) || isNoValue(v) || v == 0.0)
            continue;
        e.elev = v;
        ++changed;
    }
    if (changed > 0)
        computeHorizontalPositions(doc);
    return changed;
}

} // namespace tesk

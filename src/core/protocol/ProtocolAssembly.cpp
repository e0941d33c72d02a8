// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolAssembly.h"

#include "core/model/ChangeStep.h"
#include "core/model/Placement.h"
#include "core/protocol/ArrayFamily.h"
#include "core/protocol/ErrorCriteria.h"
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace tesk
{

namespace
{

// Returns the first refusal reason: an empty cable set is checked before the active profile.
// Callers test this before indexing profiles[activeProfile], so that index is valid once it
// returns nullopt.
std::optional<MsgId> missingCableOrProfile(const Document& doc)
{
    if (doc.cableSet.empty())
        return MsgId::FirstCreateCableSet;
    if (doc.activeProfile < 0 || doc.activeProfile >= static_cast<int>(doc.profiles.size()))
        return MsgId::CreateProfile;
    return std::nullopt;
}

// A pair of generator positions in stored order: both present, the smaller
// first; one present, it goes first and the other is -1.
std::pair<double, double> orderedPair(double p, double q)
{
    // -1 marks an absent position. (5, 2) gives (2, 5), (-1, 3) gives (3, -1), and (-1, -1) stays
    // as it is.
    const bool hp = p != -1.0, hq = q != -1.0;
    if (hp && hq)
        return {std::min(p, q), std::max(p, q)};
    if (hq)
        return {q, -1.0};
    return {p, -1.0};
}

// Overwrites every row's family code, so it must run after electrodes change or rows are added or
// merged.
void classifyAll(Document& doc)
{
    for (MeasurementRow& r : doc.measurements)
        r[col::Family] = ClassifyArrayFamily(doc, r);
}

// A pole row: one of the current electrodes is -1.
bool lacksCurrentElectrode(const MeasurementRow& r)
{
    return r[col::A] == -1.0 || r[col::B] == -1.0;
}

} // namespace

std::vector<MeasurementRow> rowsFromQuadruples(const Document& doc, const std::vector<Quadruple>& set, int* skipped)
{
    std::vector<MeasurementRow> rows;
    rows.reserve(set.size());
    int dropped = 0;
    // With no valid active profile, count is 0, so every quadruple with a present position is
    // dropped. Only present positions are checked, so an all-absent quadruple still yields a row.
    const std::vector<int>* electrodes =
        doc.activeProfile >= 0 && doc.activeProfile < static_cast<int>(doc.profiles.size())
            ? &doc.profiles[static_cast<std::size_t>(doc.activeProfile)].electrodes
            : nullptr;
    const double count = electrodes ? static_cast<double>(electrodes->size()) : 0.0;
    for (const Quadruple& q : set) {
        MeasurementRow r;
        auto [a, b] = orderedPair(q.A, q.B);
        auto [m, n] = orderedPair(q.M, q.N);
        bool inside = true;
        std::array<double, 4> positions{a, b, m, n};
        // Fills columns col::A to col::A+3 in the order a, b, m, n, relying on those columns being
        // consecutive.
        for (std::size_t k = 0; k < 4; ++k) {
            double p = positions[k];
            if (p == -1.0) {
                r[col::A + static_cast<int>(k)] = -1.0;
                continue;
            }
            // Positions are rounded first: 2.6 becomes 3, which with 4 profile electrodes is kept,
            // while 4 is dropped. The negated test also rejects NaN.
            p = std::round(p);
            if (!(p >= 0.0 && p < count)) {
                inside = false;
                // Leaves the partly filled row unused, so a quadruple is added whole or not at
                // all.
                break;
            }
            r[col::A + static_cast<int>(k)] = (*electrodes)[static_cast<std::size_t>(p)];
        }
        if (!inside) {
            ++dropped;
            continue;
        }
        // Current, profile and selection are set only on rows that are kept.
        r[col::Current] = doc.defaultCurrentIndex;
        r[col::Profile] = doc.activeProfile;
        r[col::Selected] = 1;
        rows.push_back(r);
    }
    if (skipped)
        *skipped = dropped;
    return rows;
}

AddArraysResult AddArrays(Document& doc, const Settings& settings, ArrayGenerator& generator, bool replace)
{
    AddArraysResult result;
    if ((result.message = missingCableOrProfile(doc)))
        return result;
    std::vector<int>& electrodes = doc.profiles[static_cast<std::size_t>(doc.activeProfile)].electrodes;
    // Sorts the stored profile in place, so generator position k always maps to the k-th smallest
    // cable-set index.
    std::sort(electrodes.begin(), electrodes.end());

    // A generator without levels is fed the settings and then runs build, default selection and
    // generate, in that order. Otherwise its existing generated set is used unchanged.
    if (generator.levels().empty()) {
        generator.setInputs(
            generatorInputs(doc, settings.resistivity, settings.minVoltage, settings.maxVoltage));
        generator.BuildLevels(generator.type(), generator.subtype());
        generator.ApplyDefaultSelection(generator.type());
        generator.Generate(generator.type(), generator.subtype());
    }

    std::vector<MeasurementRow> rows = rowsFromQuadruples(doc, generator.generatedSet(), &result.skipped);
    // Only the new rows are sorted. Without replace they follow the existing rows, and the whole
    // protocol is not re-sorted.
    SortProtocol(rows, doc.cableSet);
    if (replace)
        doc.measurements.clear();
    // Placement runs only for the appended rows; classification below covers all rows.
    const std::size_t first = doc.measurements.size();
    doc.measurements.insert(doc.measurements.end(), rows.begin(), rows.end());
    for (std::size_t i = first; i < doc.measurements.size(); ++i)
        PlaceMeasurement(doc, static_cast<int>(i));
    classifyAll(doc);
    // Counts the rows actually added; dropped quadruples are reported in skipped.
    result.added = static_cast<int>(rows.size());
    return result;
}

InsertRecordResult InsertRecord(Document& doc, std::optional<int> currentRow)
{
    InsertRecordResult result;
    if ((result.message = missingCableOrProfile(doc)) || (result.message = isDataPresent(doc)))
        return result;
    std::vector<MeasurementRow>& rows = doc.measurements;
    // The first row uses cable-set index 0 for all four electrodes.
    if (rows.empty()) {
        MeasurementRow r;
        r[col::A] = r[col::B] = r[col::M] = r[col::N] = 0;
        r[col::Profile] = doc.activeProfile;
        r[col::Selected] = 1;
        r[col::Current] = doc.defaultCurrentIndex;
        rows.push_back(r);
        PlaceMeasurement(doc, 0);
        result.row = 0;
    } else {
        // The new row follows the one the current line shows and starts as its copy.
        int p = currentRow ? *currentRow + 1 : 1;
        p = std::clamp(p, 1, static_cast<int>(rows.size()));
        const MeasurementRow copy = rows[static_cast<std::size_t>(p - 1)];
        rows.insert(rows.begin() + p, copy);
        // Both the source row and its copy are placed again.
        PlaceMeasurement(doc, p - 1);
        PlaceMeasurement(doc, p);
        result.row = p;
    }
    return result;
}

void SortDatum(Document& doc)
{
    SortProtocol(doc.measurements, doc.cableSet);
}

ReciprocalsResult AddReciprocals(Document& doc)
{
    ReciprocalsResult result;
    if ((result.message = isDataPresent(doc)))
        return result;
    using PairKey = std::array<double, 4>; // min AB, max AB, min MN, max MN
    // Order within each pair is ignored, so (2,1,5,6) and (1,2,6,5) share a key.
    auto keyOf = [](const MeasurementRow& r) {
        return PairKey{std::min(r[col::A], r[col::B]), std::max(r[col::A], r[col::B]), std::min(r[col::M], r[col::N]),
                       std::max(r[col::M], r[col::N])};
    };
    // Bounds both loops to the rows present at the start, so appended copies are not themselves
    // reversed.
    const std::size_t existing = doc.measurements.size();
    std::set<PairKey> present;
    for (std::size_t i = 0; i < existing; ++i)
        present.insert(keyOf(doc.measurements[i]));
    for (std::size_t i = 0; i < existing; ++i) {
        const MeasurementRow& r = doc.measurements[i];
        if (lacksCurrentElectrode(r))
            continue;
        const PairKey k = keyOf(r);
        // The reciprocal of key (1,2,5,6) is (5,6,1,2); the copy is skipped when that key already
        // exists.
        if (present.count(PairKey{k[2], k[3], k[0], k[1]}))
            continue;
        // Taken by value, because push_back below may reallocate the vector that r refers to.
        MeasurementRow copy = r;
        copy[col::A] = r[col::M];
        copy[col::B] = r[col::N];
        copy[col::M] = r[col::A];
        copy[col::N] = r[col::B];
        doc.measurements.push_back(copy);
        ++result.added;
    }
    return result;
}

int AssignRepeats(Document& doc, const ErrorCriteria& criteria)
{
    int selected = 0;
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i) {
        const bool again = GetNewIzmer(doc, i, criteria);
        MeasurementRow& r = doc.measurements[static_cast<std::size_t>(i)];
        // needsRemeasuring is false for a row with neither voltage nor apparent resistivity. This
        // extra test still selects such unmeasured rows, with column 22 left at 0.
        r[col::Selected] = (again || isNoValue(r[col::AppRes])) ? 1.0 : 0.0;
        selected += r[col::Selected] == 1.0;
    }
    return selected;
}

int CombinePoleDipoles(Document& doc, CombineMode mode)
{
    // rows is read unchanged while merged values go into copy. Testing copy[j] stops a row already
    // merged as a base from being taken as a partner.
    const std::vector<MeasurementRow>& rows = doc.measurements;
    std::vector<MeasurementRow> copy = rows;
    std::vector<char> consumed(rows.size(), 0);
    const bool sum = mode == CombineMode::Sum;
    // The present current electrode: A, or B when A is absent.
    auto source = [](const MeasurementRow& r) { return r[col::A] == -1.0 ? r[col::B] : r[col::A]; };
    auto mid = [](const MeasurementRow& r) { return (r[col::M] + r[col::N]) / 2.0; };
    // Yields NoValue when either input is missing.
    auto combine = [sum](double x, double y) { return hasValue(x) && hasValue(y) ? (sum ? x + y : x - y) : NoValue; };
    int merged = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (consumed[i] || !lacksCurrentElectrode(copy[i]))
            continue;
        const MeasurementRow& ri = rows[i];
        const double ai = source(ri);
        const double mnLow = std::min(ri[col::M], ri[col::N]), mnHigh = std::max(ri[col::M], ri[col::N]);
        // Example: MN 10 and 11 have midpoint 10.5, so A = 8 gives reach 2.5. A partner with
        // source 13 and the same MN matches, and the merged row gets A = 8, B = 13.
        const double reach = std::fabs(ai - mid(ri));
        // Sum scans every row, Difference only later ones, so in Difference mode the earlier row
        // is the base and the result is base minus partner.
        for (std::size_t j = sum ? 0 : i + 1; j < rows.size(); ++j) {
            const MeasurementRow& rj = rows[j];
            if (j == i || consumed[j] || !lacksCurrentElectrode(copy[j]))
                continue;
            const double aj = source(rj);
            // A repeat of the same pole-dipole would give A = B: it is no partner.
            if (aj == ai || std::min(rj[col::M], rj[col::N]) != mnLow || std::max(rj[col::M], rj[col::N]) != mnHigh ||
                std::fabs(aj - mid(rj)) != reach)
                continue;
            MeasurementRow& out = copy[i];
            out[col::A] = std::min(ai, aj);
            out[col::B] = std::max(ai, aj);
            out[col::AppRes] = NoValue;
            out[col::ObservedUI] = combine(ri[col::ObservedUI], rj[col::ObservedUI]);
            // Without a base voltage the copy keeps the base row's value.
            if (hasValue(ri[col::Voltage]))
                out[col::Voltage] = combine(ri[col::Voltage], rj[col::Voltage]);
            if (hasValue(ri[col::Weight])) {
                // A partner without a weight borrows the base's. Weights 0.8 and 0.6 give 0.7 with
                // Sum and 0.6 with Difference.
                const double wj = hasValue(rj[col::Weight]) ? rj[col::Weight] : ri[col::Weight];
                out[col::Weight] = sum ? (ri[col::Weight] + wj) / 2.0 : std::min(ri[col::Weight], wj);
            }
            consumed[j] = 1;
            ++merged;
            // Each base takes at most one partner, the first match in scan order.
            break;
        }
    }
    std::vector<MeasurementRow> kept;
    kept.reserve(copy.size());
    // Keeps merged bases (now four-electrode rows) and untouched four-electrode rows. Partners and
    // unmatched pole rows are dropped.
    for (std::size_t i = 0; i < copy.size(); ++i)
        if (!consumed[i] && !lacksCurrentElectrode(copy[i]))
            kept.push_back(copy[i]);
    doc.measurements = std::move(kept);
    // Every row is placed again because removals shift the indices.
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    classifyAll(doc);
    return merged;
}

} // namespace tesk

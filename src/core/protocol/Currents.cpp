// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/Currents.h"

#include "core/model/ChangeStep.h"
#include "core/model/Placement.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tesk {

namespace {

// Position of a stored current index in the table, -1 when it is none.
int tableIndex(const Document& doc, double stored)
{
    // Non-finite and NoValue entries are rejected before rounding, because llround has no usable
    // result for them.
    if (!std::isfinite(stored) || isNoValue(stored))
        return -1;
    // The stored value is rounded to the nearest whole index (1.6 gives 2), then accepted only
    // inside the current table.
    const long long i = std::llround(stored);
    return i >= 0 && i < static_cast<long long>(doc.currentsTable.size()) ? static_cast<int>(i) : -1;
}

bool validRow(const Document& doc, int row)
{
    return row >= 0 && row < static_cast<int>(doc.measurements.size());
}

// Rows that carry a resistance but no voltage are measured data whose current
// the stepping commands must not touch.
bool keepsCurrent(const MeasurementRow& r)
{
    return hasValue(r[col::ObservedUI]) && isNoValue(r[col::Voltage]);
}

std::pair<int, int> currentPair(const MeasurementRow& r)
{
    // The lower electrode comes first, so A=7, B=3 and A=3, B=7 give the same key (3, 7).
    const int a = r.electrode(col::A), b = r.electrode(col::B);
    return {std::min(a, b), std::max(a, b)};
}

// Sets a row's index and places it; true when the index changed.
bool setIndex(Document& doc, int row, int index)
{
    MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
    // The comparison is made before the write, so the result reports a real change; the row is
    // placed again even when the index is unchanged.
    const bool changed = r[col::Current] != static_cast<double>(index);
    r[col::Current] = index;
    PlaceMeasurement(doc, row);
    return changed;
}

std::string milliamperes(const Document& doc, int index, int extra)
{
    // Indices outside the table show "*"; the table holds amperes, so the value is scaled to
    // milliamperes and printed with the given extra decimals.
    if (index < 0 || index >= static_cast<int>(doc.currentsTable.size()))
        return "*";
    return CompactNumber(doc.currentsTable[static_cast<size_t>(index)] * 1000.0, extra, true);
}

} // namespace

SyntheticVoltageSettings syntheticVoltageSettings(std::string_view resistivity, std::string_view minVoltage,
                                                  std::string_view maxVoltage)
{
    // Each text goes through settingNumber, so the fields of the result may be NoValue.
    return {settingNumber(resistivity), settingNumber(minVoltage), settingNumber(maxVoltage)};
}

SyntheticVoltageSettings syntheticVoltageSettings(const Settings& settings)
{
    return syntheticVoltageSettings(settings.resistivity, settings.minVoltage, settings.maxVoltage);
}

double SyntheticVoltage(double amperes, double resistivity, double unitUI)
{
    // Product of current, resistivity and the unit voltage factor, scaled by 1000; for example 0.1
    // A, 500 ohm m and 0.002 give 100.
    return amperes * resistivity * unitUI * 1000.0;
}

double SyntheticVoltage(const Document& doc, const MeasurementRow& row, double resistivity)
{
    const int index = tableIndex(doc, row[col::Current]);
    // NoValue when the row has no usable current index or no synthetic factor.
    if (index < 0 || isNoValue(row[col::SyntheticUI]))
        return NoValue;
    return SyntheticVoltage(doc.currentsTable[static_cast<size_t>(index)], resistivity, row[col::SyntheticUI]);
}

bool VoltageWithinLimits(double voltage, double minVoltage, double maxVoltage)
{
    // Written as "not outside" so that a NaN stays unflagged, as the generator always had it.
    return !(voltage < minVoltage || voltage > maxVoltage);
}

bool VoltageWithinLimits(double voltage, const SyntheticVoltageSettings& settings)
{
    return VoltageWithinLimits(voltage, settings.minVoltage, settings.maxVoltage);
}

bool currentMenuOffered(const Document& doc, int row, Edition edition)
{
    if (row < 0 || row >= static_cast<int>(doc.measurements.size()))
        return false;
    const MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
    // The menu is never offered for a row with a measured current, always for one with a voltage,
    // and otherwise only in the Plw edition on a row without an observed resistance.
    if (hasValue(r[col::MeasuredCurrent]))
        return false;
    if (hasValue(r[col::Voltage]))
        return true;
    return edition == Edition::Plw && !hasValue(r[col::ObservedUI]);
}

std::vector<int> selectedRows(const Document& doc)
{
    std::vector<int> rows;
    // Only a selection flag of exactly 1.0 counts.
    for (size_t i = 0; i < doc.measurements.size(); ++i)
        if (doc.measurements[i][col::Selected] == 1.0)
            rows.push_back(static_cast<int>(i));
    return rows;
}

std::vector<int> rowsFromLine(const std::vector<int>& shownRows, int line)
{
    // The rows from the clicked line to the end of the shown list; a line outside the list gives
    // no rows.
    if (line < 0 || line >= static_cast<int>(shownRows.size()))
        return {};
    return {shownRows.begin() + line, shownRows.end()};
}

int StepCurrents(Document& doc, const std::vector<int>& rows, int step, bool placeKept)
{
    // last is -1 for an empty table; then no row has an index or counts as beyond, so every row is
    // skipped.
    const int last = static_cast<int>(doc.currentsTable.size()) - 1;
    int changed = 0;
    for (int row : rows) {
        if (!validRow(doc, row))
            continue;
        const MeasurementRow& r = doc.measurements[static_cast<size_t>(row)];
        const int index = tableIndex(doc, r[col::Current]);
        // A stored index beyond the table still steps, from the nearest end.
        const bool beyond = index < 0 && last >= 0 && std::isfinite(r[col::Current]) && hasValue(r[col::Current]);
        // Skipped rows are never counted; they are placed again only when placeKept is set.
        if (keepsCurrent(r) || (index < 0 && !beyond)) {
            if (placeKept)
                PlaceMeasurement(doc, row);
            continue;
        }
        // A stored index below the table starts from 0 and one above it from the last entry; with
        // five entries, stored 9 and step -1, the row goes from 4 to 3.
        const long long from = beyond ? (r[col::Current] < 0 ? 0 : last) : index;
        // The result is clamped to the table, so index 4 with step +2 and last 4 stays 4 and adds
        // nothing to the count.
        const int to = static_cast<int>(std::clamp<long long>(from + step, 0, last));
        changed += setIndex(doc, row, to);
    }
    return changed;
}

int StepSelectedCurrents(Document& doc, int step)
{
    // Selected rows that keep their current are still placed again; the rows below a clicked line
    // are not.
    return StepCurrents(doc, selectedRows(doc), step, true);
}

int StepCurrentsBelow(Document& doc, const std::vector<int>& shownRows, int clickedLine, int step)
{
    return StepCurrents(doc, rowsFromLine(shownRows, clickedLine), step, false);
}

std::vector<std::string> sourcePairCurrentChoices(const Document& doc)
{
    std::vector<std::string> items;
    items.reserve(doc.currentsTable.size());
    for (size_t i = 0; i < doc.currentsTable.size(); ++i)
        items.push_back(milliamperes(doc, static_cast<int>(i), 0));
    return items;
}

int sourcePairCurrentPreset(const Document& doc, int row)
{
    // -1 when the row is out of range or its stored index is none.
    return validRow(doc, row) ? tableIndex(doc, doc.measurements[static_cast<size_t>(row)][col::Current]) : -1;
}

int SetCurrentForSourcePair(Document& doc, int row, int currentIndex)
{
    // An out-of-range row or current index changes nothing and returns 0.
    if (!validRow(doc, row) || currentIndex < 0 || currentIndex >= static_cast<int>(doc.currentsTable.size()))
        return 0;
    const MeasurementRow& clicked = doc.measurements[static_cast<size_t>(row)];
    const int a = clicked.electrode(col::A), b = clicked.electrode(col::B);
    int changed = 0;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const MeasurementRow& r = doc.measurements[i];
        // Rows match only with the same A and the same B in the same order as the clicked row.
        if (r.electrode(col::A) == a && r.electrode(col::B) == b)
            changed += setIndex(doc, static_cast<int>(i), currentIndex);
    }
    return changed;
}

std::vector<abi> buildCurrentPairs(const Document& doc)
{
    // The ordered map gives the list sorted by A, then B, with the first row's index.
    std::map<std::pair<int, int>, int> first;
    for (const MeasurementRow& r : doc.measurements)
        first.try_emplace(currentPair(r), tableIndex(doc, r[col::Current]));
    std::vector<abi> pairs;
    pairs.reserve(first.size());
    for (const auto& [pair, index] : first)
        pairs.push_back({pair.first, pair.second, index});
    return pairs;
}

std::string currentPairCellText(const Document& doc, const std::vector<abi>& pairs, int entry, int column)
{
    if (entry < 0 || entry >= static_cast<int>(pairs.size()))
        return {};
    const abi& p = pairs[static_cast<size_t>(entry)];
    auto electrodeText = [&doc](int e) {
        // Electrode positions outside the cable set show "*"; otherwise the cable entry's ind is
        // shown.
        if (e < 0 || e >= static_cast<int>(doc.cableSet.size()))
            return std::string("*");
        return CompactNumber(doc.cableSet[static_cast<size_t>(e)].ind, 0, true);
    };
    switch (column) {
    case paircol::Number:
        // Entries are numbered from 1.
        return std::to_string(entry + 1);
    case paircol::A:
        return electrodeText(p.A);
    case paircol::B:
        return electrodeText(p.B);
    case paircol::Current:
        return milliamperes(doc, p.currentIndex, 2);
    default:
        return {};
    }
}

void dragCopyCurrent(std::vector<abi>& pairs, int r1, int r2)
{
    const int count = static_cast<int>(pairs.size());
    // Equal rows or a row outside the list leave the pairs unchanged.
    if (r1 == r2 || r1 < 0 || r2 < 0 || r1 >= count || r2 >= count)
        return;
    const int index = pairs[static_cast<size_t>(r1)].currentIndex;
    // The index of the drag start is copied to every entry between the two rows inclusive, in
    // either direction; r1=5, r2=2 sets entries 2 to 5 to the index of entry 5.
    for (int i = std::min(r1, r2); i <= std::max(r1, r2); ++i)
        pairs[static_cast<size_t>(i)].currentIndex = index;
}

int applyCurrentPairs(Document& doc, const std::vector<abi>& pairs)
{
    const int size = static_cast<int>(doc.currentsTable.size());
    std::map<std::pair<int, int>, int> wanted;
    for (const abi& p : pairs)
        if (p.currentIndex >= 0 && p.currentIndex < size)
            wanted[{std::min(p.A, p.B), std::max(p.A, p.B)}] = p.currentIndex;
    int changed = 0;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const auto it = wanted.find(currentPair(doc.measurements[i]));
        // Every measurement row of a listed pair is set, including rows that carry a resistance
        // but no voltage.
        if (it != wanted.end())
            changed += setIndex(doc, static_cast<int>(i), it->second);
    }
    return changed;
}

std::vector<std::string> measurementSetCurrentChoices(const Document& doc)
{
    // Drawn like the "Current" box of the settings, which lists the same table with the same decimals.
    return currentTexts(doc.currentsTable, 1);
}

int measurementSetCurrentPreset(const Document& doc)
{
    const int last = static_cast<int>(doc.currentsTable.size()) - 1;
    // A default index outside the table falls back to 0, which is also returned for an empty
    // table.
    return doc.defaultCurrentIndex >= 0 && doc.defaultCurrentIndex <= last ? doc.defaultCurrentIndex : 0;
}

} // namespace tesk

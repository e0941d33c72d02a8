// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolGrid.h"

#include "core/model/SwitchingTypes.h"
#include "core/model/Placement.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"

#include <algorithm>
#include <cmath>

namespace tesk
{

namespace
{

// No bounds check; callers pass an existing row.
MeasurementRow& at(Document& doc, int row)
{
    return doc.measurements[static_cast<std::size_t>(row)];
}

std::string number(double v)
{
    return CompactNumber(v, 1, true);
}

// The active profile's electrode with this number; ext electrodes searched
// first (currentPair) or last. -1 when none.
int electrodeByNumber(const Document& doc, double number, bool currentPair)
{
    // Returns -1 when there is no valid active profile.
    if (doc.activeProfile < 0 || doc.activeProfile >= static_cast<int>(doc.profiles.size()))
        return -1;
    const std::vector<int>& members = doc.profiles[static_cast<std::size_t>(doc.activeProfile)].electrodes;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 looks at ext electrodes for a current pair and non-ext ones otherwise; pass 1
        // takes the rest. An ext electrode with the typed number therefore wins for A and B, and
        // loses for M and N.
        const bool wantExt = (pass == 0) == currentPair;
        for (int e : members) {
            // Skips profile entries whose index lies outside the cable set.
            if (e < 0 || e >= static_cast<int>(doc.cableSet.size()))
                continue;
            const elecrec& el = doc.cableSet[static_cast<std::size_t>(e)];
            if ((el.ext != 0) == wantExt && el.ind == number)
                return e;
        }
    }
    return -1;
}

// Places the row, then reclassifies it, because its electrodes changed.
void replace(Document& doc, int row)
{
    PlaceMeasurement(doc, row);
    MeasurementRow& r = at(doc, row);
    r[col::Family] = ClassifyArrayFamily(doc, r);
}

} // namespace

std::string voltageColumnHeader(const Document& doc, Language lang)
{
    const bool ru = lang == Language::Russian;
    // No observed U/I gives the plain voltage header. Observed U/I alongside voltages gives the
    // mixed header. Observed U/I alone gives the U/I header, matching what the cell shows.
    if (!anyObservedUI(doc))
        return "Un mV";
    if (anyValue(doc, col::Voltage))
        return ru ? "Uн мВ" : "Uo mV";
    return ru ? "U/Iн" : "U/Io";
}

bool voltageColumnEditable(const Document& doc)
{
    // Editable only in the mixed case.
    return anyObservedUI(doc) && anyValue(doc, col::Voltage);
}

std::vector<std::string> measurementGridHeaders(const Document& doc, Language lang)
{
    return {"#",  "A",    "B", "M", "N", "ID", "prof", "Us mV", "K", "I, mA", voltageColumnHeader(doc, lang),
            "ra", "ha,%", "Qf"};
}

std::vector<int> gridRows(const Document& doc)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < doc.measurements.size(); ++i)
        if (std::lround(doc.measurements[i][col::Profile]) == doc.activeProfile)
            rows.push_back(static_cast<int>(i));
    return rows;
}

namespace
{

// voltage is null for callers without the synthetic-voltage settings.
std::string cellText(const Document& doc, int row, int column, const SyntheticVoltageSettings* voltage)
{
    const MeasurementRow& r = doc.measurements[static_cast<std::size_t>(row)];
    switch (column) {
    case gridcol::Number:
        // Shows the protocol row index plus one, not the grid line.
        return std::to_string(row + 1);
    case gridcol::A:
    case gridcol::B:
    case gridcol::M:
    case gridcol::N: {
        // The grid columns A to N map onto col::A onward by the same offset. A stored index
        // outside the cable set shows "*".
        const int e = r.electrode(col::A + column - gridcol::A);
        if (e < 0 || e >= static_cast<int>(doc.cableSet.size()))
            return "*";
        return CompactNumber(doc.cableSet[static_cast<std::size_t>(e)].ind, 0, true);
    }
    case gridcol::Id:
        // Only an exact 1.0 shows "1".
        return r[col::Selected] == 1.0 ? "1" : "0";
    case gridcol::Profile:
        return isNoValue(r[col::Profile]) ? "*" : number(r[col::Profile] + 1);
    case gridcol::SyntheticVoltage:
        // Empty without settings; otherwise two decimals.
        return voltage ? CompactNumber(SyntheticVoltage(doc, r, voltage->resistivity), 2, true) : std::string();
    case gridcol::K:
        return number(r[col::K]);
    case gridcol::Current: {
        // A measured current takes precedence. Otherwise the table entry in amperes is shown in
        // mA, so 0.05 shows 50.
        if (hasValue(r[col::MeasuredCurrent]))
            return number(r[col::MeasuredCurrent]);
        const double amperes = doc.currentOf(r[col::Current]);
        return isNoValue(amperes) ? "*" : number(amperes * 1000);
    }
    case gridcol::Voltage:
        // Rows with no voltage show their observed U/I, as the header announces.
        if (isNoValue(r[col::Voltage]) && hasValue(r[col::ObservedUI]))
            return number(r[col::ObservedUI]);
        return number(r[col::Voltage]);
    case gridcol::AppRes:
        // A magnitude, as the pictures show it: the sign of K·U/I only says which way
        // round the pairs were wired; the signed value stays in the row.
        return number(hasValue(r[col::AppRes]) ? std::fabs(r[col::AppRes]) : NoValue);
    case gridcol::Chargeability:
        return number(r[col::Chargeability]);
    case gridcol::Weight:
        return number(r[col::Weight]);
    default:
        return {};
    }
}

} // namespace

std::string gridCellText(const Document& doc, int row, int column)
{
    return cellText(doc, row, column, nullptr);
}

std::string gridCellText(const Document& doc, int row, int column, const SyntheticVoltageSettings& voltage)
{
    return cellText(doc, row, column, &voltage);
}

bool gridSyntheticVoltageWithinLimits(const Document& doc, int row, const SyntheticVoltageSettings& voltage)
{
    const double u = SyntheticVoltage(doc, doc.measurements[static_cast<std::size_t>(row)], voltage.resistivity);
    // A row with no predicted voltage is never flagged.
    return isNoValue(u) || VoltageWithinLimits(u, voltage);
}

std::vector<std::string> gridCurrentChoices(const Document& doc)
{
    std::vector<std::string> out;
    out.reserve(doc.currentsTable.size());
    // Same order as the table, so a list position equals a current index.
    for (double amperes : doc.currentsTable)
        out.push_back(number(amperes * 1000));
    return out;
}

bool gridCurrentListOffered(const Document& doc, int row)
{
    const MeasurementRow& r = doc.measurements[static_cast<std::size_t>(row)];
    // Offers the list only to rows with a voltage and no measured current.
    return hasValue(r[col::Voltage]) && isNoValue(r[col::MeasuredCurrent]);
}

bool ValidateCellEdit(Document& doc, int row, int column, std::string_view text)
{
    if (row < 0 || row >= static_cast<int>(doc.measurements.size()))
        return false;
    MeasurementRow& r = at(doc, row);
    switch (column) {
    case gridcol::A:
    case gridcol::B:
    case gridcol::M:
    case gridcol::N: {
        const double wanted = ParseNumber(text);
        if (isNoValue(wanted))
            return false;
        const bool currentPair = column == gridcol::A || column == gridcol::B;
        const int e = electrodeByNumber(doc, wanted, currentPair);
        if (e < 0)
            return false;
        const elecrec& el = doc.cableSet[static_cast<std::size_t>(e)];
        // Refuses electrodes not on the profile; ext electrodes are allowed only in A and B.
        if (!el.onProfile || (el.ext && !currentPair))
            return false;
        if (!currentPair && doc.switchingType == SwitchingType::Kelx64) {
            // This switch pairs potential electrodes an odd number of electrodes apart.
            const int other = r.electrode(column == gridcol::M ? col::N : col::M);
            if (other >= 0 && other < static_cast<int>(doc.cableSet.size())) {
                const double gap = std::fabs(el.ind - doc.cableSet[static_cast<std::size_t>(other)].ind);
                // M = 3 and N = 6 (gap 3) are accepted, but N = 5 (gap 2) is refused. The test
                // runs only when the other electrode is valid.
                if (std::fmod(gap, 2.0) == 0.0)
                    return false;
            }
        }
        // Stores the cable-set index, not the typed number.
        r[col::A + column - gridcol::A] = e;
        replace(doc, row);
        return true;
    }
    case gridcol::Profile:
    case gridcol::Weight:
        return true; // the grid keeps the text; the row is not touched
    case gridcol::Current: {
        if (!gridCurrentListOffered(doc, row) || (isNoValue(r[col::Voltage]) && hasValue(r[col::ObservedUI])))
            return false;
        const double mA = ParseNumber(text);
        if (isNoValue(mA))
            return false;
        for (std::size_t i = 0; i < doc.currentsTable.size(); ++i)
            if (std::fabs(doc.currentsTable[i] * 1000 - mA) <= 1e-9 * std::max(1.0, std::fabs(mA))) {
                r[col::Current] = static_cast<double>(i);
                // Only placement: the electrodes are unchanged, so no reclassification.
                PlaceMeasurement(doc, row);
                return true;
            }
        return false;
    }
    case gridcol::Voltage: {
        const double u = ParseNumber(text);
        // Only in the mixed mode, and only on rows that already have a voltage.
        if (!voltageColumnEditable(doc) || isNoValue(u) || isNoValue(r[col::Voltage]))
            return false;
        r[col::Voltage] = u;
        // Clears the observed U/I and apparent resistivity, so the row carries only the typed
        // voltage.
        r[col::ObservedUI] = NoValue;
        r[col::AppRes] = NoValue;
        PlaceMeasurement(doc, row);
        return true;
    }
    default:
        return false;
    }
}

void setSelectionFlag(Document& doc, int row, bool checked, bool shift)
{
    const double flag = checked ? 1.0 : 0.0;
    MeasurementRow& r = at(doc, row);
    if (!shift) {
        r[col::Selected] = flag;
        return;
    }
    // With shift, every row with exactly the same stored A and B, in any profile, gets the flag,
    // the clicked row included.
    const double a = r[col::A], b = r[col::B];
    for (MeasurementRow& other : doc.measurements)
        if (other[col::A] == a && other[col::B] == b)
            other[col::Selected] = flag;
}

void toggleSelectionFlag(Document& doc, int row)
{
    double& flag = at(doc, row)[col::Selected];
    // A flag of 1 becomes 0, and 0 becomes 1.
    flag = static_cast<double>((std::llround(flag) & 0x7f) ^ 1);
}

void setAllSelectionFlags(Document& doc, bool selected)
{
    for (MeasurementRow& r : doc.measurements)
        r[col::Selected] = selected ? 1.0 : 0.0;
}

namespace
{

void sortLines(const Document& doc, std::vector<int>& rows, int column, bool descending,
               const SyntheticVoltageSettings* voltage)
{
    // The Id column and columns out of range leave the order unchanged.
    if (column == gridcol::Id || column < 0 || column >= gridcol::Count)
        return;
    if (column == gridcol::Number) {
        // Number sorts by protocol index.
        std::sort(rows.begin(), rows.end());
        if (descending)
            std::reverse(rows.begin(), rows.end());
        return;
    }
    // One key per line, read once: the number the cell shows.
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(rows.size());
    for (int r : rows) {
        // Keys are parsed from the shown text, so the sort follows the cell: |ra| for apparent
        // resistivity, mA for current. A "*" or empty cell gives NoValue.
        const double v = ParseNumber(cellText(doc, r, column, voltage));
        keyed.emplace_back(std::isfinite(v) && hasValue(v) ? v : NoValue, r);
    }
    // NoValue keys go last in both directions, and stability keeps protocol order among equal
    // keys. Keys 3, *, 1 sort to 1, 3, * ascending and 3, 1, * descending.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        const bool an = isNoValue(a.first), bn = isNoValue(b.first);
        if (an || bn)
            return !an && bn;
        return descending ? a.first > b.first : a.first < b.first;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
}

} // namespace

void sortGridRows(const Document& doc, std::vector<int>& rows, int column, bool descending)
{
    sortLines(doc, rows, column, descending, nullptr);
}

void sortGridRows(const Document& doc, std::vector<int>& rows, int column, bool descending,
                  const SyntheticVoltageSettings& voltage)
{
    sortLines(doc, rows, column, descending, &voltage);
}

} // namespace tesk

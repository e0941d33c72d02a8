// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/ElectrodeTable.h"

#include "core/numeric/NumberText.h"

namespace tesk {

namespace {

// Header text and pixel width of one column of the electrode table.
struct ColumnInfo {
    const char* title;
    int width;
};
// Indexed by the numeric value of ElectrodeTableColumn, so the entries must stay in the enum's
// order Number, X, Y, Z, Ind, Comment; a new column needs a new enum value, a new entry here and a
// larger ElectrodeTableColumnCount.
constexpr ColumnInfo kColumns[ElectrodeTableColumnCount] = {{"#", 30}, {"X", 50},   {"Y", 50},
                                                            {"Z", 50}, {"Ind", 50}, {"Comment", 164}};

} // namespace

const char* electrodeTableTitle(ElectrodeTableColumn c) { return kColumns[static_cast<int>(c)].title; }

int electrodeTableWidth(ElectrodeTableColumn c) { return kColumns[static_cast<int>(c)].width; }

std::string electrodeTableCellText(const Document& doc, int electrode, ElectrodeTableColumn c)
{
    // An index outside the cable gives an empty cell instead of failing, so the view may ask for
    // rows the cable does not have.
    if (electrode < 0 || electrode >= static_cast<int>(doc.cableSet.size()))
        return {};
    const elecrec& e = doc.cableSet[static_cast<size_t>(electrode)];
    switch (c) {
    case ElectrodeTableColumn::Number:
        // Numbering is one-based: electrode 0 shows "1".
        return std::to_string(electrode + 1);
    case ElectrodeTableColumn::X:
        return CompactNumber(e.x, 1, true);
    case ElectrodeTableColumn::Y:
        return CompactNumber(e.y, 1, true);
    case ElectrodeTableColumn::Z:
        return CompactNumber(e.z, 1, true);
    case ElectrodeTableColumn::Ind:
        return CompactNumber(e.ind, 0, true);
    case ElectrodeTableColumn::Comment:
        return e.comment;
    }
    return {};
}

bool setElectrodeComment(Document& doc, int electrode, std::string_view text)
{
    // Edits are refused while the protocol has no measurement rows, and for an index outside the
    // cable.
    if (doc.measurements.empty() || electrode < 0 || electrode >= static_cast<int>(doc.cableSet.size()))
        return false;
    std::string& comment = doc.cableSet[static_cast<size_t>(electrode)].comment;
    // Storing identical text reports no change, so the caller does not mark the document modified.
    if (comment == text)
        return false;
    comment = text;
    return true;
}

} // namespace tesk

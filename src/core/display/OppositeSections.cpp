// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/OppositeSections.h"

#include "core/model/MeasurementRow.h"
#include "core/protocol/ProtocolGrid.h"

#include <algorithm>
#include <cmath>

namespace tesk {

std::vector<int> rowsAtSectionNode(const Document& doc, int panel, int node)
{
    std::vector<int> rows;
    for (size_t r = 0; r < doc.measurements.size(); ++r) {
        const MeasurementRow& row = doc.measurements[r];
        // The node is stored 1-based, hence node + 1; rows are collected in ascending order.
        if (row[col::PairedResult1] == node + 1 && row[col::PairedResult2] == panel)
            rows.push_back(static_cast<int>(r));
    }
    return rows;
}

SectionNodeClick sectionNodeClick(Document& doc, int panel, int node, int currentRow, bool rightButton)
{
    const std::vector<int> rows = rowsAtSectionNode(doc, panel, node);
    if (rows.empty())
        return {};
    SectionNodeClick click;
    click.row = rows.front();
    if (rightButton) {
        // A right click always toggles the node's first row; it does not step through the rows.
        toggleSelectionFlag(doc, click.row);
        click.toggled = true;
        return click;
    }
    const auto at = std::find(rows.begin(), rows.end(), currentRow);
    // For example, with rows 3, 7 and 9: current 7 gives 9, current 9 wraps to 3, and a current
    // row not among them gives 3.
    if (at != rows.end())
        click.row = std::next(at) == rows.end() ? rows.front() : *std::next(at);
    return click;
}

} // namespace tesk

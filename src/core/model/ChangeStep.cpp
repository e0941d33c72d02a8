// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/ChangeStep.h"

#include "core/model/Classification.h"
#include "core/model/Placement.h"

namespace tesk {

void finishChange(Document& doc, Change what)
{
    // None returns without marking the document changed. Values only marks it; any other change
    // refreshes and reclassifies all measurements first.
    if (what == Change::None)
        return;
    if (what != Change::Values) {
        refreshAllMeasurements(doc);
        classifyMeasurements(doc);
    }
    markChanged(doc);
}

} // namespace tesk

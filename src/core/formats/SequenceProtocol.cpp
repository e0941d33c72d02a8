// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SequenceProtocol.h"

#include "core/formats/ColumnText.h"
#include "core/model/Geometry.h"

#include <utility>

namespace tesk {

void finishSequenceProtocol(Document& doc, const std::vector<SequenceQuadruple>& rows, const ErrorCriteria& criteria)
{
    doc.measurements.clear();
    doc.measurements.reserve(rows.size());
    doc.profiles.assign(1, apr{});
    // listed marks the cable-set electrodes already put into profile 0, so each one enters once,
    // in the order rows first name it. Negative or out-of-range indices are skipped.
    std::vector<char> listed(doc.cableSet.size(), 0);
    for (const SequenceQuadruple& q : rows) {
        MeasurementRow& r = doc.measurements.emplace_back();
        r[col::A] = q[0];
        r[col::B] = q[1];
        r[col::M] = q[2];
        r[col::N] = q[3];
        r[col::Current] = doc.defaultCurrentIndex;
        r[col::Profile] = 0;
        r[col::Selected] = 1;
        // After the swap A holds -1 and the former A electrode sits in B.
        if (r[col::B] == -1)
            std::swap(r[col::A], r[col::B]);
        for (int c : {col::A, col::B, col::M, col::N})
            if (const int e = r.electrode(c);
                e >= 0 && static_cast<size_t>(e) < listed.size() && !listed[static_cast<size_t>(e)]) {
                listed[static_cast<size_t>(e)] = 1;
                doc.profiles[0].electrodes.push_back(e);
            }
    }
    // Profiles are recomputed from the new rows before finishColumnTextRows runs over them.
    recomputeProfiles(doc);
    finishColumnTextRows(doc, criteria);
}

} // namespace tesk

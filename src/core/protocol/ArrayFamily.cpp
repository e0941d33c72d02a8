// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ArrayFamily.h"

#include "core/model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tesk {

// Code 7 and any other unlisted code show "Other".
std::string_view arrayFamilyCaption(int code)
{
    switch (code) {
    case 1: return "AMN";
    case 2: return "MNA";
    case 3: return "ABMN";
    case 4: return "MNAB";
    case 5: return "Wenner";
    case 6: return "Gradient";
    case 8: return "AM";
    case 9: return "MA";
    default: return "Other";
    }
}

int ClassifyArrayFamily(const Document& doc, const MeasurementRow& row)
{
    // The column value is rounded to an electrode index; a non-finite value gives -1, which marks
    // the electrode as absent.
    auto ref = [&](int column) {
        const double v = row[column];
        return std::isfinite(v) ? static_cast<int>(std::lround(v)) : -1;
    };
    // A remote electrode of a pole array makes no other family of it.
    const auto [A, B, M, N] = plottedElectrodes(doc, ref(col::A), ref(col::B), ref(col::M), ref(col::N));
    const int profile = ref(col::Profile);
    // An absent electrode gets the position NoValue, and every comparison below then works on that
    // value.
    auto pos = [&](int e) { return e < 0 ? NoValue : distanceFromProfileOrigin(doc, profile, e); };
    const double pA = pos(A), pB = pos(B), pM = pos(M), pN = pos(N);
    const bool sourceMissing = A < 0 || B < 0;
    const bool receiverMissing = M < 0 || N < 0;
    const double minAB = std::min(pA, pB), maxAB = std::max(pA, pB);
    const double minMN = std::min(pM, pN), maxMN = std::max(pM, pN);

    if (sourceMissing && receiverMissing)
        // The absent electrode counts as NoValue, so the minimum is the present one.
        return static_cast<int>(minAB > minMN ? ArrayFamily::MA : ArrayFamily::AM);
    if (sourceMissing) {
        // Pole-dipole: a source before both receivers gives AMN, and one after both gives MNA. A
        // source between M and N falls through to Other.
        if (minAB < minMN)
            return static_cast<int>(ArrayFamily::AMN);
        if (minAB > maxMN)
            return static_cast<int>(ArrayFamily::MNA);
        return static_cast<int>(ArrayFamily::Other);
    }
    // The centres of AB and MN coincide within 0.001. Example: A 0, B 3, M 1, N 2 gives centres
    // 1.5 and 1.5, so this is Wenner.
    if (!receiverMissing && std::fabs((pA + pB) / 2 - (pM + pN) / 2) < 0.001)
        return static_cast<int>(ArrayFamily::Wenner);
    const double AB = electrodeDistance(doc, A, B);
    const double MN = receiverMissing ? NoValue : electrodeDistance(doc, M, N);
    // AB more than five times MN is a gradient array, whatever the order of the electrodes.
    if (AB / MN > 5)
        return static_cast<int>(ArrayFamily::Gradient);
    // ratio is always at least 1. Example: AB = 2 and MN = 1 give 2, so sources wholly before the
    // receivers make ABMN.
    const double ratio = std::max(AB, MN) / std::min(AB, MN);
    if (ratio <= 3 && maxAB < minMN)
        return static_cast<int>(ArrayFamily::ABMN);
    if (ratio <= 3 && minAB > maxMN)
        return static_cast<int>(ArrayFamily::MNAB);
    return static_cast<int>(ArrayFamily::Other);
}

} // namespace tesk

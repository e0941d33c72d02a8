// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/model/Geometry.h"

namespace tesk::test {

/// A straight surface line of n electrodes, spacing a, with one profile over all.
inline Document lineDocument(int n, double a = 1.0)
{
    Document doc;
    for (int i = 0; i < n; ++i) {
        elecrec e;
        e.x = i * a;
        e.ind = i + 1;
        e.onProfile = 1;
        doc.cableSet.push_back(e);
    }
    apr p;
    for (int i = 0; i < n; ++i)
        p.electrodes.push_back(i);
    doc.profiles.push_back(p);
    recomputeProfiles(doc);
    doc.currentsTable = {0.0005, 0.001, 0.005, 0.01};
    return doc;
}

/// A row on profile 0 with the given electrodes (-1 absent).
inline MeasurementRow row(int A, int B, int M, int N)
{
    MeasurementRow r;
    r[col::A] = A;
    r[col::B] = B;
    r[col::M] = M;
    r[col::N] = N;
    r[col::Profile] = 0;
    return r;
}

} // namespace tesk::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// A survey for graph-view benchmarks: dipole-dipole rows over 256 electrodes, about 2 000
// source pairs with up to 60 receivers each on both sides of the source, half of the rows
// with a second data set.
#pragma once

#include "core/model/Classification.h"
#include "core/model/Placement.h"
#include "support/DocumentFixtures.h"

#include <random>

namespace tesk::test {

inline Document graphSurvey(int rows)
{
    const int n = 256;
    Document doc = test::lineDocument(n, 2.0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ui(0.01, 10.0);
    auto add = [&](int a, int b, int m, int nn) {
        MeasurementRow r = test::row(a, b, m, nn);
        r[col::Family] = 3;
        r[col::ObservedUI] = ui(rng);
        if (doc.measurements.size() % 2 == 0)
            r[col::SecondUI] = r[col::ObservedUI] * 1.1;
        doc.measurements.push_back(r);
    };
    for (int s = 1; s < 16 && static_cast<int>(doc.measurements.size()) < rows; ++s)
        for (int a = 0; a + s < n && static_cast<int>(doc.measurements.size()) < rows; ++a) {
            int added = 0;
            for (int k = 1; k < 60 && added < 60 && static_cast<int>(doc.measurements.size()) < rows; ++k) {
                const int right = a + s + k * s, left = a - k * s;
                if (left - s >= 0) {
                    add(a, a + s, left - s, left);
                    ++added;
                }
                if (right + s < n) {
                    add(a, a + s, right, right + s);
                    ++added;
                }
            }
        }
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    classifyMeasurements(doc);
    return doc;
}

} // namespace tesk::test

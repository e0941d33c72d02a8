// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ErrorCriteria.h"

#include "core/app/Workbench.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace
{

// Starts from the fixture row on electrodes 0, 1, 2, 3 and overwrites only voltage, apparent
// resistivity and weight. Weight defaults to NoValue, so the weight bound is tested only by the
// cases that pass one.
MeasurementRow measured(double u, double rho, double weight = NoValue)
{
    MeasurementRow r = tesk::test::row(0, 1, 2, 3);
    r[col::Voltage] = u;
    r[col::AppRes] = rho;
    r[col::Weight] = weight;
    return r;
}

} // namespace

TEST(GetNewIzmer, DefaultBoundsOfTheErrorsPage)
{
    struct Case {
        const char* name;
        MeasurementRow row;
        bool again;
    };
    // The cases pin the default bounds. Voltage 0.1 is kept, but 0.05 and 3001 are rejected.
    // Resistivity 0.01 and 200000 are rejected. A missing resistivity rejects the row when a
    // voltage is present, but not when the voltage is absent too, even with weight 0.1. Low weight
    // alone (0.4, or 0.2 without voltage) rejects.
    const Case cases[] = {
        {"inside every bound", measured(10, 100, 0.9), false},
        {"voltage too low", measured(0.05, 100), true},
        {"voltage too high", measured(3001, 100), true},
        {"voltage on the bound is kept", measured(0.1, 100), false},
        {"resistivity too low", measured(10, 0.01), true},
        {"resistivity too high", measured(10, 200000), true},
        {"missing resistivity counts as too high", measured(10, NoValue), true},
        {"low weight", measured(10, 100, 0.4), true},
        {"no voltage: voltage terms skipped", measured(NoValue, 100, 0.9), false},
        {"no voltage, bad resistivity", measured(NoValue, 0.01), true},
        {"no voltage, low weight", measured(NoValue, 100, 0.2), true},
        {"neither voltage nor resistivity", measured(NoValue, NoValue, 0.1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsRemeasuring(c.row, ErrorCriteria{}), c.again) << c.name;
}

// GetNewIzmer returns the verdict and also writes it into the Rejected column. Row 1 starts with
// Rejected = 1, so the last check shows that a passing row is cleared back to 0.
TEST(GetNewIzmer, ReadsTheSettingsTextsAtEachCallAndStoresTheAnswer)
{
    Workbench wb;
    wb.document = tesk::test::lineDocument(4);
    wb.document.measurements = {measured(10, 100), measured(10, 100)};
    wb.document.measurements[1][col::Rejected] = 1;
    EXPECT_FALSE(GetNewIzmer(wb.document, 0, wb.errorCriteria()));
    EXPECT_EQ(wb.document.measurements[0][col::Rejected], 0.0);

    wb.settings.voltageMin = "20"; // the field as the user left it
    // errorCriteria() is called again after the text changes, so the new lower voltage bound of 20
    // applies: voltage 10 < 20 rejects the row.
    EXPECT_TRUE(GetNewIzmer(wb.document, 0, wb.errorCriteria()));
    EXPECT_EQ(wb.document.measurements[0][col::Rejected], 1.0);

    // A field that is no number drops its bound rather than rejecting everything.
    wb.settings.voltageMin = "abc";
    // An empty text behaves like "abc": the resistivity bound is dropped, and row 1 with voltage
    // 10 and resistivity 100 passes.
    wb.settings.rhoMax = "";
    EXPECT_FALSE(GetNewIzmer(wb.document, 1, wb.errorCriteria()));
    EXPECT_EQ(wb.document.measurements[1][col::Rejected], 0.0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Placement.h"

#include "core/model/Geometry.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

// Tests PlaceMeasurement, which for one row fills plot and graph x, pseudo-depth, source
// mid-point, K and synthetic U/I and derives observed U/I and apparent resistivity, and
// DisplayValue and SecondValue, which pick the quantity shown for a row by parameter index. With 1
// m spacing an index equals a position in metres, and -1 marks an absent electrode.
TEST(PlaceMeasurement, PlacementCases)
{
    Document doc = lineDocument(30, 1.0);
    struct Case {
        const char* name;
        int A, B, M, N;
        double x, depth, sourceMid;
    };
    // Dipole-dipole: AM 3, AN 4, BM 2 and BN 3 sum to 12, depth 1.5; gradient: 3 · 1 < 20, so
    // depth = min(11, 29) / 4 = 2.75.
    const Case cases[] = {
        // 3 MN >= AB: depth = (AM + AN + BM + BN) / 8, x = mean of the four positions.
        {"dipole-dipole", 2, 3, 5, 6, (2 + 3 + 5 + 6) / 4.0, (3 + 4 + 2 + 3) / 8.0, 2.5},
        {"Wenner", 0, 3, 1, 2, 1.5, (1 + 2 + 2 + 1) / 8.0, 1.5},
        // 3 MN < AB: depth = min((AM + AN)/4, (BM + BN)/4), x at the MN mid-point.
        {"gradient", 0, 20, 5, 6, 5.5, std::min((5 + 6) / 4.0, (15 + 14) / 4.0), 10},
        {"pole-dipole, A absent", -1, 4, 7, 8, 7.5, (3 + 4) / 2.0, 4},
        {"pole-pole, A and M absent", -1, 4, -1, 10, 7, 6 / 2.0, 4},
    };
    // With A absent the source mid-point is B itself (4) and depth halves the distances from B, (3
    // + 4) / 2 = 3.5; with M absent too, x is the B–N mid-point 7 and depth BN / 2 = 3.
    for (const Case& c : cases) {
        doc.measurements = {row(c.A, c.B, c.M, c.N)};
        PlaceMeasurement(doc, 0);
        const MeasurementRow& r = doc.measurements[0];
        EXPECT_NEAR(r[col::PlotX], c.x, 1e-12) << c.name;
        EXPECT_NEAR(r[col::GraphX], c.x, 1e-12) << c.name;
        EXPECT_NEAR(r[col::PseudoDepth], c.depth, 1e-12) << c.name;
        EXPECT_NEAR(r[col::SourceMid], c.sourceMid, 1e-12) << c.name;
        double K = geometricFactor(doc, c.A, c.B, c.M, c.N);
        // K must equal geometricFactor exactly, and SyntheticUI is its inverse magnitude |1/K|.
        EXPECT_EQ(r[col::K], K) << c.name;
        EXPECT_NEAR(r[col::SyntheticUI], std::fabs(1 / K), 1e-15) << c.name;
    }
}

TEST(PlaceMeasurement, ObservedValuesFollowVoltageCurrentAndResistivity)
{
    Document doc = lineDocument(10, 1.0);
    // Current holds an index into currentsTable, so 1 picks 0.01 A.
    doc.currentsTable = {0.001, 0.01};
    MeasurementRow r = row(0, 3, 1, 2);
    r[col::Voltage] = 50;  // mV
    r[col::Current] = 1;   // 10 mA
    doc.measurements = {r};
    PlaceMeasurement(doc, 0);
    const double K = TwoPi;
    // U/I = 0.050 V / 0.01 A = 5, and apparent resistivity is U/I · K, with K = 2π for this Wenner
    // a = 1 array.
    EXPECT_NEAR(doc.measurements[0][col::ObservedUI], 5.0, 1e-12);
    EXPECT_NEAR(doc.measurements[0][col::AppRes], 5.0 * K, 1e-9);

    MeasurementRow q = row(0, 3, 1, 2); // resistivity only: U/I derived from it
    q[col::AppRes] = 100;
    doc.measurements = {q};
    PlaceMeasurement(doc, 0);
    // Without voltage and current, U/I comes back from resistivity as 100 / 2π ≈ 15.92, and the
    // resistivity stays 100.
    EXPECT_NEAR(doc.measurements[0][col::ObservedUI], 100 / K, 1e-12);
    EXPECT_NEAR(doc.measurements[0][col::AppRes], 100, 1e-9);

    MeasurementRow u = row(0, 0, 0, 1); // AM = 0: no K, nothing derived
    u[col::AppRes] = 100;
    doc.measurements = {u};
    PlaceMeasurement(doc, 0);
    EXPECT_EQ(doc.measurements[0][col::K], NoValue);
    EXPECT_EQ(doc.measurements[0][col::SyntheticUI], NoValue);
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], NoValue);

    MeasurementRow keep = row(0, 3, 1, 2); // an unknown current keeps the stored U/I
    keep[col::Voltage] = 50;
    // Index 7 lies past the two-entry table.
    keep[col::Current] = 7;
    keep[col::ObservedUI] = 3;
    doc.measurements = {keep};
    PlaceMeasurement(doc, 0);
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], 3);
}

TEST(DisplayValue, ParametersAndMissingInputs)
{
    Document doc = lineDocument(10, 1.0);
    MeasurementRow r = row(0, 3, 1, 2);
    r[col::SyntheticUI] = 0.5;
    r[col::AppRes] = 200;
    r[col::ObservedUI] = 4;
    r[col::Weight] = 0.9;
    r[col::Chargeability] = 10;
    r[col::ipWindow(2)] = 7;
    r[col::Voltage] = 33;
    doc.measurements = {r};
    // Parameters 0 to 3 return SyntheticUI, AppRes, ObservedUI and Weight as stored; 4 returns
    // Chargeability, or the IP window named by the last argument.
    EXPECT_EQ(DisplayValue(doc, 0, 0, 0), 0.5);
    EXPECT_EQ(DisplayValue(doc, 0, 1, 0), 200);
    EXPECT_EQ(DisplayValue(doc, 0, 2, 0), 4);
    EXPECT_EQ(DisplayValue(doc, 0, 3, 0), 0.9);
    EXPECT_EQ(DisplayValue(doc, 0, 4, 0), 10);
    EXPECT_EQ(DisplayValue(doc, 0, 4, 2), 7) << "IP selector item 2 is window 2";
    // Parameter 5 is Chargeability · ObservedUI / 100 = 0.4, and 6 is Chargeability / AppRes =
    // 0.05.
    EXPECT_NEAR(DisplayValue(doc, 0, 5, 0), 10 * 4 / 100.0, 1e-12);
    EXPECT_NEAR(DisplayValue(doc, 0, 6, 0), 10 / 200.0, 1e-12);
    EXPECT_EQ(DisplayValue(doc, 0, 7, 0), 33) << "no measured current: raw voltage";
    // Parameter 8 divides ObservedUI by MN (1 m) and AB (3 m): 4 / 1 / 3.
    EXPECT_NEAR(DisplayValue(doc, 0, 8, 0), 4 / 1.0 / 3.0, 1e-12);
    doc.measurements[0][col::MeasuredCurrent] = 2;
    // With a measured current of 2, parameter 7 gives 4 · 2 = 8 instead of the raw voltage.
    EXPECT_EQ(DisplayValue(doc, 0, 7, 0), 8);
    doc.measurements[0][col::Chargeability] = NoValue;
    // Without Chargeability both derived IP values become NoValue.
    EXPECT_EQ(DisplayValue(doc, 0, 5, 0), NoValue);
    EXPECT_EQ(DisplayValue(doc, 0, 6, 0), NoValue);
    EXPECT_EQ(SecondValue(doc, 0, 2, 0), NoValue);
    doc.measurements[0][col::SecondUI] = 3;
    doc.measurements[0][col::SecondChargeability] = 6;
    // With K = -2, parameter 5 gives 6 · 3 / 100 = 0.18 and parameter 6 gives 1, not -1; Weight
    // (3) has no second value.
    doc.measurements[0][col::K] = -2;
    EXPECT_EQ(SecondValue(doc, 0, 1, 0), 6);
    EXPECT_EQ(SecondValue(doc, 0, 2, 0), 3);
    EXPECT_EQ(SecondValue(doc, 0, 4, 0), 6);
    EXPECT_NEAR(SecondValue(doc, 0, 5, 0), 0.18, 1e-12);
    EXPECT_EQ(SecondValue(doc, 0, 6, 0), 1);
    EXPECT_EQ(SecondValue(doc, 0, 3, 0), NoValue);
}

TEST(DisplayValue, UmnCountsAbsentPairAsOne)
{
    Document doc = lineDocument(10, 2.0);
    MeasurementRow r = row(-1, 0, 2, 3);
    r[col::ObservedUI] = 8;
    doc.measurements = {r};
    // With A absent AB counts as 1, so 8 / 2 (MN at 2 m) / 1 = 4.
    EXPECT_NEAR(DisplayValue(doc, 0, 8, 0), 8 / 2.0 / 1.0, 1e-12);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Tx0File.h"

#include "core/formats/FormatRegistry.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Four electrodes on y = 0 at x 0, 5, 10 and 15, numbered 1 to 4. The data lines name electrodes
// by these numbers, and * marks an absent one.
const char* kTx0 = "Electrode 1 x y z 0 0 0\r\n"
                   "Electrode 2 x y z 5 0 0\r\n"
                   "Electrode 3 x y z 10 0 0\r\n"
                   "Electrode 4 x y z 15 0 0\r\n"
                   "num profile a b m n i u phi du rho\r\n"
                   "1 1 1 4 2 3 0.1 -0.5 10 2 100\r\n"
                   "2 1 * 4 2 3 0.2 0.5 -10 2 100\r\n"
                   "3 1 1 4 2 3 0.1 0.5 10 2 none\r\n"  // rho not a number: skipped
                   "4 1 1 4 2\r\n";                     // too short: skipped

TEST(Tx0File, ElectrodesByNumberAndValues)
{
    // Two of the four data lines are read; the line with rho none and the five-number line are
    // dropped.
    const Document doc = Opentx0(kTx0, {}, "x.tx0").document;
    ASSERT_EQ(doc.measurements.size(), 2u);
    ASSERT_EQ(doc.cableSet.size(), 4u);
    // All electrodes share y and z, so the survey is a 2D line.
    EXPECT_EQ(doc.surveyType, SurveyType::Land2D);
    int poles = 0;
    for (const MeasurementRow& m : doc.measurements) {
        // The pole row is the second data line, with a = * and b = 4 (at x = 15), and its phase of
        // −10 mrad gives −4.5.
        if (m.electrode(col::A) < 0) {
            ++poles; // "* * * " for C1: the lone current electrode is B
            EXPECT_EQ(doc.cableSet[static_cast<size_t>(m.electrode(col::B))].x, 15);
            EXPECT_NEAR(m[col::Chargeability], -4.5, 1e-12);
        } else {
            // U/I is u / i = −0.5 / 0.1 = −5. The phase converts at 0.45 % per mrad, du 2 gives
            // the weight 0.98, and the current 0.1 is stored as read.
            EXPECT_NEAR(m[col::ObservedUI], -5, 1e-12);
            EXPECT_NEAR(m[col::Chargeability], 4.5, 1e-12) << "phase 10 mrad is 4.5 %";
            EXPECT_NEAR(m[col::Weight], 0.98, 1e-12);
            EXPECT_EQ(m[col::MeasuredCurrent], 0.1);
        }
    }
    EXPECT_EQ(poles, 1);
}

TEST(Tx0File, ElectrodesOffTheLineMakeA3DDocument)
{
    // The electrodes sit at the corners of a 5 m square, off any single line, so the reader
    // chooses a 3D survey.
    const char* text = "Electrode 1 x y z 0 0 0\r\nElectrode 2 x y z 0 5 0\r\nElectrode 3 x y z 5 5 0\r\n"
                       "Electrode 4 x y z 5 0 0\r\nnum profile a b m n i u rho\r\n1 1 1 2 3 4 0.1 0.5 100\r\n";
    const Document doc = Opentx0(text, {}, "x.tx0").document;
    EXPECT_EQ(doc.surveyType, SurveyType::Land3D);
    EXPECT_EQ(doc.cableSet.size(), 4u);
}

TEST(Tx0File, WithoutDataHeaderIsAnError)
{
    // A file of only electrode lines is an error, and so is a data header without data lines.
    EXPECT_THROW(Opentx0("Electrode 1 x y z 0 0 0\r\n", {}, "x.tx0"), FormatError);
    EXPECT_THROW(Opentx0("num profile rho\r\n", {}, "x.tx0"), FormatError) << "no data lines";
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Document.h"
#include "core/model/WindowChargeability.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

// Checks Document and MeasurementRow defaults, the helpers that report whether observed data is
// present and that summarise electrode and measurement counts, and WindowChargeability. The
// chargeability cases trace the weighted mean by hand; a randomised test then requires
// WindowChargeabilityOfRows, built once from a document's windows, to return the very same bits as
// the one-row form.
TEST(Document, NewRowAndDefaults)
{
    MeasurementRow r;
    // A new row holds NoValue in every column, and electrode() reads an absent electrode as -1.
    for (double v : r.v)
        EXPECT_EQ(v, NoValue);
    EXPECT_EQ(r.electrode(col::A), -1);
    Document doc;
    EXPECT_EQ(doc.comparedColumns.size(), 12u + 30u);
    EXPECT_EQ(doc.comparedColumns.front(), 1);
    EXPECT_EQ(doc.comparedColumns[11], 35);
    EXPECT_EQ(doc.comparedColumns.back(), 69);
    EXPECT_EQ(doc.topoSubHeader, "n");
    EXPECT_EQ(doc.spacing, "5");
}

TEST(Document, DataPresenceAndStatusSummary)
{
    Document doc = lineDocument(4);
    // Electrode 3 off the profile makes the summary count 3 of 4 electrodes.
    doc.cableSet[3].onProfile = 0;
    doc.measurements = {row(0, 1, 2, 3), row(0, 1, 2, 3)};
    EXPECT_FALSE(anyObservedUI(doc));
    EXPECT_FALSE(isDataPresent(doc).has_value());
    // One row with an observed U/I is enough for isDataPresent to answer with the CloseProject
    // message; before that it returns no value.
    doc.measurements[1][col::ObservedUI] = 2.0;
    doc.measurements[1][col::Selected] = 1;
    EXPECT_TRUE(anyObservedUI(doc));
    ASSERT_TRUE(isDataPresent(doc).has_value());
    EXPECT_EQ(*isDataPresent(doc), MsgId::CloseProject);
    // The count of 1 of 2 measurements matches the one row given both a value and the Selected
    // flag.
    EXPECT_EQ(statusSummary(doc, Language::English), "electrodes : 3/4 measurements : 1/2");
    EXPECT_EQ(statusSummary(doc, Language::Russian), "электроды : 3/4 измерения : 1/2");
}

TEST(WindowChargeability, WeightedMeanOverWindowsWithValues)
{
    Document doc;
    MeasurementRow r;
    // No windows gives 0.0, while windows that all lack a value give NoValue.
    EXPECT_EQ(WindowChargeability(doc, r), 0.0) << "no windows";
    // A window is {width, centre}: {20, 30} spans 20 to 40 and {40, 80} spans 60 to 100.
    doc.ipWindows = {{20, 30}, {40, 80}};
    EXPECT_EQ(WindowChargeability(doc, r), NoValue) << "no window holds a value";
    r[col::ipWindow(1)] = 10;
    r[col::ipWindow(2)] = 5;
    // The sum of value · width / centre (10 · 20/30 + 5 · 40/80 ≈ 9.167) is divided by the sum of
    // |log start - log end| (log 2 + log(100/60) ≈ 1.204), giving about 7.61.
    double S = std::fabs(std::log(20.0) - std::log(40.0)) + std::fabs(std::log(60.0) - std::log(100.0));
    double T = 10 * 20.0 / 30 + 5 * 40.0 / 80;
    EXPECT_NEAR(WindowChargeability(doc, r), T / S, 1e-12);
    r[col::ipWindow(2)] = NoValue;
    // A window without a value drops out of both sums, leaving 6.667 / log 2 ≈ 9.62.
    EXPECT_NEAR(WindowChargeability(doc, r), (10 * 20.0 / 30) / std::log(2.0), 1e-12);
}

// The chargeability of many rows, with the window logarithms worked out once,
// is the very double of the one-row form, windows left out included.
TEST(Document, WindowChargeabilityOfRowsEqualsTheOneRowForm)
{
    Document doc;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-5, 40), start(0.01, 2);
    for (int k = 0; k < 20; ++k) {
        // Starts are at least 0.01, so every log is defined; the centre lies half a width past the
        // start.
        const double from = start(random), width = start(random);
        doc.ipWindows.push_back({width, from + width / 2});
    }
    const WindowChargeabilityOfRows ofRows(doc);
    for (int i = 0; i < 500; ++i) {
        MeasurementRow r;
        for (int k = 1; k <= 20; ++k)
            r[col::ipWindow(k)] = random() % 5 == 0 ? NoValue : value(random);
        const double one = WindowChargeability(doc, r), many = ofRows(r);
        // memcmp compares bits, so even a change in rounding between the two forms fails.
        ASSERT_EQ(std::memcmp(&one, &many, sizeof one), 0) << i;
    }
    MeasurementRow none;
    EXPECT_EQ(ofRows(none), NoValue);
    EXPECT_EQ(WindowChargeabilityOfRows(Document{})(none), 0.0);
}

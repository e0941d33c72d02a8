// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/DataEditing.h"

#include "core/model/DisplayState.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Returns a copy with the selection column set to flag.
MeasurementRow selected(MeasurementRow r, double flag)
{
    r[col::Selected] = flag;
    return r;
}

// The A electrode of each row identifies which rows survived and in what order.
std::vector<int> electrodesA(const Document& doc)
{
    std::vector<int> a;
    for (const MeasurementRow& r : doc.measurements)
        a.push_back(r.electrode(col::A));
    return a;
}

} // namespace

TEST(DataEditingTest, SelectionFlagCountsByItsLowByte)
{
    // These cases pin which flag values count as selected: 1, 257 and 0.6 do; 0, 2, 256 and
    // NoValue do not.
    const std::pair<double, bool> cases[] = {{1, true}, {257, true}, {0.6, true}, {0, false}, {2, false},
                                             {256, false}, {NoValue, false}};
    for (const auto& [flag, expected] : cases)
        EXPECT_EQ(isRowSelected(selected(row(0, 1, 2, 3), flag)), expected) << flag;
}

TEST(DataEditingTest, RemoveSelectedKeepsTheOthersInOrder)
{
    Document doc = lineDocument(10);
    // Rows with A = 0, 2 and 4 carry counting flags, so rows 1 and 3 remain.
    doc.measurements = {selected(row(0, 1, 2, 3), 1), selected(row(1, 2, 3, 4), 0), selected(row(2, 3, 4, 5), 257),
                        selected(row(3, 4, 5, 6), NoValue), selected(row(4, 5, 6, 7), 1)};
    EXPECT_EQ(RemoveSelected(doc), 3);
    EXPECT_EQ(electrodesA(doc), (std::vector<int>{1, 3}));
    // An empty selection removes nothing and still reports its count.
    EXPECT_EQ(RemoveSelected(doc), 0);
    EXPECT_EQ(removedMessage(0, Language::English), "Removed 0");
    EXPECT_EQ(removedMessage(3, Language::Russian), "Удалено 3");
}

TEST(DataEditingTest, SelectByElectrodeReplacesTheSelectionInEveryProfile)
{
    Document doc = lineDocument(10);
    MeasurementRow other = row(7, 8, 1, 2);
    other[col::Profile] = 1;
    // Electrode 7 appears as a source in rows 1, 3 and 4 (row 3 is in profile 1) and as a receiver
    // in row 2. Row 0's old flag is cleared in every case, because the selection is replaced.
    doc.measurements = {selected(row(0, 1, 2, 3), 1), row(6, 7, 2, 3), row(0, 1, 7, 8), other, row(8, 7, 0, 1)};
    const struct {
        ElectrodeRole role;
        std::vector<double> flags;
    } cases[] = {
        {ElectrodeRole::Source, {0, 1, 0, 1, 1}},
        {ElectrodeRole::Receiver, {0, 0, 1, 0, 0}},
        {ElectrodeRole::Any, {0, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        Document d = doc;
        int expected = 0;
        // The expected return value is the number of rows flagged 1.
        for (double f : c.flags)
            expected += f == 1;
        EXPECT_EQ(SelectByElectrode(d, 7, c.role), expected);
        for (size_t i = 0; i < c.flags.size(); ++i)
            EXPECT_EQ(d.measurements[i][col::Selected], c.flags[i]) << "row " << i;
    }
}

TEST(DataEditingTest, RemoveSelectedIPClearsChargeabilityAndSelectionButKeepsWindows)
{
    Document doc = lineDocument(10);
    MeasurementRow r = selected(row(0, 1, 2, 3), 1);
    r[col::Chargeability] = 12;
    r[col::ipWindow(1)] = 15;
    MeasurementRow kept = r;
    kept[col::Selected] = 0;
    doc.measurements = {r, kept};
    EXPECT_EQ(RemoveSelectedIP(doc), 1);
    EXPECT_TRUE(isNoValue(doc.measurements[0][col::Chargeability]));
    EXPECT_EQ(doc.measurements[0][col::Selected], 0);
    EXPECT_EQ(doc.measurements[0][col::ipWindow(1)], 15);
    EXPECT_EQ(doc.measurements[1][col::Chargeability], 12);
}

TEST(DataEditingTest, RemoveHiddenCurvesDropsHiddenAndEmptyGroups)
{
    Document doc = lineDocument(10);
    auto grouped = [](int a, double source, double level, double receiver) {
        MeasurementRow r = row(a, a + 1, a + 2, a + 3);
        r[col::SourceGroup] = source;
        r[col::Level] = level;
        r[col::ReceiverGroup] = receiver;
        return r;
    };
    // The source groups are 0,3,1,3,5,NoValue; the levels 1,0,1,2,0,0; the receiver groups
    // 2,0,1,1,0,0.
    doc.measurements = {grouped(0, 0, 1, 2), grouped(1, 3, 0, 0), grouped(2, 1, 1, 1), grouped(3, 3, 2, 1),
                        grouped(4, 5, 0, 0), grouped(5, NoValue, 0, 0)};
    // Curves 0 and 1 shown, 2 without points, 3 hidden; there is no curve 5.
    const std::vector<bool> shown{true, true, false, false};
    Document bySource = doc;
    // By source: groups 3 (hidden), 5 (no curve) and NoValue go, leaving A = 0 and 2.
    EXPECT_EQ(RemoveHiddenCurves(bySource, 1, shown), 4);
    EXPECT_EQ(electrodesA(bySource), (std::vector<int>{0, 2}));
    Document byLevel = doc;
    // By level: only the row on level 2, a curve without points, goes. By receiver: only the row
    // in group 2 goes.
    EXPECT_EQ(RemoveHiddenCurves(byLevel, 0, shown), 1);
    EXPECT_EQ(electrodesA(byLevel), (std::vector<int>{0, 1, 2, 4, 5}));
    Document byReceiver = doc;
    EXPECT_EQ(RemoveHiddenCurves(byReceiver, 4, shown), 1);
    EXPECT_EQ(electrodesA(byReceiver), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(DataEditingTest, HistogramBinsRoundHalfToEven)
{
    Document doc = lineDocument(10);
    const double rho[] = {10, 100, 1000};
    for (double v : rho) {
        MeasurementRow r = row(0, 1, 2, 3);
        r[col::AppRes] = v;
        doc.measurements.push_back(r);
    }
    doc.measurements.push_back(row(1, 2, 3, 4)); // no value: left out
    // 10, 100 and 1000 span two decades over 40 bins. 100 lies at 1/2 · 39 = 19.5 bins, which
    // rounds to the even bin 20.
    const ParameterHistogramData h = ParameterHistogram(doc, indexOf(Parameter::AppRes), 0);
    ASSERT_TRUE(h.shown);
    EXPECT_TRUE(h.logAxis);
    EXPECT_EQ(h.values, 3);
    ASSERT_EQ(h.count.size(), 40u);
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(h.count[static_cast<size_t>(k)], (k == 0 || k == 20 || k == 39) ? 1 : 0) << "bin " << k;
    EXPECT_NEAR(h.position[0], 10, 1e-9);
    EXPECT_NEAR(h.position[39], 1000, 1e-6);
    EXPECT_NEAR(h.position[20], std::pow(10.0, 1 + 20 * 2.0 / 39), 1e-9);
}

TEST(DataEditingTest, HistogramEdgeCases)
{
    Document doc = lineDocument(10);
    EXPECT_FALSE(ParameterHistogram(doc, indexOf(Parameter::AppRes), 0).shown);
    // Weight and U/I both get 2, -2 and 0.
    for (double q : {2.0, -2.0, 0.0}) {
        MeasurementRow r = row(0, 1, 2, 3);
        r[col::Weight] = q;
        r[col::ObservedUI] = q;
        doc.measurements.push_back(r);
    }
    // "QF" stands on a linear axis, negative values included.
    const ParameterHistogramData qf = ParameterHistogram(doc, indexOf(Parameter::QF), 0);
    ASSERT_TRUE(qf.shown);
    EXPECT_FALSE(qf.logAxis);
    EXPECT_EQ(qf.count[0], 1);
    EXPECT_EQ(qf.count[20], 1) << "0 lies at 19.5 bins: rounded half to even";
    EXPECT_EQ(qf.count[39], 1);
    EXPECT_NEAR(qf.position[0], -2, 1e-12);
    // A signed U/I stands on a log axis by its magnitude; a zero has no place there and
    // the equal magnitudes share bin 0.
    const ParameterHistogramData rho = ParameterHistogram(doc, indexOf(Parameter::ObservedUI), 0);
    ASSERT_TRUE(rho.shown);
    EXPECT_EQ(rho.skipped, 1);
    EXPECT_EQ(rho.count[0], 2);
    EXPECT_NEAR(rho.position[0], 2, 1e-12);
}

TEST(DataEditingTest, PastedVoltagesRecomputeUIFromEachRowsCurrent)
{
    Document doc = lineDocument(10);
    for (int i = 0; i < 4; ++i) {
        MeasurementRow r = row(i, i + 1, i + 2, i + 3);
        // Current index 0 or 1 alternates; each row's U/I is later checked against its own
        // currentsTable entry.
        r[col::Current] = i % 2; // 0.5 mA or 1 mA
        r[col::ObservedUI] = 99;
        doc.measurements.push_back(r);
        PlaceMeasurement(doc, i);
    }
    const MeasurementRow untouched = doc.measurements[3];
    // "abc" is not a number, so row 3 stays exactly as it was and only 3 rows are reported.
    EXPECT_EQ(pasteVoltages(doc, {0, 1, 2, 3}, {"0.5", "1.2", "3", "abc"}), 3);
    const double volts[] = {0.5, 1.2, 3};
    for (int i = 0; i < 3; ++i) {
        const MeasurementRow& r = doc.measurements[static_cast<size_t>(i)];
        EXPECT_EQ(r[col::Voltage], volts[i]);
        const double amperes = doc.currentsTable[static_cast<size_t>(i % 2)];
        EXPECT_NEAR(r[col::ObservedUI], volts[i] / (amperes * 1000), 1e-12);
        EXPECT_NEAR(r[col::AppRes], r[col::ObservedUI] * r[col::K], 1e-9);
    }
    EXPECT_EQ(doc.measurements[3], untouched);
}

TEST(DataEditingTest, ClipboardCellsSplitTabsAndLines)
{
    // "\r\n" splits like "\n", a trailing newline adds no empty row, and a leading tab gives an
    // empty first cell.
    const auto cells = clipboardCells("1\t2\r\n\t3\n4\n");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{"", "3"}));
    EXPECT_EQ(cells[2], (std::vector<std::string>{"4"}));
    EXPECT_EQ(clipboardCells("5").size(), 1u);
}

TEST(DataEditingTest, TrimmedMeanDropsOutliersButNeverTheFirstTwo)
{
    const struct {
        std::vector<double> values;
        double mean;
    } cases[] = {
        {{4}, 4},
        {{1, 3}, 2},
        {{1, 2, 30}, 1.5},        // 30 dropped
        {{1, 2, 3, 40, 3}, 2.25}, // 40 dropped, then the farthest (1) is a first value: stop
        {{30, 2, 1}, 11},         // the farthest is a first value: the plain mean
    };
    for (const auto& c : cases)
        EXPECT_NEAR(trimmedMean(c.values), c.mean, 1e-12);
}

TEST(DataEditingTest, SpGraphPlacesReadingsBetweenTheirReceiverElectrodes)
{
    Document doc = lineDocument(10, 2.0);
    auto sp = [](int m, int n, double mv) {
        MeasurementRow r = row(-1, -1, m, n);
        r[col::SP] = mv;
        return r;
    };
    // Row (0,1,2,3) has no SP and sp(-1,3,7) has an absent M; neither gives a point, and skipped
    // reports 1.
    doc.measurements = {sp(4, 5, 10), sp(1, 2, 5), sp(5, 4, 12), sp(4, 5, 50), row(0, 1, 2, 3), sp(-1, 3, 7)};
    const SpGraph g = ShowSPData(doc);
    // x is the midpoint of the receiver positions: 3 for electrodes 1 and 2, and 9 for 4 and 5 in
    // either order. Points are sorted by x, and equal x keeps row order.
    EXPECT_EQ(g.x, (std::vector<double>{3, 9, 9, 9}));
    EXPECT_EQ(g.y, (std::vector<double>{5, 10, 12, 50}));
    EXPECT_EQ(g.rows, (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(g.skipped, 1);
    EXPECT_EQ(g.meanX, (std::vector<double>{3, 9}));
    EXPECT_NEAR(g.meanY[0], 5, 1e-12);
    // At x = 9 the mean of 10, 12 and 50 is 24; trimmedMean drops 50, leaving 11.
    EXPECT_NEAR(g.meanY[1], 11, 1e-12);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/Currents.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Table of the fixture: 0.5, 1, 5, 10 mA (indices 0 ... 3).
constexpr int Last = 3;

// The value set is an index into the document's currents table, not a current in amperes.
MeasurementRow withCurrent(MeasurementRow r, double index)
{
    r[col::Current] = index;
    return r;
}

std::vector<double> indices(const Document& doc)
{
    std::vector<double> out;
    for (const MeasurementRow& r : doc.measurements)
        out.push_back(r[col::Current]);
    return out;
}

} // namespace

TEST(SyntheticVoltage, CurrentTimesResistivityOverK)
{
    Document doc = lineDocument(10);
    MeasurementRow r = withCurrent(row(0, 3, 1, 2), 1); // 0.001 A
    // The synthetic U/I holds 1/K. U = 0.001 x 500 x (1/31.4) x 1000 ≈ 15.92, and the result
    // scales linearly with resistivity.
    r[col::SyntheticUI] = 1 / 31.4;
    const double u = SyntheticVoltage(doc, r, 500);
    EXPECT_NEAR(u, 15.9236, 1e-4);
    EXPECT_NEAR(SyntheticVoltage(doc, r, 1000), 2 * u, 1e-12);

    // No voltage without a current of the table or without a synthetic U/I.
    for (double index : {-1.0, 4.0, NoValue})
        EXPECT_EQ(SyntheticVoltage(doc, withCurrent(r, index), 500), NoValue) << index;
    MeasurementRow unplaced = r;
    unplaced[col::SyntheticUI] = NoValue;
    EXPECT_EQ(SyntheticVoltage(doc, unplaced, 500), NoValue);

    // A resistivity text that is no number takes part as NoValue, silently.
    const SyntheticVoltageSettings s = syntheticVoltageSettings("abc", "0,5", "2000");
    EXPECT_EQ(s.resistivity, NoValue);
    EXPECT_EQ(s.minVoltage, 0.5);
    // A NoValue resistivity enters the product as a plain number; it is not rejected.
    EXPECT_NEAR(SyntheticVoltage(doc, r, s.resistivity), 0.001 * NoValue / 31.4 * 1000, 1e-3);
}

TEST(SyntheticVoltage, LimitsIncludeTheirBounds)
{
    struct Case {
        double u;
        const char* min;
        const char* max;
        bool within;
    };
    const Case cases[] = {
        {1, "1", "2000", true},       {2000, "1", "2000", true}, {0.999, "1", "2000", false},
        {2000.5, "1", "2000", false}, {5000, "1", "no", true}, // Umax NoValue: a very high bound
        {0.5, "x", "2000", false},                             // Umin NoValue lies above the value
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoltageWithinLimits(c.u, syntheticVoltageSettings("500", c.min, c.max)), c.within)
            << c.u << " in " << c.min << " ... " << c.max;
}

TEST(StepCurrents, ClampsAtBothEndsAndKeepsMeasuredRows)
{
    // Unplaced rows (K NoValue) show which rows a command placed again.
    auto fixture = [] {
        Document doc = lineDocument(10);
        // Starting indices: Last, 0, 1, 2, NoValue and 7, with 7 lying beyond the table. Row 2 is
        // not selected, and row 3 has a measured U/I.
        doc.measurements = {withCurrent(row(0, 3, 1, 2), Last),    withCurrent(row(1, 4, 2, 3), 0),
                            withCurrent(row(2, 5, 3, 4), 1),       withCurrent(row(3, 6, 4, 5), 2),
                            withCurrent(row(4, 7, 5, 6), NoValue), withCurrent(row(5, 8, 6, 7), 7)};
        for (MeasurementRow& r : doc.measurements)
            r[col::Selected] = 1;
        doc.measurements[2][col::Selected] = 0;
        doc.measurements[3][col::ObservedUI] = 12; // measured resistance, no voltage
        return doc;
    };
    struct Case {
        const char* name;
        bool selected; ///< the "selected" commands, else "below" from line 0 of shown
        int step;
        std::vector<double> expected;
        // This is the count returned by the command: the rows whose index actually changed.
        // Examples: increasing the selected rows changes row 1 (0 to 1) and row 5 (7 clamped to
        // Last); decreasing them changes row 0 (Last to 2) and row 5.
        int changed;
    };
    const Case cases[] = {
        {"increase selected", true, +1, {Last, 1, 1, 2, NoValue, Last}, 2},
        {"decrease selected", true, -1, {Last - 1, 0, 1, 2, NoValue, Last - 1}, 2},
        {"increase below", false, +1, {Last, 1, 2, 2, NoValue, Last}, 3},
        {"decrease below", false, -1, {Last - 1, 0, 0, 2, NoValue, Last - 1}, 3},
    };
    for (const Case& c : cases) {
        Document doc = fixture();
        const int changed =
            c.selected ? StepSelectedCurrents(doc, c.step) : StepCurrentsBelow(doc, {0, 1, 2, 3, 4, 5}, 0, c.step);
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(indices(doc), c.expected) << c.name;
        for (int i : {0, 1, 5})
            EXPECT_NE(doc.measurements[static_cast<size_t>(i)][col::K], NoValue) << c.name << " row " << i;
        // The measured row keeps its index either way; only the "selected" commands place it.
        EXPECT_EQ(doc.measurements[3][col::K] != NoValue, c.selected) << c.name;
    }
}

TEST(StepCurrents, BelowTakesTheShownLinesFromTheClickedOne)
{
    Document doc = lineDocument(10);
    doc.measurements = {withCurrent(row(0, 3, 1, 2), 1), withCurrent(row(1, 4, 2, 3), 1),
                        withCurrent(row(2, 5, 3, 4), 1)};
    // The grid shows rows 2, 0, 1 (sorted by some column); a click on line 1 steps rows 0 and 1.
    EXPECT_EQ(StepCurrentsBelow(doc, {2, 0, 1}, 1, +1), 2);
    EXPECT_EQ(indices(doc), (std::vector<double>{2, 2, 1}));

    const std::uint64_t revision = doc.revision;
    EXPECT_EQ(StepCurrentsBelow(doc, {2, 0, 1}, 3, +1), 0); // below the last line
    EXPECT_EQ(StepCurrents(doc, {-1, 9}, +1), 0);
    EXPECT_EQ(indices(doc), (std::vector<double>{2, 2, 1}));
    // Commands that change nothing leave the revision as it was.
    EXPECT_EQ(doc.revision, revision);
}

TEST(SetCurrentForSourcePair, EveryRowOfTheClickedPair)
{
    Document doc = lineDocument(10);
    // Rows 0 and 2 share the source pair (0, 3). Row 3 has the same electrodes in the reversed
    // order.
    doc.measurements = {withCurrent(row(0, 3, 1, 2), 1), withCurrent(row(4, 5, 6, 7), 1),
                        withCurrent(row(0, 3, 5, 6), 0), withCurrent(row(3, 0, 1, 2), 1)};
    EXPECT_EQ(sourcePairCurrentChoices(doc), (std::vector<std::string>{"0.5", "1", "5", "10"}));
    // The preset is the current index of the clicked row; for a row index beyond the document it
    // is -1.
    EXPECT_EQ(sourcePairCurrentPreset(doc, 2), 0);
    EXPECT_EQ(sourcePairCurrentPreset(doc, 9), -1);

    EXPECT_EQ(SetCurrentForSourcePair(doc, 2, 3), 2);
    // Rows 0 and 2 take index 3. Row 3, whose pair is (3, 0), stays at 1 in this command.
    EXPECT_EQ(indices(doc), (std::vector<double>{3, 1, 3, 1}));
    EXPECT_NE(doc.measurements[0][col::K], NoValue); // placed again
    // Row 1 belongs to another pair and is not placed again.
    EXPECT_EQ(doc.measurements[1][col::K], NoValue);

    const std::vector<MeasurementRow> before = doc.measurements;
    EXPECT_EQ(SetCurrentForSourcePair(doc, -1, 2), 0); // header line
    EXPECT_EQ(SetCurrentForSourcePair(doc, 0, 4), 0);  // not in the table
    EXPECT_EQ(doc.measurements, before);
    Document empty = lineDocument(10);
    EXPECT_EQ(SetCurrentForSourcePair(empty, 0, 1), 0);
}

TEST(CurrentPairs, ReversedPairsShareOneEntryAndChangeTogether)
{
    Document doc = lineDocument(10); // electrode numbers are index + 1
    // The pairs are read with the smaller electrode first, so (6, 2) becomes (2, 6) and (5, -1)
    // becomes (-1, 5).
    doc.measurements = {withCurrent(row(6, 2, 0, 1), 2), withCurrent(row(2, 6, 4, 5), 0),
                        withCurrent(row(5, -1, 7, 8), 1), withCurrent(row(1, 8, 3, 4), NoValue),
                        withCurrent(row(-1, 5, 0, 1), 3)};
    std::vector<tesk::abi> pairs = buildCurrentPairs(doc);
    // Sorted by A then B; the first row of a pair gives its current.
    ASSERT_EQ(pairs, (std::vector<tesk::abi>{{-1, 5, 1}, {1, 8, -1}, {2, 6, 2}}));

    const std::vector<std::vector<std::string>> texts = {
        {"1", "*", "6", "1"}, {"2", "2", "9", "*"}, {"3", "3", "7", "5"}};
    for (int e = 0; e < 3; ++e)
        for (int c = 0; c < paircol::Count; ++c)
            EXPECT_EQ(currentPairCellText(doc, pairs, e, c), texts[static_cast<size_t>(e)][static_cast<size_t>(c)])
                << e << "," << c;
    pairs[0].currentIndex = 0;
    // The pair grid shows currents with three decimals, unlike the plain "0.5" of the choice list.
    EXPECT_EQ(currentPairCellText(doc, pairs, 0, paircol::Current), "0.500");

    pairs[2].currentIndex = 3;
    // Rows 0 and 1 follow entry 3; the pole rows follow entry 1; the pair
    // without a current keeps its rows as they are.
    EXPECT_EQ(applyCurrentPairs(doc, pairs), 4);
    // Rows 0 and 1 go to 3, rows 2 and 4 to 0, and row 3 stays NoValue. The four changed rows are
    // what the call returns.
    EXPECT_EQ(indices(doc), (std::vector<double>{3, 3, 0, NoValue, 0}));
    EXPECT_NE(doc.measurements[1][col::K], NoValue); // placed again
}

TEST(CurrentPairs, DragCopiesTheFirstEntryOverTheRange)
{
    std::vector<tesk::abi> pairs;
    for (int i = 0; i < 7; ++i)
        pairs.push_back({i, i + 1, i % 4});
    auto currents = [](const std::vector<tesk::abi>& p) {
        std::vector<int> out;
        for (const tesk::abi& e : p)
            out.push_back(e.currentIndex);
        return out;
    };
    std::vector<tesk::abi> up = pairs;
    // Entry 4 holds 4 % 4 = 0, and that value is copied over entries 1 to 4, both ends included.
    dragCopyCurrent(up, 4, 1); // entry 5 up to entry 2
    EXPECT_EQ(currents(up), (std::vector<int>{0, 0, 0, 0, 0, 1, 2}));
    std::vector<tesk::abi> down = pairs;
    dragCopyCurrent(down, 1, 4);
    EXPECT_EQ(currents(down), (std::vector<int>{0, 1, 1, 1, 1, 1, 2}));
    std::vector<tesk::abi> same = pairs;
    dragCopyCurrent(same, 3, 3);
    // Index 7 is past the last of the 7 entries, so nothing changes.
    dragCopyCurrent(same, 2, 7);
    EXPECT_EQ(same, pairs);
}

// The list as first described: append a pair when no entry has it, then
// neighbour exchanges; applying searches the list for each row.
TEST(CurrentPairs, MatchTheStraightforwardListOnRandomProtocols)
{
    // The fixed seed keeps the 50 random protocols the same from run to run.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 50; ++trial) {
        Document doc = lineDocument(12);
        std::uniform_int_distribution<int> electrode(-1, 11), current(0, Last);
        // The documents have 0 to 60 rows, so empty protocols are included. Electrodes range from
        // -1 to 11, so poles and A equal to B occur too.
        const int rows = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int i = 0; i < rows; ++i)
            doc.measurements.push_back(withCurrent(row(electrode(rng), electrode(rng), 0, 1), current(rng)));

        std::vector<tesk::abi> reference;
        for (const MeasurementRow& r : doc.measurements) {
            const int a = std::min(r.electrode(col::A), r.electrode(col::B));
            const int b = std::max(r.electrode(col::A), r.electrode(col::B));
            if (std::none_of(reference.begin(), reference.end(),
                             [&](const tesk::abi& p) { return p.A == a && p.B == b; }))
                reference.push_back({a, b, static_cast<int>(r[col::Current])});
        }
        // The bubble sort orders by (A, B) and stops after a pass with no swap.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (size_t i = 0; i + 1 < reference.size(); ++i)
                if (std::pair(reference[i].A, reference[i].B) > std::pair(reference[i + 1].A, reference[i + 1].B)) {
                    std::swap(reference[i], reference[i + 1]);
                    swapped = true;
                }
        }
        std::vector<tesk::abi> pairs = buildCurrentPairs(doc);
        ASSERT_EQ(pairs, reference) << trial;

        for (tesk::abi& p : pairs)
            p.currentIndex = current(rng);
        Document expected = doc;
        // The expected document looks up each row's unordered source pair in the list. This must
        // agree with the lookup done by applyCurrentPairs.
        for (MeasurementRow& r : expected.measurements)
            for (const tesk::abi& p : pairs)
                if (std::min(r.electrode(col::A), r.electrode(col::B)) == p.A &&
                    std::max(r.electrode(col::A), r.electrode(col::B)) == p.B)
                    r[col::Current] = p.currentIndex;
        applyCurrentPairs(doc, pairs);
        ASSERT_EQ(indices(doc), indices(expected)) << trial;
    }
}

TEST(MeasurementSetCurrents, TableInMilliamperesAndThePresetCurrent)
{
    Document doc = lineDocument(4);
    // The currents table is offered in milliamperes.
    EXPECT_EQ(measurementSetCurrentChoices(doc), (std::vector<std::string>{"0.5", "1", "5", "10"}));
    doc.defaultCurrentIndex = 2;
    EXPECT_EQ(measurementSetCurrentPreset(doc), 2);
    doc.defaultCurrentIndex = 9;
    // A default index beyond the table falls back to entry 0.
    EXPECT_EQ(measurementSetCurrentPreset(doc), 0);
}

TEST(CurrentMenu, OfferedByVoltageMeasuredCurrentAndEdition)
{
    struct Case {
        double voltage, measuredCurrent, observedUI;
        bool standard, plw;
    };
    const Case cases[] = {
        {12.0, NoValue, NoValue, true, true},     // a voltage and no measured current
        {12.0, 5.0, NoValue, false, false},       // a measured current closes it
        {NoValue, NoValue, NoValue, false, true}, // a bare protocol row: PLW only
        {NoValue, NoValue, 3.5, false, false},    // observed U/I without voltage
    };
    for (const Case& c : cases) {
        Document doc = lineDocument(4);
        MeasurementRow r = row(0, 1, 2, 3);
        r[col::Voltage] = c.voltage;
        r[col::MeasuredCurrent] = c.measuredCurrent;
        r[col::ObservedUI] = c.observedUI;
        doc.measurements = {r};
        EXPECT_EQ(currentMenuOffered(doc, 0, Edition::Standard), c.standard) << c.voltage << " " << c.observedUI;
        EXPECT_EQ(currentMenuOffered(doc, 0, Edition::Plw), c.plw) << c.voltage << " " << c.observedUI;
        // Row 1 does not exist in a one-row document, so the menu is never offered for it.
        EXPECT_FALSE(currentMenuOffered(doc, 1, Edition::Plw));
    }
}

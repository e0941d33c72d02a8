// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/CableEditing.h"

#include "core/model/Classification.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Cable positions named by the A, B, M and N columns, in that order; a negative position means the
// column names no electrode, which is how numbersOf below reads it.
std::array<int, 4> electrodesOf(const MeasurementRow& r)
{
    return {r.electrode(col::A), r.electrode(col::B), r.electrode(col::M), r.electrode(col::N)};
}

// No row, profile member or group names an electrode past the cable.
void expectInsideCable(const Document& doc)
{
    // Only the upper bound is checked, so the negative positions of absent electrodes pass.
    const int n = static_cast<int>(doc.cableSet.size());
    for (const MeasurementRow& r : doc.measurements)
        for (int e : electrodesOf(r))
            EXPECT_LT(e, n);
    for (const apr& p : doc.profiles)
        for (int e : p.electrodes)
            EXPECT_LT(e, n);
    // Source and receiver pairs go through one list of pointers so both get the same bound check.
    for (const auto* pairs : {&doc.sourcePairs, &doc.receiverPairs})
        for (const ElectrodePair& pr : *pairs) {
            EXPECT_LT(pr.first, n);
            EXPECT_LT(pr.second, n);
        }
}

// Elevations in cable order, so a whole cable can be compared with an expected vector at once.
std::vector<double> elevations(const Document& doc)
{
    std::vector<double> v;
    for (const elecrec& e : doc.cableSet)
        v.push_back(e.elev);
    return v;
}

// The neighbour-exchange sort as the command is described, on the electrodes' numbers.
std::vector<double> exchangeSortedNumbers(elecarray cs)
{
    // Passes repeat until one makes no exchange; the comparisons are strict, so electrodes with
    // equal keys are never exchanged and keep their order, and that is the order sortCableSet is
    // checked against.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t i = 0; i + 1 < cs.size(); ++i) {
            const elecrec &a = cs[i], &b = cs[i + 1];
            // Keys compare as x, then y, then z: (1,1,5) before (1,1,3) is exchanged on z, while
            // (0,9,9) before (1,1,3) is left alone because its x is smaller.
            if (a.x > b.x || (a.x == b.x && a.y > b.y) || (a.x == b.x && a.y == b.y && a.z > b.z)) {
                std::swap(cs[i], cs[i + 1]);
                exchanged = true;
            }
        }
    }
    // Results are electrode numbers rather than positions, since positions are what the sort
    // rearranges.
    std::vector<double> numbers;
    for (const elecrec& e : cs)
        numbers.push_back(e.ind);
    return numbers;
}

// Electrode numbers (ind) a row refers to, by column.
std::array<double, 4> numbersOf(const Document& doc, const MeasurementRow& r)
{
    std::array<double, 4> out{};
    // Mapping positions to numbers lets a row be compared across an edit that moves electrodes:
    // the row must still name the same numbered electrodes even when their positions changed.
    const auto e = electrodesOf(r);
    for (size_t k = 0; k < 4; ++k)
        out[k] = e[k] < 0 ? -1.0 : doc.cableSet[static_cast<size_t>(e[k])].ind;
    return out;
}

} // namespace

TEST(AddElectrode, EmptyCableGetsOneElectrodeBySwitchingType)
{
    struct Case {
        SwitchingType type;
        double ind;
        int ext;
    };
    // Each case pairs a switching type with the number and ext flag its first electrode gets;
    // current 7 is far past the empty cable and is still accepted.
    for (const Case& c : {Case{SwitchingType::Kelx64, 1, 1}, Case{SwitchingType::VyrMN, 0, 0},
                          Case{SwitchingType::VyrABMN, 0, 1}, Case{SwitchingType::Universal, 1, 1}}) {
        Document doc;
        doc.switchingType = c.type;
        const CableEditOutcome out = addElectrode(doc, 7);
        EXPECT_TRUE(out.changed);
        EXPECT_FALSE(out.message);
        ASSERT_EQ(doc.cableSet.size(), 1u);
        const elecrec& e = doc.cableSet[0];
        EXPECT_EQ(e.x, 0.0);
        EXPECT_EQ(e.y, 0.0);
        EXPECT_EQ(e.z, 0.0);
        EXPECT_EQ(e.ind, c.ind) << indexOf(c.type);
        EXPECT_EQ(e.ext, c.ext) << indexOf(c.type);
        EXPECT_EQ(e.onProfile, 1);
        // An electrode with ext set is not counted, so the count is 0 for ext 1 and 1 for ext 0.
        EXPECT_EQ(doc.electrodeCount, 1 - c.ext);
    }
}

TEST(AddElectrode, InsertsAfterCurrentAndRowsKeepTheirElectrodes)
{
    // Five electrodes 5 m apart; y, elevation and ground resistance differ per electrode, so each
    // copied field shows which neighbour it came from.
    Document doc = lineDocument(5, 5.0);
    doc.switchingType = SwitchingType::VyrMN;
    for (size_t i = 0; i < 5; ++i) {
        doc.cableSet[i].y = 10.0 + static_cast<double>(i);
        doc.cableSet[i].elev = 100.0 + static_cast<double>(i);
        doc.cableSet[i].groundRes = 50.0 + static_cast<double>(i);
    }
    doc.cableSet[2].onProfile = 0;
    doc.cableSet[3].comment = "after";
    doc.measurements = {row(0, 1, 2, 3), row(3, -1, 4, -1), row(0, 1, 2, -1)};
    // N is NoValue instead of -1, to check that this marker survives the renumbering unchanged.
    doc.measurements[1][col::N] = NoValue;
    classifyMeasurements(doc);

    // Current 2 inserts at position 3. x, y, onProfile and depth come from electrode 2 (x 10, y
    // 12, its elevation 102 taken as z). Elevation, ground resistance and comment come from the
    // old electrode 3 (103, 53, "after").
    const CableEditOutcome out = addElectrode(doc, 2);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.removedRows, 0);
    ASSERT_EQ(doc.cableSet.size(), 6u);
    const elecrec& added = doc.cableSet[3];
    EXPECT_EQ(added.x, 10.0);
    EXPECT_EQ(added.y, 12.0);
    EXPECT_EQ(added.ind, 3.0);
    EXPECT_EQ(added.onProfile, 0);
    EXPECT_EQ(added.ext, 0);
    EXPECT_EQ(added.z, 102.0); // the elevation of the electrode it follows
    EXPECT_EQ(added.zImage, -102.0);
    EXPECT_EQ(added.elev, 103.0); // the rest from the electrode that followed
    EXPECT_EQ(added.groundRes, 53.0);
    EXPECT_EQ(added.comment, "after");
    // The old fourth electrode is now fifth; rows and the profile still name it.
    EXPECT_EQ(doc.cableSet[4].ind, 4.0);
    EXPECT_EQ(electrodesOf(doc.measurements[0]), (std::array<int, 4>{0, 1, 2, 4}));
    // Positions above the insertion point move up by one, so (3, -1, 4, -1) becomes (4, -1, 5,
    // -1); row 2 names only 0 to 2 and keeps them.
    EXPECT_EQ(electrodesOf(doc.measurements[1]), (std::array<int, 4>{4, -1, 5, -1}));
    EXPECT_EQ(doc.measurements[1][col::B], -1.0);
    EXPECT_EQ(doc.measurements[1][col::N], NoValue);
    EXPECT_EQ(electrodesOf(doc.measurements[2]), (std::array<int, 4>{0, 1, 2, -1}));
    // The new electrode is not added to the profile; members 3 and 4 become 4 and 5.
    EXPECT_EQ(doc.profiles[0].electrodes, (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(doc.electrodeCount, 6);
    expectInsideCable(doc);
}

TEST(AddElectrode, CurrentIsClampedIntoTheCable)
{
    struct Case {
        int current;
        size_t at;
        double x;
    };
    // Current 99 is clamped to the last electrode (x 6), and the new one goes to position 3;
    // current -4 is clamped to the first (x 0), and it goes to position 1.
    for (const Case& c : {Case{99, 3, 6.0}, Case{-4, 1, 0.0}}) {
        Document doc = lineDocument(3, 3.0);
        doc.measurements = {row(0, 1, 2, -1)};
        ASSERT_TRUE(addElectrode(doc, c.current).changed);
        ASSERT_EQ(doc.cableSet.size(), 4u);
        EXPECT_EQ(doc.cableSet[c.at].x, c.x) << c.current;
        EXPECT_EQ(doc.cableSet[c.at].ext, 1); // Kelx64
        // The row's three electrodes still carry numbers 1, 2 and 3 after the insertion shifted
        // their positions.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(doc.cableSet[static_cast<size_t>(electrodesOf(doc.measurements[0])[static_cast<size_t>(k)])].ind,
                      k + 1.0);
        expectInsideCable(doc);
    }
}

TEST(RemoveElectrode, RemovesRowsUsingItAndShiftsTheOthers)
{
    Document doc = lineDocument(6, 2.0);
    // Removing position 2 drops rows (1, 2, 3, 4) and (-1, 0, 1, 2), which use it, and moves
    // positions 3 to 5 down by one in the other three rows.
    doc.measurements = {row(0, 1, 3, 4), row(1, 2, 3, 4), row(4, 5, -1, -1), row(-1, 0, 1, 2), row(5, -1, 3, 4)};
    classifyMeasurements(doc);

    const CableEditOutcome out = removeElectrode(doc, 2);
    EXPECT_TRUE(out.changed);
    EXPECT_FALSE(out.message);
    EXPECT_EQ(out.removedRows, 2);
    ASSERT_EQ(doc.cableSet.size(), 5u);
    EXPECT_EQ(doc.cableSet[2].ind, 4.0);
    ASSERT_EQ(doc.measurements.size(), 3u);
    EXPECT_EQ(electrodesOf(doc.measurements[0]), (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(electrodesOf(doc.measurements[1]), (std::array<int, 4>{3, 4, -1, -1}));
    EXPECT_EQ(electrodesOf(doc.measurements[2]), (std::array<int, 4>{4, -1, 2, 3}));
    EXPECT_EQ(doc.profiles[0].electrodes, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(doc.electrodeCount, 5);
    expectInsideCable(doc);

    // The last electrode, then one that does not exist.
    EXPECT_TRUE(removeElectrode(doc, 4).changed);
    // On the five-electrode cable, removing position 4 drops the two rows naming it, (3, 4, -1,
    // -1) and (4, -1, 2, 3), leaving one.
    EXPECT_EQ(doc.measurements.size(), 1u);
    expectInsideCable(doc);
    const Document before = doc;
    // The cable now has four electrodes, so position 4 no longer exists and -1 never does; both
    // are refused without touching the document.
    EXPECT_FALSE(removeElectrode(doc, 4).changed);
    EXPECT_FALSE(removeElectrode(doc, -1).changed);
    EXPECT_EQ(doc.cableSet.size(), before.cableSet.size());
    EXPECT_EQ(doc.measurements, before.measurements);
}

TEST(CableEditing, AddAndRemoveRefusedWhileDataArePresent)
{
    Document doc = lineDocument(4);
    doc.measurements = {row(0, 1, 2, 3)};
    // An observed value marks the row as measured, and that is what makes both edits refuse.
    doc.measurements[0][col::ObservedUI] = 0.5;
    const Document before = doc;
    // Both edits run on the same document before any check; since each refuses, neither sees a
    // change made by the other.
    for (const CableEditOutcome& out : {addElectrode(doc, 1), removeElectrode(doc, 1)}) {
        EXPECT_FALSE(out.changed);
        EXPECT_EQ(out.message, MsgId::CloseProject);
        EXPECT_EQ(out.removedRows, 0);
    }
    EXPECT_EQ(doc.cableSet.size(), before.cableSet.size());
    EXPECT_EQ(doc.measurements, before.measurements);
    EXPECT_EQ(doc.profiles[0].electrodes, before.profiles[0].electrodes);
}

TEST(SortCableSet, RowsAndProfilesFollowTheirElectrodes)
{
    Document doc = lineDocument(3);
    // Sorting by x moves old positions 0, 1 and 2 to 2, 0 and 1.
    const double xs[] = {10, 0, 5};
    for (size_t i = 0; i < 3; ++i)
        doc.cableSet[i].x = xs[i];
    doc.cableSet[0].comment = "ten";
    doc.profiles[0].electrodes = {0, 2};
    doc.measurements = {row(0, 1, -1, -1), row(2, -1, 0, 1)};
    doc.measurements[0][col::M] = NoValue;

    EXPECT_TRUE(sortCableSet(doc));
    ASSERT_EQ(doc.cableSet.size(), 3u);
    EXPECT_EQ(doc.cableSet[0].x, 0.0);
    EXPECT_EQ(doc.cableSet[1].x, 5.0);
    EXPECT_EQ(doc.cableSet[2].x, 10.0);
    EXPECT_EQ(doc.cableSet[2].ind, 1.0);
    EXPECT_EQ(doc.cableSet[2].comment, "ten");
    // Rows are renumbered through that map: (0, 1, -1, -1) becomes (2, 0, -1, -1) and (2, -1, 0,
    // 1) becomes (1, -1, 2, 0), while NoValue and -1 stay as they were.
    EXPECT_EQ(electrodesOf(doc.measurements[0]), (std::array<int, 4>{2, 0, -1, -1}));
    EXPECT_EQ(doc.measurements[0][col::M], NoValue);
    EXPECT_EQ(doc.measurements[0][col::N], -1.0);
    EXPECT_EQ(electrodesOf(doc.measurements[1]), (std::array<int, 4>{1, -1, 2, 0}));
    // Profile {0, 2} maps to {2, 1} and is then stored ascending.
    EXPECT_EQ(doc.profiles[0].electrodes, (std::vector<int>{1, 2})); // in cable order
    // A cable already in order gives false, so the return reports whether anything moved.
    EXPECT_FALSE(sortCableSet(doc));
}

TEST(SortCableSet, EqualXOrderedByYThenZ)
{
    Document doc = lineDocument(4);
    // Numbers are 1 to 4 in listing order. Number 3 comes first with x 0. Among x 1, the two with
    // y 1 go by z: number 4 at z 3, then number 2 at z 5. Number 1, with y 2, comes last: 3, 4, 2,
    // 1.
    const std::array<std::array<double, 3>, 4> xyz = {{{1, 2, 0}, {1, 1, 5}, {0, 9, 9}, {1, 1, 3}}};
    for (size_t i = 0; i < 4; ++i) {
        doc.cableSet[i].x = xyz[i][0];
        doc.cableSet[i].y = xyz[i][1];
        doc.cableSet[i].z = xyz[i][2];
    }
    EXPECT_TRUE(sortCableSet(doc));
    std::vector<double> numbers;
    for (const elecrec& e : doc.cableSet)
        numbers.push_back(e.ind);
    EXPECT_EQ(numbers, (std::vector<double>{3, 4, 2, 1}));
}

TEST(SortCableSet, MatchesNeighbourExchangesOnRandomCables)
{
    // A fixed seed makes every trial repeatable; coordinates from 0 to 3, with y halved, give many
    // ties, so the order among ties is exercised.
    std::mt19937 rng(20260);
    std::uniform_int_distribution<int> coord(0, 3), count(1, 40);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = count(rng);
        Document doc = lineDocument(n);
        for (elecrec& e : doc.cableSet) {
            e.x = coord(rng);
            e.y = coord(rng) * 0.5;
            e.z = coord(rng);
        }
        // Now and then a NaN, which no electrode passes in the exchanges.
        if (trial % 10 == 0)
            doc.cableSet[static_cast<size_t>(trial / 10) % doc.cableSet.size()].y = std::nan("");
        // Rows draw electrodes from -1 to n - 1, so absent electrodes occur alongside real ones.
        std::uniform_int_distribution<int> electrode(-1, n - 1);
        for (int r = 0; r < 10; ++r)
            doc.measurements.push_back(row(electrode(rng), electrode(rng), electrode(rng), electrode(rng)));
        std::vector<std::array<double, 4>> before;
        for (const MeasurementRow& r : doc.measurements)
            before.push_back(numbersOf(doc, r));
        // The expected order is taken from the unsorted cable before sortCableSet runs.
        const std::vector<double> expected = exchangeSortedNumbers(doc.cableSet);

        sortCableSet(doc);
        std::vector<double> numbers;
        for (const elecrec& e : doc.cableSet)
            numbers.push_back(e.ind);
        ASSERT_EQ(numbers, expected) << "trial " << trial;
        for (size_t r = 0; r < doc.measurements.size(); ++r)
            EXPECT_EQ(numbersOf(doc, doc.measurements[r]), before[r]) << "trial " << trial << " row " << r;
        std::set<double> members;
        for (int e : doc.profiles[0].electrodes)
            members.insert(doc.cableSet[static_cast<size_t>(e)].ind);
        // As many distinct numbers as electrodes means the profile still names every electrode
        // exactly once after the reorder.
        EXPECT_EQ(members.size(), static_cast<size_t>(n));
        EXPECT_TRUE(std::is_sorted(doc.profiles[0].electrodes.begin(), doc.profiles[0].electrodes.end()));
    }
}

TEST(ReverseCable, MirrorsAndRowsKeepTheirNumberedElectrodes)
{
    Document doc = lineDocument(24, 5.0);
    for (size_t i = 0; i < 24; ++i)
        doc.cableSet[i].elev = static_cast<double>(i) * 0.5;
    // The last row has its receiver pair reversed: the protocol sort exchanges only the source pair.
    doc.measurements = {row(0, 1, 2, 3), row(4, 5, 10, 11), row(20, -1, 22, 23), row(6, 7, 9, 8)};
    // Current 1 and voltage 12.5 give the rows values that refreshAllMeasurements places before
    // they are classified.
    for (MeasurementRow& r : doc.measurements) {
        r[col::Current] = 1;
        r[col::Voltage] = 12.5;
    }
    refreshAllMeasurements(doc);
    classifyMeasurements(doc);
    std::vector<std::array<double, 4>> before;
    for (const MeasurementRow& r : doc.measurements)
        before.push_back(numbersOf(doc, r));

    ASSERT_TRUE(reverseCable(doc));
    ASSERT_EQ(doc.cableSet.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(doc.cableSet[i].x, 5.0 * static_cast<double>(i)) << i;
        // x stays 5i by position while numbers run from 24 down to 1, so position i now holds the
        // old electrode 23 - i along with its elevation (23 - i) x 0.5.
        EXPECT_EQ(doc.cableSet[i].ind, 24.0 - static_cast<double>(i)) << i;
        EXPECT_EQ(doc.cableSet[i].elev, (23.0 - static_cast<double>(i)) * 0.5) << i; // elevations stay with them
    }
    // Each row measures between the same numbered electrodes; the protocol sort
    // may exchange the two of a pair.
    ASSERT_EQ(doc.measurements.size(), before.size());
    std::multiset<std::array<double, 4>> expected, got;
    // Puts each pair in ascending order, so receiver pair (10, 9) becomes (9, 10) and an exchanged
    // pair still matches; the multisets ignore row order.
    auto pairwise = [](std::array<double, 4> a) {
        if (a[0] > a[1])
            std::swap(a[0], a[1]);
        if (a[2] > a[3])
            std::swap(a[2], a[3]);
        return a;
    };
    for (size_t r = 0; r < before.size(); ++r) {
        expected.insert(pairwise(before[r]));
        got.insert(pairwise(numbersOf(doc, doc.measurements[r])));
    }
    EXPECT_EQ(got, expected);
    // Placed and classified: doing it again changes nothing.
    Document again = doc;
    // Placement and classification run again on the copy and must reproduce the rows and pairs,
    // which shows that reverseCable left them placed and classified.
    refreshAllMeasurements(again);
    classifyMeasurements(again);
    EXPECT_EQ(again.measurements, doc.measurements);
    EXPECT_EQ(again.sourcePairs, doc.sourcePairs);
    EXPECT_EQ(again.receiverPairs, doc.receiverPairs);
    expectInsideCable(doc);
}

TEST(ReverseCable, OnlyForLand2D)
{
    Document doc = lineDocument(4, 5.0);
    doc.surveyType = SurveyType::Land3D;
    // Refused for a 3-D land survey: the first electrode is still at x 0 with number 1.
    EXPECT_FALSE(reverseCable(doc));
    EXPECT_EQ(doc.cableSet[0].x, 0.0);
    EXPECT_EQ(doc.cableSet[0].ind, 1.0);
}

TEST(ReverseElevations, ExchangesFromBothEnds)
{
    struct Case {
        std::vector<double> elev, expected;
        bool changed;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, true},
        {{1, 2, 3, 4}, {4, 3, 2, 1}, true},
        {{7}, {7}, false},
    };
    for (const Case& c : cases) {
        Document doc = lineDocument(static_cast<int>(c.elev.size()));
        for (size_t i = 0; i < c.elev.size(); ++i)
            doc.cableSet[i].elev = c.elev[i];
        // Exchanges run from both ends inward, so the middle of an odd cable (3 of five) stays,
        // and a single electrode gives false.
        EXPECT_EQ(reverseElevations(doc), c.changed);
        EXPECT_EQ(elevations(doc), c.expected);
        EXPECT_EQ(doc.cableSet[0].ind, 1.0); // only the elevations move
    }
}

TEST(InterpolateElevation, LinearBelowSixKnotsAkimaFromSix)
{
    struct Case {
        const char* name;
        std::vector<double> x, elev;
        int target;
        int changed;
        std::vector<double> expected;
    };
    // In these cases an elevation of 0 marks a missing one and the rest are knots; target -1 fills
    // every missing electrode, and changed counts those filled. In the first case, electrode 1 at
    // x 5 lies between knots (0, 10) and (20, 14) and gets 10 + 4 x 5/20 = 11, while electrode 3
    // past the last knot takes its 14. In the repeated-knot case, x 3.5 between (3, 4) and (4, 5)
    // gives 4.5.
    const std::vector<Case> cases = {
        {"all, linear", {0, 5, 20, 30}, {10, 0, 14, 0}, -1, 2, {10, 11, 14, 14}},
        {"before the first knot", {-5, 0, 20}, {0, 10, 14}, -1, 1, {10, 10, 14}},
        {"one electrode", {0, 5, 20, 30}, {10, 0, 14, 0}, 3, 1, {10, 0, 14, 14}},
        {"target with an elevation", {0, 5, 20}, {10, 3, 14}, 1, 0, {10, 3, 14}},
        {"no knots", {0, 5}, {0, 0}, -1, 0, {0, 0}},
        // A step over six knots: Akima gives 1 + 0.15625 at 2.25 where the line gives 1.25.
        {"Akima", {0, 1, 2, 2.25, 3, 4, 5, 6.5}, {1, 1, 1, 0, 2, 2, 2, 0}, -1, 2, {1, 1, 1, 1.15625, 2, 2, 2, 2}},
        // Six knots of which two share x: the spline cannot be built and the line is used.
        {"repeated knot", {0, 1, 1, 2, 3, 4, 3.5}, {1, 2, 9, 3, 4, 5, 0}, 6, 1, {1, 2, 9, 3, 4, 5, 4.5}},
    };
    for (const Case& c : cases) {
        Document doc = lineDocument(static_cast<int>(c.x.size()));
        for (size_t i = 0; i < c.x.size(); ++i) {
            doc.cableSet[i].x = c.x[i];
            doc.cableSet[i].elev = c.elev[i];
        }
        EXPECT_EQ(interpolateElevation(doc, c.target), c.changed) << c.name;
        const std::vector<double> got = elevations(doc);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-12) << c.name << " electrode " << i;
    }
}

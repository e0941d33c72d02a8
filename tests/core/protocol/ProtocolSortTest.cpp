// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolSort.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace
{

using Rows = std::vector<MeasurementRow>;

// The order as neighbour exchanges over the whole list, stage by stage, exactly
// as defined; the fast sort must reproduce it row for row.
void referenceSort(Rows& v, const elecarray& cs)
{
    // Repeats full passes of neighbour exchanges over v while wanted(left, right) holds; it stops
    // after a pass with no exchange or after maxSweeps passes, and a negative maxSweeps means no
    // limit. Only adjacent rows are compared, so a row the predicate rejects stops others from
    // passing it.
    auto run = [&](auto wanted, long long maxSweeps) {
        for (long long sweep = 0; maxSweeps < 0 || sweep < maxSweeps; ++sweep) {
            bool exchanged = false;
            // Written as i + 1 < size so that an empty list runs no pass instead of wrapping the
            // unsigned bound.
            for (std::size_t i = 0; i + 1 < v.size(); ++i)
                if (wanted(v[i], v[i + 1])) {
                    std::swap(v[i], v[i + 1]);
                    exchanged = true;
                }
            if (!exchanged)
                return;
        }
    };
    using R = const MeasurementRow&;
    auto A = [](R r) { return r[col::A]; };
    auto B = [](R r) { return r[col::B]; };
    auto M = [](R r) { return r[col::M]; };
    auto N = [](R r) { return r[col::N]; };
    auto mid = [&](R r) { return (M(r) + N(r)) / 2; };
    auto K = [](R r) { return std::fabs(r[col::K]); };
    auto F = [](R r) { return r[col::Family]; };
    // d is the absolute difference of protocolkey::indOf for M and N, and c below is their mean;
    // the family stages use them as dipole length and centre.
    auto d = [&](R r) { return std::fabs(protocolkey::indOf(cs, M(r)) - protocolkey::indOf(cs, N(r))); };
    auto c = [&](R r) { return (protocolkey::indOf(cs, M(r)) + protocolkey::indOf(cs, N(r))) / 2; };
    auto sameAB = [&](R x, R y) { return A(x) == A(y) && B(x) == B(y); };

    // Each pair is normalised to ascending order first, so an absent electrode (-1) always moves
    // to A or M; for example (5, -1, 7, 6) becomes (-1, 5, 6, 7).
    for (MeasurementRow& r : v) {
        if (r[col::A] > r[col::B])
            std::swap(r[col::A], r[col::B]);
        if (r[col::M] > r[col::N])
            std::swap(r[col::M], r[col::N]);
    }
    // Rows with A == -1 never take part in an exchange, so they stay where they are and split the
    // list into blocks that the A stage sorts separately.
    run([&](R x, R y) { return A(x) != -1 && A(y) != -1 && A(x) > A(y); }, -1);
    run([&](R x, R y) { return B(x) != -1 && B(y) != -1 && B(x) > B(y) && A(x) == A(y); }, -1);
    // Receiver midpoints within one source. When two midpoints are less than 0.1 apart, |K|
    // decides: beyond B the larger |K| goes first, before B the smaller. Together with the
    // midpoint rule, these exchanges can undo each other, so the number of passes is capped at
    // 2·size − 1 and the result depends on that cap.
    run(
        [&](R x, R y) {
            if (!sameAB(x, y) || M(x) == -1 || N(x) == -1)
                return false;
            if (mid(y) < mid(x))
                return true;
            if (std::fabs(mid(x) - mid(y)) < 0.1)
                return (K(x) < K(y) && M(x) > B(x)) || (K(x) > K(y) && M(x) < B(x));
            return false;
        },
        2 * static_cast<long long>(v.size()) - 1);
    // Rows with an absent receiver electrode are ordered by M within the same source.
    run([&](R x, R y) { return sameAB(x, y) && (M(x) == -1 || N(x) == -1) && M(x) > M(y); }, -1);
    // A second plain midpoint pass with no 0.1 tolerance: close but unequal midpoints end in
    // midpoint order, so the |K| order from the earlier stage survives only between exactly equal
    // midpoints.
    run([&](R x, R y) { return sameAB(x, y) && mid(y) < mid(x); }, -1);
    // Families 2 and 4: the longer dipole goes first, and on equal length the smaller centre goes
    // first. Only neighbours of the same source and family are compared.
    run(
        [&](R x, R y) {
            return sameAB(x, y) && F(x) == F(y) && (F(x) == 2 || F(x) == 4) &&
                   (d(x) < d(y) || (d(x) == d(y) && c(x) > c(y)));
        },
        -1);
    // Families 1 and 3: the shorter dipole goes first, with the same centre tie-break. For
    // example, (12, 15) and (13, 14) share a midpoint, so (13, 14) moves ahead.
    run(
        [&](R x, R y) {
            return sameAB(x, y) && F(x) == F(y) && (F(x) == 1 || F(x) == 3) &&
                   (d(x) > d(y) || (d(x) == d(y) && c(x) > c(y)));
        },
        -1);
}

// Both K and family default to NoValue, so rows that do not need them leave those stages without
// effect.
MeasurementRow full(int A, int B, int M, int N, double K = NoValue, double family = NoValue)
{
    MeasurementRow r = row(A, B, M, N);
    r[col::K] = K;
    r[col::Family] = family;
    return r;
}

// Only the four electrodes are compared, so expectations ignore K, family and the other columns.
std::vector<std::array<double, 4>> electrodesOf(const Rows& rows)
{
    std::vector<std::array<double, 4>> out;
    for (const MeasurementRow& r : rows)
        out.push_back({r[col::A], r[col::B], r[col::M], r[col::N]});
    return out;
}

} // namespace

TEST(SortProtocol, MatchesNeighbourExchangesOnRandomProtocols)
{
    std::mt19937 rng(20261213);
    for (int trial = 0; trial < 3000; ++trial) {
        // Few electrodes so that sources, midpoints and keys often tie.
        const int electrodes = 3 + static_cast<int>(rng() % 10);
        Document doc = lineDocument(electrodes);
        // ind values drawn from 0 to 5 repeat across electrodes, so d and c often tie and the
        // tie-breaks are exercised.
        for (elecrec& e : doc.cableSet)
            e.ind = static_cast<double>(rng() % 6); // repeated numbers tie the dipole lengths
        // Returns -1 with absentChance percent probability, and otherwise an electrode number,
        // sometimes offset by 0.05.
        auto electrode = [&](int absentChance) -> double {
            if (static_cast<int>(rng() % 100) < absentChance)
                return -1;
            // A rare fractional value brings midpoints closer than 0.1 without being equal.
            return rng() % 6 == 0 ? (rng() % electrodes) + 0.05 : static_cast<double>(rng() % electrodes);
        };
        const double ks[] = {NoValue, 1.0, -1.0, 2.5, 10.0, -10.0, 0.0};
        const double families[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, NoValue};
        Rows rows;
        // A count of 0 is possible, so empty protocols are checked too.
        const int count = static_cast<int>(rng() % 60);
        const int absent = static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i) {
            MeasurementRow r;
            r[col::A] = electrode(absent);
            r[col::B] = electrode(absent);
            // Receivers are absent half as often as sources.
            r[col::M] = electrode(absent / 2);
            r[col::N] = electrode(absent / 2);
            r[col::K] = ks[rng() % 7];
            r[col::Family] = families[rng() % 10];
            // Carried0 makes every row distinct, so whole-row equality also fails when rows with
            // equal keys end up in a different order.
            r[col::Carried0] = i; // identity of the row
            rows.push_back(r);
        }
        Rows expected = rows;
        referenceSort(expected, doc.cableSet);
        SortProtocol(rows, doc.cableSet);
        ASSERT_EQ(rows, expected) << "trial " << trial;
    }
}

// Monitoring files repeat quadruples whose receivers straddle B at one midpoint:
// their exchanges cycle, and larger runs split into pieces at different times.
TEST(SortProtocol, MatchesNeighbourExchangesOnRepeatedReceiversAroundB)
{
    std::mt19937 rng(20261214);
    for (int trial = 0; trial < 40; ++trial) {
        const int electrodes = 16 + static_cast<int>(rng() % 16);
        const Document doc = lineDocument(electrodes);
        const int sources = 1 + static_cast<int>(rng() % 3);
        const int count = 20 + static_cast<int>(rng() % 280);
        const double ks[] = {1.0, 2.0, -3.0, 5.0, 8.0, -13.0, 21.0, 34.0};
        Rows rows;
        for (int i = 0; i < count; ++i) {
            // Sources start at even electrodes 0, 2 or 4, with B half a line further on, so
            // several sources share the list.
            const int a = static_cast<int>(rng() % sources) * 2;
            const int b = electrodes / 2 + a;
            const int centre = b - 3 + static_cast<int>(rng() % 7); // receivers near B
            const int half = 1 + static_cast<int>(rng() % 4);
            // Receivers are clamped to the line, and n sometimes reaches one electrode further,
            // which gives half-integer midpoints close to the integer ones.
            const int m = std::max(0, centre - half), n = std::min(electrodes - 1, centre + half + static_cast<int>(rng() % 2));
            // No family: the dipole-length stage would hide the order this stage leaves.
            MeasurementRow r = full(a, b, m, n, ks[rng() % 8], 0);
            r[col::Carried0] = i;
            rows.push_back(r);
        }
        Rows expected = rows;
        referenceSort(expected, doc.cableSet);
        SortProtocol(rows, doc.cableSet);
        ASSERT_EQ(rows, expected) << "trial " << trial;
    }
}

TEST(SortProtocol, PoleRowsGetTheAbsentElectrodeFirstAndKeepTheirBlock)
{
    const Document doc = lineDocument(12);
    // After normalisation these are (-1,5,6,7), (3,9,1,2), (-1,4,8,9) and (1,2,6,7). The pole row
    // between the two dipole rows keeps A = 3 ahead of A = 1.
    Rows rows{full(5, -1, 7, 6), full(9, 3, 1, 2), full(4, -1, 8, 9), full(2, 1, 6, 7)};
    SortProtocol(rows, doc.cableSet);
    // Pole rows (A = -1) are walls for the A stage; the dipole rows on either side stay apart.
    EXPECT_EQ(electrodesOf(rows),
              (std::vector<std::array<double, 4>>{{-1, 5, 6, 7}, {3, 9, 1, 2}, {-1, 4, 8, 9}, {1, 2, 6, 7}}));
    // Among themselves the pole rows are ordered by B only when neighbours.
    Rows poles{full(7, -1, 1, 2), full(3, -1, 5, 6), full(-1, 5, 1, 2)};
    // The B stage requires equal A, and -1 equals -1, so B 7 passes 3 and then 5 one neighbour at
    // a time.
    SortProtocol(poles, doc.cableSet);
    EXPECT_EQ(electrodesOf(poles), (std::vector<std::array<double, 4>>{{-1, 3, 5, 6}, {-1, 5, 1, 2}, {-1, 7, 1, 2}}));
}

TEST(SortProtocol, ReceiversOfOneSourceByMidpointThenDipoleLengthPerFamily)
{
    // Electrode numbers 1 ... 20; family 3 = "ABMN" (shortest receiver first), 4 = "MNAB" (longest first).
    const Document doc = lineDocument(20);
    // Family 4 rows (0,3), (1,2) and (2,3), then family 3 rows (12,15), (13,14) and (11,12). K is
    // 1 everywhere, so only midpoint and family decide.
    Rows rows{full(8, 9, 0, 3, 1, 4),   full(8, 9, 1, 2, 1, 4),   full(8, 9, 12, 15, 1, 3),
              full(8, 9, 13, 14, 1, 3), full(8, 9, 11, 12, 1, 3), full(8, 9, 2, 3, 1, 4)};
    SortProtocol(rows, doc.cableSet);
    EXPECT_EQ(electrodesOf(rows),
              (std::vector<std::array<double, 4>>{
                  {8, 9, 0, 3}, {8, 9, 1, 2}, {8, 9, 2, 3}, {8, 9, 11, 12}, {8, 9, 13, 14}, {8, 9, 12, 15}}));
}

TEST(SortProtocol, CloseMidpointsSwapOnTheKRuleOnlyOnTheRightSideOfB)
{
    const Document doc = lineDocument(20);
    struct Case {
        const char* name;
        MeasurementRow first, second;
        bool swapped;
    };
    // In the last case the rows are swapped by the B stage (3 > 2), not by the K rule, because the
    // sources differ.
    const Case cases[] = {
        {"beyond B, smaller |K| first", full(1, 2, 9, 12, 10), full(1, 2, 10, 11, -20), true},
        {"beyond B, larger |K| first", full(1, 2, 9, 12, 30), full(1, 2, 10, 11, 20), false},
        {"before B, larger |K| first", full(15, 16, 9, 12, -30), full(15, 16, 10, 11, 20), true},
        {"before B, smaller |K| first", full(15, 16, 9, 12, 10), full(15, 16, 10, 11, 20), false},
        {"other sources never exchange", full(1, 3, 9, 12, 10), full(1, 2, 10, 11, 20), true},
    };
    for (const Case& c : cases) {
        Rows rows{c.first, c.second};
        SortProtocol(rows, doc.cableSet);
        // The K values within each case are distinct, so the first row's K identifies which row
        // leads.
        const MeasurementRow& lead = c.swapped ? c.second : c.first;
        EXPECT_EQ(rows[0][col::K], lead[col::K]) << c.name;
    }
}

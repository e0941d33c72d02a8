// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/Lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tesk;

// findOrAddAbs scans in order and returns the first entry within the absolute tolerance, or it
// appends the value and returns its new index. findOrAddRel does the same with a relative
// tolerance, so 10.05 matches 10 at 0.01 while 11 is appended. findPair returns -1 when no pair
// matches and adds nothing.
TEST(Lookup, FirstMatchSemantics)
{
    std::vector<double> list{1.0, 1.005, 2.0};
    EXPECT_EQ(findOrAddAbs(list, 1.004, 0.01), 0) << "first match, not the nearest";
    EXPECT_EQ(findOrAddAbs(list, 3.0, 0.01), 3);
    EXPECT_EQ(list.size(), 4u);
    std::vector<double> rel{10.0};
    EXPECT_EQ(findOrAddRel(rel, 10.05, 0.01), 0);
    EXPECT_EQ(findOrAddRel(rel, 11.0, 0.01), 1);
    std::vector<ValuePair> pairs{{1, 1}};
    EXPECT_EQ(findPair(pairs, {1.00000001, 1}, 1e-7), 0);
    EXPECT_EQ(findPair(pairs, {1, 2}, 1e-7), -1);
    EXPECT_EQ(findOrAddPair(pairs, {1, 2}, 1e-7), 1);
}

// The indexed look-ups must give exactly the linear results, including the
// first-match choice when a value lies within tolerance of several entries.
TEST(Lookup, IndexedMatchesLinearOnRandomData)
{
    // The fixed seed makes any failing value repeat from run to run.
    std::mt19937 rng(42);
    for (double tol : {0.01, 1e-7, 0.5}) {
        std::uniform_real_distribution<double> coarse(-5, 5);
        std::uniform_int_distribution<int> pick(0, 3);
        std::vector<double> linear, indexed;
        // The indexed look-ups fill their own vectors, so those must end equal to the vectors
        // filled by the linear functions.
        AbsLookup lookup(indexed, tol);
        std::vector<ValuePair> linearPairs, indexedPairs;
        PairLookup pairLookup(indexedPairs, tol);
        // Each value is first snapped to quarter-tolerance steps; with tol 0.01 that means
        // multiples of 0.0025.
        for (int i = 0; i < 20000; ++i) {
            // Values on a grid of tolerance fractions, so near-boundary and
            // multi-match cases are frequent.
            double v = std::round(coarse(rng) / tol * 4) * tol / 4;
            // About one value in four is redrawn off the grid, so plain random values are tested
            // as well.
            if (pick(rng) == 0)
                v = coarse(rng);
            ASSERT_EQ(lookup.findOrAdd(v), findOrAddAbs(linear, v, tol)) << v;
            // The pair's second value is 0, tol/3, 2tol/3 or tol, so it too lands on or near the
            // tolerance edge.
            ValuePair p{v, static_cast<double>(pick(rng)) * tol / 3};
            ASSERT_EQ(pairLookup.findOrAdd(p), findOrAddPair(linearPairs, p, tol));
            ASSERT_EQ(pairLookup.find({v, 0}), findPair(linearPairs, {v, 0}, tol));
        }
        EXPECT_EQ(linear, indexed);
        EXPECT_EQ(linearPairs, indexedPairs);
    }
}

TEST(Lookup, NonFiniteAndHugeValues)
{
    std::vector<double> list;
    AbsLookup lookup(list, 0.01);
    // Each NaN is appended, so the index grows with every call.
    EXPECT_EQ(lookup.findOrAdd(NAN), 0);
    EXPECT_EQ(lookup.findOrAdd(NAN), 1) << "NaN never matches";
    EXPECT_EQ(lookup.findOrAdd(INFINITY), 2);
    EXPECT_EQ(lookup.findOrAdd(1e300), 3);
    EXPECT_EQ(lookup.findOrAdd(1e300), 3);
    // 123456789.001 lies within 0.01 of the entry before it and is recalled as index 4, just as
    // 1e300 is recalled as 3.
    EXPECT_EQ(lookup.findOrAdd(123456789.0), 4);
    EXPECT_EQ(lookup.findOrAdd(123456789.001), 4);
    EXPECT_EQ(lookup.findOrAdd(INFINITY), 5) << "a value that is not finite is added again, never recalled";
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Classification.h"

#include "core/model/Placement.h"
#include "core/numeric/Lookup.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

// Tests spacing, MN-length classing and the whole measurement classification on survey lines built
// by the fixtures lineDocument and row, where -1 marks an absent electrode. Spacing cases and
// classifyLengths are checked against hand-worked values. classifyMeasurements is checked for
// ranks, levels and source and receiver groups, then compared with the step-by-step
// referenceClassify on random surveys, field by field and row by row. Tests that check levels call
// PlaceMeasurement first, since levels come from log|K| of the K column it fills.
TEST(GetDataSp, SignedSpacingCases)
{
    // Twenty electrodes 1 m apart, so an index equals a position in metres and every expected
    // spacing below is plain index arithmetic.
    Document doc = lineDocument(20, 1.0);
    struct Case {
        const char* name;
        int A, B, M, N;
        double spacing;
    };
    // Spacing is signed: separate dipoles give the MN mid-point 3.5 minus the AB mid-point 0.5 =
    // 3, a receiver before its source comes out negative (3.5 - 8.5 = -5), and where a pair has
    // one electrode absent the present one stands for that pair's mid-point, as 5.5 - 2 with B
    // alone at 2.
    const Case cases[] = {
        {"symmetric (Wenner)", 0, 3, 1, 2, 1.5},
        {"overlapping intervals", 0, 5, 1, 2, (1 + 2 - 0 - 5) / 4.0},
        {"separate dipoles", 0, 1, 3, 4, 3.5 - 0.5},
        {"receiver before source", 8, 9, 3, 4, 3.5 - 8.5},
        {"pole-dipole, A absent", -1, 2, 5, 6, 5.5 - 2},
        {"pole-pole, B and N absent", 2, -1, 6, -1, 4},
        {"pole-pole, A and M absent", -1, 2, -1, 6, 4},
    };
    // Each case builds a fresh row, so no spacing from an earlier case carries into the next.
    for (const Case& c : cases) {
        MeasurementRow r = row(c.A, c.B, c.M, c.N);
        GetDataSp(doc, r);
        EXPECT_NEAR(r[col::Spacing], c.spacing, 1e-12) << c.name;
    }
    // A dipole source with N absent fits none of the cases above; presetting 77 shows that
    // GetDataSp writes nothing for it.
    MeasurementRow dipolePole = row(0, 1, 3, -1);
    dipolePole[col::Spacing] = 77;
    GetDataSp(doc, dipolePole);
    EXPECT_EQ(dipolePole[col::Spacing], 77) << "dipole-pole keeps its previous spacing";
}

TEST(MnClasses, ToleranceDoublesUntilAtMostNineClasses)
{
    std::vector<double> lengths{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MnClassing c = classifyLengths(lengths);
    // From 0.01 the tolerance doubles to 0.02, 0.04 and 0.08, where 9 and 10 still differ by more
    // than 8 % and all ten lengths stay apart; at 0.16 the lengths 7 and 9 fall into the classes
    // of 6 and 8, leaving eight classes.
    EXPECT_NEAR(c.tolerance, 0.16, 1e-12);
    EXPECT_EQ(c.classes, (std::vector<double>{1, 2, 3, 4, 5, 6, 8, 10}));
    EXPECT_EQ(c.index[6], c.index[5]) << "7 m joins the 6 m class";

    // Zero lengths never match each other; the search must still end.
    MnClassing zeros = classifyLengths(std::vector<double>(30, 0.0));
    // Each zero stays in a class of its own, so all 30 rows still get an index and 30 classes
    // remain, above the nine-class goal.
    EXPECT_EQ(zeros.index.size(), 30u);
    EXPECT_EQ(zeros.classes.size(), 30u);
}

TEST(ClassifyMeasurements, MnRanksLevelsAndGroups)
{
    Document doc = lineDocument(24, 1.0);
    // MN lengths 2, 1, 2 and one pole-dipole row (MN 1); the 2 m rows rank 2.
    doc.measurements = {row(0, 1, 4, 6), row(5, 6, 9, 10), row(0, 1, 4, 6), row(-1, 12, 14, 15)};
    // K must be filled before classifying, because the levels checked below are log|K|.
    for (int i = 0; i < 4; ++i)
        PlaceMeasurement(doc, i);
    classifyMeasurements(doc);
    // A row's MnClass is an index into doc.mnClasses, which holds ranks: the 2 m class is found
    // first yet ranks 2, and the 1 m class ranks 1.
    auto rank = [&](int i) { return doc.mnClasses[static_cast<size_t>(doc.measurements[i][col::MnClass])]; };
    EXPECT_EQ(rank(0), 2);
    EXPECT_EQ(rank(1), 1);
    // Rows 0 and 2 have the same electrodes, hence the same K and MN class, so they share one
    // level.
    EXPECT_EQ(doc.measurements[0][col::Level], doc.measurements[2][col::Level]) << "equal arrays share a level";
    ASSERT_FALSE(doc.levels.empty());
    EXPECT_TRUE(std::is_sorted(doc.levels.begin(), doc.levels.end()));
    for (const MeasurementRow& r : doc.measurements)
        EXPECT_NEAR(doc.levels[static_cast<size_t>(r[col::Level])], std::log(std::fabs(r[col::K])), 1e-7);
    // Source groups sorted by key: (-1, 12) has key 12 and comes after (0, 1) and (5, 6).
    EXPECT_EQ(doc.sourcePairs, (std::vector<ElectrodePair>{{0, 1}, {5, 6}, {-1, 12}}));
    EXPECT_EQ(doc.measurements[3][col::SourceGroup], 2);
    // Receiver pairs (4, 6), (9, 10) and (14, 15); the repeated row 2 adds no pair.
    EXPECT_EQ(doc.receiverPairs.size(), 3u);
}

TEST(ClassifyMeasurements, SpacingClassesSurviveBetweenDocuments)
{
    Document doc = lineDocument(10, 1.0);
    // The class from an earlier document stays at index 0; this row's spacing, 3.5 - 0.5 = 3, is
    // more than 0.01 from 99 and is appended as class 1.
    doc.spacingClasses = {99.0};
    doc.measurements = {row(0, 1, 3, 4)};
    classifyMeasurements(doc);
    EXPECT_EQ(doc.spacingClasses.size(), 2u);
    EXPECT_EQ(doc.measurements[0][col::SpacingClass], 1);
}

namespace {

// Literal reference: linear look-ups and neighbour-exchange sorts, step by step.
void referenceClassify(Document& doc)
{
    for (MeasurementRow& r : doc.measurements)
        GetDataSp(doc, r);
    // Absolute tolerance 0.01, appended to whatever spacingClasses already holds, as the previous
    // test relies on.
    for (MeasurementRow& r : doc.measurements)
        r[col::SpacingClass] = findOrAddAbs(doc.spacingClasses, r[col::Spacing], 0.01);
    // Each pass rebuilds the MN classes from an empty list and reassigns every row, doubling the
    // relative tolerance until nine or fewer classes remain.
    double t = 0.01;
    std::vector<double> classes;
    for (;;) {
        classes.clear();
        for (MeasurementRow& r : doc.measurements) {
            int m = r.electrode(col::M), n = r.electrode(col::N);
            // A receiver with M or N absent counts as a 0.1 length.
            double L = (m == -1 || n == -1) ? 0.1 : electrodeDistance(doc, m, n);
            r[col::MnClass] = findOrAddRel(classes, L, t);
        }
        if (classes.size() <= 9)
            break;
        t *= 2;
    }
    // The smallest non-zero class becomes the unit and every class is rounded to a multiple of it,
    // e.g. {0.1, 1, 2} turns into {1, 10, 20}.
    double smallest = 1e19;
    for (double v : classes)
        if (v != 0 && v < smallest)
            smallest = v;
    for (double& v : classes)
        v = std::round(v / smallest);
    // Each round picks the smallest untaken value (the lower index on a tie, as the comparison is
    // strict) and stores rank r + 1 at that class's own index, so {2, 1} yields ranks {2, 1}.
    std::vector<bool> taken(classes.size(), false);
    std::vector<double> ranks(classes.size());
    for (size_t r = 0; r < classes.size(); ++r) {
        size_t best = classes.size();
        for (size_t i = 0; i < classes.size(); ++i)
            if (!taken[i] && (best == classes.size() || classes[i] < classes[best]))
                best = i;
        taken[best] = true;
        ranks[best] = static_cast<double>(r + 1);
    }
    doc.mnClasses = ranks;
    // Levels key on the pair (log|K|, MN class index) within 1e-7, so equal logs in different MN
    // classes stay separate levels.
    std::vector<ValuePair> pairs;
    for (MeasurementRow& r : doc.measurements)
        findOrAddPair(pairs, {std::log(std::fabs(r[col::K])), r[col::MnClass]}, 1e-7);
    // Exchange sort on the log alone, swapping only on strictly smaller, so pairs with equal logs
    // keep their first-seen order.
    for (size_t i = 0; i < pairs.size(); ++i)
        for (size_t j = 0; j + 1 < pairs.size(); ++j)
            if (pairs[j + 1].first < pairs[j].first)
                std::swap(pairs[j], pairs[j + 1]);
    doc.levels.clear();
    for (const ValuePair& p : pairs)
        doc.levels.push_back(p.first);
    // A row's Level is its pair's position after sorting, which is also its index into doc.levels.
    for (MeasurementRow& r : doc.measurements)
        r[col::Level] = findPair(pairs, {std::log(std::fabs(r[col::K])), r[col::MnClass]}, 1e-7);
    // Pairs are matched unordered, so (1, 0) and (0, 1) form one group, and new pairs are listed
    // in the order the rows first show them.
    auto groups = [&](int c1, int c2, int target, std::vector<ElectrodePair>& list) {
        list.clear();
        auto same = [](ElectrodePair p, int a, int b) {
            return std::min(p.first, p.second) == std::min(a, b) && std::max(p.first, p.second) == std::max(a, b);
        };
        for (MeasurementRow& r : doc.measurements) {
            int a = r.electrode(c1), b = r.electrode(c2);
            bool found = false;
            for (auto& p : list)
                found = found || same(p, a, b);
            if (!found)
                list.push_back({a, b});
        }
        // The present electrode when one side is -1, else the lower index: (-1, 12) keys to 12 and
        // (0, 1) to 0.
        auto key = [](ElectrodePair p) {
            return (p.first == -1 || p.second == -1) ? std::max(p.first, p.second) : std::min(p.first, p.second);
        };
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = 0; j + 1 < list.size(); ++j)
                if (key(list[j + 1]) < key(list[j]))
                    std::swap(list[j], list[j + 1]);
        for (MeasurementRow& r : doc.measurements)
            for (size_t i = 0; i < list.size(); ++i)
                if (same(list[i], r.electrode(c1), r.electrode(c2))) {
                    r[target] = static_cast<double>(i);
                    break;
                }
    };
    groups(col::A, col::B, col::SourceGroup, doc.sourcePairs);
    groups(col::M, col::N, col::ReceiverGroup, doc.receiverPairs);
}

} // namespace

TEST(ClassifyMeasurements, SameAsLiteralReferenceOnRandomSurveys)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 6; ++trial) {
        const int n = 48;
        // Odd trials use a 2.5 m spacing, even trials 1 m.
        Document doc = lineDocument(n, trial % 2 ? 2.5 : 1.0);
        if (trial >= 3) // relief and a little depth, so lengths stop being round
            for (elecrec& e : doc.cableSet) {
                e.elev = std::uniform_real_distribution<double>(0, 3)(rng);
                e.z = std::uniform_real_distribution<double>(0, 0.5)(rng);
                e.zImage = -e.z;
            }
        std::uniform_int_distribution<int> pick(0, n - 1), kind(0, 3);
        for (int i = 0; i < 1500; ++i) {
            // s is the dipole or Wenner unit of 1 to 4 electrodes, k the separation factor of 1 to
            // 6.
            int a = pick(rng), s = 1 + pick(rng) % 4, k = 1 + pick(rng) % 6;
            switch (kind(rng)) {
            case 0: // dipole-dipole
                // Draws that would reach past the last electrode add no row, so the row count
                // differs between trials.
                if (a + 2 * s + k * s < n)
                    doc.measurements.push_back(row(a, a + s, a + s + k * s, a + 2 * s + k * s));
                break;
            case 1: // pole-dipole
                if (a + k * s + s < n)
                    doc.measurements.push_back(row(-1, a, a + k * s, a + k * s + s));
                break;
            case 2: // Wenner
                if (a + 3 * s < n)
                    doc.measurements.push_back(row(a, a + 3 * s, a + s, a + 2 * s));
                break;
            default: // pole-pole
                if (a + k < n)
                    doc.measurements.push_back(row(a, -1, a + k, -1));
            }
        }
        for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
            PlaceMeasurement(doc, i);
        // The copy is taken after placement, so both classifications start from identical rows.
        Document reference = doc;
        classifyMeasurements(doc);
        referenceClassify(reference);
        // Everything is compared exactly, not within a tolerance, so any difference in rounding or
        // tie order fails.
        EXPECT_EQ(doc.spacingClasses, reference.spacingClasses);
        EXPECT_EQ(doc.mnClasses, reference.mnClasses);
        EXPECT_EQ(doc.levels, reference.levels);
        EXPECT_EQ(doc.sourcePairs, reference.sourcePairs);
        EXPECT_EQ(doc.receiverPairs, reference.receiverPairs);
        // ASSERT ends the test at the first differing row instead of reporting every later one.
        for (size_t i = 0; i < doc.measurements.size(); ++i)
            ASSERT_EQ(doc.measurements[i], reference.measurements[i]) << "row " << i << " trial " << trial;
    }
}

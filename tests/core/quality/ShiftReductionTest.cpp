// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/ShiftReduction.h"

#include "core/cableset/CableSet.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace tesk;
using tesk::test::lineDocument;

namespace {

MeasurementRow measured(int A, int B, int M, int N, double ui)
{
    MeasurementRow r = test::row(A, B, M, N);
    r[col::ObservedUI] = ui;
    return r;
}

// Places every row; rows given a U/I of NoValue stay without.
Document placed(Document doc, std::vector<MeasurementRow> rows)
{
    // PlaceMeasurement runs for each row index in order, filling the values the later checks read,
    // such as K and AppRes.
    doc.measurements = std::move(rows);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

// ---- The link rules as first written: for every row a scan of all later rows. ----

struct Literal {
    // One row reduced to what the link rules read. A row is usable only when it has a U/I and none
    // of its four electrodes is −2.
    int a, b, m, n;
    double ui, k;
    bool usable;
    // The larger of A and B is the source electrode of a pole row, whose other current electrode
    // is −1.
    int pole() const { return std::max(a, b); }
    bool poleSource() const { return std::min(a, b) == -1; }
};

std::vector<Literal> literalRows(const Document& doc)
{
    std::vector<Literal> rows;
    for (const MeasurementRow& r : doc.measurements) {
        Literal l{r.electrode(col::A),
                  r.electrode(col::B),
                  r.electrode(col::M),
                  r.electrode(col::N),
                  r[col::ObservedUI],
                  r[col::K],
                  false};
        l.usable = hasValue(l.ui) && l.a != -2 && l.b != -2 && l.m != -2 && l.n != -2;
        rows.push_back(l);
    }
    return rows;
}

bool samePair(int a1, int b1, int a2, int b2)
{
    // Electrode pairs compare without regard to order.
    return std::min(a1, b1) == std::min(a2, b2) && std::max(a1, b1) == std::max(a2, b2);
}

std::vector<ShiftLink> literalLinks(const Document& doc)
{
    const std::vector<Literal> rows = literalRows(doc);
    const size_t count = rows.size();
    std::vector<ShiftLink> links;
    // Kind 1 links: rows i < j with pole sources and the same receivers, plus two pole rows after
    // i that measure across the two poles, with their poles at i's N and M. The last such row
    // found for each wins. Each i keeps only its first complete j.
    for (size_t i = 0; i < count; ++i) {
        const Literal& ri = rows[i];
        if (!ri.usable || !ri.poleSource())
            continue;
        for (size_t j = i + 1; j < count; ++j) {
            const Literal& rj = rows[j];
            if (!rj.usable || !rj.poleSource() || !samePair(ri.m, ri.n, rj.m, rj.n))
                continue;
            int kN = -1, kM = -1;
            // The inner scan starts after i, not after j, so a row lying between i and j can
            // complete the quartet.
            for (size_t k = i + 1; k < count; ++k) {
                const Literal& rk = rows[k];
                if (!rk.usable || !rk.poleSource() || !samePair(rk.m, rk.n, ri.pole(), rj.pole()))
                    continue;
                if (rk.pole() == ri.n)
                    kN = static_cast<int>(k);
                if (rk.pole() == ri.m)
                    kM = static_cast<int>(k);
            }
            if (kN < 0 || kM < 0)
                continue;
            const Literal& rN = rows[static_cast<size_t>(kN)];
            const Literal& rM = rows[static_cast<size_t>(kM)];
            ShiftLink l;
            l.kind = 1;
            // The first entry joins the two poles to i's receivers with value |Ui − Uj|. The
            // second joins the poles of rN and rM to the two poles with value |UN − UM|.
            l.first = {std::min(ri.pole(), rj.pole()),
                       std::max(ri.pole(), rj.pole()),
                       ri.m,
                       ri.n,
                       std::fabs(ri.ui - rj.ui),
                       1};
            l.second = {std::min(rN.pole(), rM.pole()),
                        std::max(rN.pole(), rM.pole()),
                        ri.pole(),
                        rj.pole(),
                        std::fabs(rN.ui - rM.ui),
                        1};
            // The larger value keeps sign +1 and the other gets −1; on a tie the second entry gets
            // −1. With values 0.5 and 0.3, the second entry is signed −1.
            if (l.first.value >= l.second.value)
                l.second.sign = -1;
            else
                l.first.sign = -1;
            links.push_back(l);
            break;
        }
    }
    // For each usable row, only the first later usable row that qualifies forms a link. The
    // earlier row is signed +1 and the later −1, both with |U/I|. All kind 1 links come first,
    // then kind 2, then kind 3.
    auto pairLinks = [&](int kind, auto qualifies) {
        for (size_t i = 0; i < count; ++i) {
            if (!rows[i].usable)
                continue;
            for (size_t j = i + 1; j < count; ++j) {
                if (!rows[j].usable || !qualifies(rows[i], rows[j]))
                    continue;
                const Literal &p = rows[i], &q = rows[j];
                links.push_back(
                    {{p.a, p.b, p.m, p.n, std::fabs(p.ui), 1}, {q.a, q.b, q.m, q.n, std::fabs(q.ui), -1}, kind});
                break;
            }
        }
    };
    // Kind 2 mirrors share the source pair and have equal |K| of opposite sign. K values of 0.0
    // and −0.0 compare equal and NaN equals nothing, so neither ever forms a mirror.
    pairLinks(2, [](const Literal& p, const Literal& q) {
        return samePair(p.a, p.b, q.a, q.b) && std::fabs(q.k) == std::fabs(p.k) && q.k != p.k;
    });
    // Kind 3 shifted rows have poles one electrode apart and identical K.
    pairLinks(3, [](const Literal& p, const Literal& q) { return std::abs(p.pole() - q.pole()) == 1 && q.k == p.k; });
    return links;
}

std::string text(const LinkEntry& e)
{
    return std::to_string(e.a) + " " + std::to_string(e.b) + " " + std::to_string(e.m) + " " + std::to_string(e.n) +
           " v " + std::to_string(e.value) + " s " + std::to_string(e.sign);
}

bool operator==(const LinkEntry& x, const LinkEntry& y)
{
    return x.a == y.a && x.b == y.b && x.m == y.m && x.n == y.n && x.value == y.value && x.sign == y.sign;
}

// Random rows over a short cable, with K from a few values so that every kind finds partners;
// some rows lack U/I, some name no electrode at all.
Document randomDocument(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> electrode(0, 6), chance(0, 99);
    // The K values include both signed zeros and NaN so that both routines meet the edge cases of
    // the K comparisons.
    const std::vector<double> ks = {2.5, -2.5, 4.0, -4.0, 0.0, -0.0, std::numeric_limits<double>::quiet_NaN()};
    std::uniform_int_distribution<size_t> kPick(0, ks.size() - 1);
    std::lognormal_distribution<double> resistance(0.0, 1.0);
    Document doc = lineDocument(7);
    for (int r = 0; r < 300; ++r) {
        MeasurementRow row = test::row(chance(rng) < 50 ? -1 : electrode(rng), electrode(rng),
                                       chance(rng) < 10 ? -1 : electrode(rng), electrode(rng));
        // About 2% of rows get an infinite A, giving rows that name no electrode.
        if (chance(rng) < 2)
            row[col::A] = std::numeric_limits<double>::infinity();
        row[col::K] = ks[kPick(rng)];
        row[col::ObservedUI] = chance(rng) < 10 ? NoValue : (chance(rng) < 30 ? -1 : 1) * resistance(rng);
        doc.measurements.push_back(row);
    }
    return doc;
}

} // namespace

TEST(ShiftLinks, IndexedSearchGivesTheLiteralLinks)
{
    int kinds[4] = {0, 0, 0, 0};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Document doc = randomDocument(seed);
        const std::vector<ShiftLink> expected = literalLinks(doc);
        const std::vector<ShiftLink> got = buildShiftLinks(doc);
        // The indexed search must give the same links in the same order.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t l = 0; l < got.size(); ++l) {
            SCOPED_TRACE("link " + std::to_string(l));
            EXPECT_EQ(got[l].kind, expected[l].kind);
            EXPECT_TRUE(got[l].first == expected[l].first) << text(got[l].first) << " / " << text(expected[l].first);
            EXPECT_TRUE(got[l].second == expected[l].second)
                << text(got[l].second) << " / " << text(expected[l].second);
            ++kinds[expected[l].kind];
        }
    }
    // Every rule must have been exercised for the comparison to mean anything.
    EXPECT_GT(kinds[1], 5);
    EXPECT_GT(kinds[2], 5);
    EXPECT_GT(kinds[3], 5);
}

TEST(ShiftLinks, RowsWithoutObservedUITakePartInNoLink)
{
    // A pole source at 5 with the receiver pair mirrored about it: K and -K exactly.
    Document doc = placed(lineDocument(10), {measured(-1, 5, 6, 7, -8.0), measured(-1, 5, 3, 4, 9.0)});
    // Receivers 6-7 and 3-4 mirror each other about source 5, so their K values are exact
    // opposites.
    ASSERT_EQ(doc.measurements[0][col::K], -doc.measurements[1][col::K]);
    const std::vector<ShiftLink> links = buildShiftLinks(doc);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].kind, 2);
    EXPECT_EQ(links[0].first.value, 8.0); // the magnitude: the signs of K and U/I go together
    EXPECT_EQ(links[0].second.value, 9.0);

    // Once the partner has no U/I, it can form no link at all.
    doc.measurements[1][col::ObservedUI] = NoValue;
    EXPECT_TRUE(buildShiftLinks(doc).empty());
}

namespace {

double corrected(const Document& doc, int row)
{
    return std::fabs(doc.measurements[static_cast<size_t>(row)][col::AppRes]);
}

} // namespace

TEST(ShiftReduction, MirrorPairMovesBothValuesTowardEachOther)
{
    // Row 0 at 100 ohm m, row 1 at 150: the pair shares its source, so the receivers carry the change.
    Document doc = lineDocument(10);
    doc = placed(doc, {measured(-1, 5, 6, 7, 0.0), measured(-1, 5, 3, 4, 0.0)});
    // U/I is set to rho/K, so U/I·K gives 100 and 150.
    doc.measurements[0][col::ObservedUI] = 100.0 / doc.measurements[0][col::K];
    doc.measurements[1][col::ObservedUI] = 150.0 / doc.measurements[1][col::K];

    const ShiftReductionResult r = ReduceShifts(doc);
    EXPECT_EQ(r.links, 1);
    ASSERT_EQ(r.variables, 5);
    // Variables are listed in the order their electrodes first appear: source 5, then receivers 6,
    // 7, 3 and 4. The receiver flags run parallel to that list.
    EXPECT_EQ(r.electrode, (std::vector<int>{5, 6, 7, 3, 4}));
    EXPECT_EQ(r.receiver, (std::vector<bool>{false, true, true, true, true}));
    EXPECT_NEAR(r.factors[0], 1.0, 1e-9); // the shared source cancels out of the link
    EXPECT_GT(r.factors[1], 1.0);
    EXPECT_LT(r.factors[3], 1.0);
    // The misfit before is the squared log ratio of the link's two values: ln(1.5)² ≈ 0.164.
    EXPECT_NEAR(r.misfitBefore, std::pow(std::log(1.5), 2), 1e-12);
    EXPECT_LT(r.misfitAfter, 0.01 * r.misfitBefore);
    const double low = corrected(doc, 0), high = corrected(doc, 1);
    EXPECT_GT(low, 100.0 + 1.0);
    EXPECT_LT(high, 150.0 - 1.0);
    EXPECT_NEAR(high / low, 1.0, 0.05);
}

TEST(ShiftReduction, FactorsStayWithinTheirBounds)
{
    // A ratio of 100 needs more than 5 * 5 / (0.7 * 0.7): the link stays partly unsatisfied.
    Document doc = lineDocument(10);
    doc = placed(doc, {measured(-1, 5, 6, 7, 0.0), measured(-1, 5, 3, 4, 0.0)});
    doc.measurements[0][col::ObservedUI] = 10000.0 / doc.measurements[0][col::K];
    doc.measurements[1][col::ObservedUI] = 100.0 / doc.measurements[1][col::K];

    const ShiftReductionResult r = ReduceShifts(doc);
    ASSERT_EQ(r.factors.size(), 5u);
    for (double f : r.factors) {
        EXPECT_GE(f, 0.7);
        EXPECT_LE(f, 5.0);
    }
    EXPECT_LT(r.misfitAfter, r.misfitBefore);
    // The worst case still allowed is 100·0.7²/5² = 1.96.
    EXPECT_GE(corrected(doc, 0) / corrected(doc, 1), 100.0 * 0.7 * 0.7 / 25.0 - 1e-9);
}

TEST(ShiftReduction, EveryRowLosesItsVoltageAndIsPlacedAgain)
{
    Document doc = lineDocument(10);
    doc.currentsTable = {0.001, 0.002};
    MeasurementRow fromVoltage = measured(0, 1, 8, 9, NoValue);
    fromVoltage[col::Voltage] = 12.0;
    fromVoltage[col::Current] = 1;
    MeasurementRow unplaced = measured(2, 3, 5, 8, NoValue);
    doc = placed(doc, {measured(-1, 5, 6, 7, -9.0), measured(-1, 5, 3, 4, 7.0), fromVoltage, unplaced});
    // A stale apparent resistivity without U/I must not bring a U/I back.
    doc.measurements[3][col::AppRes] = 55.0;
    // Placement derived this U/I from the row's voltage and its current index.
    const double fromVoltageUI = doc.measurements[2][col::ObservedUI];
    ASSERT_NEAR(fromVoltageUI, 12.0 / 2.0, 1e-12);

    // ReduceShifts clears the Voltage of every row and places every row again, even rows outside
    // any link.
    ASSERT_EQ(ReduceShifts(doc).links, 1);
    for (const MeasurementRow& row : doc.measurements) {
        EXPECT_TRUE(isNoValue(row[col::Voltage]));
        if (hasValue(row[col::ObservedUI])) {
            // Placement keeps the sign: apparent resistivity is U/I * K, so its magnitude is |U/I * K|.
            EXPECT_NEAR(row[col::AppRes], row[col::ObservedUI] * row[col::K], 1e-12 * std::fabs(row[col::AppRes]));
            EXPECT_NEAR(std::fabs(row[col::AppRes]), std::fabs(row[col::ObservedUI] * row[col::K]), 1e-9);
        }
    }
    // Factors of 1 leave this U/I exactly equal, not just close.
    EXPECT_EQ(doc.measurements[2][col::ObservedUI], fromVoltageUI); // in no link: its factors are 1
    EXPECT_TRUE(isNoValue(doc.measurements[3][col::ObservedUI]));
    EXPECT_TRUE(isNoValue(doc.measurements[3][col::AppRes]));
}

TEST(ShiftReduction, WithoutLinksNothingChanges)
{
    struct Case {
        const char* name;
        std::vector<MeasurementRow> rows;
    };
    const std::vector<Case> cases = {
        {"dipole-dipole rows without mirrored or shifted partners",
         {measured(0, 1, 2, 3, 1.0), measured(0, 2, 5, 7, 2.0), measured(3, 4, 8, 9, 3.0)}},
        {"a mirror pair whose partner has no U/I", {measured(-1, 5, 6, 7, -8.0), measured(-1, 5, 3, 4, NoValue)}},
        {"no rows", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = placed(lineDocument(10), c.rows);
        // A voltage on the first row shows that, without links, even the voltage is left alone.
        if (!doc.measurements.empty())
            doc.measurements[0][col::Voltage] = 5.0;
        const Document before = doc;
        const ShiftReductionResult r = ReduceShifts(doc);
        EXPECT_EQ(r.links, 0);
        EXPECT_EQ(r.variables, 0);
        EXPECT_EQ(doc.measurements, before.measurements);
    }
}

TEST(ShiftReduction, RolesOfAnElectrodeAreSeparateVariablesOnALongCable)
{
    // Shifted pole-dipole rows: source 3 and receiver 103 in one link.
    Document doc = placed(lineDocument(120), {measured(-1, 3, 103, 104, 0.02), measured(-1, 4, 104, 105, 0.03)});
    const ShiftReductionResult r = ReduceShifts(doc);
    ASSERT_EQ(r.links, 1);
    ASSERT_EQ(r.variables, 5);
    // Electrodes 3 and 4 act as sources, and 103, 104 and 105 as receivers. Receiver 104 appears
    // in both rows but is one variable.
    EXPECT_EQ(r.electrode, (std::vector<int>{3, 103, 104, 4, 105}));
    EXPECT_EQ(r.receiver, (std::vector<bool>{false, true, true, false, true}));
    // The corrected U/I is the original times the factor of its source and the factors of its two
    // receivers.
    EXPECT_NEAR(doc.measurements[0][col::ObservedUI], 0.02 * r.factors[0] * r.factors[1] * r.factors[2], 1e-15);
}

TEST(ShiftReduction, ReportsEveryIterationAndStopsWhenCancelled)
{
    struct Recorder : Progress {
        std::vector<double> fractions;
        int stopAfter = 1000;
        void report(double f, std::string_view) override { fractions.push_back(f); }
        // Cancellation is reported once stopAfter progress reports have been made.
        bool cancelled() const override { return static_cast<int>(fractions.size()) >= stopAfter; }
    };
    const Document start = placed(lineDocument(10), {measured(-1, 5, 6, 7, -8.0), measured(-1, 5, 3, 4, 9.0)});

    Document doc = start;
    Recorder all;
    EXPECT_FALSE(ReduceShifts(doc, all).cancelled);
    // At least 11 reports, never decreasing, ending at exactly 1.0.
    EXPECT_GE(all.fractions.size(), 11u);
    EXPECT_TRUE(std::is_sorted(all.fractions.begin(), all.fractions.end()));
    EXPECT_EQ(all.fractions.back(), 1.0);

    doc = start;
    Recorder stop;
    stop.stopAfter = 3;
    const ShiftReductionResult r = ReduceShifts(doc, stop);
    EXPECT_TRUE(r.cancelled);
    // A cancelled run leaves the document exactly as it was.
    EXPECT_EQ(doc.measurements, start.measurements);
}

namespace {

// A 48-electrode line, 5 m apart, made as the cable page makes it.
Document cableOf48()
{
    Document doc;
    doc.electrodeCount = 48;
    doc.spacing = "5";
    doc.currentsTable = {0.001, 0.005};
    // createCableSet returns no message on success.
    EXPECT_FALSE(createCableSet(doc).message);
    return doc;
}

// Pole-dipole in both directions (M always the lower electrode, so left and right of a pole give K and -K)
// and dipole-dipole, over a homogeneous half-space of 100 ohm m.
Document homogeneousSurvey()
{
    Document doc = cableOf48();
    const int n = 48;
    // For each pole p and offset k from 1 to 6, receivers go right (p+k, p+k+1) and left (p−k−1,
    // p−k), with M the lower electrode in both. The two sides therefore give opposite K.
    for (int p = 0; p < n; ++p)
        for (int k = 1; k <= 6; ++k) {
            if (p + k + 1 < n)
                doc.measurements.push_back(test::row(-1, p, p + k, p + k + 1));
            if (p - k - 1 >= 0)
                doc.measurements.push_back(test::row(-1, p, p - k - 1, p - k));
        }
    // Dipole-dipole rows with spacing s of 1 or 2 and levels 1 to 5. The last electrode,
    // a+2s+level·s, stays below 48.
    for (int s = 1; s <= 2; ++s)
        for (int level = 1; level <= 5; ++level)
            for (int a = 0; a + 2 * s + level * s < n; ++a)
                doc.measurements.push_back(test::row(a, a + s, a + s + level * s, a + 2 * s + level * s));
    // The first placement gives K. U/I is then set to 100/K, and the second placement turns it
    // into an AppRes of exactly 100.
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i) {
        PlaceMeasurement(doc, i);
        MeasurementRow& r = doc.measurements[static_cast<size_t>(i)];
        r[col::ObservedUI] = 100.0 / r[col::K];
        PlaceMeasurement(doc, i);
    }
    return doc;
}

double medianOf(std::vector<double> v)
{
    // Returns 0 for an empty list. For an even count it takes the upper of the two middle values.
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Spread {
    double affected, clean;
};

// Median absolute log-deviation of the apparent resistivity from 100, over the rows through
// a shifted receiver and over the others.
Spread spreadOf(const Document& doc, const std::vector<bool>& affected)
{
    std::vector<double> a, c;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        // A row at 130 Ω·m gives |ln 1.3| ≈ 0.262; a row at 80 gives ≈ 0.223.
        const double d = std::fabs(std::log(std::fabs(doc.measurements[i][col::AppRes]) / 100.0));
        (affected[i] ? a : c).push_back(d);
    }
    return {medianOf(a), medianOf(c)};
}

} // namespace

TEST(ShiftReduction, RemovesReceiverShiftsFromAHomogeneousSurvey)
{
    Document doc = homogeneousSurvey();
    std::vector<bool> affected(doc.measurements.size(), false);
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        MeasurementRow& r = doc.measurements[i];
        // A shift of 1.3 at receiver 17 and 0.8 at receiver 30 scales every row that uses either
        // one.
        for (auto [electrode, factor] : {std::pair{17, 1.3}, std::pair{30, 0.8}})
            if (r.electrode(col::M) == electrode || r.electrode(col::N) == electrode) {
                r[col::ObservedUI] *= factor;
                affected[i] = true;
            }
        // Placing the row again carries the scaled U/I into AppRes.
        PlaceMeasurement(doc, static_cast<int>(i));
    }
    const Spread before = spreadOf(doc, affected);
    const std::vector<ShiftLink> links = buildShiftLinks(doc);
    int kinds[4] = {0, 0, 0, 0};
    for (const ShiftLink& l : links)
        ++kinds[l.kind];

    const ShiftReductionResult r = ReduceShifts(doc);
    const Spread after = spreadOf(doc, affected);
    std::cout << "rows " << doc.measurements.size() << ", links " << r.links << " (quartets " << kinds[1]
              << ", mirrors " << kinds[2] << ", shifted " << kinds[3] << "), variables " << r.variables << "\n"
              << "median |ln(rho/100)| affected rows: before " << before.affected << ", after " << after.affected
              << "; clean rows: before " << before.clean << ", after " << after.clean << "\n"
              << "misfit before " << r.misfitBefore << ", after " << r.misfitAfter << "\n";

    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(kinds[2], 0);
    EXPECT_GT(kinds[3], 0);
    // With shifts of ln 1.3 ≈ 0.262 and |ln 0.8| ≈ 0.223, the median of the affected rows exceeds
    // 0.2.
    EXPECT_GT(before.affected, 0.2);
    EXPECT_NEAR(before.clean, 0.0, 1e-12);
    // The reduction must remove at least three quarters of the median deviation while keeping the
    // clean rows within 0.05.
    EXPECT_LT(after.affected, 0.25 * before.affected);
    EXPECT_LT(after.clean, 0.05);
    EXPECT_LT(r.misfitAfter, 0.1 * r.misfitBefore);
}

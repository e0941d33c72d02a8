// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/ErrorStatistics.h"

#include "core/app/FileDispatch.h"
#include "core/numeric/NumberText.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <random>

using namespace tesk;
using tesk::test::lineDocument;

namespace tesk {
// Google Test finds this printer by argument-dependent lookup, so it must live in namespace tesk.
// It makes failed comparisons of ReciprocalSet show the error and the four row indices.
void PrintTo(const ReciprocalSet& s, std::ostream* os)
{
    *os << "{e " << s.e << ", " << s.i << ", " << s.j << ", " << s.l1 << ", " << s.l2 << "}";
}
} // namespace tesk

namespace {

// Works like the row builder in other tests, except that the depth is a parameter, so rows can be
// placed in separate spacing groups.
MeasurementRow measured(int A, int B, int M, int N, double ui, double depth = 1.0)
{
    MeasurementRow r = test::row(A, B, M, N);
    r[col::ObservedUI] = ui;
    r[col::PseudoDepth] = depth;
    return r;
}

// ---- A literal reading of the algorithm: scans of all later rows, records with links. ----

int sourceOf(const MeasurementRow& r)
{
    // A pole row has -1 in A or B, so the larger of the two is its single real source electrode.
    return std::max(r.electrode(col::A), r.electrode(col::B));
}
bool samePair(int a, int b, int c, int d)
{
    // Compares two pairs without regard to order: (3,4) matches (4,3).
    return std::min(a, b) == std::min(c, d) && std::max(a, b) == std::max(c, d);
}

// Reference search run row by row: each row i looks only at later rows for a partner j. A pole row
// also needs two link rows l1 and l2; a dipole row needs only j.
std::vector<ReciprocalSet> literalSets(const Document& doc)
{
    const auto& rows = doc.measurements;
    const int n = static_cast<int>(rows.size());
    auto E = [&](int r, int c) { return rows[static_cast<size_t>(r)].electrode(c); };
    auto ui = [&](int r) { return rows[static_cast<size_t>(r)][col::ObservedUI]; };
    std::vector<ReciprocalSet> sets;
    for (int i = 0; i < n; ++i) {
        ReciprocalSet s;
        s.i = i;
        bool found = false;
        // Pole row: the partner j measures the same receiver pair as row i, in either order.
        if (std::min(E(i, col::A), E(i, col::B)) == -1) {
            for (int j = i + 1; j < n && !found; ++j) {
                if (!samePair(E(j, col::M), E(j, col::N), E(i, col::M), E(i, col::N)))
                    continue;
                const int si = sourceOf(rows[static_cast<size_t>(i)]);
                const int sj = sourceOf(rows[static_cast<size_t>(j)]);
                int l1 = -1, l2 = -1;
                // Links are searched over every row after i, not just after j. Each match
                // overwrites the last, so l1 and l2 end as the last rows whose receivers are {si,
                // sj} and whose source is row i's N or M respectively.
                for (int k = i + 1; k < n; ++k) {
                    if (!samePair(E(k, col::M), E(k, col::N), si, sj))
                        continue;
                    if (sourceOf(rows[static_cast<size_t>(k)]) == E(i, col::N))
                        l1 = k;
                    if (sourceOf(rows[static_cast<size_t>(k)]) == E(i, col::M))
                        l2 = k;
                }
                // Without both links this candidate j is rejected and the search moves on to later
                // rows.
                if (l1 >= 0 && l2 >= 0) {
                    found = true;
                    s.j = j;
                    s.l1 = l1;
                    s.l2 = l2;
                    // Compares the log of the two sources' reading difference with the log of the
                    // difference in the swapped layout. For example, 5 - 3 = 2 against 4 - 3.5 =
                    // 0.5 gives (ln 2 - ln 0.5)² = (ln 4)².
                    s.e = std::pow(std::log(std::fabs(ui(i) - ui(j))) - std::log(std::fabs(ui(l1) - ui(l2))), 2);
                }
            }
        } else {
            // Dipole row: the partner's A,B equal i's M,N and its M,N equal i's A,B, each pair in
            // either order. e is the squared difference of the log magnitudes.
            for (int j = i + 1; j < n && !found; ++j)
                if (samePair(E(j, col::A), E(j, col::B), E(i, col::M), E(i, col::N)) &&
                    samePair(E(j, col::M), E(j, col::N), E(i, col::A), E(i, col::B))) {
                    found = true;
                    s.j = j;
                    s.e = std::pow(std::log(std::fabs(ui(i))) - std::log(std::fabs(ui(j))), 2);
                }
        }
        // found is already true at this point. So a first partner whose e is infinite, from a zero
        // U/I or a zero difference, ends the search, and the row gets no set at all.
        if (found && std::isfinite(s.e))
            sets.push_back(s);
    }
    return sets;
}

// One contribution to a group: a set's squared error, plus the set's four member rows (-1 where
// absent). The member rows are used as weights only in Measurements mode.
struct LiteralRecord {
    double e;
    std::array<int, 4> links;
};

struct LiteralResult {
    std::vector<ReciprocalSet> sets;
    std::vector<ErrorBar> bars;
    double overall = 0.0;
    std::vector<double> depths;
};

// Reference for ReciprocalErrors. It hands each set's e to groups (depths, electrodes or rows),
// starts each group at the square root of the geometric mean of its e values, and refines only the
// groups that have linked records.
LiteralResult literalErrors(const Document& doc, ErrorStatisticMode mode)
{
    LiteralResult out;
    out.sets = literalSets(doc);
    const size_t groups = mode == ErrorStatisticMode::Electrodes ? doc.cableSet.size() : doc.measurements.size();
    // Spacings groups are unknown in advance, so the vector starts empty and add grows it when a
    // new depth index appears.
    std::vector<std::vector<LiteralRecord>> records(mode == ErrorStatisticMode::Spacings ? 0 : groups);
    std::vector<std::vector<int>> barRows(records.size());
    // Each group also collects the rows that fed it, listing each row once in the order first met.
    auto add = [&](size_t g, LiteralRecord rec, const std::vector<int>& rows) {
        if (g >= records.size()) {
            records.resize(g + 1);
            barRows.resize(g + 1);
        }
        records[g].push_back(rec);
        for (int r : rows)
            if (std::find(barRows[g].begin(), barRows[g].end(), r) == barRows[g].end())
                barRows[g].push_back(r);
    };
    for (const ReciprocalSet& s : out.sets) {
        const std::array<int, 4> members{s.i, s.j, s.l1, s.l2};
        for (int r : members) {
            if (r < 0)
                continue;
            const MeasurementRow& row = doc.measurements[static_cast<size_t>(r)];
            if (mode == ErrorStatisticMode::Spacings) {
                size_t g = 0;
                // A row joins the first earlier depth that sameDepth accepts; only when none does
                // is a new group opened.
                while (g < out.depths.size() && !sameDepth(out.depths[g], row[col::PseudoDepth]))
                    ++g;
                if (g == out.depths.size())
                    out.depths.push_back(row[col::PseudoDepth]);
                add(g, {s.e, {-1, -1, -1, -1}}, {r});
            } else if (mode == ErrorStatisticMode::Electrodes) {
                // Pole slots hold -1 and are skipped. An electrode used by both rows of a set
                // therefore receives one record per row.
                for (int c : {col::A, col::B, col::M, col::N})
                    if (row.electrode(c) >= 0 && static_cast<size_t>(row.electrode(c)) < groups)
                        add(static_cast<size_t>(row.electrode(c)), {s.e, {-1, -1, -1, -1}}, {r});
            } else {
                std::vector<int> present;
                for (int m : members)
                    if (m >= 0)
                        present.push_back(m);
                // Row r records e with all four members as links, so its refined value depends on
                // the current values of every row in its set.
                add(static_cast<size_t>(r), {s.e, members}, present);
            }
        }
    }
    std::vector<double> f(records.size(), 0.0);
    for (size_t g = 0; g < records.size(); ++g) {
        if (records[g].empty())
            continue;
        double sum = 0.0;
        for (const auto& rec : records[g])
            sum += std::log(1e-30 + rec.e);
        // Example: a single set with e = (ln 4)² gives ln 4, which is the Spacings bar of the pole
        // test.
        f[g] = std::sqrt(std::exp(sum / static_cast<double>(records[g].size())));
    }
    // Eleven passes, each reading the previous f and writing next. A linked group becomes the mean
    // of its e values weighted by 1/m, where m is the geometric mean of the current values of that
    // record's rows. Groups without links, which means all groups outside Measurements mode, keep
    // their start value. One dipole set: both rows start at sqrt(e), so m = sqrt(e) and the result
    // is (e/m)/(1/m) = e.
    for (int pass = 0; pass < 11; ++pass) {
        std::vector<double> next = f;
        for (size_t g = 0; g < records.size(); ++g) {
            double num = 0.0, den = 0.0;
            bool linked = false;
            for (const auto& rec : records[g]) {
                double sum = 0.0;
                int count = 0;
                for (int l : rec.links)
                    if (l >= 0) {
                        sum += std::log(1e-30 + f[static_cast<size_t>(l)]);
                        ++count;
                    }
                if (count == 0)
                    continue;
                linked = true;
                const double m = std::exp(sum / count);
                num += rec.e / m;
                den += 1.0 / m;
            }
            if (linked)
                next[g] = num / den;
        }
        f = next;
    }
    double sum = 0.0;
    int nonZero = 0;
    for (size_t g = 0; g < records.size(); ++g) {
        if (records[g].empty())
            continue;
        ErrorBar bar;
        bar.group = static_cast<int>(g);
        bar.value = f[g];
        bar.rows = barRows[g];
        // x holds the group depth, the electrode's ind, or the 1-based row number, depending on
        // the mode.
        bar.x = mode == ErrorStatisticMode::Spacings     ? out.depths[g]
                : mode == ErrorStatisticMode::Electrodes ? doc.cableSet[g].ind
                                                         : static_cast<double>(g + 1);
        out.bars.push_back(bar);
        // Zero bars are left out of the overall, which is the square root of the mean of the rest.
        // Four bars of sqrt(e) therefore give sqrt(sqrt(e)).
        if (f[g] != 0.0) {
            sum += f[g];
            ++nonZero;
        }
    }
    out.overall = nonZero ? std::sqrt(sum / nonZero) : 0.0;
    return out;
}

// Random rows over few electrodes: pole rows, reciprocals of both kinds, repeats, missing and zero U/I.
Document randomDocument(std::mt19937& rng, int rowCount)
{
    // Only nine electrodes, so that matching pairs, and with them reciprocal and pole sets, occur
    // often.
    const int electrodes = 9;
    Document doc = lineDocument(electrodes);
    std::uniform_int_distribution<int> el(0, electrodes - 1);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::array<double, 5> depths{1.0, 1.0004, 2.0, 3.5, 3.502};
    while (static_cast<int>(doc.measurements.size()) < rowCount) {
        const double p = u(rng);
        MeasurementRow r;
        // About 10 % of rows are swapped copies (reciprocals) and 10 % plain copies (repeats) of
        // an earlier row; the U/I value is redrawn for both kinds.
        if (p < 0.25 && !doc.measurements.empty()) {
            // A reciprocal or a repeat of an earlier row.
            r = doc.measurements[std::uniform_int_distribution<size_t>(0, doc.measurements.size() - 1)(rng)];
            if (p < 0.15) {
                std::swap(r[col::A], r[col::M]);
                std::swap(r[col::B], r[col::N]);
            }
        } else {
            const bool pole = u(rng) < 0.5;
            // Half of the fresh rows are poles, with A = -1.
            r = test::row(pole ? -1 : el(rng), el(rng), el(rng), el(rng));
        }
        const double v = u(rng);
        // About 8 % of values are missing and 3 % are zero. The rest have magnitudes between e⁻²
        // and e², and one in ten is negative.
        r[col::ObservedUI] = v < 0.08   ? NoValue
                             : v < 0.11 ? 0.0
                                        : std::exp(4.0 * u(rng) - 2.0) * (u(rng) < 0.1 ? -1 : 1);
        if (u(rng) < 0.05)
            r[col::ObservedUI] = 1.0; // ties make zero differences
        // The close depth pairs 1.0/1.0004 and 3.5/3.502 exercise the depth grouping.
        r[col::PseudoDepth] = depths[std::uniform_int_distribution<size_t>(0, depths.size() - 1)(rng)];
        r[col::Weight] = u(rng) < 0.2 ? NoValue : u(rng);
        doc.measurements.push_back(r);
    }
    return doc;
}

} // namespace

TEST(ErrorStatistics, DipolePairElectrodesSwappedPairwise)
{
    Document doc = lineDocument(6);
    doc.measurements = {measured(1, 2, 3, 4, 10.0), measured(4, 3, 1, 2, 11.0)};
    // Row 1 swaps A,B with M,N and reverses each pair. e = (ln 10 - ln 11)² ≈ 0.00908, and the set
    // has no link rows.
    const double e = std::pow(std::log(10.0) - std::log(11.0), 2);
    ASSERT_NEAR(e, 0.00908, 5e-6);

    const auto sets = findReciprocalSets(doc);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].i, 0);
    EXPECT_EQ(sets[0].j, 1);
    EXPECT_EQ(sets[0].l1, -1);
    EXPECT_EQ(sets[0].l2, -1);
    EXPECT_NEAR(sets[0].e, e, 1e-12);

    // Every electrode of both measurements receives the set's error; electrodes 0 and 5 have no bar.
    const ErrorStatistics byElectrode = ReciprocalErrors(doc, ErrorStatisticMode::Electrodes, Language::English);
    ASSERT_TRUE(byElectrode.found);
    ASSERT_EQ(byElectrode.bars.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(byElectrode.bars[k].group, static_cast<int>(k) + 1);
        EXPECT_DOUBLE_EQ(byElectrode.bars[k].x, static_cast<double>(k) + 2.0); // ind = index + 1
        EXPECT_NEAR(byElectrode.bars[k].value, std::sqrt(e), 1e-12);
        EXPECT_EQ(byElectrode.bars[k].rows, (std::vector<int>{0, 1}));
        EXPECT_EQ(byElectrode.bars[k].colour, BarRed);
    }
    EXPECT_NEAR(byElectrode.overall, std::sqrt(std::sqrt(e)), 1e-12);

    // One set: each measurement bar is the set's squared error itself.
    const ErrorStatistics byRow = ReciprocalErrors(doc, ErrorStatisticMode::Measurements, Language::English);
    ASSERT_EQ(byRow.bars.size(), 2u);
    EXPECT_DOUBLE_EQ(byRow.bars[0].x, 1.0);
    EXPECT_DOUBLE_EQ(byRow.bars[1].x, 2.0);
    EXPECT_NEAR(byRow.bars[0].value, e, 1e-12);
    EXPECT_NEAR(byRow.bars[1].value, e, 1e-12);
    EXPECT_EQ(byRow.bars[1].rows, (std::vector<int>{0, 1}));
}

TEST(ErrorStatistics, PoleSetComparesTheTwoDifferences)
{
    Document doc = lineDocument(10);
    // Sources 5 and 6 measure (7, 8); sources 7 and 8 measure (5, 6).
    doc.measurements = {measured(-1, 5, 7, 8, 5.0, 1.0), measured(6, -1, 8, 7, 3.0, 1.0),
                        measured(-1, 7, 5, 6, 3.5, 1.0005), measured(-1, 8, 6, 5, 4.0, 1.0005)};
    // Row 0 pairs with row 1: both use receivers {7,8}, with sources 5 and 6. Rows 3 and 2 supply
    // the link readings, with receivers {5,6} and sources 8 and 7.
    const auto sets = findReciprocalSets(doc);
    ASSERT_EQ(sets.size(), 1u);
    // l1 is the row sourced at row 0's N (8), l2 the one sourced at its M (7).
    EXPECT_EQ(sets[0], (ReciprocalSet{std::pow(std::log(2.0) - std::log(0.5), 2), 0, 1, 3, 2}));

    // In Spacings mode ReciprocalErrors replaces auxStatistics with the list of group depths.
    doc.auxStatistics = {99.0};
    const ErrorStatistics bySpacing = ReciprocalErrors(doc, ErrorStatisticMode::Spacings, Language::English);
    ASSERT_EQ(bySpacing.bars.size(), 1u);
    EXPECT_EQ(doc.auxStatistics, std::vector<double>{1.0}); // 1.0005 is the same depth within 0.001
    // One set in one group gives a bar of sqrt(e) = ln 4. The rows are listed in member order i,
    // j, l1, l2.
    EXPECT_NEAR(bySpacing.bars[0].value, std::log(4.0), 1e-12);
    EXPECT_EQ(bySpacing.bars[0].rows, (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(bySpacing.bars[0].colour, BarBlue);

    // A zero difference makes the logarithm undefined: the set is left out.
    doc.measurements[3][col::ObservedUI] = 3.5;
    EXPECT_TRUE(findReciprocalSets(doc).empty());
}

TEST(ErrorStatistics, SearchStopsAtTheFirstPartnerAndRepeatsFormTheirOwnSets)
{
    Document doc = lineDocument(6);
    doc.measurements = {measured(1, 2, 3, 4, 10.0), measured(1, 2, 3, 4, 10.0), measured(3, 4, 1, 2, 11.0),
                        measured(4, 3, 2, 1, 12.0)};
    // Rows 0 and 1 each stop at row 2, their first partner, so row 3 is never used. Row 2 finds no
    // reciprocal after it.
    const auto sets = findReciprocalSets(doc);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].i, 0);
    EXPECT_EQ(sets[0].j, 2);
    EXPECT_EQ(sets[1].i, 1);
    EXPECT_EQ(sets[1].j, 2);

    // Row 2 belongs to both sets: its bar lists their rows once each, in the order met.
    const ErrorStatistics byRow = ReciprocalErrors(doc, ErrorStatisticMode::Measurements, Language::English);
    ASSERT_EQ(byRow.bars.size(), 3u);
    EXPECT_EQ(byRow.bars[2].group, 2);
    EXPECT_EQ(byRow.bars[2].rows, (std::vector<int>{0, 2, 1}));
    // The prefix counts the sets, which number two here.
    EXPECT_EQ(byRow.prefix, "Average error in log(U/I) by 2 records ");
}

TEST(ErrorStatistics, UndefinedLogarithmsAndMissingValues)
{
    Document doc = lineDocument(6);
    // A zero U/I makes ln 0 infinite, so no set survives and nothing is found in either language.
    doc.measurements = {measured(1, 2, 3, 4, 0.0), measured(3, 4, 1, 2, 11.0)};
    doc.auxStatistics = {7.0};
    for (Language lang : {Language::English, Language::Russian}) {
        const ErrorStatistics none = ReciprocalErrors(doc, ErrorStatisticMode::Spacings, lang);
        EXPECT_FALSE(none.found);
        EXPECT_TRUE(none.bars.empty());
        EXPECT_EQ(none.message, lang == Language::English ? "No reciprocity measurements"
                                                          : "Нет измерений соответствующих критерию оценки");
    }
    EXPECT_EQ(doc.auxStatistics, std::vector<double>{7.0}); // untouched when nothing is found

    // A row without U/I takes part with NoValue as its number.
    doc.measurements[0][col::ObservedUI] = NoValue;
    const auto sets = findReciprocalSets(doc);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_NEAR(sets[0].e, std::pow(std::log(NoValue) - std::log(11.0), 2), 1e-9);
}

TEST(ErrorStatistics, TitleFollowsTheLine)
{
    Document doc = lineDocument(6);
    doc.measurements = {measured(1, 2, 3, 4, 10.0), measured(4, 3, 1, 2, 11.0)};
    const ErrorStatistics en = ReciprocalErrors(doc, ErrorStatisticMode::Electrodes, Language::English);
    // Each of the four electrode bars equals sqrt(e) = |ln(10/11)|.
    const std::string bar = CompactNumber(std::fabs(std::log(10.0 / 11.0)), 3, true);
    ASSERT_EQ(bar, "0.09531");
    // The count before the slash is the number of bars above the passed value. None exceed the
    // overall, about 0.309; all four exceed 0.0, and also 0.05 in the Russian call. The 2 after
    // the slash is the measurement count.
    EXPECT_EQ(errorStatisticsTitle(en, en.overall), "Average error in log(U/I) by 1 records  0.09531, 0/2");
    // The line below every bar: the count of bars, "/", the count of measurements.
    EXPECT_EQ(errorStatisticsTitle(en, 0.0), "Average error in log(U/I) by 1 records  0.09531, 4/2");
    const ErrorStatistics ru = ReciprocalErrors(doc, ErrorStatisticMode::Electrodes, Language::Russian);
    EXPECT_EQ(errorStatisticsTitle(ru, 0.05), "Средняя ошибка измерений, в ед. log(U/I) по 1 позициям  0.09531, 4/2");
}

TEST(ErrorStatistics, WeightStatistic)
{
    Document doc = lineDocument(7);
    // Weights are 1.0, 0.5 and none. An electrode's bar is 25 when the 0.5-weight row (0,1,4,5)
    // uses it, and 0 when only the weight-1 row or the unweighted row does.
    doc.measurements = {test::row(0, 1, 2, 3), test::row(0, 1, 4, 5), test::row(4, 5, -1, 6)};
    doc.measurements[0][col::Weight] = 1.0;
    doc.measurements[1][col::Weight] = 0.5;
    // Row 2 has no weight: its electrodes receive 0.
    const ErrorStatistics w = WeightVariance(doc, Language::English);
    ASSERT_EQ(w.bars.size(), 7u);
    const std::vector<double> expected{25.0, 25.0, 0.0, 0.0, 25.0, 25.0, 0.0};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(w.bars[k].value, expected[k], 1e-12) << k;
        EXPECT_DOUBLE_EQ(w.bars[k].x, static_cast<double>(k) + 1.0);
    }
    // Bar rows list every measurement that uses the electrode, which for electrode 4 are rows 1
    // and 2.
    EXPECT_EQ(w.bars[4].rows, (std::vector<int>{1, 2}));
    // Electrodes used only by weight-1 rows (bar 0) do not count in the mean.
    EXPECT_NEAR(w.overall, 25.0, 1e-12);
    // Threshold 24 is exceeded by bars 0, 1, 4 and 5, out of 3 measurements.
    EXPECT_EQ(errorStatisticsTitle(w, 24.0), "Average error,%  25, 4/3");
    EXPECT_EQ(WeightVariance(doc, Language::Russian).prefix, "Средняя ошибка,% ");
}

TEST(ErrorStatistics, SelectAboveThreshold)
{
    Document base = lineDocument(8);
    base.measurements = {
        measured(0, 1, 2, 3, 10.0, 1.0),   measured(2, 3, 0, 1, 20.0, 1.0), // e = ln(2)^2
        measured(4, 5, 6, 7, 10.0, 2.0),   measured(6, 7, 4, 5, 10.1, 2.0), // e = ln(1.01)^2
        measured(5, 6, 4, 7, 5.0, 1.0005),                                  // same depth as the first pair
        measured(4, 5, 6, 0, 5.0, 2.0),                                     // uses electrode 0
    };
    struct Case {
        ErrorStatisticMode mode;
        std::vector<double> selected;
    };
    // Expected Selected per row at threshold 0.1. Spacings marks every row at depth 1, where ln 2
    // ≈ 0.69 beats ln 1.01 ≈ 0.01, including row 4, which is in no set. Electrodes marks rows that
    // use electrodes 0–3, including row 5 through electrode 0. Measurements marks only rows 0 and
    // 1 (e ≈ 0.48).
    const std::vector<Case> cases{
        {ErrorStatisticMode::Spacings, {1, 1, NoValue, NoValue, 1, NoValue}},
        {ErrorStatisticMode::Electrodes, {1, 1, NoValue, NoValue, NoValue, 1}},
        {ErrorStatisticMode::Measurements, {1, 1, NoValue, NoValue, NoValue, NoValue}},
    };
    for (const Case& c : cases) {
        Document doc = base;
        doc.measurements[1][col::Selected] = 1.0;
        const ErrorStatistics s = ReciprocalErrors(doc, c.mode, Language::English);
        // Row 1 is already selected, so the number of changed rows is one less than the number of
        // rows marked 1.
        const int expectedChanged = static_cast<int>(std::count(c.selected.begin(), c.selected.end(), 1.0)) - 1;
        EXPECT_EQ(selectAboveThreshold(doc, s, 0.1), expectedChanged) << static_cast<int>(c.mode);
        for (size_t r = 0; r < c.selected.size(); ++r)
            EXPECT_EQ(doc.measurements[r][col::Selected], c.selected[r]) << static_cast<int>(c.mode) << " row " << r;
    }
}

TEST(ErrorStatistics, WeightRamp)
{
    EXPECT_EQ(weightRampColour(0.0), (BarColour{255, 0, 0}));
    EXPECT_EQ(weightRampColour(0.5), (BarColour{128, 192, 0})); // halfway from yellow to green
    EXPECT_EQ(weightRampColour(1.0), (BarColour{0, 0, 255}));
    // Values above 1 clamp to the end colour, and a missing weight gives BarBlue.
    EXPECT_EQ(weightRampColour(3.0), (BarColour{0, 0, 255}));
    EXPECT_EQ(weightRampColour(NoValue), BarBlue);
}

TEST(ErrorStatistics, MatchesTheLiteralAlgorithmOnRandomData)
{
    // A fixed seed makes the documents, and so any failure, reproducible.
    std::mt19937 rng(20261213);
    int poleSets = 0, dipoleSets = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Document doc = randomDocument(rng, 60 + trial * 5);
        const auto expectedSets = literalSets(doc);
        // Sets must match the reference exactly, including their order and their link rows.
        ASSERT_EQ(findReciprocalSets(doc), expectedSets) << "trial " << trial;
        for (const ReciprocalSet& s : expectedSets)
            ++(s.l1 >= 0 ? poleSets : dipoleSets);
        for (auto mode :
             {ErrorStatisticMode::Spacings, ErrorStatisticMode::Electrodes, ErrorStatisticMode::Measurements}) {
            const LiteralResult expected = literalErrors(doc, mode);
            const ErrorStatistics got = ReciprocalErrors(doc, mode, Language::English);
            ASSERT_EQ(got.found, !expected.sets.empty());
            ASSERT_EQ(got.bars.size(), expected.bars.size()) << "trial " << trial;
            for (size_t b = 0; b < got.bars.size(); ++b) {
                EXPECT_EQ(got.bars[b].group, expected.bars[b].group);
                EXPECT_DOUBLE_EQ(got.bars[b].x, expected.bars[b].x);
                EXPECT_NEAR(got.bars[b].value, expected.bars[b].value, 1e-9 * (1.0 + expected.bars[b].value));
                EXPECT_EQ(got.bars[b].rows, expected.bars[b].rows);
            }
            EXPECT_NEAR(got.overall, expected.overall, 1e-9 * (1.0 + expected.overall));
            // auxStatistics is rewritten only when sets are found, so it is compared only in that
            // case.
            if (mode == ErrorStatisticMode::Spacings && got.found) {
                EXPECT_EQ(doc.auxStatistics, expected.depths);
            }
        }
    }
    // The data must exercise both kinds of set.
    EXPECT_GT(poleSets, 20);
    EXPECT_GT(dipoleSets, 20);
}

TEST(ErrorStatistics, RealReciprocalSurvey)
{
    const std::filesystem::path path = std::filesystem::path(TESK_REALDATA_DIR) / "bert/gimli_reciprocal.ohm";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "real data file absent: " << path;
    Document doc = openDocument(path.string());
    ASSERT_FALSE(doc.measurements.empty());
    // In every mode the survey must yield sets, finite non-negative bars that each name at least
    // one row, and a positive overall.
    for (auto mode : {ErrorStatisticMode::Spacings, ErrorStatisticMode::Electrodes, ErrorStatisticMode::Measurements}) {
        const ErrorStatistics s = ReciprocalErrors(doc, mode, Language::English);
        ASSERT_TRUE(s.found) << static_cast<int>(mode);
        EXPECT_FALSE(s.bars.empty());
        for (const ErrorBar& b : s.bars) {
            EXPECT_TRUE(std::isfinite(b.value));
            EXPECT_GE(b.value, 0.0);
            EXPECT_FALSE(b.rows.empty());
        }
        EXPECT_TRUE(std::isfinite(s.overall));
        EXPECT_GT(s.overall, 0.0);
    }
    const ErrorStatistics w = WeightVariance(doc, Language::English);
    // The weight statistic gives one bar per cable-set electrode, and each bar's value must be
    // finite.
    EXPECT_EQ(w.bars.size(), doc.cableSet.size());
    for (const ErrorBar& b : w.bars)
        EXPECT_TRUE(std::isfinite(b.value));
}

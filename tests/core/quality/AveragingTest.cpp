// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/Averaging.h"

#include "core/app/FileDispatch.h"
#include "core/model/ChangeStep.h"
#include "core/model/Placement.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <utility>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Returns a copy with the observed U/I set.
MeasurementRow withUI(MeasurementRow r, double ui)
{
    r[col::ObservedUI] = ui;
    return r;
}

// Places every row, so the rows start in the state PlaceMeasurement leaves them, just as the
// averaging commands would see them.
Document documentOf(std::vector<MeasurementRow> rows)
{
    Document doc = lineDocument(10);
    doc.measurements = std::move(rows);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    return doc;
}

// The commands as first written: for each row a search over the later rows.
using Quad = std::array<int, 4>;

// Orders each electrode pair ascending, so (4,3,8,7) and (3,4,7,8) compare equal; an absent -1
// sorts below every electrode and so matches only another absent one.
Quad quadOf(const MeasurementRow& r)
{
    const int a = r.electrode(col::A), b = r.electrode(col::B), m = r.electrode(col::M), n = r.electrode(col::N);
    return {std::min(a, b), std::max(a, b), std::min(m, n), std::max(m, n)};
}

// Zero is neither positive nor negative, so any pair containing a zero fails.
bool sameSign(double a, double b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

// The geometric mean of the magnitudes, carrying the sign of a. It is reached only after sameSign
// passes, so the sign is common to both values. Example: 10 and 12.1 give sqrt(121) = 11.
double signedMean(double a, double b)
{
    return (a < 0 ? -1 : 1) * std::exp((std::log(std::fabs(a)) + std::log(std::fabs(b))) / 2);
}

// Accumulates, over all averaged pairs, the relative differences (sum), the number of pairs
// averaged (count) and the number of pairs refused (skipped).
struct Literal {
    double sum = 0;
    int count = 0, skipped = 0;

    // Averages rows j and k in place and returns false, leaving both unchanged, if no signed mean
    // exists.
    bool average(Document& doc, size_t j, size_t k)
    {
        MeasurementRow& p = doc.measurements[j];
        MeasurementRow& q = doc.measurements[k];
        const double a = p[col::ObservedUI], b = q[col::ObservedUI];
        const bool voltages = hasValue(p[col::Voltage]) && hasValue(q[col::Voltage]);
        // A pair is refused when the U/I values differ in sign or include a zero. It is also
        // refused when both rows carry voltages and those differ in sign.
        if (!sameSign(a, b) || (voltages && !sameSign(p[col::Voltage], q[col::Voltage]))) {
            ++skipped;
            return false;
        }
        // The difference is taken relative to the larger magnitude, with a floor of 1e-10.
        // Example: 10 and 12.1 give 2.1 / 12.1 ≈ 0.1736, which is reported as 17.4 %.
        sum += std::fabs(b - a) / std::max({std::fabs(a), std::fabs(b), 1e-10});
        ++count;
        const double mean = signedMean(a, b);
        p[col::ObservedUI] = q[col::ObservedUI] = mean;
        // With two voltages, both are averaged the same way, and AppRes is cleared for
        // re-placement to fill in again.
        if (voltages) {
            p[col::Voltage] = q[col::Voltage] = signedMean(p[col::Voltage], q[col::Voltage]);
            p[col::AppRes] = q[col::AppRes] = NoValue;
        } else if (hasValue(p[col::Voltage])) {
            p[col::Voltage] *= mean / a;
            p[col::AppRes] = NoValue;
        } else if (hasValue(q[col::Voltage])) {
            q[col::Voltage] *= mean / b;
            q[col::AppRes] = NoValue;
        }
        // Both rows are placed again, so their derived columns follow the new values.
        PlaceMeasurement(doc, static_cast<int>(k));
        PlaceMeasurement(doc, static_cast<int>(j));
        return true;
    }
};

bool hasUI(const Document& doc, size_t i)
{
    return hasValue(doc.measurements[i][col::ObservedUI]);
}

// For each row j, takes the first row k ≥ j whose source pair is j's receiver pair and whose
// receiver pair is j's source pair, with both rows holding a U/I. Starting at j lets a
// self-reciprocal row pair with itself. The search stops at that match even when the pair is
// refused.
Literal literalReciprocals(Document& doc)
{
    Literal l;
    std::vector<Quad> q;
    for (const MeasurementRow& r : doc.measurements)
        q.push_back(quadOf(r));
    for (size_t j = 0; j < q.size(); ++j)
        for (size_t k = j; k < q.size(); ++k)
            if (q[j][0] == q[k][2] && q[j][1] == q[k][3] && q[j][2] == q[k][0] && q[j][3] == q[k][1] && hasUI(doc, j) &&
                hasUI(doc, k)) {
                l.average(doc, j, k);
                break;
            }
    return l;
}

// Pairs each row i with the first later row of the same normalised quadruple, both having U/I. On
// success the later row is marked for removal. A marked row is still visited as i, so a chain p,
// q, r averages p with q and then q with r.
Literal literalRepeats(Document& doc, int& removed)
{
    Literal l;
    std::vector<Quad> q;
    for (const MeasurementRow& r : doc.measurements)
        q.push_back(quadOf(r));
    std::vector<bool> marks(q.size(), false);
    for (size_t i = 0; i < q.size(); ++i)
        for (size_t j = i + 1; j < q.size(); ++j)
            if (q[i] == q[j] && hasUI(doc, i) && hasUI(doc, j)) {
                if (l.average(doc, i, j))
                    marks[j] = true;
                break;
            }
    // Rebuilds the list from a copy, keeping the unmarked rows in their original order, and
    // reports how many were dropped.
    const std::vector<MeasurementRow> copy = doc.measurements;
    doc.measurements.clear();
    for (size_t i = 0; i < copy.size(); ++i)
        if (!marks[i])
            doc.measurements.push_back(copy[i]);
    removed = static_cast<int>(copy.size() - doc.measurements.size());
    return l;
}

// Rows drawn from a few configurations, each measured as it is, reversed within
// its pairs or as its reciprocal; pole rows, rows without U/I, voltages,
// configurations read with negative values and a few single sign changes.
Document randomDocument(std::mt19937& rng, int rows)
{
    // Builds 25 base configurations from shuffled electrodes 0 to 9. About 30 % get a pole source
    // and 10 % an absent M. Base 0 is replaced by a self-reciprocal configuration.
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Quad> bases;
    for (int b = 0; b < 25; ++b) {
        std::array<int, 10> e{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::shuffle(e.begin(), e.end(), rng);
        Quad q{e[0], e[1], e[2], e[3]};
        if (unit(rng) < 0.3)
            q[0] = -1;
        if (unit(rng) < 0.1)
            q[2] = -1;
        if (b == 0)
            q = {e[0], e[1], e[1], e[0]}; // its own reciprocal
        bases.push_back(q);
    }
    std::vector<MeasurementRow> out;
    for (int i = 0; i < rows; ++i) {
        const size_t base = rng() % bases.size();
        // Bases whose index is divisible by 4, base 0 included, are read with negative U/I
        // throughout.
        const double sign = base % 4 == 0 ? -1 : 1; // a reversed reading of the configuration
        Quad q = bases[base];
        // A 40 % chance of the reciprocal, plus independent swaps within each pair, so reciprocals
        // and repeats appear in every normalised form.
        if (unit(rng) < 0.4)
            q = {q[2], q[3], q[0], q[1]};
        if (unit(rng) < 0.5)
            std::swap(q[0], q[1]);
        if (unit(rng) < 0.5)
            std::swap(q[2], q[3]);
        MeasurementRow r = row(q[0], q[1], q[2], q[3]);
        const double ui = sign * (1 + 99 * unit(rng));
        // About 10 % of rows get no U/I. Among those that do, 5 % get a flipped sign, which
        // produces refused pairs.
        if (unit(rng) > 0.1)
            r[col::ObservedUI] = unit(rng) < 0.05 ? -ui : ui;
        // Half the rows get a current index from 0 to 3 and a voltage near the U/I; 3 % of these
        // voltages are negative.
        if (unit(rng) < 0.5) {
            r[col::Current] = static_cast<double>(rng() % 4);
            r[col::Voltage] = (unit(rng) < 0.03 ? -1 : 1) * ui * (0.9 + 0.2 * unit(rng));
        }
        out.push_back(r);
    }
    return documentOf(std::move(out));
}

// Columns that are NaN in both rows count as equal, since == never holds for NaN.
void expectSameRows(const Document& a, const Document& b)
{
    ASSERT_EQ(a.measurements.size(), b.measurements.size());
    for (size_t i = 0; i < a.measurements.size(); ++i)
        for (int c = 0; c < col::Count; ++c)
            if (!(std::isnan(a.measurements[i][c]) && std::isnan(b.measurements[i][c]))) {
                ASSERT_EQ(a.measurements[i][c], b.measurements[i][c]) << "row " << i << " column " << c;
            }
}

} // namespace

// Which rows pair: each case as reciprocals and as repeats, U/I 10 and 12.1.
TEST(Averaging, PairsByNormalisedElectrodePairs)
{
    // A row whose receiver pair is its source pair is its own reciprocal.
    Document self = documentOf({withUI(row(3, 4, 4, 3), 10)});
    // A single row (3,4,4,3) pairs with itself. The mean of 10 and 10 leaves 10, with a difference
    // of 0.
    const AveragingResult own = AverageReciprocals(self, Language::English);
    EXPECT_EQ(own.pairs, 1);
    EXPECT_EQ(own.meanDifference, 0.0);
    EXPECT_NEAR(self.measurements[0][col::ObservedUI], 10.0, 1e-12);

    struct Case {
        Quad first, second;
        bool reciprocal, repeat;
    };
    // Reciprocals exchange the source and receiver pairs; repeats match after normalising each
    // pair. An absent -1 matches only -1, and crossing electrodes between pairs matches nothing.
    const Case cases[] = {
        {{3, 4, 7, 8}, {8, 7, 4, 3}, true, false},   {{3, 4, 7, 8}, {7, 8, 3, 4}, true, false},
        {{4, 3, 8, 7}, {3, 4, 7, 8}, false, true},   {{8, 7, 4, 3}, {7, 8, 3, 4}, false, true},
        {{-1, 5, 6, 7}, {6, 7, -1, 5}, true, false}, {{-1, 5, 6, 7}, {5, -1, 7, 6}, false, true},
        {{-1, 5, 6, 7}, {0, 5, 6, 7}, false, false}, // absent matches only absent
        {{-1, 5, 6, 7}, {6, 7, 0, 5}, false, false}, {{3, 4, 7, 8}, {3, 4, 7, 9}, false, false},
        {{3, 4, 7, 8}, {3, 7, 4, 8}, false, false},
    };
    for (const Case& c : cases) {
        const auto rows = [&c] {
            return std::vector<MeasurementRow>{withUI(row(c.first[0], c.first[1], c.first[2], c.first[3]), 10),
                                               withUI(row(c.second[0], c.second[1], c.second[2], c.second[3]), 12.1)};
        };
        const std::string name = ::testing::PrintToString(c.first) + " " + ::testing::PrintToString(c.second);

        Document recip = documentOf(rows());
        const AveragingResult r = AverageReciprocals(recip, Language::English);
        EXPECT_EQ(r.pairs, c.reciprocal ? 1 : 0) << name;
        ASSERT_EQ(recip.measurements.size(), 2u);
        // The second row shows whether averaging happened: 11 = sqrt(10 · 12.1), otherwise it
        // keeps 12.1.
        EXPECT_NEAR(recip.measurements[1][col::ObservedUI], c.reciprocal ? 11.0 : 12.1, 1e-12) << name;

        Document rep = documentOf(rows());
        const AveragingResult p = AverageRepeats(rep, Language::English);
        EXPECT_EQ(p.pairs, c.repeat ? 1 : 0) << name;
        EXPECT_EQ(p.removedRows, c.repeat ? 1 : 0) << name;
        ASSERT_EQ(rep.measurements.size(), c.repeat ? 1u : 2u) << name;
        // A repeat keeps the first row with the mean and drops the second; otherwise the first row
        // keeps 10.
        EXPECT_NEAR(rep.measurements[0][col::ObservedUI], c.repeat ? 11.0 : 10.0, 1e-12) << name;
    }
}

TEST(Averaging, MeanDifferenceMessageInBothLanguages)
{
    // 10 and 12.1: both 11, the error 100 x 2.1 / 12.1 shown with one decimal.
    Document doc = documentOf({withUI(row(0, 1, 2, 3), 10), withUI(row(2, 3, 0, 1), 12.1)});
    AveragingResult r = AverageReciprocals(doc, Language::English);
    EXPECT_TRUE(r.ran);
    EXPECT_NEAR(r.meanDifference, 100 * 2.1 / 12.1, 1e-9);
    EXPECT_EQ(r.message, "Average error,% 17.4");
    for (const MeasurementRow& m : doc.measurements) {
        EXPECT_NEAR(m[col::ObservedUI], 11.0, 1e-12);
        EXPECT_NEAR(m[col::AppRes], 11.0 * m[col::K], 1e-9); // placed again
    }

    // Two pairs 10 % and 30 % apart report 20.
    doc = documentOf({withUI(row(0, 1, 2, 3), 9), withUI(row(4, 5, 6, 7), 7), withUI(row(3, 2, 1, 0), 10),
                      withUI(row(6, 7, 4, 5), 10)});
    r = AverageReciprocals(doc, Language::Russian);
    EXPECT_EQ(r.pairs, 2);
    EXPECT_NEAR(r.meanDifference, 20.0, 1e-12);
    EXPECT_EQ(r.message, "Средняя ошибка,% 20");
    EXPECT_EQ(doc.measurements.size(), 4u);
}

TEST(Averaging, RepeatsRemoveTheLaterRowAndChainThreeMeasurements)
{
    // One repeated pair among 10 rows: 9 remain, the earlier row in its place.
    const std::array<std::pair<int, int>, 10> mn{
        {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {3, 4}, {3, 5}, {3, 6}}};
    std::vector<MeasurementRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(withUI(row(0, 1, mn[static_cast<size_t>(i)].first, mn[static_cast<size_t>(i)].second), 5 + i));
    // (1,0,4,2) normalises to (0,1,2,4), which is row 1 with U/I 6, so row 1 becomes sqrt(6 · 20)
    // and row 6 is dropped.
    rows[6] = withUI(row(1, 0, 4, 2), 20); // repeat of row 1 (0, 1, 2, 4), U/I 6
    Document doc = documentOf(rows);
    AveragingResult r = AverageRepeats(doc, Language::English);
    EXPECT_EQ(r.pairs, 1);
    EXPECT_EQ(r.removedRows, 1);
    ASSERT_EQ(doc.measurements.size(), 9u);
    EXPECT_EQ(doc.measurements[1].electrode(col::N), 4);
    EXPECT_NEAR(doc.measurements[1][col::ObservedUI], std::sqrt(6.0 * 20.0), 1e-12);
    // Former row 7 had U/I 5 + 7 = 12.
    EXPECT_EQ(doc.measurements[6][col::ObservedUI], 12.0); // former row 7 moved up

    // p < q < r: p takes g(p, q); q, marked, is still averaged with r; only p remains.
    doc = documentOf({withUI(row(0, 1, 2, 3), 10), withUI(row(5, 6, 7, 8), 1), withUI(row(1, 0, 3, 2), 12.1),
                      withUI(row(0, 1, 2, 3), 20)});
    r = AverageRepeats(doc, Language::English);
    EXPECT_EQ(r.pairs, 2);
    EXPECT_EQ(r.removedRows, 2);
    ASSERT_EQ(doc.measurements.size(), 2u);
    EXPECT_NEAR(doc.measurements[0][col::ObservedUI], 11.0, 1e-12);
    EXPECT_NEAR(r.meanDifference, 100 * (2.1 / 12.1 + 9.0 / 20.0) / 2, 1e-9);
}

TEST(Averaging, NoPairsEmptyProtocolAndRowsWithoutUI)
{
    // Rows without U/I never pair, neither first nor second.
    const std::vector<MeasurementRow> rows = {row(0, 1, 2, 3), withUI(row(2, 3, 0, 1), 5), withUI(row(0, 1, 3, 4), 5),
                                              row(1, 0, 4, 3)};
    for (Language lang : {Language::Russian, Language::English}) {
        Document doc = documentOf(rows);
        const Document before = doc;
        AveragingResult r = AverageReciprocals(doc, lang);
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.pairs, 0);
        // The no-pairs message is the same text for both languages.
        EXPECT_EQ(r.message, "Нет взаимных измерений");
        expectSameRows(doc, before);
        r = AverageRepeats(doc, lang);
        EXPECT_EQ(r.message, "Нет повторных измерений");
        expectSameRows(doc, before);
    }
    // With no rows, neither command runs and no message is set.
    Document empty = lineDocument(4);
    for (const AveragingResult& r :
         {AverageReciprocals(empty, Language::English), AverageRepeats(empty, Language::English)}) {
        EXPECT_FALSE(r.ran);
        EXPECT_TRUE(r.message.empty());
    }
}

TEST(Averaging, VoltagesAveragedWhenBothRowsHaveOne)
{
    // 0.001 A (index 1): voltages 10 and 12.1 mV give U/I 10 and 12.1 ohm.
    auto measured = [](MeasurementRow r, double mV) {
        r[col::Current] = 1;
        r[col::Voltage] = mV;
        return r;
    };
    // Both rows carry a current and a voltage, so the voltages are averaged along with U/I.
    Document doc = documentOf({measured(row(0, 1, 2, 3), 10), measured(row(2, 3, 0, 1), 12.1)});
    AverageReciprocals(doc, Language::English);
    for (const MeasurementRow& m : doc.measurements) {
        EXPECT_NEAR(m[col::Voltage], 11.0, 1e-12);
        EXPECT_NEAR(m[col::ObservedUI], 11.0, 1e-12);
        EXPECT_NEAR(m[col::AppRes], 11.0 * m[col::K], 1e-9);
    }

    // Only the first row has a voltage: it follows the U/I mean, which placing
    // the row again from voltage and current would otherwise undo.
    doc = documentOf({measured(row(0, 1, 2, 3), 10), withUI(row(0, 1, 2, 3), 12.1)});
    const AveragingResult r = AverageRepeats(doc, Language::English);
    EXPECT_EQ(r.pairs, 1);
    ASSERT_EQ(doc.measurements.size(), 1u);
    EXPECT_NEAR(doc.measurements[0][col::Voltage], 11.0, 1e-12);
    EXPECT_NEAR(doc.measurements[0][col::ObservedUI], 11.0, 1e-12);
}

// A pair whose U/I values or voltages include a zero or differ in sign has no
// geometric mean: it stays as it is and the message says how many were skipped.
// Negative values of one sign average to a negative mean.
TEST(Averaging, PairsWithoutAMeanAreSkipped)
{
    // Voltages without a current: placement keeps the U/I as it is.
    MeasurementRow voltage = withUI(row(4, 5, 6, 7), 12);
    voltage[col::Voltage] = 3;
    MeasurementRow negativeVoltage = withUI(row(6, 7, 4, 5), 12);
    negativeVoltage[col::Voltage] = -3;
    // Skipped: -10 against 12 (opposite sign); 12 against the later 0 (a zero); and rows (4,5,6,7)
    // and (6,7,4,5), whose U/I values agree but whose voltages 3 and -3 differ in sign.
    Document doc = documentOf({withUI(row(0, 1, 2, 3), -10), withUI(row(2, 3, 0, 1), 12), withUI(row(0, 1, 2, 3), 0),
                               voltage, negativeVoltage});
    const Document before = doc;
    AveragingResult r = AverageReciprocals(doc, Language::English);
    EXPECT_EQ(r.pairs, 0);
    EXPECT_EQ(r.skipped, 3);
    EXPECT_EQ(r.message, "Нет взаимных измерений\nPairs skipped for a zero or values of opposite sign: 3");
    expectSameRows(doc, before);

    // -10 against 12 is refused. 12 and 14 give sqrt(168), and -10 and -12.1 give -11. The
    // reported error is (2/14 + 2.1/12.1) / 2 → 15.8 %.
    doc = documentOf({withUI(row(0, 1, 2, 3), -10), withUI(row(0, 1, 2, 3), 12), withUI(row(0, 1, 2, 3), 14),
                      withUI(row(4, 5, 6, 7), -10), withUI(row(5, 4, 7, 6), -12.1)});
    r = AverageRepeats(doc, Language::Russian);
    EXPECT_EQ(r.pairs, 2); // rows 2 and 3, rows 4 and 5
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.message, "Средняя ошибка,% 15.8\nПропущено пар с нулём или значениями разного знака: 1");
    ASSERT_EQ(doc.measurements.size(), 3u);
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], -10.0);
    EXPECT_NEAR(doc.measurements[1][col::ObservedUI], std::sqrt(12.0 * 14.0), 1e-12);
    EXPECT_NEAR(doc.measurements[2][col::ObservedUI], -11.0, 1e-12);
}

// The indexed commands give exactly the rows and figures of the search over the
// later rows, with self-reciprocal rows, pole rows, chains and skipped pairs.
TEST(Averaging, SameAsSearchOverLaterRows)
{
    // Forty seeds with 30 to 420 rows. The mean difference is compared with exact equality, so the
    // indexed commands must also add the differences in the same order.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const Document start = randomDocument(rng, 20 + static_cast<int>(seed) * 10);

        Document fast = start, slow = start;
        const AveragingResult r = AverageReciprocals(fast, Language::English);
        const Literal l = literalReciprocals(slow);
        EXPECT_EQ(r.pairs, l.count) << seed;
        EXPECT_EQ(r.skipped, l.skipped) << seed;
        if (l.count > 0) {
            EXPECT_EQ(r.meanDifference, 100 * l.sum / l.count) << seed;
        }
        expectSameRows(fast, slow);
        // This guards that each random document actually contains pairs to average.
        EXPECT_GT(l.count, 0) << seed;

        fast = start, slow = start;
        int removed = 0;
        const AveragingResult p = AverageRepeats(fast, Language::English);
        const Literal m = literalRepeats(slow, removed);
        EXPECT_EQ(p.pairs, m.count) << seed;
        EXPECT_EQ(p.skipped, m.skipped) << seed;
        EXPECT_EQ(p.removedRows, removed) << seed;
        if (m.count > 0) {
            EXPECT_EQ(p.meanDifference, 100 * m.sum / m.count) << seed;
        }
        expectSameRows(fast, slow);
        EXPECT_GT(removed, 0) << seed;
    }
}

TEST(Averaging, RealFileWithReciprocals)
{
    const std::filesystem::path path = std::filesystem::path(TESK_REALDATA_DIR) / "bert" / "gimli_reciprocal.ohm";
    // The real file is optional; without it the test is skipped.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    const Document start = openDocument(path.string());
    ASSERT_EQ(start.measurements.size(), 16476u);

    Document doc = start, literal = start;
    const AveragingResult r = AverageReciprocals(doc, Language::English);
    const Literal l = literalReciprocals(literal);
    EXPECT_EQ(doc.measurements.size(), start.measurements.size());
    // About 6 500 rows find a reciprocal, most of them read with negative U/I.
    EXPECT_GT(r.pairs, 6000);
    EXPECT_LT(r.skipped, 100);
    EXPECT_LE(r.pairs + r.skipped, static_cast<int>(start.measurements.size() / 2));
    EXPECT_EQ(r.pairs, l.count);
    EXPECT_EQ(r.skipped, l.skipped);
    EXPECT_GT(r.meanDifference, 0.0);
    EXPECT_LT(r.meanDifference, 100.0);
    expectSameRows(doc, literal);
    for (const MeasurementRow& m : doc.measurements)
        for (int c : {col::Voltage, col::AppRes, col::ObservedUI})
            ASSERT_FALSE(std::isnan(m[c])) << c;

    doc = start;
    const AveragingResult p = AverageRepeats(doc, Language::English);
    EXPECT_EQ(doc.measurements.size() + static_cast<size_t>(p.removedRows), start.measurements.size());
    // Each successful repeat average marks exactly one later row, and a row is marked at most
    // once, so removed rows equal pairs.
    EXPECT_EQ(p.removedRows, p.pairs);
    for (const MeasurementRow& m : doc.measurements)
        ASSERT_FALSE(std::isnan(m[col::ObservedUI]));
}

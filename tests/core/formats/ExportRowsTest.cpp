// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ExportRows.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Builds a fixture row and stores a family code in it; the codes may be fractional so that the
// rounding is tested.
MeasurementRow familyRow(int A, int B, int M, int N, double family)
{
    MeasurementRow r = row(A, B, M, N);
    r[col::Family] = family;
    return r;
}

// The second-position rule as stated: row i is taken when no row j, shifted by s
// with its absent electrodes kept absent, lands on it.
std::vector<size_t> secondPositionReference(const Document& doc)
{
    std::vector<size_t> taken;
    const auto& rows = doc.measurements;
    for (size_t i = 0; i < rows.size(); ++i) {
        bool reproduced = false;
        for (size_t j = 0; j < rows.size() && !reproduced; ++j) {
            bool all = true;
            for (int c : {col::A, col::B, col::M, col::N}) {
                // An absent electrode (-1) stays -1 and every other one moves by cableShift; all
                // four must then match exactly for row j to reproduce row i.
                const double shifted = rows[j][c] == -1 ? -1 : rows[j][c] + doc.cableShift;
                all = all && shifted == rows[i][c];
            }
            reproduced = all;
        }
        // Indices are collected in increasing order, so the output compared against them must keep
        // protocol order.
        if (!reproduced)
            taken.push_back(i);
    }
    return taken;
}

// Collects each export row's A, B, M and N so that whole lists compare in one check.
std::vector<std::array<int, 4>> electrodesOf(const std::vector<ExportRow>& rows)
{
    std::vector<std::array<int, 4>> out;
    for (const ExportRow& r : rows)
        out.push_back({r.A, r.B, r.M, r.N});
    return out;
}

} // namespace

TEST(BuildExportRows, CentreAndSpacingFollowTheRoundedFamilyCode)
{
    struct Case {
        int A, B, M, N;
        double family, centre, spacing;
    };
    const Case cases[] = {
        {-1, 2, 4, 5, 1, 4.5, 2.5},      // AMN: receiver midpoint, distance from the present source
        {-1, 9, 4, 5, 2, 4.5, 4.5},      // MNA
        {-1, 2, 4, 5, 0, 4.5, 2.5},      // other
        {0, 1, 5, 6, 3, 3.0, 5.0},       // ABMN
        {5, 6, 0, 1, 4.4, 3.0, 5.0},     // MNAB, code rounded
        {0, 9, 3, 6, 4.6, 4.5, 4.5},     // rounds to Wenner: half the spread (MNAB would give 0)
        {-1, 2, -1, 6, 8, 4.0, 2.0},     // AM: present source and receiver
        {-1, 8, -1, 2, 7.6, 5.0, 3.0},   // rounds to AM (code 7 would give 2 and 4.5)
        {-1, 8, -1, 2, 9, 5.0, 3.0},     // MA
        {0, 9, 4, 5, 6, 4.5, 4.5},       // gradient
        {0, 2, 5, 7, NoValue, 3.5, 3.5}, // no code: the general rule
    };
    Document doc = lineDocument(10);
    for (const Case& c : cases)
        doc.measurements.push_back(familyRow(c.A, c.B, c.M, c.N, c.family));
    // Row 3 is marked selected and row 4 explicitly not, while the other rows keep what row()
    // gives them; only row 3 may report selected.
    doc.measurements[3][col::Selected] = 1;
    doc.measurements[4][col::Selected] = 0;
    // With true, every row comes back in the document's order whatever its selection, as the size
    // and per-index checks require.
    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(electrodesOf({rows[i]})[0], (std::array{c.A, c.B, c.M, c.N})) << i;
        EXPECT_DOUBLE_EQ(rows[i].centre, c.centre) << i;
        EXPECT_DOUBLE_EQ(rows[i].spacing, c.spacing) << i;
        EXPECT_EQ(rows[i].selected, i == 3) << i;
    }
}

TEST(BuildExportRows, SecondPositionTakesTheRowsNoShiftedRowReproduces)
{
    Document doc = lineDocument(12);
    // Dipole-dipole a = 1, n = 1 ... 3 from every start, and pole-dipole rows.
    for (int n = 1; n <= 3; ++n)
        for (int a = 0; a + 3 + n <= 11; ++a)
            doc.measurements.push_back(row(a, a + 1, a + 1 + n, a + 2 + n));
    doc.measurements.push_back(row(-1, 3, 5, 6));
    doc.measurements.push_back(row(-1, 4, 6, 7)); // the row above shifted by 1
    doc.measurements.push_back(row(-1, -1, 0, 1));
    doc.measurements.push_back(row(-1, 0, 1, 2)); // B = s - 1: less s gives -1, which is no shifted electrode

    doc.cableShift = 0;
    EXPECT_TRUE(BuildExportRows(doc, col::A, false).empty()) << "one cable position";

    doc.cableShift = 1;
    // With shift 1, every dipole-dipole row with a ≥ 1 is the a − 1 row shifted, so only a = 0 of
    // each level is left. (-1, 4, 6, 7) is reproduced by (-1, 3, 5, 6), and no row reproduces (-1,
    // -1, 0, 1).
    std::vector<std::array<int, 4>> second = electrodesOf(BuildExportRows(doc, col::A, false));
    const std::vector<std::array<int, 4>> expected{{0, 1, 2, 3},  {0, 1, 3, 4},   {0, 1, 4, 5},
                                                   {-1, 3, 5, 6}, {-1, -1, 0, 1}, {-1, 0, 1, 2}};
    EXPECT_EQ(second, expected) << "the first row of each dipole-dipole level, in protocol order";

    doc.cableShift = 12;
    // With shift 12, every shifted electrode index is at least 12, and no row on this 12-electrode
    // line holds such an index, so nothing is reproduced.
    EXPECT_EQ(BuildExportRows(doc, col::A, false).size(), doc.measurements.size()) << "shift beyond the cable";
}

// Compares BuildExportRows with the reference rule on 200 random protocols: 4 to 12 electrodes,
// shifts of 1 to 4, and 0 to 40 rows whose electrodes may be absent or repeated. The fixed seed 5
// makes every run draw the same protocols.
TEST(BuildExportRows, SecondPositionAgreesWithTheRuleOnRandomProtocols)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 200; ++trial) {
        const int electrodes = 4 + trial % 9;
        Document doc = lineDocument(electrodes);
        doc.cableShift = 1 + trial % 4;
        std::uniform_int_distribution<int> electrode(-1, electrodes - 1), count(0, 40);
        for (int k = count(rng); k > 0; --k)
            doc.measurements.push_back(row(electrode(rng), electrode(rng), electrode(rng), electrode(rng)));
        const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, false);
        const std::vector<size_t> reference = secondPositionReference(doc);
        ASSERT_EQ(rows.size(), reference.size()) << "trial " << trial;
        for (size_t k = 0; k < rows.size(); ++k) {
            // The k-th exported row must be the row the reference takes k-th.
            const MeasurementRow& want = doc.measurements[reference[k]];
            EXPECT_EQ(electrodesOf({rows[k]})[0], (std::array{want.electrode(col::A), want.electrode(col::B),
                                                              want.electrode(col::M), want.electrode(col::N)}))
                << "trial " << trial << " row " << k;
        }
    }
}

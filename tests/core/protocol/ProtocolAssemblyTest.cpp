// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolAssembly.h"

#include "core/app/Workbench.h"
#include "core/protocol/ArrayFamily.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace
{

// Sets electrodeCount explicitly to the cable length, so tests that shrink the profile can lower
// it again.
Workbench bench(int electrodes)
{
    Workbench wb;
    wb.document = lineDocument(electrodes, 5.0);
    wb.document.electrodeCount = electrodes;
    return wb;
}

ArrayGenerator generatorOf(int type) // no levels yet: AddArrays builds the default ones
{
    ArrayGenerator g;
    // Selects array type `type` with second argument 0 and no levels, leaving AddArrays to build
    // the default levels.
    g.restoreSelection(type, 0);
    return g;
}

Quadruple quad(double A, double B, double M, double N)
{
    // The two trailing fields are zero because none of these tests reads them.
    return Quadruple{A, B, M, N, 0, 0};
}

} // namespace

TEST(AddArrays, PoleDipoleRowsEndWithTheAbsentCurrentElectrodeFirst)
{
    Workbench wb = bench(12);
    // Generated pairs put the present electrode first ...
    const std::vector<MeasurementRow> raw = rowsFromQuadruples(wb.document, {quad(-1, 3, 5, 4), quad(8, -1, 1, 2)});
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ((std::array{raw[0][col::A], raw[0][col::B], raw[0][col::M], raw[0][col::N]}),
              (std::array{3.0, -1.0, 4.0, 5.0}));
    EXPECT_EQ(raw[1][col::A], 8.0);
    EXPECT_EQ(raw[1][col::B], -1.0);

    // ... and the sort of AddArrays turns every pole row into A = -1.
    ArrayGenerator g = generatorOf(static_cast<int>(ArrayType::PoleDipole));
    // The last argument false appends rather than replaces. Every generated quadruple must be
    // added, and after the sort each row must be a placed, selected pole row with A = -1, a real B
    // and M < N.
    AddArraysResult added = AddArrays(wb.document, wb.settings, g, false);
    ASSERT_FALSE(added.message);
    ASSERT_GT(added.added, 0);
    EXPECT_EQ(added.added, g.generatedCount());
    for (const MeasurementRow& r : wb.document.measurements) {
        EXPECT_EQ(r[col::A], -1.0);
        EXPECT_GE(r[col::B], 0.0);
        EXPECT_LT(r[col::M], r[col::N]);
        EXPECT_EQ(r[col::Selected], 1.0);
        EXPECT_EQ(r[col::Current], wb.document.defaultCurrentIndex);
        EXPECT_TRUE(hasValue(r[col::K])); // placed
        EXPECT_TRUE(r[col::Family] == static_cast<int>(ArrayFamily::AMN) ||
                    r[col::Family] == static_cast<int>(ArrayFamily::MNA));
    }
    // AddArrays must flag the display for a redraw.
    EXPECT_TRUE(wb.display.dirty);
}

TEST(AddArrays, MapsPositionsOntoTheSortedProfileAndAppendsOrReplaces)
{
    Workbench wb = bench(16);
    Document& doc = wb.document;
    // A profile over electrodes 2 ... 13, listed out of order.
    doc.profiles[0].electrodes = {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    doc.electrodeCount = 12;
    // This row lies on electrodes 14 and 15, outside the profile. It must survive an append
    // unchanged, apart from getting its family assigned.
    doc.measurements = {row(0, 1, 14, 15)};
    ArrayGenerator g = generatorOf(static_cast<int>(ArrayType::DipoleDipole));
    AddArraysResult added = AddArrays(wb.document, wb.settings, g, false);
    ASSERT_FALSE(added.message);
    // AddArrays sorts the profile's electrode list in place before mapping positions onto it.
    EXPECT_TRUE(std::is_sorted(doc.profiles[0].electrodes.begin(), doc.profiles[0].electrodes.end()));
    ASSERT_EQ(doc.measurements.size(), 1u + static_cast<size_t>(added.added));
    EXPECT_EQ(doc.measurements[0][col::M], 14.0); // the existing row stays first and untouched
    EXPECT_EQ(doc.measurements[0][col::Family], static_cast<int>(ArrayFamily::ABMN)); // but gets its family
    for (size_t i = 1; i < doc.measurements.size(); ++i)
        for (int c : {col::A, col::B, col::M, col::N}) {
            EXPECT_GE(doc.measurements[i][c], 2.0);
            EXPECT_LE(doc.measurements[i][c], 13.0);
        }
    // The first generated quadruple (0 1 2 3 on the ideal cable) lands on electrodes 2 ... 5.
    EXPECT_EQ((std::array{doc.measurements[1][col::A], doc.measurements[1][col::B], doc.measurements[1][col::M],
                          doc.measurements[1][col::N]}),
              (std::array{2.0, 3.0, 4.0, 5.0}));

    // true replaces: the old row on 14/15 is gone and only the generated rows remain.
    AddArraysResult replaced = AddArrays(wb.document, wb.settings, g, true);
    EXPECT_EQ(doc.measurements.size(), static_cast<size_t>(replaced.added));

    // Sorting the whole protocol moves the older row (A = 0) ahead of the new ones.
    doc.measurements.push_back(row(1, 0, 15, 14));
    SortDatum(wb.document);
    EXPECT_EQ((std::array{doc.measurements[0][col::A], doc.measurements[0][col::B], doc.measurements[0][col::M],
                          doc.measurements[0][col::N]}),
              (std::array{0.0, 1.0, 14.0, 15.0}));
}

TEST(AddArrays, QuadruplesBeyondTheProfileAreSkippedAndMissingCableOrProfileStops)
{
    Workbench wb = bench(12);
    int skipped = 0;
    std::vector<MeasurementRow> rows =
        rowsFromQuadruples(wb.document, {quad(0, 1, 2, 3), quad(9, 10, 11, 12)}, &skipped);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(skipped, 1);

    ArrayGenerator g = generatorOf(0);
    Workbench noProfile = bench(12);
    noProfile.document.profiles.clear();
    // A cable set without any profile stops AddArrays with CreateProfile and adds nothing.
    EXPECT_EQ(AddArrays(noProfile.document, noProfile.settings, g, true).message, MsgId::CreateProfile);
    Workbench empty;
    // A default Workbench has no cable set, and both AddArrays and InsertRecord report
    // FirstCreateCableSet.
    EXPECT_EQ(AddArrays(empty.document, empty.settings, g, true).message, MsgId::FirstCreateCableSet);
    EXPECT_EQ(InsertRecord(empty.document, std::nullopt).message, MsgId::FirstCreateCableSet);
}

TEST(InsertRecord, FirstRowOnElectrodeZeroThenCopiesOfTheCurrentRow)
{
    Workbench wb = bench(8);
    Document& doc = wb.document;
    // With no current row in an empty protocol, the new row sits on electrode 0 for all four
    // positions. It is left unplaced (K is NoValue), selected, and on profile 0.
    InsertRecordResult first = InsertRecord(wb.document, std::nullopt);
    ASSERT_FALSE(first.message);
    ASSERT_EQ(doc.measurements.size(), 1u);
    const MeasurementRow& r = doc.measurements[0];
    EXPECT_EQ((std::array{r[col::A], r[col::B], r[col::M], r[col::N]}), (std::array{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(r[col::K], NoValue);
    EXPECT_EQ(r[col::Selected], 1.0);
    EXPECT_EQ(r[col::Profile], 0.0);

    doc.measurements = {row(0, 1, 2, 3), row(4, 5, 6, 7)};
    // Passing the current row 0 inserts a copy of it directly after it, at index 1, and places it.
    // The former row 1 moves to index 2.
    InsertRecordResult second = InsertRecord(wb.document, 0); // current line shows row 0
    EXPECT_EQ(second.row, 1);
    ASSERT_EQ(doc.measurements.size(), 3u);
    EXPECT_EQ(doc.measurements[1][col::M], 2.0);
    EXPECT_EQ(doc.measurements[2][col::M], 6.0);
    EXPECT_TRUE(hasValue(doc.measurements[1][col::K]));

    // A single row with an observed U/I value makes the protocol count as measured. InsertRecord
    // then refuses with CloseProject and the row count stays 3.
    doc.measurements[0][col::ObservedUI] = 1.0; // measured data refuse the command
    EXPECT_EQ(InsertRecord(wb.document, 0).message, MsgId::CloseProject);
    EXPECT_EQ(doc.measurements.size(), 3u);
}

TEST(AddReciprocals, DoublesADipoleDipoleProtocolOnceAndSkipsPoleRows)
{
    Workbench wb = bench(12);
    Document& doc = wb.document;
    // Three dipole-dipole rows and one pole row (A = -1). Only the first three get reciprocals.
    doc.measurements = {row(0, 1, 2, 3), row(0, 1, 3, 4), row(1, 2, 4, 5), row(-1, 6, 2, 3)};
    doc.measurements[0][col::K] = 42; // copied as it stands
    EXPECT_EQ(AddReciprocals(wb.document).added, 3);
    ASSERT_EQ(doc.measurements.size(), 7u);
    const MeasurementRow& copy = doc.measurements[4];
    // The first reciprocal is appended after all originals at index 4. It swaps the current and
    // potential pairs, turning 0 1 2 3 into 2 3 0 1, and keeps K = 42 instead of recomputing it.
    EXPECT_EQ((std::array{copy[col::A], copy[col::B], copy[col::M], copy[col::N]}), (std::array{2.0, 3.0, 0.0, 1.0}));
    EXPECT_EQ(copy[col::K], 42.0);
    // Every row now has its reciprocal, so a second call adds nothing.
    EXPECT_EQ(AddReciprocals(wb.document).added, 0);
    EXPECT_EQ(doc.measurements.size(), 7u);

    // A reciprocal stored with its pairs reversed is recognised too.
    doc.measurements = {row(0, 1, 2, 3), row(3, 2, 1, 0)};
    EXPECT_EQ(AddReciprocals(wb.document).added, 0);
    doc.measurements[0][col::ObservedUI] = 5;
    EXPECT_EQ(AddReciprocals(wb.document).message, MsgId::CloseProject);
}

TEST(AssignRepeats, SelectsRowsFailingTheCriteriaAndRowsWithoutResistivity)
{
    Workbench wb = bench(8);
    Document& doc = wb.document;
    doc.measurements = {row(0, 1, 2, 3), row(0, 1, 3, 4), row(0, 1, 4, 5)};
    // Row 0 is within the default bounds. Row 1 fails on voltage 5000, above the upper bound shown
    // in ErrorCriteriaTest. Row 2 keeps no resistivity at all.
    doc.measurements[0][col::Voltage] = 10;
    doc.measurements[0][col::AppRes] = 100;
    doc.measurements[1][col::Voltage] = 5000;
    doc.measurements[1][col::AppRes] = 100;
    for (MeasurementRow& r : doc.measurements)
        r[col::Selected] = 0;
    // The return value counts the rows selected for repeating. Rejected is set only for a row that
    // fails a criterion, not for one that merely lacks resistivity.
    EXPECT_EQ(AssignRepeats(wb.document, wb.errorCriteria()), 2);
    EXPECT_EQ(doc.measurements[0][col::Selected], 0.0);
    EXPECT_EQ(doc.measurements[1][col::Selected], 1.0);
    EXPECT_EQ(doc.measurements[1][col::Rejected], 1.0);
    EXPECT_EQ(doc.measurements[2][col::Selected], 1.0); // no resistivity
    EXPECT_EQ(doc.measurements[2][col::Rejected], 0.0);
}

TEST(CombinePoleDipoles, MirroredPairsMergeAndTheRestIsDropped)
{
    for (CombineMode mode : {CombineMode::Sum, CombineMode::Difference}) {
        Workbench wb = bench(24);
        Document& doc = wb.document;
        // A pole row has A = -1 and the source in B, with the given U/I and weight.
        auto pole = [](int a, int m, int n, double ui, double w) {
            MeasurementRow r = row(-1, a, m, n);
            r[col::ObservedUI] = ui;
            r[col::Weight] = w;
            return r;
        };
        // Row 0 (source 3) and row 1 (source 18, potential pair mirrored as 11 10) form the only
        // pair. Row 2 (source 5) has no partner, row 3 repeats row 0, and the dipole-dipole row is
        // left as it is.
        doc.measurements = {pole(3, 10, 11, 2.0, 1.0), pole(18, 11, 10, 0.5, 0.6), pole(5, 10, 11, 1.0, 1.0),
                            pole(3, 10, 11, 2.0, 1.0), row(0, 1, 2, 3)};
        EXPECT_EQ(CombinePoleDipoles(wb.document, mode), 1);
        ASSERT_EQ(doc.measurements.size(), 2u); // the unpaired and the repeated pole rows are gone
        const MeasurementRow& r = doc.measurements[0];
        EXPECT_EQ((std::array{r[col::A], r[col::B], r[col::M], r[col::N]}), (std::array{3.0, 18.0, 10.0, 11.0}));
        const bool sum = mode == CombineMode::Sum;
        // Sum gives 2.0 + 0.5 = 2.5 and Difference gives 2.0 − 0.5 = 1.5. The weight comes out as
        // 0.8, the mean of 1.0 and 0.6, for Sum, and as 0.6, the smaller one, for Difference.
        EXPECT_DOUBLE_EQ(r[col::ObservedUI], sum ? 2.5 : 1.5);
        EXPECT_DOUBLE_EQ(r[col::Weight], sum ? 0.8 : 0.6);
        EXPECT_TRUE(hasValue(r[col::K]));
        // The merged row is placed again and its apparent resistivity is recomputed as |U/I × K|.
        EXPECT_DOUBLE_EQ(r[col::AppRes], std::fabs(r[col::ObservedUI] * r[col::K]));
        EXPECT_EQ(r[col::Family], ClassifyArrayFamily(doc, r));
        EXPECT_EQ(doc.measurements[1][col::M], 2.0);
    }
}

TEST(CombinePoleDipoles, DifferenceSubtractsTheLaterRow)
{
    Workbench wb = bench(24);
    Document& doc = wb.document;
    // Here source 18 comes first, yet the merged row still has A = 3. Its U/I is the earlier row
    // minus the later one: 0.5 − 2.0 = −1.5.
    doc.measurements = {row(-1, 18, 10, 11), row(-1, 3, 10, 11)};
    doc.measurements[0][col::ObservedUI] = 0.5;
    doc.measurements[1][col::ObservedUI] = 2.0;
    doc.measurements[0][col::Voltage] = 4.0; // the partner has no voltage: the difference has none either
    EXPECT_EQ(CombinePoleDipoles(wb.document, CombineMode::Difference), 1);
    ASSERT_EQ(doc.measurements.size(), 1u);
    EXPECT_EQ(doc.measurements[0][col::A], 3.0);
    EXPECT_DOUBLE_EQ(doc.measurements[0][col::ObservedUI], -1.5);
    EXPECT_EQ(doc.measurements[0][col::Voltage], NoValue);
}

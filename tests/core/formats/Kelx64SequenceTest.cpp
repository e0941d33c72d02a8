// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Kelx64Sequence.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

// The coordinate block lists only electrodes with ext unset, numbered 1 upward in cable order,
// while each row line writes a running number and then the ind of its electrodes, with 0 for an
// absent A.
TEST(Kelx64Sequence, CoordinatesOfCableElectrodesThenEveryRowWithZeroForAnAbsentA)
{
    Document doc = lineDocument(5, 2.5);
    doc.cableSet[0].ext = 1; // a non-cable source: no coordinate line, but rows may use it
    doc.cableSet[0].ind = -1;
    // 1.234 prints as 1.23 under two decimals.
    doc.cableSet[1].y = 1.234;
    doc.cableSet[1].z = 0.005; // two decimals, rounded as "%.2f" rounds
    doc.cableSet[2].x = -0.5;
    // This ind shows in row lines only: the coordinate line of electrode 3 is still numbered 3.
    doc.cableSet[3].ind = 30;
    // Traced: row(0, 1, 3, 4) is written "2 -1 2 30 5", the running number 2 followed by the ind
    // of electrodes 0, 1, 3 and 4.
    doc.measurements = {row(-1, 1, 2, 3), row(0, 1, 3, 4), row(1, 2, 3, 4)};
    doc.measurements[1][col::Selected] = 0; // written whatever the selection
    std::vector<std::string> warnings;
    const std::string expected = "# X Y Z\r\n"
                                 "1 2.50 1.23 0.01\r\n"
                                 "2 -0.50 0.00 0.00\r\n"
                                 "3 7.50 0.00 0.00\r\n"
                                 "4 10.00 0.00 0.00\r\n"
                                 "# A B M N\r\n"
                                 "1 0 2 3 30\r\n"
                                 "2 -1 2 30 5\r\n"
                                 "3 2 3 30 5\r\n";
    // Warnings go to the vector passed by pointer; a complete write here adds none.
    EXPECT_EQ(kelx64Sequence(doc, BuildExportRows(doc, col::A, true), &warnings), expected);
    EXPECT_TRUE(warnings.empty());
}

// Rows missing B, M or N are dropped under one summary warning, and the running number counts only
// the rows written.
TEST(Kelx64Sequence, RowsWithoutBMOrNAreLeftOutAndTheRunningNumberGoesOn)
{
    Document doc = lineDocument(6);
    // Rows 0, 2 and 3 lack B, M or N; row(-1, 1, 2, 3) and row(0, 1, 4, 5) remain and are numbered
    // 1 and 2.
    doc.measurements = {row(0, -1, 2, 3), row(-1, 1, 2, 3), row(-1, 1, -1, 3), row(0, 1, 2, -1), row(0, 1, 4, 5)};
    std::vector<std::string> warnings;
    const std::string text = kelx64Sequence(doc, BuildExportRows(doc, col::A, true), &warnings);
    EXPECT_EQ(text.substr(text.find("# A B M N\r\n")), "# A B M N\r\n1 0 2 3 4\r\n2 1 2 5 6\r\n");
    EXPECT_EQ(warnings,
              std::vector<std::string>{
                  "3 rows were left out: the KELx64 sequence has no code for an absent B, M or N electrode."});

    // The header offset taken from the first text still applies, since the coordinate block does
    // not depend on the rows; a null warnings pointer is accepted.
    doc.measurements.clear();
    EXPECT_EQ(kelx64Sequence(doc, BuildExportRows(doc, col::A, true), nullptr).substr(text.find("# A B M N")),
              "# A B M N\r\n")
        << "an empty protocol: the header lines only";
}

namespace {

// Every read goes through a context whose path ends in .swi.
ReadResult readSwi(const std::string& text)
{
    ReadContext context;
    context.path = "seq.swi";
    return readKelx64Sequence(text, context);
}

// x of the electrodes A, B, M, N of each row (NaN-free: absent is NoValue).
std::vector<std::array<double, 4>> rowPositions(const Document& doc)
{
    // The arrays are sorted so the comparison ignores the order rows come back in, while A, B, M
    // and N keep their places within each array.
    std::vector<std::array<double, 4>> out;
    for (const MeasurementRow& r : doc.measurements) {
        std::array<double, 4> p;
        int k = 0;
        for (int c : {col::A, col::B, col::M, col::N}) {
            const int e = r.electrode(c);
            p[static_cast<size_t>(k++)] = e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
        }
        out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// A planned protocol written by the writer reads back with the same electrodes and rows.
TEST(Kelx64SequenceRead, WrittenProtocolReadsBack)
{
    // Twelve electrodes 2.5 m apart and five rows whose A is always present.
    Document doc = lineDocument(12, 2.5);
    doc.measurements = {row(0, 3, 1, 2), row(1, 4, 2, 3), row(0, 9, 3, 6), row(2, 11, 5, 8), row(7, 10, 8, 9)};
    const std::string text = kelx64Sequence(doc, BuildExportRows(doc, col::A, true), nullptr);
    const Document back = readSwi(text).document;
    ASSERT_EQ(back.cableSet.size(), 12u);
    for (size_t e = 0; e < 12; ++e) {
        EXPECT_EQ(back.cableSet[e].x, doc.cableSet[e].x);
        EXPECT_EQ(back.cableSet[e].ind, doc.cableSet[e].ind);
        EXPECT_FALSE(back.cableSet[e].ext);
    }
    EXPECT_EQ(back.electrodeCount, 12);
    // The spacing comes back as text.
    EXPECT_EQ(back.spacing, "2.5");
    EXPECT_EQ(rowPositions(back), rowPositions(doc));
    ASSERT_EQ(back.profiles.size(), 1u);
    // Every row read back is selected, lies on profile 0 and carries a geometric factor.
    EXPECT_TRUE(std::all_of(back.measurements.begin(), back.measurements.end(), [](const MeasurementRow& r) {
        return r[col::Selected] == 1 && r[col::Profile] == 0 && hasValue(r[col::K]);
    }));

    // Pole-dipole: every A written as 0 reads back absent, B the current electrode.
    doc.measurements = {row(-1, 0, 1, 2), row(-1, 4, 6, 7)};
    const Document pole = readSwi(kelx64Sequence(doc, BuildExportRows(doc, col::A, true), nullptr)).document;
    EXPECT_EQ(pole.cableSet.size(), 12u) << "no electrode for the absent A";
    EXPECT_EQ(rowPositions(pole), rowPositions(doc));
}

TEST(Kelx64SequenceRead, SourcesOffTheCableBecomeNonCableElectrodes)
{
    const std::string electrodes = "# X Y Z\r\n1 0 0 0\r\n2 2 0 0\r\n3 4 0 0\r\n4 6 0 0\r\n# A B M N\r\n";
    // A = 9 lies beyond the four cable electrodes: at (9 - 1) x 2 = 16 m.
    const Document far = readSwi(electrodes + "1 9 1 2 3\r\n2 1 2 3 4\r\n").document;
    // Four cable electrodes plus one non-cable electrode for A = 9, which keeps 9 as its ind.
    ASSERT_EQ(far.cableSet.size(), 5u);
    EXPECT_EQ(far.cableSet[4].x, 16);
    EXPECT_TRUE(far.cableSet[4].ext);
    EXPECT_EQ(far.cableSet[4].ind, 9);
    // electrodeCount counts the cable electrodes only.
    EXPECT_EQ(far.electrodeCount, 4);

    // B = 0 where some A is not 0: an electrode at -spacing, sorted first, every row following it.
    const Document before = readSwi(electrodes + "1 2 0 3 4\r\n2 1 2 3 4\r\n").document;
    ASSERT_EQ(before.cableSet.size(), 5u);
    EXPECT_EQ(before.cableSet[0].x, -2);
    EXPECT_TRUE(before.cableSet[0].ext);
    EXPECT_EQ(before.cableSet[0].ind, 0);
    // The first row's current pair comes back in x order, -2 then 2, with M and N at 4 and 6.
    std::vector<std::array<double, 4>> expected = {{-2, 2, 4, 6}, {0, 2, 4, 6}};
    EXPECT_EQ(rowPositions(before), expected);
}

TEST(Kelx64SequenceRead, DamagedFilesAreErrorsWithTheirLine)
{
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    // Unlike a current electrode past the cable, which becomes a non-cable electrode, a potential
    // electrode past it is an error.
    const Case cases[] = {
        {"# X Y Z\n1 0 0 0\n2 1 0 0\n# A B M N\n1 1 2 1 3\n", 5, "potential electrode 3 is not one of the 2 cable electrodes"},
        {"# X Y Z\n1 0 0 0\n2 1 0 0\n# A B M N\n1 1 2.5 1 2\n", 5, "electrode number \"2.5\" is not a whole number"},
        {"# X Y Z\n1 0 0 0\n", 0, "no \"# A B M N\" line: not a KELx64 sequence"},
    };
    for (const Case& c : cases) {
        try {
            // A read that returns instead of throwing fails the case.
            readSwi(c.text);
            ADD_FAILURE() << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.reason(), c.reason) << c.text;
        }
    }
}

// identify accepts a text starting with the coordinate header and refuses one that starts with a
// title.
TEST(Kelx64SequenceRead, RegistryIdentifiesTheWrittenHeader)
{
    const Format* f = findFormat("kelx64");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->canRead());
    EXPECT_TRUE(f->identify("# X Y Z\r\n1 0 0 0\r\n"));
    EXPECT_FALSE(f->identify("title\r\n1.0\r\n11\r\n"));
    // chooseReader returns the registry's own Format object, so the addresses match.
    EXPECT_EQ(&chooseReader("p.swi", "# X Y Z\r\n1 0 0 0\r\n# A B M N\r\n"), f);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VyrSequence.h"

#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Electrode numbers unlike the indices, so a writer that prints indices fails.
Document numberedLine()
{
    // Eight electrodes numbered 101 to 108, so index 0 prints as 101.
    Document doc = lineDocument(8);
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        doc.cableSet[i].ind = 101 + static_cast<double>(i);
    return doc;
}

MeasurementRow selectedRow(int A, int B, int M, int N, double selected = 1)
{
    // selected defaults to 1; passing 0 or NoValue gives a row that the writer drops.
    MeasurementRow r = row(A, B, M, N);
    r[col::Selected] = selected;
    return r;
}

} // namespace

TEST(VyrSequence, LinesBySwitchingTypeWith255ForAnAbsentCurrentElectrode)
{
    Document doc = numberedLine();
    // Rows 2 and 5 are dropped, one for Selected 0 and one for NoValue. An absent current
    // electrode prints as 255, so row(-1, 0, 2, 3) gives 255 101 103 104.
    doc.measurements = {selectedRow(-1, 0, 2, 3), selectedRow(0, 1, 2, 3, 0), selectedRow(1, 2, 3, 4),
                        selectedRow(-1, -1, 4, 5), selectedRow(0, 1, 2, 3, NoValue)};
    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    std::vector<std::string> warnings;
    // Both VYR switching types write A B M N.
    for (SwitchingType t : {SwitchingType::VyrMN, SwitchingType::VyrABMN}) {
        doc.switchingType = t;
        warnings.clear();
        EXPECT_EQ(vyrOrbivaneSequence(doc, rows, &warnings),
                  "255 101 103 104 \r\n102 103 104 105 \r\n255 255 105 106 \r\n")
            << "unselected rows left out; switching type " << indexOf(t);
    }
    // KELx64 and Universal write only M and N, leaving out the current electrodes.
    for (SwitchingType t : {SwitchingType::Kelx64, SwitchingType::Universal}) {
        doc.switchingType = t;
        warnings.clear();
        EXPECT_EQ(vyrOrbivaneSequence(doc, rows, &warnings), "103 104 \r\n104 105 \r\n105 106 \r\n") << indexOf(t);
    }
    // warnings is cleared for each type, so this checks the last run only. Its single message
    // counts the two unselected rows.
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "2 rows were left out: the VYR-ORBIVANE sequence holds the selected rows only."});
}

TEST(VyrSequence, RowsWithoutBothPotentialElectrodesAreLeftOutAndCounted)
{
    Document doc = numberedLine();
    doc.switchingType = SwitchingType::VyrABMN;
    // Rows 1, 3 and 4 lack M or N, row 5 names electrode 30 beyond the eight, and row 6 is
    // unselected, leaving only row 2 to write. Row 6 also lacks M but is counted only as
    // unselected.
    doc.measurements = {selectedRow(-1, 0, -1, 3), selectedRow(0, 1, 2, 3),  selectedRow(-1, 1, -1, 4),
                        selectedRow(-1, 2, 3, -1), selectedRow(0, 1, 2, 30), selectedRow(-1, 1, -1, 5, 0)};
    std::vector<std::string> warnings;
    EXPECT_EQ(vyrOrbivaneSequence(doc, BuildExportRows(doc, col::A, true), &warnings), "101 102 103 104 \r\n");
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "3 rows were left out: the VYR-ORBIVANE sequence has no code for an absent M or N electrode.",
                  "1 row was left out: they refer to electrodes that are not in the cable set.",
                  "1 row was left out: the VYR-ORBIVANE sequence holds the selected rows only."}))
        << "an unselected row is counted apart";
}

// Each position of the column text reads as the 15-digit scientific form of
// number x spacing reads, for whole receiver numbers and any other number alike.
TEST(VyrSequence, ColumnTextPositionsReadAsTheirScientificForm)
{
    // The inputs include 1.5, 0, 254, 300, a negative and 1e3. This shows that only exactly 255
    // becomes * and every other number is multiplied by the spacing.
    const std::string text = "3 7 1 2\r\n1.5 300 254 0\r\n255 2 3 4\r\n1e3 -2 3 4\r\n";
    const double numbers[][4] = {{3, 7, 1, 2}, {1.5, 300, 254, 0}, {255, 2, 3, 4}, {1e3, -2, 3, 4}};
    // Spacings from 7e-5 to 1e300 exercise the scientific form. The largest product, 1e3 × 1e300,
    // stays within double range.
    for (double spacing : {0.1, 2.5, 1.0 / 3, 7e-5, 1e300}) {
        const std::string columns = vyrSequenceColumnText(text, spacing);
        const std::vector<std::string_view> lines = splitLines(columns);
        // One header line plus one output line per input line.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "c1 c2 p1 p2 ro_a");
        for (size_t i = 0; i < 4; ++i) {
            const std::vector<std::string> words = SplitWords(lines[i + 1]);
            ASSERT_EQ(words.size(), 5u) << lines[i + 1];
            EXPECT_EQ(words[4], "1");
            for (size_t k = 0; k < 4; ++k) {
                const double n = numbers[i][k];
                if (n == 255) {
                    EXPECT_EQ(words[k], "*");
                    continue;
                }
                // Both sides are compared after parsing, so the test needs the same 15-digit value
                // rather than the same characters, which matters for the 1/3 spacing.
                EXPECT_EQ(ParseNumber(words[k]), ParseNumber(ScientificNumber(n * spacing)))
                    << spacing << " x " << n << ": " << words[k];
            }
        }
    }
}

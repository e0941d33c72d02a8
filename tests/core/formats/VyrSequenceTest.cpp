// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VyrSequence.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Electrode numbers unlike the indices, so a writer that prints indices fails.
Document numberedLine()
{
    Document doc = lineDocument(8);
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        doc.cableSet[i].ind = 101 + static_cast<double>(i);
    return doc;
}

MeasurementRow selectedRow(int A, int B, int M, int N, double selected = 1)
{
    MeasurementRow r = row(A, B, M, N);
    r[col::Selected] = selected;
    return r;
}

} // namespace

TEST(VyrSequence, LinesBySwitchingTypeWith255ForAnAbsentCurrentElectrode)
{
    Document doc = numberedLine();
    doc.measurements = {selectedRow(-1, 0, 2, 3), selectedRow(0, 1, 2, 3, 0), selectedRow(1, 2, 3, 4),
                        selectedRow(-1, -1, 4, 5), selectedRow(0, 1, 2, 3, NoValue)};
    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    std::vector<std::string> warnings;
    for (SwitchingType t : {SwitchingType::VyrMN, SwitchingType::VyrABMN}) {
        doc.switchingType = t;
        warnings.clear();
        EXPECT_EQ(vyrOrbivaneSequence(doc, rows, &warnings),
                  "255 101 103 104 \r\n102 103 104 105 \r\n255 255 105 106 \r\n")
            << "unselected rows left out; switching type " << indexOf(t);
    }
    for (SwitchingType t : {SwitchingType::Kelx64, SwitchingType::Universal}) {
        doc.switchingType = t;
        warnings.clear();
        EXPECT_EQ(vyrOrbivaneSequence(doc, rows, &warnings), "103 104 \r\n104 105 \r\n105 106 \r\n") << indexOf(t);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "2 rows were left out: the VYR-ORBIVANE sequence holds the selected rows only."});
}

TEST(VyrSequence, RowsWithoutBothPotentialElectrodesAreLeftOutAndCounted)
{
    Document doc = numberedLine();
    doc.switchingType = SwitchingType::VyrABMN;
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

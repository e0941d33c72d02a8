// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SibgeofData.h"

#include "../../support/DocumentFixtures.h"
#include "core/numeric/Errors.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The document has six electrodes and two protocol rows. The second row is preset as Selected with
// U/I 5, so the test can see the read overwrite them.
Document protocolOfTwoRows()
{
    Document doc = test::lineDocument(6);
    doc.defaultCurrentIndex = 2;
    doc.measurements = {test::row(0, 3, 1, 2), test::row(1, 4, 2, 3)};
    doc.measurements[1][col::Selected] = 1;
    doc.measurements[1][col::ObservedUI] = 5;
    return doc;
}

TEST(SibgeofData, FillsTheRowsItNames)
{
    // Field 11 names the 1-based protocol row. Lines naming a row past the protocol, and lines of
    // only 11 fields, are dropped, so the call reports 2 rows filled.
    const std::string text = "sibgeof receiver\r\nskipped 1 2 3 4 5 6 7 8 9 10 2 12\r\nskipped\r\nskipped\r\n"
                             "1 2 3 4 5 0.25 7 8 -1 10 2 12\r\n"   // row 2
                             "1 2 3 4 5 x 7 8 0 10 1 12\r\n"       // row 1: no voltage, no chargeability
                             "1 2 3 4 5 0.5 7 8 -1 10 3 12\r\n"    // row 3 does not exist
                             "1 2 3 4 5 0.5 7 8 -1 10 1\r\n";      // 11 fields
    Document doc = protocolOfTwoRows();
    EXPECT_EQ(ReadSibgeofData(doc, text, {}, "m.txt"), 2);
    const MeasurementRow& second = doc.measurements[1];
    EXPECT_EQ(second[col::Voltage], 250) << "volts to millivolts";
    EXPECT_EQ(second[col::Chargeability], 2.5) << "field 9 times -2.5";
    EXPECT_EQ(second[col::Current], 2);
    EXPECT_EQ(second[col::Weight], 1);
    // Filling a row clears its Selected flag.
    EXPECT_EQ(second[col::Selected], 0);
    EXPECT_TRUE(hasValue(second[col::K])) << "placed";
    const MeasurementRow& first = doc.measurements[0];
    EXPECT_EQ(first[col::Weight], 1);
    // An unreadable voltage field leaves Voltage as NoValue, while the row is still filled and
    // weighted.
    EXPECT_TRUE(isNoValue(first[col::Voltage]));
    EXPECT_TRUE(isNoValue(first[col::Chargeability])) << "a chargeability of 0 is not a value";
}

TEST(SibgeofData, OtherFilesAndAnEmptyProtocolLeaveItUntouched)
{
    Document doc = protocolOfTwoRows();
    const Document before = doc;
    // This text, whose first line lacks sibgeof, is refused with FormatError before any row
    // changes.
    EXPECT_THROW(ReadSibgeofData(doc, "receiver\r\n\r\n\r\n\r\n1 2 3 4 5 6 7 8 9 10 1 12\r\n", {}, "m.txt"),
                 FormatError);
    EXPECT_EQ(doc.measurements[0][col::Weight], before.measurements[0][col::Weight]);
    Document empty = test::lineDocument(4);
    // A document without rows is refused as well, even when the first line is SIBGEOF in capitals.
    EXPECT_THROW(ReadSibgeofData(empty, "SIBGEOF\r\n", {}, "m.txt"), FormatError);
}

} // namespace

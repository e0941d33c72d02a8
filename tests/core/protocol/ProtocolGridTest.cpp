// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ProtocolGrid.h"

#include "core/model/Placement.h"
#include "core/protocol/ArrayFamily.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace
{

// Electrodes 0 ... 19 with numbers 1 ... 20, plus an ext source (index 20) that
// shares number 5 with cable electrode 4.
Document gridDocument(int switching)
{
    Document doc = lineDocument(20, 5.0);
    elecrec ext;
    ext.x = -10;
    ext.ind = 5;
    ext.ext = 1;
    ext.onProfile = 1;
    doc.cableSet.push_back(ext);
    doc.profiles[0].electrodes.push_back(20);
    // Index 2 is the switching type the cases below call the 64-channel switch, and index 0 one of
    // the others.
    doc.switchingType = switchingTypeAt(switching);
    doc.measurements = {row(0, 1, 4, 11)}; // M number 5, N number 12
    return doc;
}

} // namespace

TEST(ValidateCellEdit, ElectrodeEntriesByNumber)
{
    struct Case {
        const char* name;
        int switching;
        int column;
        const char* text;
        // The case name alone records the rule, while the stored index checks which electrode a
        // shared number resolves to.
        int stored; ///< cable-set index stored, -1 rejected
    };
    const Case cases[] = {
        {"odd distance to N on the 64-channel switch", 2, gridcol::M, "13", 12},
        {"even distance to N on the 64-channel switch", 2, gridcol::M, "14", -1},
        {"even distance allowed on other switches", 0, gridcol::M, "14", 13},
        {"A prefers the ext source of a shared number", 0, gridcol::A, "5", 20},
        {"M takes the cable electrode of a shared number", 0, gridcol::M, "5", 4},
        {"absent marker", 0, gridcol::B, "*", -1},
        {"unknown number", 0, gridcol::N, "99", -1},
        {"not a number", 0, gridcol::N, "x", -1},
    };
    for (const Case& c : cases) {
        Document doc = gridDocument(c.switching);
        const MeasurementRow before = doc.measurements[0];
        // With switching 2, N is index 11 (number 12). M = "13" gives index 12, one step away
        // (odd), and is accepted. "14" is two steps away (even) and is rejected.
        const bool accepted = ValidateCellEdit(doc, 0, c.column, c.text);
        EXPECT_EQ(accepted, c.stored >= 0) << c.name;
        // Relies on A, B, M, N being consecutive and in the same order in both the grid and row
        // column sets.
        const int rowColumn = col::A + c.column - gridcol::A;
        if (accepted) {
            EXPECT_EQ(doc.measurements[0][rowColumn], c.stored) << c.name;
            EXPECT_TRUE(hasValue(doc.measurements[0][col::K])) << c.name;
            // An accepted electrode edit places the row again (K gets a value) and reclassifies
            // its family.
            EXPECT_EQ(doc.measurements[0][col::Family], ClassifyArrayFamily(doc, doc.measurements[0])) << c.name;
        } else {
            // A rejected edit must leave every column of the row unchanged.
            EXPECT_EQ(doc.measurements[0], before) << c.name;
        }
    }
}

TEST(ValidateCellEdit, ExtSourcesAreNoReceiversAndElectrodesMustBeOnTheProfile)
{
    Document doc = gridDocument(0);
    doc.cableSet[4].onProfile = 0; // number 5 is then only the ext source
    // The ext source may only be a current electrode: M refuses it, while B stores index 20.
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::M, "5"));
    EXPECT_TRUE(ValidateCellEdit(doc, 0, gridcol::B, "5"));
    EXPECT_EQ(doc.measurements[0][col::B], 20.0);
    doc.cableSet[7].onProfile = 0;
    // An electrode taken off the profile is refused even as a current electrode.
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::A, "8"));
}

TEST(ValidateCellEdit, VoltageAndCurrentCells)
{
    Document doc = gridDocument(0);
    MeasurementRow& r = doc.measurements[0];
    r[col::Current] = 1; // 1 mA
    // Without measured data the voltage column is no voltage column.
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::Voltage, "5"));
    // The current drop-down is likewise withheld until the row has measured data.
    EXPECT_FALSE(gridCurrentListOffered(doc, 0));

    r[col::Voltage] = 10;
    r[col::ObservedUI] = 999;
    // The header switches to "Uo mV" once the protocol holds measured data.
    EXPECT_EQ(voltageColumnHeader(doc, Language::English), "Uo mV");
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::Voltage, "abc"));
    ASSERT_TRUE(ValidateCellEdit(doc, 0, gridcol::Voltage, "20"));
    // The cell takes millivolts and divides by the row's current: 20 mV / 1 mA = 20, replacing the
    // previous 999.
    EXPECT_DOUBLE_EQ(r[col::ObservedUI], 20.0); // 20 mV at 1 mA
    EXPECT_DOUBLE_EQ(r[col::AppRes], 20.0 * r[col::K]) << "stored with its sign";
    // The grid shows the magnitude whichever way round the pairs were wired.
    const std::string shown = gridCellText(doc, 0, gridcol::AppRes);
    EXPECT_EQ(shown.front() == '-', false) << shown;
    r[col::AppRes] = -r[col::AppRes];
    // Negating the stored resistivity must not change the shown text.
    EXPECT_EQ(gridCellText(doc, 0, gridcol::AppRes), shown);

    ASSERT_TRUE(gridCurrentListOffered(doc, 0));
    EXPECT_EQ(gridCellText(doc, 0, gridcol::Current), "1");
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::Current, "7")); // not in the table
    // "5" is the table current at index 2. Voltage 20 mV stays, so U/I becomes 20 / 5 = 4.
    ASSERT_TRUE(ValidateCellEdit(doc, 0, gridcol::Current, "5"));
    EXPECT_EQ(r[col::Current], 2.0);
    EXPECT_DOUBLE_EQ(r[col::ObservedUI], 4.0);
    // Every entry of the drop-down list is one the cell accepts, and picks its own current.
    const std::vector<std::string> choices = gridCurrentChoices(doc);
    // The list has one entry per currentsTable entry, and entry i must set Current to index i.
    ASSERT_EQ(choices.size(), doc.currentsTable.size());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        ASSERT_TRUE(ValidateCellEdit(doc, 0, gridcol::Current, choices[i])) << choices[i];
        EXPECT_EQ(r[col::Current], static_cast<double>(i));
    }

    r[col::MeasuredCurrent] = 3.2; // a measured current wins and closes the list
    // A measured current is shown with two decimals and replaces the table value.
    EXPECT_EQ(gridCellText(doc, 0, gridcol::Current), "3.20");
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::Current, "1"));

    // Grid-text-only columns accept anything and leave the row alone.
    const MeasurementRow before = r;
    EXPECT_TRUE(ValidateCellEdit(doc, 0, gridcol::Weight, "0.3"));
    EXPECT_TRUE(ValidateCellEdit(doc, 0, gridcol::Profile, "7"));
    EXPECT_EQ(doc.measurements[0], before);
    // K is computed from the geometry, so typing into it is refused.
    EXPECT_FALSE(ValidateCellEdit(doc, 0, gridcol::K, "1"));
}

TEST(MeasurementGrid, LinesTextsAndSelection)
{
    Document doc = gridDocument(0);
    doc.measurements = {row(-1, 1, 4, 11), row(0, 1, 2, 3), row(0, 1, 3, 4), row(2, 3, 4, 5)};
    doc.measurements[1][col::Profile] = 1;
    // Row 1 is on profile 1 and gets no grid line. gridCellText is still addressed by protocol row
    // index.
    EXPECT_EQ(gridRows(doc), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(gridCellText(doc, 2, gridcol::Number), "3");
    EXPECT_EQ(gridCellText(doc, 0, gridcol::A), "*");
    EXPECT_EQ(gridCellText(doc, 0, gridcol::N), "12");
    // Profile and Number are shown one-based: profile 1 appears as "2" and row 2 as "3".
    EXPECT_EQ(gridCellText(doc, 1, gridcol::Profile), "2");
    EXPECT_EQ(measurementGridHeaders(doc, Language::English)[gridcol::Voltage], "Un mV");
    doc.measurements[3][col::ObservedUI] = 2;
    // One observed U/I value turns the header into the U/I form and the cell shows that value.
    EXPECT_EQ(voltageColumnHeader(doc, Language::Russian), "U/Iн");
    EXPECT_EQ(gridCellText(doc, 3, gridcol::Voltage), "2");

    setAllSelectionFlags(doc, false);
    // Row 1 has source 0 1, so rows 1 and 2 are selected. Row 3 (source 2 3) and the pole row 0
    // are not.
    setSelectionFlag(doc, 1, true, true); // shift: every row of source 0-1
    EXPECT_EQ(gridCellText(doc, 2, gridcol::Id), "1");
    EXPECT_EQ(gridCellText(doc, 3, gridcol::Id), "0");
    EXPECT_EQ(gridCellText(doc, 0, gridcol::Id), "0");
    // Without shift only row 2 is cleared and row 1 keeps its flag.
    setSelectionFlag(doc, 2, false, false);
    EXPECT_EQ(doc.measurements[1][col::Selected], 1.0);
    EXPECT_EQ(doc.measurements[2][col::Selected], 0.0);
}

TEST(SortGridRows, ByTheShownValueStableWithNumbersFirst)
{
    Document doc = lineDocument(20, 5.0);
    doc.measurements = {row(0, 1, 2, 3), row(0, 1, 5, 6), row(-1, 2, 3, 4), row(0, 1, 2, 3)};
    for (int r = 0; r < 4; ++r)
        doc.measurements[static_cast<size_t>(r)][col::Weight] = std::vector<double>{2, NoValue, 1, 2}[static_cast<size_t>(r)];
    struct Case {
        int column;
        bool descending;
        std::vector<int> order;
    };
    // Equal weights keep protocol order in both directions, and the "*" row stays last even
    // descending. Descending M (2, 5, 3, 2) gives rows 1, 2, then 0 and 3 in protocol order.
    const Case cases[] = {
        {gridcol::Weight, false, {2, 0, 3, 1}}, // equal weights keep protocol order, "*" last
        {gridcol::Weight, true, {0, 3, 2, 1}},
        {gridcol::M, true, {1, 2, 0, 3}},
        {gridcol::Number, true, {3, 2, 1, 0}},
        {gridcol::Id, false, {0, 1, 2, 3}},     // the check boxes do not sort
    };
    for (const Case& c : cases) {
        std::vector<int> rows{0, 1, 2, 3};
        sortGridRows(doc, rows, c.column, c.descending);
        EXPECT_EQ(rows, c.order) << "column " << c.column << (c.descending ? " descending" : "");
    }
}

TEST(MeasurementGrid, SyntheticVoltageCellAndItsLimits)
{
    // Wenner alpha with a = 5 m: K = 2 pi a = 31.4 m; 1 mA into 500 ohm m gives 15.9 mV.
    Document doc = lineDocument(20, 5.0);
    // Each row is a Wenner alpha spread A M N B, shifted by four electrodes. Row 2 has no current
    // index.
    doc.measurements = {row(0, 3, 1, 2), row(4, 7, 5, 6), row(8, 11, 9, 10)};
    doc.measurements[0][col::Current] = 1;
    doc.measurements[1][col::Current] = 3;
    for (int r = 0; r < 3; ++r)
        PlaceMeasurement(doc, r);
    ASSERT_NEAR(doc.measurements[0][col::K], 31.4159, 1e-4);

    const SyntheticVoltageSettings rho500 = syntheticVoltageSettings("500", "1", "20");
    const SyntheticVoltageSettings rho1000 = syntheticVoltageSettings("1000", "1", "20");
    // U = ρ·I / K: 500 × 1 / 31.4159 = 15.915 mV, and 1000 gives 31.831. Row 1, at current index
    // 3, shows 159.155, ten times row 0.
    EXPECT_EQ(gridCellText(doc, 0, gridcol::SyntheticVoltage, rho500), "15.915");
    EXPECT_EQ(gridCellText(doc, 0, gridcol::SyntheticVoltage, rho1000), "31.831");
    EXPECT_EQ(gridCellText(doc, 1, gridcol::SyntheticVoltage, rho500), "159.155");
    EXPECT_EQ(gridCellText(doc, 2, gridcol::SyntheticVoltage, rho500), "*"); // no current index
    EXPECT_EQ(gridCellText(doc, 0, gridcol::SyntheticVoltage), "");          // without the settings
    // The settings affect only the synthetic voltage column.
    EXPECT_EQ(gridCellText(doc, 0, gridcol::K, rho500), gridCellText(doc, 0, gridcol::K));

    EXPECT_TRUE(gridSyntheticVoltageWithinLimits(doc, 0, rho500));
    // The third settings text is the limit here: 15.9 passes, while 31.8 and 159.2 exceed 20.
    EXPECT_FALSE(gridSyntheticVoltageWithinLimits(doc, 0, rho1000)); // 31.8 > 20
    EXPECT_FALSE(gridSyntheticVoltageWithinLimits(doc, 1, rho500));
    EXPECT_TRUE(gridSyntheticVoltageWithinLimits(doc, 2, rho500)); // nothing to judge

    std::vector<int> rows{0, 1, 2};
    sortGridRows(doc, rows, gridcol::SyntheticVoltage, true, rho500);
    // Descending puts 159.155 before 15.915, and the "*" row last.
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 2}));
}

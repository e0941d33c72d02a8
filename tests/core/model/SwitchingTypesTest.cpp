// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/SwitchingTypes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace tesk;

namespace {

// Tests applySwitchingType and its helpers over the four switching types, indices 0 to 3, and both
// editions. It checks the current and frequency tables each type installs in the Document, the
// caption, item lists and visibility flags of the returned SwitchingTypeView, and whether
// defaultCurrentIndex and nonCableSourcesPerSide are reset or kept. A parameterised suite drives
// one TypeCase row per type. Further tests cover clamping of out-of-range indices, choosing the
// edition from the program name and arguments, rebuilding a view from a loaded document, and
// switchingTraits agreeing with what applying a type does.
struct TypeCase {
    int type;
    size_t currents;
    size_t frequencies;
    int defaultFrequency;
    const char* defaultFrequencyText;
    const char* caption;
    bool receiverGroup, port, protocolName, upload, download;
};

class SwitchingTypeTable : public ::testing::TestWithParam<TypeCase> {};

} // namespace

TEST_P(SwitchingTypeTable, TablesCaptionAndVisibility)
{
    const TypeCase& c = GetParam();
    Document doc;
    // Preset values that no type installs, so a reset to 1 or 0 shows against a kept 5 or 3.
    doc.defaultCurrentIndex = 5;
    doc.nonCableSourcesPerSide = 3;
    SwitchingTypeView v = applySwitchingType(doc, switchingTypeAt(c.type), Edition::Standard);

    EXPECT_EQ(indexOf(v.type), c.type);
    EXPECT_EQ(indexOf(doc.switchingType), c.type);
    EXPECT_EQ(doc.currentsTable.size(), c.currents);
    EXPECT_EQ(doc.frequencyTable.size(), c.frequencies);
    EXPECT_EQ(doc.defaultFrequencyIndex, c.defaultFrequency);
    EXPECT_EQ(doc.frequencyIndex, c.defaultFrequency);
    ASSERT_EQ(v.frequencyItems.size(), c.frequencies);
    // The default frequency reads 4.883 for every type, though its index is 3 in the six-entry
    // tables and 7 in the larger ones.
    EXPECT_EQ(v.frequencyItems[static_cast<size_t>(c.defaultFrequency)], c.defaultFrequencyText);
    EXPECT_EQ(v.currentItems.size(), c.currents);
    EXPECT_EQ(v.caption, c.caption);
    EXPECT_EQ(v.receiverGroupVisible, c.receiverGroup);
    EXPECT_EQ(v.portFieldVisible, c.port);
    EXPECT_EQ(v.protocolNameVisible, c.protocolName);
    EXPECT_EQ(v.uploadCommandVisible, c.upload);
    EXPECT_EQ(v.downloadCommandVisible, c.download);
    // The PLW page never shows in the Standard edition.
    EXPECT_FALSE(v.plwPageVisible);
    // Receiver types reset the default current; the sources are cleared for types 1 and 3 only.
    EXPECT_EQ(doc.defaultCurrentIndex, c.type == 3 ? 5 : 1);
    EXPECT_EQ(doc.nonCableSourcesPerSide, (c.type == 1 || c.type == 3) ? 0 : 3);
    // Only type 3 hints at starting measurements; the others hint at loading a protocol.
    EXPECT_EQ(v.startButtonHint, c.type == 3 ? MsgId::HintStartMeasurements : MsgId::HintLoadProtocol);
}

// Instances are named Type0 to Type3 after the type index.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, SwitchingTypeTable,
    ::testing::Values(TypeCase{0, 10, 6, 3, "4.883", "Orbivane-TESK", true, true, true, true, true},
                      TypeCase{1, 10, 6, 3, "4.883", "Orbivane-TESK", true, true, true, true, true},
                      TypeCase{2, 17, 13, 7, "4.883", "KELx64", false, true, false, true, false},
                      TypeCase{3, 17, 16, 7, "4.883", "TeskProtocol", false, false, false, false, false}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return "Type" + std::to_string(info.param.type); });

TEST(SwitchingTypes, KelTablesInTheirOrder)
{
    Document doc;
    SwitchingTypeView v = applySwitchingType(doc, SwitchingType::Kelx64, Edition::Standard);
    // Currents are stored in amperes and listed in milliamperes, so 0.0316 appears as 31.6; the
    // grid list uses two decimals, as in 0.50.
    EXPECT_DOUBLE_EQ(doc.currentsTable[5], 0.0316);
    EXPECT_DOUBLE_EQ(doc.currentsTable[15], 0.0141);
    EXPECT_DOUBLE_EQ(doc.currentsTable[16], 0.002);
    EXPECT_EQ(v.currentItems[0], "0.5");
    EXPECT_EQ(v.currentItems[5], "31.6");
    EXPECT_EQ(v.currentItems[14], "1000");
    EXPECT_EQ(v.gridCurrentItems[0], "0.50");
    EXPECT_DOUBLE_EQ(doc.frequencyTable.front(), 625.0);
    // Frequencies run from 625 down to 625 / 4096 ≈ 0.1526, listed as 0.153.
    EXPECT_DOUBLE_EQ(doc.frequencyTable.back(), 625.0 / 4096.0);
    EXPECT_EQ(v.frequencyItems.front(), "625");
    EXPECT_EQ(v.frequencyItems.back(), "0.153");
}

TEST(SwitchingTypes, UniversalKeepsTheCurrentTableInForce)
{
    Document doc;
    applySwitchingType(doc, SwitchingType::VyrMN, Edition::Standard);
    doc.defaultCurrentIndex = 9;
    // Universal keeps the table already in force (10 currents after VyrMN, 17 after Kelx64) and
    // the default current chosen with it.
    applySwitchingType(doc, SwitchingType::Universal, Edition::Standard);
    EXPECT_EQ(doc.currentsTable.size(), 10u);
    EXPECT_EQ(doc.defaultCurrentIndex, 9);

    applySwitchingType(doc, SwitchingType::Kelx64, Edition::Standard);
    doc.defaultCurrentIndex = 16;
    applySwitchingType(doc, SwitchingType::Universal, Edition::Standard);
    EXPECT_EQ(doc.currentsTable.size(), 17u);
    EXPECT_EQ(doc.defaultCurrentIndex, 16);

    // A fresh document (a project read before any type was applied) still gets a table.
    Document fresh;
    SwitchingTypeView v = applySwitchingType(fresh, SwitchingType::Universal, Edition::Standard);
    // With no table yet, Universal installs the 17-entry one.
    EXPECT_EQ(fresh.currentsTable.size(), 17u);
    EXPECT_EQ(v.currentItems.size(), 17u);
}

TEST(SwitchingTypes, OutOfRangeTypeIsClamped)
{
    Document doc;
    // Indices above the range clamp to 3 and below it to 0.
    EXPECT_EQ(indexOf(applySwitchingType(doc, switchingTypeAt(9), Edition::Standard).type), 3);
    EXPECT_EQ(indexOf(applySwitchingType(doc, switchingTypeAt(-2), Edition::Standard).type), 0);
}

TEST(SwitchingTypes, PlwEdition)
{
    Document doc;
    // Plw with Universal shows the PLW caption and page; Kelx64 hides the page in the same
    // edition.
    SwitchingTypeView v = applySwitchingType(doc, SwitchingType::Universal, Edition::Plw);
    EXPECT_EQ(v.caption, "PLW-TESK");
    EXPECT_TRUE(v.plwPageVisible);
    EXPECT_FALSE(applySwitchingType(doc, SwitchingType::Kelx64, Edition::Plw).plwPageVisible);
    EXPECT_EQ(switchingTypeItems(Edition::Plw)[3], "PLW-NIX");
    EXPECT_EQ(switchingTypeItems(Edition::Standard)[3], "Universal");
    EXPECT_EQ(switchingTypeItems(Edition::Standard)[0], "Switching MN  VYR");
    // The type selector is hidden in the Plw edition.
    EXPECT_FALSE(switchingTypeBoxVisible(Edition::Plw));
    EXPECT_TRUE(switchingTypeBoxVisible(Edition::Standard));
}

TEST(SwitchingTypes, EditionFromNameAndArguments)
{
    struct NameCase {
        const char* path;
        Edition edition;
    };
    // Only the file name counts, with case ignored: a plw directory in the path does not.
    for (const NameCase& c : {NameCase{"/usr/bin/teskprotocol-plw", Edition::Plw},
                              NameCase{"C:\\Tools\\TESKPLW.EXE", Edition::Plw},
                              NameCase{"/home/plw/bin/teskprotocol", Edition::Standard},
                              NameCase{"teskprotocol", Edition::Standard}})
        EXPECT_EQ(editionFromProgramName(c.path), c.edition) << c.path;

    using Args = std::vector<std::string>;
    // The option works with a separate value or after '=', in either letter case.
    EXPECT_EQ(resolveEdition("/usr/bin/teskprotocol", Args{"teskprotocol", "--edition", "plw"}), Edition::Plw);
    EXPECT_EQ(resolveEdition("/usr/bin/teskprotocol", Args{"teskprotocol", "--edition=PLW", "a.qpx"}), Edition::Plw);
    // An explicit option overrides the program name; without one the name decides.
    EXPECT_EQ(resolveEdition("/usr/bin/teskprotocol-plw", Args{"x", "--edition", "standard"}), Edition::Standard);
    EXPECT_EQ(resolveEdition("/usr/bin/teskprotocol-plw", Args{"x", "a.qpx"}), Edition::Plw);
    // Argument 0 is the program, never an option.
    EXPECT_FALSE(editionFromArguments(Args{"--edition=plw"}).has_value());
    // A missing or unknown value throws std::invalid_argument instead of falling back to the name.
    EXPECT_THROW(editionFromArguments(Args{"x", "--edition"}), std::invalid_argument);
    EXPECT_THROW(editionFromArguments(Args{"x", "--edition", "pro"}), std::invalid_argument);
}

TEST(SwitchingTypes, ViewOfALoadedDocumentKeepsItsIndices)
{
    // For every type, the view rebuilt from the document alone must match the one returned when
    // the type was applied.
    for (int type = 0; type < SwitchingTypeCount; ++type) {
        Document doc;
        SwitchingTypeView applied = applySwitchingType(doc, switchingTypeAt(type), Edition::Plw);
        // The view rebuilt from the document alone is the one the change gave.
        SwitchingTypeView rebuilt = switchingTypeView(doc, Edition::Plw);
        EXPECT_EQ(rebuilt.caption, applied.caption) << type;
        EXPECT_EQ(rebuilt.plwPageVisible, applied.plwPageVisible) << type;
        EXPECT_EQ(rebuilt.receiverGroupVisible, applied.receiverGroupVisible) << type;
        EXPECT_EQ(rebuilt.portFieldVisible, applied.portFieldVisible) << type;
        EXPECT_EQ(rebuilt.protocolNameVisible, applied.protocolNameVisible) << type;
        EXPECT_EQ(rebuilt.downloadCommandVisible, applied.downloadCommandVisible) << type;
        EXPECT_EQ(rebuilt.uploadCommandVisible, applied.uploadCommandVisible) << type;
        EXPECT_EQ(rebuilt.frequencyItems, applied.frequencyItems) << type;
        EXPECT_EQ(rebuilt.currentIndex, applied.currentIndex) << type;
    }
    Document loaded;
    applySwitchingType(loaded, SwitchingType::VyrMN, Edition::Standard);
    loaded.defaultCurrentIndex = 7;
    loaded.frequencyIndex = 5;
    // Rebuilding the view keeps defaultCurrentIndex and frequencyIndex as loaded, where applying
    // VyrMN would reset them.
    SwitchingTypeView v = switchingTypeView(loaded, Edition::Standard);
    EXPECT_EQ(v.currentIndex, 7);
    EXPECT_EQ(v.frequencyIndex, 5);
    EXPECT_EQ(loaded.defaultCurrentIndex, 7);
}

TEST(SwitchingTraits, OneRowPerTypeAgreesWithTheTables)
{
    for (int type = 0; type < SwitchingTypeCount; ++type) {
        const SwitchingTraits& t = switchingTraits(switchingTypeAt(type));
        EXPECT_EQ(static_cast<int>(t.type), type);
        // Types 0 and 1 are the receiver types and number electrodes from 0; types 2 and 3 from 1.
        EXPECT_EQ(t.receiver, type <= 1) << type;
        EXPECT_EQ(t.electrodeNumberBase, type <= 1 ? 0 : 1) << type;
        Document doc;
        doc.nonCableSourcesPerSide = 3;
        const SwitchingTypeView v = applySwitchingType(doc, switchingTypeAt(type), Edition::Standard);
        EXPECT_EQ(v.caption, t.windowCaption) << type;
        // The view flags a source reset exactly when the traits say the type does not keep
        // non-cable sources.
        EXPECT_EQ(v.nonCableSourcesReset, !t.keepsNonCableSources) << type;
        EXPECT_EQ(doc.nonCableSourcesPerSide, t.keepsNonCableSources ? 3 : 0) << type;
        EXPECT_EQ(doc.defaultFrequencyIndex, t.defaultFrequencyIndex) << type;
    }
    // Comparing addresses shows a clamped index returns the very same traits row.
    EXPECT_EQ(&switchingTraits(switchingTypeAt(9)), &switchingTraits(SwitchingType::Universal)) << "out of range clamps";
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileDispatch.h"
#include "core/formats/ExportRows.h"
#include "core/formats/Mery24.h"
#include "core/formats/ReceiverData.h"
#include "core/formats/VyrListing.h"
#include "core/formats/VyrSequence.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/protocol/Currents.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tesk;

namespace {

// Fixtures live in the receiver folder of the build-time test data path; the trailing slash lets a
// bare file name be appended.
const std::string kDir = TESK_TESTDATA_DIR "/receiver/";

// Every fixture passes through fileTextToCp1251 before parsing, so each parser below gets its text
// in the same form as the dispatch tests, which read the same files by path.
std::string fixture(const std::string& name) { return fileTextToCp1251(readFileBytes(kDir + name)); }

// Column context of a fresh VyrABMN protocol with spacing "5"; the sequence parser places
// electrode numbers along x at this spacing, so number 3 lands at x = 15.
ColumnTextContext vyrContext()
{
    Document doc;
    applySwitchingType(doc, SwitchingType::VyrABMN, Edition::Standard);
    doc.spacing = "5";
    return ColumnTextContext::of(doc);
}

// The protocol of sequence.txt: rows 1 2 3 4, 2 3 5 4 and 255 1 2 3.
Document sequenceProtocol() { return parseVyrOrbivaneSequence(fixture("sequence.txt"), vyrContext(), "sequence.txt"); }

// Each of A, B, M, N becomes its cable-set number, or 255 when the column holds no electrode (a
// negative index). Writing to n[c - 1] relies on the four electrode columns running consecutively
// from 1.
std::array<int, 4> numbersOf(const Document& doc, const MeasurementRow& r)
{
    std::array<int, 4> n{};
    for (int c = col::A; c <= col::N; ++c) {
        const int e = r.electrode(c);
        n[static_cast<size_t>(c - 1)] = e < 0 ? 255 : static_cast<int>(doc.cableSet[static_cast<size_t>(e)].ind);
    }
    // Each pair is sorted on its own, so a row stored as B A N M gives the same key as A B M N.
    // For example, numbers 2 1 5 4 become {1, 2, 4, 5}.
    std::sort(n.begin(), n.begin() + 2);
    std::sort(n.begin() + 2, n.end());
    return n;
}

// The row whose ordered receiver numbers are these, -1 when none.
int rowOf(const Document& doc, std::array<int, 4> numbers)
{
    // The wanted numbers are sorted the same way, so {2, 3, 5, 4} looks for {2, 3, 4, 5}. The scan
    // returns the lowest matching index, which the duplicate-row test below depends on.
    std::sort(numbers.begin(), numbers.begin() + 2);
    std::sort(numbers.begin() + 2, numbers.end());
    for (size_t r = 0; r < doc.measurements.size(); ++r)
        if (numbersOf(doc, doc.measurements[r]) == numbers)
            return static_cast<int>(r);
    return -1;
}

} // namespace

TEST(VyrListing, ReadsMethodThreeAndFourLinesIntoSets)
{
    const ReceiverData d = parseVyrListing(fixture("listing.txt"), "listing.txt");
    // Records are numbered from 1 in the sets below, so records[0] is record 1.
    ASSERT_EQ(d.records.size(), 4u); // the method-1 line is passed over
    const ReceiverRecord& first = d.records[0];
    EXPECT_EQ(first.setKey, 3);
    EXPECT_EQ(first.secondKey, 1);
    EXPECT_EQ(first.station, 1);
    EXPECT_DOUBLE_EQ(first.voltage, 120.5);
    EXPECT_DOUBLE_EQ(first.current, 0.02); // "20.0mA": unit blanked, ".0" cut
    EXPECT_EQ(first.electrodes, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(isNoValue(first.quality));
    EXPECT_TRUE(isNoValue(d.records[1].voltage)); // "*": marked invalid
    // 255 stands for an absent electrode, here the A of a pole-source record.
    EXPECT_EQ(d.records[2].electrodes[0], 255);
    EXPECT_DOUBLE_EQ(d.records[3].current, 0.05);
    EXPECT_TRUE(d.poleData);
    // Five distinct electrode numbers appear among the records, 255 not counted.
    EXPECT_EQ(d.fileElectrodes, 5);
    // File 3 Line 1 and File 3 Line 2 are two sets.
    ASSERT_EQ(d.sets.size(), 2u);
    // A set's first and last are inclusive record numbers: records 1 to 3, then record 4 alone.
    EXPECT_EQ(d.sets[0].first, 1);
    EXPECT_EQ(d.sets[0].last, 3);
    EXPECT_EQ(d.sets[1].first, 4);
    EXPECT_EQ(d.sets[1].count(), 1);
}

TEST(VyrListing, LineRules)
{
    const std::string head = "orbivane\r\n\r\nx\r\nheader\r\n \r\n";
    // Method 1 and 2 lines give nothing.
    EXPECT_TRUE(parseVyrListing(head + "1 1 1 5 2.0 M 1 4.88 1 2 3 4\r\n1 1 1 5 2.0 M 2 4.88 1 2 3 4\r\n", "l").records.empty());
    // An "OUT" label stays one field ("OUT_12_A"), so the method is still field 6.
    const ReceiverData out = parseVyrListing(head + "1 1 1 5 20.0 out 12 a 3 4.88 1 2 3 4\r\n", "l");
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].electrodes, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(out.records[0].current, 0.02);
    // Signed A and B down to -256 count among the file's electrodes; 255 does not.
    const ReceiverData signedAB =
        parseVyrListing(head + "1 1 1 5 2.0 M 3 4.88 -256 -5 3 4\r\n1 1 1 5 2.0 M 3 4.88 -5 255 3 4\r\n", "l");
    // The counted numbers are -256, -5, 3 and 4, and -5 is counted once. The 255 on the second
    // line is not counted, but it still marks the data as pole data.
    EXPECT_EQ(signedAB.fileElectrodes, 4);
    EXPECT_TRUE(signedAB.poleData);
}

TEST(VyrListing, FourChannelQualityAndPolarization)
{
    // The four trailing numbers after the electrodes are the harmonics named U1 to U4 in the
    // header.
    const std::string text = "VYR\r\n\r\nd\r\nh U1 U2 U3 U4\r\n \r\n1 1 1 100 20.0 M 3 4.88 1 2 3 4 90 30 20 5\r\n"
                             "1 1 2 100 20.0 M 3 4.88 1 2 3 4 0 0 0 0\r\n";
    const ReceiverData d = parseVyrListing(text, "l");
    ASSERT_EQ(d.records.size(), 2u);
    // 1 - |90 - 90| / max(90, 90) and (5*20 - 90) / (5*20) * 100
    EXPECT_NEAR(d.records[0].quality, 1.0, 1e-12);
    // With 90 and 20 from the first record: 5 * 20 = 100, and (100 - 90) / 100 * 100 = 10.
    EXPECT_NEAR(d.records[0].polarization, 10.0, 1e-12);
    // Zero harmonics give no quotient instead of NaN.
    EXPECT_TRUE(isNoValue(d.records[1].quality));
    EXPECT_TRUE(isNoValue(d.records[1].polarization));
}

TEST(VyrListing, BadContentNamesLineAndReason)
{
    struct Case {
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        {"some other file\r\n", 1, "names no receiver"},
        {"vyr\r\n\r\n\r\n\r\n\r\n1 1 1 5 2.0 M 3 4.88 1 2\r\n", 6, "twelve fields"},
        {"vyr\r\n\r\n\r\n\r\n\r\n1 1 1 5 2.0 M 3 4.88 1 2 3 4\r\n1 1 1 5 2.0 M 4 4.88 1 2.5 3 4\r\n", 7, "\"2.5\""},
        {"vyr\r\n\r\n\r\n\r\n\r\n1 1 1 5 2.0 M 3 4.88 1 2 3 300\r\n", 6, "0 to 255"},
    };
    // Each bad text must throw. A text that parses is reported as a failure with the text
    // attached. The reason is matched by substring, so fuller wording still passes.
    for (const Case& c : cases) {
        try {
            parseVyrListing(c.text, "bad.txt");
            ADD_FAILURE() << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(VyrSequence, ReadsFourNumberLinesAsATemporaryProtocol)
{
    const Document doc = sequenceProtocol();
    // The listing fixture's four records fall into three distinct keys, and this sequence gives
    // the same three rows.
    ASSERT_EQ(doc.measurements.size(), 3u); // "3 4" is passed over
    EXPECT_GE(rowOf(doc, {1, 2, 3, 4}), 0);
    EXPECT_GE(rowOf(doc, {2, 3, 5, 4}), 0);
    EXPECT_GE(rowOf(doc, {255, 1, 2, 3}), 0);
    for (const elecrec& e : doc.cableSet)
        EXPECT_NEAR(e.ind * 5, e.x, 1e-9); // electrode number = x / spacing
    EXPECT_EQ(doc.spacing, "5");
    // A text whose only line has two numbers is rejected, although the fixture's "3 4" line is
    // passed over.
    EXPECT_THROW(parseVyrOrbivaneSequence("1 2\r\n", vyrContext(), "s"), FormatError);
    // 255 may stand for A or B only. A second line with it as N makes the whole text fail.
    EXPECT_THROW(parseVyrOrbivaneSequence("1 2 255 4\r\n1 2 3 255\r\n", vyrContext(), "s"), FormatError)
        << "255 is no potential electrode";

    // Written again it gives its own lines back (only selected rows are written).
    Document again = doc;
    // The switching type is set on the copy before writing, so the writer gets a VyrABMN protocol.
    again.switchingType = SwitchingType::VyrABMN;
    // Rows are built from column A with the flag true. The written text is parsed with the same
    // context as the original and must give back the same three keys.
    const std::string written = vyrOrbivaneSequence(again, BuildExportRows(again, col::A, true), nullptr);
    const Document back = parseVyrOrbivaneSequence(written, vyrContext(), "again.txt");
    ASSERT_EQ(back.measurements.size(), doc.measurements.size()) << written;
    for (const std::array<int, 4> q : {std::array<int, 4>{1, 2, 3, 4}, {2, 3, 5, 4}, {255, 1, 2, 3}})
        EXPECT_GE(rowOf(back, q), 0) << written;
}

TEST(ReceiverMerge, ListingFillsRowsByOrderedElectrodeNumbers)
{
    Document protocol = sequenceProtocol();
    // Every row is marked selected first, so the merge can be seen clearing the mark.
    for (MeasurementRow& r : protocol.measurements)
        r[col::Selected] = 1;
    const ReceiverData d = parseVyrListing(fixture("listing.txt"), "listing.txt");
    MeasurementSetAnswers a; // set 1, currents from the file
    const ReceiverMerge m = mergeReceiverData(protocol, d, a, {});
    // Default answers take the first set, records 1 to 3 of the four, and each of those three
    // finds its row.
    EXPECT_EQ(m.records, 3);
    EXPECT_EQ(m.rowsFilled, 3);

    const MeasurementRow& r1 = protocol.measurements[static_cast<size_t>(rowOf(protocol, {1, 2, 3, 4}))];
    EXPECT_DOUBLE_EQ(r1[col::Voltage], 120.5);
    EXPECT_EQ(r1[col::Current], 6); // 0.02 A in the VYR-ORBIVANE table
    EXPECT_EQ(r1[col::Weight], 1);  // no harmonics, no quality factor
    // Observed U/I is recomputed from the merged voltage and the current in mA: 120.5 / 20.0.
    EXPECT_NEAR(r1[col::ObservedUI], 120.5 / 20.0, 1e-12); // derived again from U and I
    // A filled row loses its selection mark.
    EXPECT_EQ(r1[col::Selected], 0);
    // The record 255 1 2 3 found the row whose A is absent.
    const MeasurementRow& pole = protocol.measurements[static_cast<size_t>(rowOf(protocol, {255, 1, 2, 3}))];
    EXPECT_DOUBLE_EQ(pole[col::Voltage], 55.25);
    // The record without a voltage (*) leaves its row without any measured value.
    const MeasurementRow& blank = protocol.measurements[static_cast<size_t>(rowOf(protocol, {2, 3, 5, 4}))];
    EXPECT_TRUE(isNoValue(blank[col::Voltage]));
    EXPECT_TRUE(isNoValue(blank[col::ObservedUI]));
    EXPECT_TRUE(isNoValue(blank[col::AppRes]));
    // 0.01 A maps to current index 5, one below the 0.02 A entry.
    EXPECT_EQ(pole[col::Current], 5); // 0.01 A

    // With "Задать ток, mА" every row takes the chosen current.
    a.setCurrent = true;
    a.currentIndex = 2;
    // The second merge runs on the already filled protocol. With setCurrent on, the current index
    // from the answers replaces each row's current, whatever the record said.
    mergeReceiverData(protocol, d, a, {});
    for (const MeasurementRow& r : protocol.measurements)
        EXPECT_EQ(r[col::Current], 2);
}

// Every record finds the first row of its ordered numbers among many rows,
// whichever way round the listing names each pair.
TEST(ReceiverMerge, ListingFindsTheFirstRowOfEachKeyAmongMany)
{
    std::string sequence;
    std::vector<std::array<int, 4>> quads;
    // Quadrupoles of equal gaps size, size, n * size, size for sizes 1 to 3, kept within electrode
    // 40. For example, size 2, a = 1, n = 1 gives {1, 3, 5, 7}.
    for (int size = 1; size <= 3; ++size)
        for (int a = 1; a + 3 * size <= 40; ++a)
            for (int n = 1; a + (2 + n) * size <= 40; ++n)
                quads.push_back({a, a + size, a + size + n * size, a + (2 + n) * size});
    for (const auto& q : quads)
        sequence += std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " +
                    std::to_string(q[3]) + "\r\n";
    Document protocol = parseVyrOrbivaneSequence(sequence, vyrContext(), "s.txt");
    ASSERT_EQ(protocol.measurements.size(), quads.size());
    // A second row with the numbers of the first: the merge fills the first only.
    const size_t copyRow = protocol.measurements.size();
    // The appended row copies the first quad's row, so two rows share that key and rowOf still
    // finds the original.
    protocol.measurements.push_back(protocol.measurements[static_cast<size_t>(rowOf(protocol, quads[0]))]);

    std::string listing = "vyr\r\n\r\n\r\n\r\n\r\n";
    // Records are written in reverse order with each pair swapped (B A N M). Record i carries
    // voltage 100 + i, so each voltage shows which record reached which row.
    for (size_t i = quads.size(); i-- > 0;) {
        const auto& q = quads[i];
        listing += "1 1 1 " + std::to_string(100 + i) + " 20.0 M 3 4.88 " + std::to_string(q[1]) + " " +
                   std::to_string(q[0]) + " " + std::to_string(q[3]) + " " + std::to_string(q[2]) + "\r\n";
    }
    // Both answers and the last argument are left default.
    const ReceiverMerge m = mergeReceiverData(protocol, parseVyrListing(listing, "l"), {}, {});
    // Each quad fills exactly one row; the copy adds none to the count.
    EXPECT_EQ(m.rowsFilled, static_cast<int>(quads.size()));
    for (size_t i = 0; i < quads.size(); ++i)
        EXPECT_EQ(protocol.measurements[static_cast<size_t>(rowOf(protocol, quads[i]))][col::Voltage], 100.0 + i) << i;
    EXPECT_TRUE(isNoValue(protocol.measurements[copyRow][col::Voltage]));
}

TEST(ReceiverMerge, UnknownCurrentAndUnmatchedRecords)
{
    Document protocol = sequenceProtocol();
    const std::string text = "vyr\r\n\r\n\r\n\r\n\r\n1 1 1 5 7.0 M 3 4.88 1 2 3 4\r\n1 1 1 5 2.0 M 3 4.88 1 2 9 8\r\n";
    const ReceiverMerge m = mergeReceiverData(protocol, parseVyrListing(text, "l"), {}, {});
    EXPECT_EQ(m.records, 2);
    EXPECT_EQ(m.rowsFilled, 1);
    // 0.007 A is within 0.0001 A of no entry: index 1.
    EXPECT_EQ(protocol.measurements[static_cast<size_t>(rowOf(protocol, {1, 2, 3, 4}))][col::Current], 1);
}

TEST(ReceiverMerge, CountQuestionNoLeavesTheProtocol)
{
    Document protocol = sequenceProtocol();
    const ReceiverData d = parseVyrListing(fixture("listing.txt"), "listing.txt");
    MeasurementSetAnswers a;
    // The second set holds one record while the protocol has three rows, so the counts differ.
    a.set = 1; // one measurement, three rows
    ASSERT_TRUE(countQuestionNeeded(protocol, d, a));
    // Answering no to the count question stops the merge. Both the rows and the revision must stay
    // untouched, so nothing is written before that check.
    a.continueOnMismatch = false;
    const Document before = protocol;
    EXPECT_TRUE(mergeReceiverData(protocol, d, a, {}).stopped);
    EXPECT_EQ(protocol.measurements, before.measurements);
    EXPECT_EQ(protocol.revision, before.revision);
    a.set = 0;
    // The first set has three records, matching the three rows, so no question is asked.
    EXPECT_FALSE(countQuestionNeeded(protocol, d, a));
}

TEST(ReceiverMerge, NewDataSetFromListing)
{
    const ReceiverData d = parseVyrListing(fixture("listing.txt"), "listing.txt");
    // A new protocol is built from the listing's first set, with no open protocol needed.
    const Document doc = newDataSetFromListing(d, {}, vyrContext(), "listing.txt");
    ASSERT_EQ(doc.measurements.size(), 3u);
    // Each row took its own record's values, whatever order the protocol sort gave.
    EXPECT_DOUBLE_EQ(doc.measurements[static_cast<size_t>(rowOf(doc, {1, 2, 3, 4}))][col::Voltage], 120.5);
    EXPECT_TRUE(isNoValue(doc.measurements[static_cast<size_t>(rowOf(doc, {2, 3, 5, 4}))][col::Voltage]));
    EXPECT_DOUBLE_EQ(doc.measurements[static_cast<size_t>(rowOf(doc, {255, 1, 2, 3}))][col::Voltage], 55.25);
    MeasurementSetAnswers a;
    a.set = 2;
    // The listing has only two sets, so set index 2 names none and is rejected.
    EXPECT_THROW(newDataSetFromListing(d, a, vyrContext(), "listing.txt"), FormatError);
}

TEST(MeasurementSetWindow, ListingTextsInBothLanguages)
{
    Document protocol = sequenceProtocol();
    // Only row 0 stays selected before the window is built.
    for (MeasurementRow& r : protocol.measurements)
        r[col::Selected] = 0;
    protocol.measurements[0][col::Selected] = 1;
    const ReceiverData d = parseVyrListing(fixture("listing.txt"), "listing.txt");
    const MeasurementSetWindow ru = measurementSetWindow(protocol, d, "listing.txt", Language::Russian);
    EXPECT_EQ(ru.caption, "Файл измерений - listing.txt");
    EXPECT_EQ(ru.info[0], "Текущий протокол - 3");
    EXPECT_EQ(ru.info[1], "Количество повторов - 1");
    EXPECT_EQ(ru.info[2], "");
    EXPECT_EQ(ru.info[3], "Кол. электродов прот/файл 5/5");
    EXPECT_EQ(ru.sets, (std::vector<std::string>{"Профиль 3 измерения 1-3 3", "Профиль 3 измерения 4-4 1"}));
    // The window preselects a set current because the listing holds pole data.
    EXPECT_TRUE(ru.setCurrent); // pole data
    EXPECT_FALSE(ru.remeasurementsVisible);
    EXPECT_FALSE(ru.startPositionVisible);
    // The window's current list and preset come from the same helpers the rest of the code uses,
    // so both are checked against them and not against fixed values.
    EXPECT_EQ(ru.currents, measurementSetCurrentChoices(protocol));
    EXPECT_EQ(ru.currentIndex, measurementSetCurrentPreset(protocol));

    const MeasurementSetWindow en = measurementSetWindow(protocol, d, "listing.txt", Language::English);
    EXPECT_EQ(en.caption, "Data file - listing.txt");
    EXPECT_EQ(en.info[0], "Current protocol - 3");
    EXPECT_EQ(en.info[3], "Electrodes number prot/file 5/5");
    EXPECT_EQ(en.sets[0], "Line 3 measurements 1-3 3");
    EXPECT_EQ(countQuestion(Language::English), "Data number is not equal to number of records in protocol, continue?");
}

TEST(Mery24, ZeroBasedNumbersRepeatsAndSets)
{
    const ReceiverData d = parseMery24(fixture("mery24.txt"), "mery24.txt");
    // Three records are kept from the file: one line is passed over and one line is replaced by a
    // later repeat.
    ASSERT_EQ(d.records.size(), 3u); // the "ВЫКЛ" line is passed over, a repeat replaced its line
    EXPECT_EQ(d.repeats, 1);
    EXPECT_EQ(d.records[0].secondKey, 1); // numbered from 0 in the file
    EXPECT_NEAR(d.records[0].quality, 1 - 2.0 / 100, 1e-12);
    EXPECT_EQ(d.records[1].secondKey, 2);
    EXPECT_DOUBLE_EQ(d.records[1].voltage, 60); // the later line won
    ASSERT_EQ(d.sets.size(), 2u);
    // Sets here carry the file's own key (7 and 8) rather than only record numbers.
    EXPECT_EQ(d.sets[0].key, 7);
    EXPECT_EQ(d.sets[0].count(), 2);
    EXPECT_EQ(d.sets[1].key, 8);

    const MeasurementSetWindow w = measurementSetWindow(sequenceProtocol(), d, "m.txt", Language::Russian);
    EXPECT_EQ(w.info[0], "Количество измерений - 3");
    EXPECT_EQ(w.info[2], "Количество повторов - 1");
    EXPECT_EQ(w.info[3], "");
    EXPECT_EQ(w.sets[1], "Профиль 8 измерения 3-3 1");
    // Re-measurements are offered for Mery24 files; no current is preset.
    EXPECT_TRUE(w.remeasurementsVisible);
    EXPECT_FALSE(w.setCurrent);
}

TEST(Mery24, BadContent)
{
    // The header line is not one the parser accepts, so the text is rejected.
    EXPECT_THROW(parseMery24("Station\r\nx\r\n1;1;1;0;0;0;1;1;ВКЛ\r\n", "m"), FormatError);
    try {
        parseMery24(upper1251("\xCC\xDD\xD0\xC8\r\nx\r\n1;1;1;2;\xC2\xCA\xCB\r\n"), "m.txt");
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(e.reason().find("eight numbers"), std::string::npos);
    }
}

TEST(Mery24, FillsTheKthRowTakingPart)
{
    const ReceiverData d = parseMery24(fixture("mery24.txt"), "mery24.txt");
    // All rows take part: record k fills row k.
    Document all = sequenceProtocol();
    MeasurementSetAnswers a;
    // The first set (key 7) has two records against three rows.
    EXPECT_TRUE(countQuestionNeeded(all, d, a)); // two records, three rows
    const ReceiverMerge m = mergeReceiverData(all, d, a, {});
    EXPECT_EQ(m.rowsFilled, 2);
    EXPECT_DOUBLE_EQ(all.measurements[0][col::Voltage], 100);
    EXPECT_DOUBLE_EQ(all.measurements[1][col::Voltage], 60);
    EXPECT_TRUE(isNoValue(all.measurements[2][col::Voltage]));
    EXPECT_EQ(all.measurements[0][col::Current], all.defaultCurrentIndex);
    // The weight is the record's quality, 1 - 2 / 100 = 0.98.
    EXPECT_NEAR(all.measurements[0][col::Weight], 0.98, 1e-12);

    // Re-measurements: only selected rows count; record 1 goes to the first of them.
    Document some = sequenceProtocol();
    some.measurements[0][col::Selected] = 0;
    some.measurements[1][col::Selected] = 1;
    some.measurements[2][col::Selected] = 1;
    a.remeasurements = true;
    a.setCurrent = true;
    a.currentIndex = 3;
    // With re-measurements only the two selected rows count, which matches the two records, so no
    // question is asked.
    EXPECT_FALSE(countQuestionNeeded(some, d, a));
    mergeReceiverData(some, d, a, {});
    EXPECT_TRUE(isNoValue(some.measurements[0][col::Voltage]));
    // Record 1 goes to row 1, the first selected row; the unselected row 0 stays empty.
    EXPECT_DOUBLE_EQ(some.measurements[1][col::Voltage], 100);
    EXPECT_DOUBLE_EQ(some.measurements[2][col::Voltage], 60);
    EXPECT_EQ(some.measurements[2][col::Current], 3);
    EXPECT_EQ(some.measurements[2][col::Selected], 0);
}

TEST(ReceiverDispatch, MergesIntoTheOpenProtocolOrSaysItNeedsOne)
{
    const Document protocol = sequenceProtocol();
    DispatchContext c;
    c.live = vyrContext();
    c.protocol = &protocol;
    const OpenedFile merged = dispatchFile(kDir + "listing.txt", c);
    // The format comes from the file's content, not its name.
    EXPECT_EQ(merged.format, "vyr-listing"); // by content
    EXPECT_TRUE(merged.merged);
    EXPECT_EQ(merged.merge.rowsFilled, 3);
    // Merging keeps the open protocol's cable set.
    EXPECT_EQ(merged.document.cableSet.size(), protocol.cableSet.size());

    // Any answer for "new-data-set" makes dispatch build a fresh protocol instead of merging.
    c.answers["new-data-set"] = "1";
    const OpenedFile fresh = dispatchFile(kDir + "listing.txt", c);
    EXPECT_FALSE(fresh.merged);
    EXPECT_EQ(fresh.document.measurements.size(), 3u);

    // Answers arrive as text. "set" counts from 1 here: "2" picks the one-record set and so raises
    // the count question answered no, while "3" names no set and throws.
    c.answers = {{"set", "2"}, {"continue", "no"}};
    EXPECT_TRUE(dispatchFile(kDir + "listing.txt", c).stopped());
    c.answers = {{"set", "3"}};
    EXPECT_THROW(dispatchFile(kDir + "listing.txt", c), FormatError);

    c.answers.clear();
    EXPECT_EQ(dispatchFile(kDir + "mery24.txt", c).merge.rowsFilled, 2);
    // Without an open protocol a Mery24 file cannot be placed, and the error says so.
    c.protocol = nullptr;
    try {
        dispatchFile(kDir + "mery24.txt", c);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_NE(e.reason().find("loaded protocol"), std::string::npos) << e.what();
    }
    // The sequence is recognised by its content too.
    EXPECT_EQ(dispatchFile(kDir + "sequence.txt", c).format, "vyr-sequence");
}

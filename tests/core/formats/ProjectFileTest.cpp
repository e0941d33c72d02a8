// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ProjectFile.h"

#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string_view>

using namespace tesk;

namespace {

// Sets a value in each part of the document the project text carries: an electrode comment with
// digits, a non-cable electrode, aux values, a negative elevation, a header with spaces, & and @,
// the three type indexes, and a row with an absent B.
Document sample()
{
    Document doc = test::lineDocument(4, 5.0);
    doc.cableSet[0].comment = "left end 12 34";
    doc.cableSet[2].ext = 1;
    doc.cableSet[1].aux = {1, 2, 3, 4, 5, 6};
    doc.cableSet[3].elev = -1.25;
    doc.topoHeader = "relief a&b @1";
    doc.topoSubHeader = "n";
    doc.switchingType = SwitchingType::Universal;
    doc.surveyType = SurveyType::Land3D;
    doc.frequencyIndex = 4;
    // A is electrode 3, B is absent, M is 1 and N is 2.
    MeasurementRow r = test::row(3, -1, 1, 2);
    r[col::K] = 12.566;
    r[col::ObservedUI] = 0.125;
    r[col::SecondUI] = 9; // second data set is never kept by a load
    doc.measurements = {r};
    return doc;
}

} // namespace

TEST(ProjectFile, TextLayout)
{
    Document doc = sample();
    std::string text = projectText(doc);
    // rfind from position 0 only checks whether the text starts with "tconf".
    EXPECT_EQ(text.rfind("tconf", 0), std::string::npos) << "no IP windows, no time-window line";
    // The first line holds switching index 3, frequency index 4 and survey index 1, then the
    // header with each space written as @, each & as && and each @ as &@, so "relief a&b @1"
    // becomes "relief@a&&b@&@1".
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "3 4 1 relief@a&&b@&@1 n");
    // A row line starts with *, then the four electrode numbers with -1 for the absent B, another
    // *, and K with four decimals.
    EXPECT_NE(text.find("\r\n* 3 -1 1 2 * 12.5660 "), std::string::npos) << text;
    // An electrode comment follows # at the end of its line.
    EXPECT_NE(text.find(" #left end 12 34\r\n"), std::string::npos);
    // Electrode coordinates are written in scientific form with fourteen decimals and a four-digit
    // exponent.
    EXPECT_NE(text.find("\r\n 5.00000000000000E+0000  0.00000000000000E+0000"), std::string::npos);
    // Once windows exist, the first line becomes "tconf" followed by their bounds.
    doc.ipWindows = {{20, 30}};
    text = projectText(doc);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "tconf  2.00000000000000E+0001  3.00000000000000E+0001 ");
}

TEST(ProjectFile, RoundTrip)
{
    Document doc = sample();
    // Two windows check that the tconf line carries more than one.
    doc.ipWindows = {{20, 30}, {40, 80}};
    Document back = parseProject(projectText(doc));
    EXPECT_EQ(back.ipWindows, doc.ipWindows);
    EXPECT_EQ(indexOf(back.switchingType), 3);
    EXPECT_EQ(back.frequencyIndex, 4);
    EXPECT_EQ(indexOf(back.surveyType), 1);
    EXPECT_EQ(back.topoHeader, doc.topoHeader);
    EXPECT_EQ(back.topoSubHeader, "n");
    ASSERT_EQ(back.cableSet.size(), 4u);
    EXPECT_EQ(back.cableSet[0].comment, "left end 12 34");
    EXPECT_EQ(back.cableSet[1].aux, doc.cableSet[1].aux);
    EXPECT_EQ(back.cableSet[2].ext, 1);
    EXPECT_EQ(back.cableSet[3].elev, -1.25);
    EXPECT_EQ(back.cableSet[3].ind, 4);
    // Four electrodes, one with ext set, leave three cable electrodes.
    EXPECT_EQ(back.electrodeCount, 3);
    EXPECT_EQ(back.nonCableSourcesPerSide, 0);
    ASSERT_EQ(back.profiles.size(), 1u);
    // The profile holds all four electrodes, the non-cable one included, and runs 15 m from x 0 to
    // x 15.
    EXPECT_EQ(back.profiles[0].electrodes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(back.profiles[0].length, 15.0);
    ASSERT_EQ(back.measurements.size(), 1u);
    EXPECT_EQ(back.measurements[0][col::A], 3);
    EXPECT_EQ(back.measurements[0][col::B], -1);
    // The second data set is written but not loaded, so SecondUI reads back as NoValue.
    EXPECT_EQ(back.measurements[0][col::SecondUI], NoValue);
    EXPECT_NEAR(back.measurements[0][col::ObservedUI], 0.125, 1e-12);
}

TEST(ProjectFile, ReadsFixtureAndDerivesSpacing)
{
    // TESK_TESTDATA_DIR joins the fixture path by string literal concatenation at compile time.
    Document doc = loadProject(TESK_TESTDATA_DIR "/project/three_electrodes.qpx");
    ASSERT_EQ(doc.cableSet.size(), 3u);
    EXPECT_EQ(doc.cableSet[0].comment, "left end");
    EXPECT_EQ(doc.topoHeader, " ") << "a lone @ of older files reads as a blank";
    // Steps sqrt(25 + 1) and sqrt(25 + 1): the median neighbour distance.
    EXPECT_EQ(doc.spacing, "5.1");
    ASSERT_EQ(doc.measurements.size(), 1u);
    // The row's weight and profile come from the fixture file.
    EXPECT_EQ(doc.measurements[0][col::Weight], 0.9);
    EXPECT_EQ(doc.measurements[0][col::Profile], 0);
    EXPECT_NE(doc.measurements[0][col::K], NoValue) << "rows are placed after loading";
    EXPECT_EQ(doc.cableSet[1].onProfile, 1) << "profile 1 is applied";
}

// A count far beyond the file still has to end in FormatError rather than in an attempt to size
// anything by it.
TEST(ProjectFile, DamagedFilesRaiseFormatErrorWithoutHugeAllocation)
{
    const char* cases[] = {
        "2 7 0 @ n\r\nabc\r\n",               // count line not a number
        "2 7 0 @ n\r\n1000000000000\r\n",     // count far beyond the file
        "2 7 0 @ n\r\n2\r\n 0 0 0 0 1 0 0\r\n", // file ends inside the electrodes
        "",                                    // empty file
    };
    for (const char* text : cases)
        EXPECT_THROW(parseProject(text, "bad.qpx"), FormatError) << text;
}

TEST(ProjectFile, SaveReplacesExtension)
{
    // A scratch folder under the system temp directory, removed at the end.
    auto dir = std::filesystem::temp_directory_path() / "tesk-project-test";
    std::filesystem::create_directories(dir);
    // saveProject returns the path it wrote, with .txt replaced by .qpx.
    std::string written = saveProject(sample(), (dir / "survey.txt").string());
    EXPECT_EQ(std::filesystem::path(written).filename(), "survey.qpx");
    EXPECT_EQ(loadProject(written).cableSet.size(), 4u);
    std::filesystem::remove_all(dir);
}

namespace {

// A planned 24-electrode line spaced 5 m (x = 0 ... 115) with two rows.
Document line24()
{
    Document doc = test::lineDocument(24, 5.0);
    doc.measurements = {test::row(0, 1, 2, 3), test::row(-1, 20, 22, 23)};
    return doc;
}

} // namespace

// addToProject places the file's electrodes shift metres further along: those landing on an
// existing x map onto that electrode, and the rest are appended.
TEST(AddToProject, ShiftMapsOrAppendsElectrodes)
{
    struct Case {
        double shift;
        size_t electrodes;
        int firstMapped; // where file electrode 0 lands
    };
    // Shift 120 puts file electrode 0 past the last x of 115, so all 24 are appended and it
    // becomes electrode 24; shift 60 puts it on electrode 12 at 60 m, so 12 map and 12 are
    // appended, 36 in all.
    for (Case c : {Case{120, 48, 24}, Case{60, 36, 12}}) {
        Document doc = line24();
        addToProject(doc, projectText(line24()), c.shift);
        ASSERT_EQ(doc.cableSet.size(), c.electrodes) << c.shift;
        EXPECT_EQ(doc.cableSet.back().x, 115 + c.shift);
        EXPECT_EQ(doc.cableSet.back().onProfile, 1);
        ASSERT_EQ(doc.measurements.size(), 4u);
        // The first added row's A is file electrode 0, wherever it landed.
        EXPECT_EQ(doc.measurements[2][col::A], c.firstMapped);
        EXPECT_EQ(doc.measurements[3][col::A], -1) << "absent stays absent";
        // N = 23 lands at 23 + firstMapped: 47 for shift 120 and 35 for shift 60.
        EXPECT_EQ(doc.measurements[3][col::N], 23 + c.firstMapped);
        // The profile grows to take in every electrode.
        EXPECT_EQ(doc.profiles.back().electrodes.size(), c.electrodes);
        EXPECT_NE(doc.measurements[2][col::K], NoValue) << "added rows are placed";
        EXPECT_EQ(doc.electrodeCount, static_cast<int>(c.electrodes));
    }
}

TEST(AddToProject, DamagedFileLeavesDocumentUnchanged)
{
    Document doc = line24();
    // The text promises 99 electrodes and then ends, so the read throws and the document keeps its
    // electrodes and rows.
    EXPECT_THROW(addToProject(doc, "2 0 0 @ n\r\n99\r\n", 10), FormatError);
    EXPECT_EQ(doc.cableSet.size(), 24u);
    EXPECT_EQ(doc.measurements.size(), 2u);
}

// loadSecondDataSet returns the number of rows it filled.
TEST(LoadSecondDataSet, FillsFirstMatchingRowOnly)
{
    Document doc = line24();
    // This row lies at the same positions as row 0 with both pairs swapped, so it matches too, yet
    // only the first match receives the values.
    doc.measurements.push_back(test::row(1, 0, 3, 2)); // same positions, pairs swapped
    Document repeat = line24();
    repeat.measurements.resize(1);
    repeat.measurements[0][col::ObservedUI] = 0.75;
    repeat.measurements[0][col::Chargeability] = 4;
    EXPECT_EQ(loadSecondDataSet(doc, projectText(repeat)), 1);
    EXPECT_NEAR(doc.measurements[0][col::SecondUI], 0.75, 1e-12);
    EXPECT_EQ(doc.measurements[0][col::SecondChargeability], 4);
    EXPECT_EQ(doc.measurements[2][col::SecondUI], NoValue);
    // Row 1 lies elsewhere and stays empty.
    EXPECT_EQ(doc.measurements[1][col::SecondUI], NoValue);
}

// addToProject checks every row of the result, old and new, against the criteria it is given.
TEST(AddToProject, EveryRowIsCheckedAgainstTheErrorCriteria)
{
    Document doc = line24();
    doc.measurements[0][col::AppRes] = 50;
    Document added = line24();
    // 5 ohm m is below rhoMin 10, while the 50 of the first row is not.
    added.measurements[0][col::AppRes] = 5;
    ErrorCriteria criteria;
    criteria.rhoMin = 10;
    addToProject(doc, projectText(added), 120, "project", criteria);
    ASSERT_EQ(doc.measurements.size(), 4u);
    EXPECT_EQ(doc.measurements[0][col::Rejected], 0.0);
    EXPECT_EQ(doc.measurements[1][col::Rejected], 0.0); // neither voltage nor resistivity
    EXPECT_EQ(doc.measurements[2][col::Rejected], 1.0); // 5 ohm m is below the bound
}

// Random doubles in every measured column come back as the same doubles; a
// value its short form holds exactly keeps that form.
TEST(ProjectFile, MeasuredColumnsReadBackExactly)
{
    // The measured columns, plus every IP window column.
    std::vector<int> measured = {col::Voltage, col::ObservedUI, col::Chargeability, col::SP,
                                 col::SecondUI, col::SecondChargeability, col::MeasuredCurrent};
    for (int k = 0; k < col::IpWindowCount; ++k)
        measured.push_back(col::IpFirst + k);
    // A fixed seed makes the values the same on every run.
    std::mt19937_64 rng(7);
    // Values of either sign, with magnitudes up to 1e7 and down to tiny fractions.
    std::uniform_real_distribution<double> exponent(-8, 6), mantissa(-10, 10);
    Document doc = test::lineDocument(6, 2.5);
    for (int i = 0; i < 50; ++i) {
        // Rows cycle through three electrode layouts within the six electrodes.
        MeasurementRow r = test::row(i % 3, i % 3 + 3, i % 3 + 1, i % 3 + 2);
        r[col::Current] = NoValue; // no known current: the voltage does not replace U/I
        for (int c : measured)
            r[c] = mantissa(rng) * std::pow(10.0, exponent(rng));
        doc.measurements.push_back(r);
    }
    // 0.125 is written as 0.1250, a short form that holds the value exactly.
    doc.measurements[0][col::ObservedUI] = 0.125;
    const std::string text = projectText(doc);
    EXPECT_NE(text.find(" 0.1250 "), std::string::npos) << "an exact short form stays";

    const Document back = parseProject(text);
    ASSERT_EQ(back.measurements.size(), doc.measurements.size());
    std::vector<std::string_view> lines = splitLines(text);
    // Row lines are the last lines of the text, one per row.
    const size_t firstRow = lines.size() - doc.measurements.size();
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        // A load drops the second data set: its columns are read from the text.
        const std::vector<std::string> written = SplitWords(lines[firstRow + i]);
        // Each row line holds one word per column.
        ASSERT_EQ(written.size(), static_cast<size_t>(col::Count));
        for (int c : measured) {
            const double want = doc.measurements[i][c];
            const bool second = c == col::SecondUI || c == col::SecondChargeability;
            const double got = second ? ParseNumber(written[static_cast<size_t>(c)]) : back.measurements[i][c];
            EXPECT_EQ(got, want) << "row " << i << " column " << c;
        }
    }
}

// Row numbers are written as ExactNumber (measured columns) and CompactNumber
// (the rest) write them, however far a value is from the usual ones.
TEST(ProjectFile, RowNumbersAreTheNumberTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NoValue, signed zeros, integers at the edge of exact doubles, huge values, infinities, NaN,
    // the smallest subnormal, and fractions that round near a digit boundary.
    const double values[] = {NoValue, 0.0, -0.0, 7, -3, 9007199254740992.0, -9007199254740994.0, 4e16, 1e300,
                             4503599627370497.0, -4503599627370495.5,
                             inf, -inf, std::nan(""), 0.125, 1.0 / 3, -2.0 / 3, 5e-324, 1e-7, 0.00015,
                             -715340.6472, 123456.789012345, 1e15 + 0.5, 0.1 + 0.2, 9.99995, 0.00049999, 2.5e-3};
    Document doc = test::lineDocument(4, 5.0);
    for (double v : values) {
        MeasurementRow r = test::row(0, 3, 1, 2);
        r[col::Voltage] = v; // measured
        r[col::K] = v;       // not measured
        doc.measurements.push_back(r);
    }
    const std::string text = projectText(doc);
    const std::vector<std::string_view> lines = splitLines(text);
    const size_t firstRow = lines.size() - doc.measurements.size();
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::vector<std::string> words = SplitWords(lines[firstRow + i]);
        ASSERT_EQ(words.size(), static_cast<size_t>(col::Count));
        EXPECT_EQ(words[col::Voltage], ExactNumber(values[i], 3, true)) << i;
        EXPECT_EQ(words[col::K], CompactNumber(values[i], 3, true)) << i;
    }
}

// Every word of a row line reads as ParseNumber reads it, sign of zero included.
TEST(ProjectFile, RowWordsReadAsParseNumberReadsThem)
{
    // Words that ParseNumber reads as numbers sit beside words it refuses, such as "-", "." and
    // "abc".
    const std::vector<std::string> words = {
        "*", "0", "-0", "12", "-12.5", "1.", ".5", "-.25", "0.1", "123456789012345", "1234567890123456",
        "0.30000000000000004", "1e5", "2.5E-3", "1,5", "+3", "-", ".", "*5", "abc", "1.2.3", "--1", "123456789"};
    // The words replace IP window columns, so there must be no more of them than there are
    // windows.
    ASSERT_LE(words.size(), static_cast<size_t>(col::IpWindowCount));
    Document doc = test::lineDocument(4, 5.0);
    doc.measurements = {test::row(0, 3, 1, 2)};
    std::string text = projectText(doc);
    // The IP windows of the row, replaced by the words; a load keeps those columns as read.
    std::vector<std::string> row = SplitWords(splitLines(text).back());
    for (size_t k = 0; k < words.size(); ++k)
        row[static_cast<size_t>(col::IpFirst) + k] = words[k];
    std::string line;
    for (const std::string& w : row)
        line += (line.empty() ? "" : "\t ") + w;
    // Searching from size - 3 skips the final CRLF and finds the one before the last row line, so
    // the prefix keeps everything up to that row and the new line takes its place.
    text = text.substr(0, text.rfind("\r\n", text.size() - 3) + 2) + line + "\r\n";

    const Document back = parseProject(text);
    ASSERT_EQ(back.measurements.size(), 1u);
    for (size_t k = 0; k < words.size(); ++k) {
        const double got = back.measurements[0][col::IpFirst + static_cast<int>(k)];
        const double want = ParseNumber(words[k]);
        EXPECT_EQ(got, want) << words[k];
        // signbit tells -0 from 0, which EXPECT_EQ treats as equal.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << words[k];
    }
}

// LF, CR and CR LF end lines alike, and the row count is checked against the lines of each.
TEST(ProjectFile, EveryLineEndReadsAlike)
{
    Document doc = sample();
    doc.measurements.push_back(test::row(0, 3, 1, 2));
    const std::string crlf = projectText(doc);
    const Document want = parseProject(crlf);
    // Rebuilds the text from its lines with the given line end after each one.
    auto replaced = [&](std::string_view eol) {
        std::string out;
        for (std::string_view l : splitLines(crlf))
            out += std::string(l) + std::string(eol);
        return out;
    };
    for (std::string_view eol : {"\n", "\r", "\r\n"}) {
        const std::string text = replaced(eol);
        const Document back = parseProject(text);
        ASSERT_EQ(back.measurements.size(), want.measurements.size());
        for (size_t i = 0; i < want.measurements.size(); ++i)
            for (int c = 0; c < col::Count; ++c)
                EXPECT_EQ(back.measurements[i][c], want.measurements[i][c]) << i << " " << c;
        // Without the last row line the count says more rows than the file holds.
        const std::string cut = text.substr(0, text.size() - eol.size());
        // rfind of the line end's last character finds the end of the line before the removed row,
        // so the text ends after a whole line yet one row short of its count.
        EXPECT_THROW(parseProject(cut.substr(0, cut.rfind(eol.back()) + 1), "cut.qpx"), FormatError);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/BertData.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>

using namespace tesk;

namespace {

// Calls the reader directly, without content detection, using a context whose path defaults to
// "data.ohm".
ReadResult readBert(std::string_view text, const std::string& path = "data.ohm")
{
    ReadContext context;
    context.path = path;
    return readBertData(text, context);
}

// Returns the index of the electrode at (xHoriz, y) by exact comparison, or -1 when there is none.
int electrodeAt(const Document& doc, double x, double y)
{
    for (size_t e = 0; e < doc.cableSet.size(); ++e)
        if (doc.cableSet[e].xHoriz == x && doc.cableSet[e].y == y)
            return static_cast<int>(e);
    return -1;
}

// The row of the file's a b m n (sensor positions, NoValue x for an absent one),
// whichever way round its pairs are stored; reversed tells how many pairs were swapped (0, 1, 2).
const MeasurementRow* rowOf(const Document& doc, const std::array<std::array<double, 2>, 4>& p, int* reversed = nullptr)
{
    int e[4];
    // A NoValue x maps to -1, the same index an absent electrode has in a row.
    for (int k = 0; k < 4; ++k)
        e[k] = isNoValue(p[static_cast<size_t>(k)][0])
                   ? -1
                   : electrodeAt(doc, p[static_cast<size_t>(k)][0], p[static_cast<size_t>(k)][1]);
    for (const MeasurementRow& r : doc.measurements) {
        const int a = r.electrode(col::A), b = r.electrode(col::B), m = r.electrode(col::M), n = r.electrode(col::N);
        // Each electrode pair is compared as a set through std::minmax, so a row matches even if
        // the reader swapped A with B or M with N. An absent electrode (-1) is always the smaller
        // value.
        if (std::minmax(a, b) == std::minmax(e[0], e[1]) && std::minmax(m, n) == std::minmax(e[2], e[3])) {
            if (reversed)
                *reversed = (a != e[0]) + (m != e[2]);
            return &r;
        }
    }
    return nullptr;
}

// Returns std::nullopt when the file is missing, so callers can skip instead of failing.
std::optional<std::string> realFile(const char* name)
{
    const std::filesystem::path p = std::filesystem::path(TESK_REALDATA_DIR) / "bert" / name;
    if (!std::filesystem::exists(p))
        return std::nullopt;
    return readFileBytes(p.string());
}

} // namespace

// Every real file reads with the counts its source states, and a row of each with
// the file's values: U/I negated when the row was stored with one pair reversed.
TEST(BertData, RealFiles)
{
    struct Case {
        const char* file;
        size_t rows, electrodes;
        bool is3D;
        std::array<std::array<double, 2>, 4> sensors; // a b m n of the checked line
        // For the schleiz file, ui is rhoa divided by the geometric factor, 308.5672 /
        // 18.8495559215388 ≈ 16.37.
        double ui;                                    // U/I of the line, in its own electrode order
    };
    const Case cases[] = {
        {"gimli_slagdump.ohm", 222, 38, false, {{{0, 0}, {4.70761, 0}, {1.5692, 0}, {3.13841, 0}}}, 1.18411},
        {"gimli_lake.ohm", 658, 48, false, {{{0, 0}, {2, 0}, {3.98673, 0}, {5.96976, 0}}}, -0.1844 / 0.1118},
        {"gimli_schleizTDIP.dat", 835, 42, false, {{{1, 0}, {0, 0}, {2, 0}, {3, 0}}}, 308.567200 / 18.8495559215388},
        {"gimli_reciprocal.ohm",
         16476,
         516,
         true,
         {{{-93.03, 74.66}, {-92.67, 72.93}, {-93.66, 76.53}, {-94.87, 77.69}}},
         1.71108},
        {"NCHC_24100806_m_E1.ohm", 68362, 44, false, {{{43, 0}, {40, 0}, {39, 0}, {41, 0}}}, -7.306133},
    };
    for (const Case& c : cases) {
        std::optional<std::string> text = realFile(c.file);
        if (!text)
            GTEST_SKIP() << "real data folder absent";
        // The reader is chosen from the file name and content, so each case also checks detection.
        const Format& f = chooseReader(c.file, *text);
        EXPECT_EQ(f.name, "bert") << c.file;
        ReadContext context;
        context.path = c.file;
        const ReadResult result = readWith(f, *text, context);
        const Document& doc = result.document;
        EXPECT_EQ(doc.measurements.size(), c.rows) << c.file;
        // The electrode count may be anything from min(stated, 40) up to the stated count; for 516
        // sensors that is 40 to 516.
        EXPECT_LE(doc.cableSet.size(), c.electrodes) << c.file;
        EXPECT_GE(doc.cableSet.size(), std::min<size_t>(c.electrodes, 40)) << c.file;
        EXPECT_EQ(isSurvey3D(doc.surveyType), c.is3D) << c.file;
        int reversed = 0;
        const MeasurementRow* r = rowOf(doc, c.sensors, &reversed);
        ASSERT_NE(r, nullptr) << c.file;
        // Swapping one pair negates U/I, while swapping both pairs leaves it unchanged. The
        // schleiz row is stored with A and B swapped, so the test expects -16.37.
        EXPECT_EQ((*r)[col::ObservedUI], reversed == 1 ? -c.ui : c.ui) << c.file;
        // U/I times K must give the apparent resistivity to a relative 1e-9. Example: -16.37 ×
        // -18.85 ≈ 308.57.
        EXPECT_NEAR((*r)[col::ObservedUI] * (*r)[col::K], (*r)[col::AppRes], 1e-9 * std::fabs((*r)[col::AppRes]));
        EXPECT_TRUE(std::all_of(doc.measurements.begin(), doc.measurements.end(), [](const MeasurementRow& m) {
            return hasValue(m[col::ObservedUI]);
        })) << c.file;
    }
}

// Sensor z is the elevation; the named columns keep their values: i in mA, err
// as weight, ip (mV/V) as chargeability in percent, rhoa as it stands.
TEST(BertData, RealFileValuesAndElevations)
{
    std::optional<std::string> lake = realFile("gimli_lake.ohm");
    std::optional<std::string> schleiz = realFile("gimli_schleizTDIP.dat");
    std::optional<std::string> slag = realFile("gimli_slagdump.ohm");
    // All three files are needed, so the test is skipped if any of them is missing.
    if (!lake || !schleiz || !slag)
        GTEST_SKIP() << "real data folder absent";
    const Document l = readBert(*lake).document;
    // The sensor's z value lands in elev.
    EXPECT_EQ(l.cableSet[static_cast<size_t>(electrodeAt(l, 3.98673, 0))].elev, -0.23);
    const MeasurementRow* r = rowOf(l, {{{0, 0}, {2, 0}, {3.98673, 0}, {5.96976, 0}}});
    ASSERT_NE(r, nullptr);
    // The file's current is multiplied by 1000 into mA.
    EXPECT_EQ((*r)[col::MeasuredCurrent], 0.1118 * 1000);
    // err becomes a weight of 1 - err, so 0.004 gives 0.996.
    EXPECT_EQ((*r)[col::Weight], 1 - 0.004);

    const Document s = readBert(*schleiz, "schleizTDIP.dat").document;
    r = rowOf(s, {{{1, 0}, {0, 0}, {2, 0}, {3, 0}}});
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR((*r)[col::AppRes], 308.5672, 1e-9);
    // K is negative because the document stores this row with A at 0 m and B at 1 m, the reverse
    // of the file's order.
    EXPECT_NEAR((*r)[col::K], -18.8495559215388, 1e-9) << "stored as A = 0 m, B = 1 m";
    // ip in mV/V is divided by 10 into percent.
    EXPECT_EQ((*r)[col::Chargeability], 8.7262 / 10);

    const Document d = readBert(*slag).document;
    EXPECT_EQ(d.cableSet[static_cast<size_t>(electrodeAt(d, 1.5692, 0))].elev, 110.04);
    EXPECT_EQ(d.cableSet[static_cast<size_t>(electrodeAt(d, 0, 0))].elev, 108.8);
}

TEST(BertData, ColumnsInAnyOrderAndCaseAbsentElectrodes)
{
    // Comment lines, comments after a count, and a column line in any order and any letter case
    // are all accepted. Sensor numbers start at 1 and 0 marks an absent electrode.
    const std::string text = "# a comment\n4 # Number of electrodes\n# X Z\n0 10\n1 10.5\n2 11\n3 11.5\n"
                             "3# Number of data\n#IP Rhoa n m b a\n"
                             "5 100 3 2 4 1\n"
                             "6 -50 4 3 0 2\n" // b absent: a pole source
                             "7 80 4 0 1 2\n"  // m absent too
                             "0\n";
    const Document doc = readBert(text).document;
    ASSERT_EQ(doc.measurements.size(), 3u);
    ASSERT_EQ(doc.cableSet.size(), 4u);
    // The first data line has a = 1, b = 4, m = 2, n = 3, which are sensors at x 0, 3, 1 and 2.
    const MeasurementRow* r = rowOf(doc, {{{0, 0}, {3, 0}, {1, 0}, {2, 0}}});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[col::AppRes], 100);
    // ip 5 becomes chargeability 5 / 10 = 0.5.
    EXPECT_EQ((*r)[col::Chargeability], 0.5);
    const MeasurementRow* pole = rowOf(doc, {{{1, 0}, {NoValue, 0}, {2, 0}, {3, 0}}});
    ASSERT_NE(pole, nullptr);
    // The missing b is moved into the A slot, with index -1.
    EXPECT_EQ(pole->electrode(col::A), -1) << "absent electrode first";
    EXPECT_NEAR((*pole)[col::AppRes], -50, 1e-12) << "a negative apparent resistivity keeps its sign";
    const MeasurementRow* twoElectrodes = rowOf(doc, {{{1, 0}, {0, 0}, {NoValue, 0}, {3, 0}}});
    ASSERT_NE(twoElectrodes, nullptr);
    EXPECT_EQ(twoElectrodes->electrode(col::M), -1);
    // Sensor 4's second coordinate, 11.5, is its elevation.
    EXPECT_EQ(doc.cableSet[3].elev, 11.5);
}

TEST(BertData, DamagedFilesAreErrorsWithTheirLine)
{
    const std::string sensors = "2\n# x z\n0 0\n1 0\n";
    struct Case {
        std::string text;
        int line;
        const char* reason;
    };
    // The reason strings are compared exactly, so their wording is part of what the reader must
    // produce.
    const Case cases[] = {
        {sensors + "1\n# a b m n r\n1 2 3 4 5\n", 7, "sensor number 3 is not one of the 2 sensors"},
        {sensors + "1\n# a b m n r\n1 2 1\n", 7, "a data line holds 3 numbers, 5 needed"},
        {sensors + "2\n# a b m n r\n1 2 1 2 5\n", 7, "the file ends before the last data"},
        {sensors + "1\n1 2 1 2 5\n", 5, "no \"# a b m n ...\" line naming the data columns"},
        {"1000000\n# x z\n0 0\n", 1, "the sensor count 1000000 is more than the file holds"},
        {"2\n# x z\n0 0\n", 3, "the file ends before the last sensor"},
        {"two\n# x z\n", 1, "the sensor count is not a whole number"},
    };
    for (const Case& c : cases) {
        try {
            readBert(c.text);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.reason(), c.reason) << c.text;
        }
    }
}

// Written and read again, a document keeps its electrodes and every column the format holds.
TEST(BertData, RoundTripKeepsElectrodesAndValues)
{
    for (const char* name : {"gimli_lake.ohm", "gimli_schleizTDIP.dat", "gimli_reciprocal.ohm", "gimli_slagdump.ohm"}) {
        std::optional<std::string> text = realFile(name);
        if (!text)
            GTEST_SKIP() << "real data folder absent";
        const Document first = readBert(*text).document;
        // The written text must be detected as this format even under a ".dat" name.
        const std::string written = bertDataExport(first);
        EXPECT_EQ(&chooseReader("again.dat", written), findFormat("bert")) << name;
        const Document second = readBert(written).document;
        ASSERT_EQ(second.cableSet.size(), first.cableSet.size()) << name;
        for (size_t e = 0; e < first.cableSet.size(); ++e) {
            EXPECT_EQ(second.cableSet[e].xHoriz, first.cableSet[e].xHoriz) << name;
            EXPECT_EQ(second.cableSet[e].y, first.cableSet[e].y) << name;
            EXPECT_EQ(second.cableSet[e].elev, first.cableSet[e].elev) << name;
        }
        ASSERT_EQ(second.measurements.size(), first.measurements.size()) << name;
        // Rows are compared by index, so writing and reading again has to keep the row order.
        // Exact equality means the export writes every value at full precision.
        for (size_t i = 0; i < first.measurements.size(); ++i) {
            const MeasurementRow &a = first.measurements[i], &b = second.measurements[i];
            for (int c : {col::A, col::B, col::M, col::N, col::ObservedUI, col::MeasuredCurrent, col::Weight,
                          col::Chargeability})
                ASSERT_EQ(a[c], b[c]) << name << " row " << i << " column " << c;
        }
    }
}

// A Res2dInv file keeps its reader under ".dat"; a BERT file of any extension goes to BERT.
TEST(BertData, ContentTest)
{
    // A count line followed by a "#" column line is enough to be recognised.
    EXPECT_TRUE(looksLikeBertData("42\n# x y z\n0 0 0\n"));
    // Comment lines, a blank line and a comment after the count come before it here.
    EXPECT_TRUE(looksLikeBertData("# remark\n\n38# Number of sensors\n#x\tz\n"));
    // When the second line is not a "#" column line, the text is rejected.
    EXPECT_FALSE(looksLikeBertData("title\n1.0\n11\n"));
    EXPECT_FALSE(looksLikeBertData("12\n1.0\n3\n"));
    // A ".dat" file that does not look like this format keeps the reader named "res2dinv".
    EXPECT_EQ(chooseReader("a.dat", "Survey\n2.0\n3\n10\n0\n0\n1 2 1 50\n").name, "res2dinv");
    EXPECT_EQ(chooseReader("a.data", "2\n# x z\n0 0\n1 0\n").name, "bert");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SyscalText.h"

#include "core/formats/FormatRegistry.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace tesk;

namespace {

// Gives the x position of the electrode the row holds in column c; a negative electrode index (a
// remote electrode) yields NoValue, so a pole source is matched by passing NoValue as its
// position.
double xOf(const Document& doc, const MeasurementRow& r, int c)
{
    const int e = r.electrode(c);
    return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
}

// The row measured on electrodes at a, b, m, n (either order within a pair) and
// how many of its pairs are stored the other way round; nullptr when none.
const MeasurementRow* findRow(const Document& doc, double a, double b, double m, double n, int& reversedPairs,
                              double ui = NoValue)
{
    for (const MeasurementRow& r : doc.measurements) {
        const double ra = xOf(doc, r, col::A), rb = xOf(doc, r, col::B), rm = xOf(doc, r, col::M),
                     rn = xOf(doc, r, col::N);
        // Each current pair may match in file order (ab) or swapped (ba); the potential pair is
        // tested the same way.
        const bool ab = ra == a && rb == b, ba = ra == b && rb == a;
        const bool mn = rm == m && rn == n, nm = rm == n && rn == m;
        if (!(ab || ba) || !(mn || nm))
            continue;
        // Counts swapped pairs: 0, 1 or 2.
        reversedPairs = (ab ? 0 : 1) + (mn ? 0 : 1);
        // Swapping one pair flips the sign of U/I and swapping both restores it. For example, a
        // file row A=0, B=3 with U/I = -2, stored as B=0, A=3, gives reversedPairs 1 and sign -1;
        // a stored 2 then matches the expected -2.
        const double sign = reversedPairs % 2 ? -1.0 : 1.0;
        // Without an expected U/I, the first row on those electrodes is returned. Otherwise the
        // sign-corrected value must agree within a relative 1e-12, which tells apart rows on the
        // same electrodes; an expected 0 needs an exact match.
        if (isNoValue(ui) || std::fabs(sign * r[col::ObservedUI] - ui) <= 1e-12 * std::fabs(ui))
            return &r;
    }
    return nullptr;
}

// Picks the reader from the path and the bytes together, as opening a file does, then reads with a
// context that carries only the path.
ReadResult readThroughRegistry(const std::string& path, const std::string& bytes)
{
    ReadContext context;
    context.path = path;
    return readWith(chooseReader(path, bytes), bytes, context);
}

} // namespace

// The self potential is oriented by the order of the potential electrodes as the
// file gives them; without an SP column it is 0.
TEST(SyscalText, SelfPotentialFollowsTheOrderOfThePotentialElectrodes)
{
    // In row 1 M is 10 and N is 5; rows 2 and 3 give M as 5 and N as 10, with SP +3 and -3.
    const char* text = "Spa.1\tSpa.2\tSpa.3\tSpa.4\tSp\tVp\tIn\n"
                       "0\t1\t10\t5\t3\t10\t2\n"
                       "0\t1\t5\t10\t3\t10\t2\n"
                       "0\t1\t5\t10\t-3\t10\t2\n";
    // Parses into raw rows only, before any document is built.
    std::optional<SyscalData> data = readSyscalText(text);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->raw.rows.size(), 3u);
    // M above N keeps the sign: 3 stays 3.
    EXPECT_EQ(data->raw.rows.at(0, rawcol::Sp), 3.0);
    // M below N flips it: 3 becomes -3, and in row 3 -3 becomes 3.
    EXPECT_EQ(data->raw.rows.at(1, rawcol::Sp), -3.0);
    EXPECT_EQ(data->raw.rows.at(2, rawcol::Sp), 3.0) << "the sign of the value itself is kept";

    // The document keeps those values when its rows put M before N: the sort does not turn SP again.
    std::optional<Document> doc = ReadSyscalTextExport(text, ColumnTextContext{});
    ASSERT_TRUE(doc);
    // The document's row order is not checked, so the SP values are compared as a multiset.
    std::multiset<double> sp;
    for (const MeasurementRow& r : doc->measurements)
        sp.insert(r[col::SP]);
    EXPECT_EQ(sp, (std::multiset<double>{-3.0, 3.0, 3.0}));

    // Blank-separated text with no Sp column.
    std::optional<SyscalData> noSp = readSyscalText("Spa.1 Spa.2 Spa.3 Spa.4 Vp In\n0 1 10 5 10 2\n");
    ASSERT_TRUE(noSp);
    EXPECT_EQ(noSp->raw.rows.at(0, rawcol::Sp), 0.0);
}

// Resistance = Vp / In with its sign, chargeability and windows mV/V -> %, the
// weight from the deviation in percent, clamped at 0.
TEST(SyscalText, ValuesAndUnits)
{
    // Row 1: Vp -100 / In 50 gives -2, M 25 gives 2.5 %, Dev. 5 gives a weight of 1 - 5/100 =
    // 0.95, and M1 30 gives 3 %. Row 2: 80 / 40 gives 2, Dev. 150 gives 1 - 1.5 clamped to 0, and
    // M1 -4 gives -0.4 %.
    const char* text = "Spa.1\tSpa.2\tSpa.3\tSpa.4\tRho\tDev.\tM\tSp\tVp\tIn\tM1\tM2\tMdly\tTM1\tTM2\n"
                       "0\t3\t1\t2\t50\t5\t25\t0\t-100\t50\t30\t20\t20\t40\t80\n"
                       "3\t6\t4\t5\t50\t150\t-2\t0\t80\t40\t-4\t2\t20\t40\t80\n";
    std::optional<SyscalData> data = readSyscalText(text);
    ASSERT_TRUE(data);
    const RawRows& rows = data->raw.rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0, rawcol::Res), -2.0);
    EXPECT_EQ(rows.at(1, rawcol::Res), 2.0);
    EXPECT_DOUBLE_EQ(rows.at(0, rawcol::Eta), 2.5) << "25 mV/V is 2.5 %";
    EXPECT_DOUBLE_EQ(rows.at(1, rawcol::Eta), -0.2);
    EXPECT_DOUBLE_EQ(rows.at(0, rawcol::Weight), 0.95);
    EXPECT_EQ(rows.at(1, rawcol::Weight), 0.0) << "a deviation above 100 % weighs nothing";
    EXPECT_EQ(rows.at(0, rawcol::Current), 50.0);
    EXPECT_DOUBLE_EQ(rows.at(0, rawcol::IpFirst), 3.0);
    EXPECT_DOUBLE_EQ(rows.at(1, rawcol::IpFirst), -0.4);
    EXPECT_DOUBLE_EQ(rows.at(0, rawcol::IpFirst + 1), 2.0);
    // Windows from the delay and window times (ms): 20 + 40, then 80.
    ASSERT_EQ(data->ipWindows.size(), 2u);
    // The first window opens at Mdly 20 ms and is TM1 40 ms wide, so its centre is 20 + 20 = 40
    // ms.
    EXPECT_DOUBLE_EQ(data->ipWindows[0].width, 0.04);
    EXPECT_DOUBLE_EQ(data->ipWindows[0].centre, 0.04);
    // The second opens at 60 ms and is TM2 80 ms wide, so its centre is 60 + 40 = 100 ms.
    EXPECT_DOUBLE_EQ(data->ipWindows[1].width, 0.08);
    EXPECT_DOUBLE_EQ(data->ipWindows[1].centre, 0.1);

    std::optional<Document> doc = ReadSyscalTextExport(text, ColumnTextContext{});
    ASSERT_TRUE(doc);
    // A plain text export is read as universal switching on a 2D land line.
    EXPECT_EQ(doc->switchingType, SwitchingType::Universal);
    EXPECT_EQ(doc->surveyType, SurveyType::Land2D);
    EXPECT_EQ(doc->ipWindows, data->ipWindows);
    ASSERT_EQ(doc->measurements.size(), 2u);
    int reversed = 0;
    // The first row, found by its file geometry and U/I.
    const MeasurementRow* r = findRow(*doc, 0, 3, 1, 2, reversed, -2.0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[col::MeasuredCurrent], 50.0);
    EXPECT_LT((*r)[col::AppRes], 0.0) << "a negative resistance stays negative";
}

// The same two measurements in each layout the instruments write: the rows
// read are the same.
TEST(SyscalText, SeparatorsAndHeaderNames)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // Each layout holds the same two rows: 9999999 in the first electrode column marks a remote
    // electrode, and Date, Time and El-array labels carry no values. The Prosys III case reads the
    // weight from "Dev. Rho (%)", which gives 1.0 and 0.98, not from "Dev. M" at 9.
    const Case cases[] = {
        {"tab, leading empty column, lone tab last line",
         "\tSpa.1\tSpa.2\tSpa.3\tSpa.4\tRho \tDev.\t M  \tSp  \tVp  \tIn  \tDate\r\n"
         "\t0.00\t1.00\t3.00\t4.00\t294.56\t0.0\t1.52\t-59.4\t-1270.656\t325.250\t8/16/2011 9:12:33 AM\r\n"
         "\t9999999.00\t1.00\t4.00\t5.00\t267.33\t2.0\t1.09\t-55.4\t-461.287\t325.250\t8/16/2011 9:12:33 AM\r\n\t"},
        {"comma, leading empty column, label with blanks",
         ",El-array,Spa.1,Spa.2,Spa.3,Spa.4,Rho ,Dev., M  ,Sp  ,Vp  ,In  \r\n"
         ",Mixed / non conventional,0.00,1.00,3.00,4.00,294.56,0.0,1.52,-59.4,-1270.656,325.250\r\n"
         ",Pole Dipole,9999999.00,1.00,4.00,5.00,267.33,2.0,1.09,-55.4,-461.287,325.250\r\n"},
        {"blanks, label with blanks joined",
         " El-array Spa.1 Spa.2 Spa.3 Spa.4 Rho  Dev.  M   Sp   Vp   In   Time Date\r\n"
         " Mixed / non conventional 0.00 1.00 3.00 4.00 294.56 0.0 1.52 -59.4 -1270.656 325.250 2000 16.08.2011 09:12:33\r\n"
         " Pole Dipole 9999999.00 1.00 4.00 5.00 267.33 2.0 1.09 -55.4 -461.287 325.250 2000 16.08.2011 09:12:33\r\n"},
        {"Prosys III names with units, an empty field, no final line break",
         "El-array,xA (m),xB (m),xM (m),xN (m),UTM (WSG84),Rho (Ohm.m),Dev. M,Dev. Rho (%),M (mV/V),SP (mV) ,VMN (mV),"
         "IAB (mA)\r\n"
         "Mixed / non conventional,0,1,3,4,,294.56,9,0,1.52,-59.4,-1270.656,325.250\r\n"
         "Mixed / non conventional,9999999,1,4,5,,267.33,9,2,1.09,-55.4,-461.287,325.250"},
        {"Prosys III names without blanks, semicolons, decimal commas",
         "El-array;xA(m);xB(m);xM(m);xN(m);Rho (Ohm.m);Dev.;M (mV/V);SP (mV);VMN (mV);IAB (mA)\r\n"
         "Mixed / non conventional;0,00;1,00;3,00;4,00;294,56;0,0;1,52;-59,4;-1270,656;325,250\r\n"
         "Mixed / non conventional;9999999;1;4;5;267,33;2,0;1,09;-55,4;-461,287;325,250\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        // Warnings are collected so that any layout quirk that gets reported makes the case fail.
        std::optional<Document> doc = ReadSyscalTextExport(c.text, ColumnTextContext{}, &warnings);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_TRUE(warnings.empty()) << c.name << ": " << (warnings.empty() ? "" : warnings[0]);
        ASSERT_EQ(doc->measurements.size(), 2u) << c.name;
        // The positions 0, 1, 3, 4 and 5 make five electrodes; the 9999999 entry adds none.
        ASSERT_EQ(doc->cableSet.size(), 5u) << c.name << ": the remote electrode is no electrode";
        int reversed = 0;
        // Expected U/I is Vp / In for the first row.
        const MeasurementRow* first = findRow(*doc, 0, 1, 3, 4, reversed, -1270.656 / 325.25);
        ASSERT_NE(first, nullptr) << c.name;
        // M 1.52 mV/V is 0.152 %.
        EXPECT_DOUBLE_EQ((*first)[col::Chargeability], 0.152) << c.name;
        // Dev. 0 gives full weight.
        EXPECT_EQ((*first)[col::Weight], 1.0) << c.name;
        // The pole row has its A electrode remote, so A is matched as NoValue.
        const MeasurementRow* pole = findRow(*doc, NoValue, 1, 4, 5, reversed, -461.287 / 325.25);
        ASSERT_NE(pole, nullptr) << c.name << ": a pole source";
        // Dev. 2 gives 1 - 0.02.
        EXPECT_DOUBLE_EQ((*pole)[col::Weight], 0.98) << c.name;
    }
}

TEST(SyscalText, LinesPassedOverAndOtherFiles)
{
    std::vector<std::string> warnings;
    std::optional<Document> doc =
        ReadSyscalTextExport("Spa.1,Spa.2,Spa.3,Spa.4,Vp,In\n0,1,2,3,5,1\n0,1,2\n,,,,5,1\n1,2,3,4,5,1\n",
                             ColumnTextContext{}, &warnings);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->measurements.size(), 2u);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("line 3"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("line 4"), std::string::npos) << warnings[1];

    // Without all four electrode columns the text is another format.
    EXPECT_FALSE(readSyscalText("Spa.1 Spa.2 Spa.3 Vp In\n0 1 2 5 1\n"));
    EXPECT_FALSE(readSyscalText("c1 c2 p1 p2 res\n0 1 2 3 4\n"));
    // Empty input is rejected as well.
    EXPECT_FALSE(readSyscalText(""));
    ReadContext context;
    context.path = "x.csv";
    try {
        readWith(*findFormat("syscal"), "a,b,m,n,u,i\n1,2,3,4,5,6\n", context);
        FAIL() << "a comma table is not a Syscal export";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.line(), 1);
        EXPECT_NE(e.reason().find("electrode"), std::string::npos) << e.reason();
    }
}

TEST(SyscalText, ContentPicksTheReaderWhateverTheExtension)
{
    // A Prosys II header with a data row, and a Prosys III header with none.
    const char* prosysII = ",El-array,Spa.1,Spa.2,Spa.3,Spa.4,Rho ,Dev., M  ,Sp  ,Vp  ,In  \r\n,x,0,1,2,3,1,0,0,0,1,1\r\n";
    const char* prosysIII = "El-array,xA(m),xB(m),xM(m),xN(m),Rho (Ohm.m),Dev.,M (mV/V),SP (mV) ,VMN (mV),IAB (mA)\r\n";
    // The file extension has no bearing on the choice; only the content does.
    for (const char* path : {"line.csv", "line.txt", "line.dat", "line.abc"}) {
        EXPECT_EQ(chooseReader(path, prosysII).name, "syscal") << path;
        EXPECT_EQ(chooseReader(path, prosysIII).name, "syscal") << path;
    }
    // Electrode columns alone are not enough; at least one value column is needed.
    EXPECT_FALSE(looksLikeSyscalText("Spa.1,Spa.2,Spa.3,Spa.4,Date\n")) << "no value column";
    EXPECT_FALSE(looksLikeSyscalText("C1 C2 P1 P2 RES\n"));
}

// Every Syscal/Prosys text export of the real data opens as a user's open does,
// with the row count its source states and the values of its first and last rows.
TEST(SyscalText, RealFiles)
{
    namespace fs = std::filesystem;
    // TESK_REALDATA_DIR is set at build time; without the syscal folder the test is skipped, not
    // failed.
    const fs::path dir = fs::path(TESK_REALDATA_DIR) / "syscal";
    if (!fs::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
    struct Row {
        double a, b, m, n; // file order; NoValue for a remote electrode
        double vp, in;
        double rho;        // NoValue: not checked
        double eta;        // percent, NoValue: not checked
        double window1;    // percent, NoValue: not checked
    };
    struct Expect {
        const char* file;
        // The row count the source states for this file.
        size_t rows;
        // The number of IP windows; when it is 0, firstWidth and firstCentre are not checked.
        size_t windows;
        double firstWidth, firstCentre; // s
        int otherTimingFrom;            // line; 0 when every row has the first row's times
        Row first, last;
    };
    // Short alias so that the table can mark remote electrodes and unchecked values.
    const double X = NoValue;
    const Expect expected[] = {
        {"reda_tdip_data_normal.txt", 990, 20, 0.1, 0.15, 0,
         {0, 1, 3, 4, -1270.656, 325.250, 294.56, X, 0.290}, {43, 44, 46, 47, -435.811, 242.947, 135.25, X, -0.112}},
        {"reda_thinned_data.txt", 16, 0, 0, 0, 0,
         {0, 1, 3, 4, -1270.656, 325.250, 294.56, 0.152, X}, {43, 44, 46, 47, -435.811, 242.947, 135.25, 0.004, X}},
        {"resipy_QuayMeadowIP.csv", 2384, 20, 0.16, 0.56, 32,
         {0, 0.5, 1, 1.5, -928.358, 12.78, 684.62, X, 2.425}, {22, 23.5, 19, 20.5, -267.844, 18.66, 405.81, X, 1.777}},
        {"resipy_dc-2d-pole-dipole_syscal.csv", 1151, 20, 0.04, 0.14, 1059,
         {380, X, 470, 490, 1.199, 87.52, X, X, 0}, {30, X, 220, 260, 0.029, 779.23, X, X, 0}},
        {"resipy_dc-2d_syscal.csv", 344, 0, 0, 0, 0,
         {0, 0.5, 0.75, 1.25, -2400.061, 154.750, 45.68, 0, X}, {5.25, 5.75, 4.25, 4.75, -59.981, 9.717, 58.18, 0, X}},
        {"resipy_syscal-bin.csv", 68, 0, 0, 0, 0,
         {0, 3, 1, 2, 122.950, 41.906, 18.43, X, X}, {7, 11, 3, 15, 20.493, 40.053, 12.86, X, X}},
        {"resipy_syscal-new-format.csv", 142, 0, 0, 0, 0,
         {0.75, 1.25, 0, 0.5, -14.696, 0.752, 57.55, 0, X}, {5.25, 5.75, 4.5, 5, -777.620, 42.242, 54.22, 0, X}},
        {"resipy_syscal_ProsysIII_IP.csv", 926, 20, 0.04, 0.14, 0,
         {0, 1, 2, 3, -323.35, 69.519, 87.67, X, 0.608}, {20, 23, 21, 22, 658.157, 63.327, X, X, 0.247}},
    };
    for (const Expect& e : expected) {
        const std::string path = (dir / e.file).string();
        const std::string bytes = readFileBytes(path);
        // Detection by content alone must pick the syscal reader for every file.
        EXPECT_EQ(chooseReader(path, bytes).name, "syscal") << e.file;
        const ReadResult result = readThroughRegistry(path, bytes);
        const Document& doc = result.document;
        // Two files change their IP window times part way through.
        ASSERT_EQ(result.warnings.size(), e.otherTimingFrom > 0 ? 1u : 0u) << e.file;
        if (e.otherTimingFrom > 0) {
            // The warning must name the first line with different times, as stored in
            // otherTimingFrom.
            EXPECT_NE(result.warnings[0].find("from line " + std::to_string(e.otherTimingFrom)), std::string::npos)
                << result.warnings[0];
        }
        EXPECT_EQ(doc.measurements.size(), e.rows) << e.file;
        ASSERT_EQ(doc.ipWindows.size(), e.windows) << e.file;
        if (e.windows > 0) {
            EXPECT_NEAR(doc.ipWindows[0].width, e.firstWidth, 1e-12) << e.file;
            EXPECT_NEAR(doc.ipWindows[0].centre, e.firstCentre, 1e-12) << e.file;
        }
        // Neither sentinel, positive or negative, may survive as an electrode position.
        for (const double x : {9999999.0, -9999999.0})
            EXPECT_TRUE(std::none_of(doc.cableSet.begin(), doc.cableSet.end(), [&](const elecrec& el) { return el.x == x; }))
                << e.file;
        for (const Row& row : {e.first, e.last}) {
            // U/I from the file's own Vp and In is what tells this row apart from others on the
            // same electrodes.
            const double ui = row.vp / row.in;
            int reversed = 0;
            const MeasurementRow* r = findRow(doc, row.a, row.b, row.m, row.n, reversed, ui);
            ASSERT_NE(r, nullptr) << e.file << ": no row at " << row.a << " " << row.b << " " << row.m << " " << row.n;
            // The current must come through unchanged, so the tolerance is 0.
            EXPECT_NEAR((*r)[col::MeasuredCurrent], row.in, 0) << e.file;
            if (hasValue(row.rho)) {
                // The tolerance is 0.006 plus 0.01 % of the value; for 294.56 that is about
                // 0.0355.
                EXPECT_NEAR((*r)[col::AppRes], row.rho, 0.006 + 1e-4 * std::fabs(row.rho)) << e.file;
            }
            if (hasValue(row.eta)) {
                EXPECT_NEAR((*r)[col::Chargeability], row.eta, 1e-12) << e.file;
            }
            if (hasValue(row.window1)) {
                // ipWindow(1) is the first window column, in percent.
                EXPECT_NEAR((*r)[col::ipWindow(1)], row.window1, 1e-12) << e.file;
            }
        }
    }
}

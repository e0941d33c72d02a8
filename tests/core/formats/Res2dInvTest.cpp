// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Res2dInv.h"

#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using namespace tesk;

namespace {

// Header of a file of the given array type with mid-point x-locations.
std::string header(int type, int count, const std::string& ip = "0\n")
{
    // The lines are the title, 1.0, the array type, the data count, 1 for mid-point x-locations,
    // and then the IP text. For example, header(3, 1) gives the lines title, 1.0, 3, 1, 1 and 0,
    // and the default IP text 0 declares no IP data.
    return "title\n1.0\n" + std::to_string(type) + "\n" + std::to_string(count) + "\n1\n" + ip;
}

double x(const Document& doc, const MeasurementRow& r, int c)
{
    // The row stores a cable index per electrode column, or -1 when that electrode is absent.
    // Absent electrodes come back as NoValue, so they compare directly with the expected table.
    int e = r.electrode(c);
    return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
}

} // namespace

TEST(Res2dInv, PositionsByArrayType)
{
    // These are the expected x of C1, C2, P1 and P2. NoValue in c2 or p2 marks a pole, whose
    // single electrode is then expected in B or in N.
    struct Case {
        const char* name;
        int type;
        const char* line;
        double c1, c2, p1, p2;
    };
    // Dipole-dipole at mid-point 10 with a = 2 and n = 3 has dipoles 2 wide and 6 apart centred on
    // 10, giving C1 5, C2 7, P1 13 and P2 15. Wenner at 10 with a = 2 gives electrodes 2 apart
    // from 7 to 13, with the potentials inside.
    const Case cases[] = {
        {"dipole-dipole, mid-point", 3, "10 2 3 55", 5, 7, 13, 15},
        {"Wenner, mid-point", 1, "10 2 55", 7, 13, 9, 11},
        // Loading sorts the rows into protocol order, which puts M before N.
        {"pole-dipole n = -2", 6, "10 1 -2 55", 11.5, NoValue, 8.5, 9.5},
        {"Wenner-Schlumberger", 7, "10 2 1 55", 7, 13, 9, 11},
        {"general array, two electrodes", 11, "2 0 0 5 0 55", 0, NoValue, 5, NoValue},
    };
    for (const Case& c : cases) {
        // The general array (type 11) has its own header layout, so its text is written out here
        // instead of built by header().
        std::string text = c.type == 11 ? "t\n1\n11\n0\ntext\n0\n1\n0\n0\n" + std::string(c.line) + "\n"
                                        : header(c.type, 1) + c.line + "\n";
        std::optional<Document> doc = parseRes2dInv(text, ColumnTextContext{});
        ASSERT_TRUE(doc) << c.name;
        ASSERT_EQ(doc->measurements.size(), 1u) << c.name;
        MeasurementRow r = doc->measurements[0];
        // Absent electrodes are stored first in each pair.
        double a = x(*doc, r, col::A), b = x(*doc, r, col::B), m = x(*doc, r, col::M), n = x(*doc, r, col::N);
        // With one current electrode, A is absent and B holds it, so b is checked against c1. In
        // the same way, N holds a lone potential electrode.
        if (c.c2 == NoValue) {
            EXPECT_EQ(a, NoValue) << c.name;
            EXPECT_EQ(b, c.c1) << c.name;
        } else {
            EXPECT_EQ(a, c.c1) << c.name;
            EXPECT_EQ(b, c.c2) << c.name;
        }
        if (c.p2 == NoValue) {
            EXPECT_EQ(m, NoValue) << c.name;
            EXPECT_EQ(n, c.p1) << c.name;
        } else {
            EXPECT_EQ(m, c.p1) << c.name;
            EXPECT_EQ(n, c.p2) << c.name;
        }
        // The last field of every line in the table is the apparent resistivity.
        EXPECT_NEAR(r[col::AppRes], 55, 1e-9) << c.name;
    }
}

TEST(Res2dInv, FirstElectrodeAndMidPointGiveSamePositions)
{
    // These are the same Wenner readings with a = 2, given once by first electrode (0, 2) and once
    // by mid-point (3, 5). A Wenner spread is 3a = 6 wide, so first electrode 0 has mid-point 3,
    // and both texts must place the same electrodes.
    auto first = parseRes2dInv("t\n1\n1\n2\n0\n0\n0 2 50\n2 2 60\n", ColumnTextContext{});
    auto mid = parseRes2dInv("t\n1\n1\n2\n1\n0\n3 2 50\n5 2 60\n", ColumnTextContext{});
    ASSERT_TRUE(first && mid);
    ASSERT_EQ(first->cableSet.size(), mid->cableSet.size());
    // Positions are compared exactly, so the mid-point offset must cancel without any rounding.
    for (size_t i = 0; i < first->cableSet.size(); ++i)
        EXPECT_EQ(first->cableSet[i].x, mid->cableSet[i].x);
}

TEST(Res2dInv, IpConversionAndWindows)
{
    // A phase angle in mrad is turned into chargeability: the row's 10 mrad is expected as 4.5.
    auto phase = parseRes2dInv(header(1, 1, "1\nPhase Angle\nmrad\n0.0 4.16\n") + "10 2 55 10\n", ColumnTextContext{});
    ASSERT_TRUE(phase);
    EXPECT_NEAR(phase->measurements[0][col::Chargeability], 4.5, 1e-12);

    // Chargeability given in mV/V is stored in percent, so 25 mV/V divided by 10 gives 2.5.
    auto charg = parseRes2dInv(header(1, 1, "1\nChargeability\nmV/V\n0.1,1\n") + "10 2 55 25\n", ColumnTextContext{});
    ASSERT_TRUE(charg);
    EXPECT_NEAR(charg->measurements[0][col::Chargeability], 2.5, 1e-12);

    // Windows from an earlier read sit in the context, and a file with IP flag 1 must pass them
    // through unchanged.
    ColumnTextContext previous;
    previous.ipWindows = {{1, 2}};
    auto flag1 = parseRes2dInv(header(1, 1, "1\nChargeability\nmV/V\n1 2 3 4 5 6 7 8\n") + "10 2 55 25\n", previous);
    ASSERT_TRUE(flag1);
    EXPECT_EQ(flag1->ipWindows, previous.ipWindows) << "flag 1 defines no windows";

    // The trailing 10 20 30 40 on the row give four windows, and window 4 is expected as 4.0, so
    // 40 mV/V is divided by 10 like the chargeability. The first window is expected 1 wide and
    // centred at 1.0, and the second centred at 2.5.
    auto flag11 = parseRes2dInv(header(1, 1, "11\nChargeability\nmV/V\n0 0.5 1 2 3 4 5 6\n") + "10 2 55 10 20 30 40\n",
                                previous);
    ASSERT_TRUE(flag11);
    ASSERT_EQ(flag11->ipWindows.size(), 4u);
    EXPECT_NEAR(flag11->ipWindows[0].width, 1, 1e-12);
    EXPECT_NEAR(flag11->ipWindows[0].centre, 1.0, 1e-12);
    EXPECT_NEAR(flag11->ipWindows[1].centre, 1.5 + 1, 1e-12);
    EXPECT_NEAR(flag11->measurements[0][col::ipWindow(4)], 4.0, 1e-12);
}

TEST(Res2dInv, UnsupportedTypeAndShortLines)
{
    // Array type 9 is refused, so parsing returns no document.
    EXPECT_FALSE(parseRes2dInv("t\n1\n9\n5\n", ColumnTextContext{}));
    auto t = translateRes2dInv(header(3, 3) + "1 2\n\n10 2 3 55\nfoo\n");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dataLines, 3) << "short lines count, empty lines do not";
}

// Every real Res2dInv file loads with as many rows as it announces.
TEST(Res2dInv, RealFiles)
{
    namespace fs = std::filesystem;
    // TESK_REALDATA_DIR is a compile-time path; when its res2dinv folder is absent, the test is
    // skipped rather than failed.
    const fs::path dir = fs::path(TESK_REALDATA_DIR) / "res2dinv";
    if (!fs::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
    // rows is the announced count. ip says whether any row has a chargeability, and topography
    // whether any electrode sits off zero elevation.
    struct Expect {
        const char* file;
        size_t rows;
        bool ip;
        bool topography;
    };
    const Expect expected[] = {
        {"resipy_res2dinv-wenner32.dat", 1648, false, false},
        {"geoelectrics_p2_Wenner_SSW-NNE.dat", 459, true, true},
        {"resipy_res2dinv_PolePole.DAT", 295, false, false},
        {"resipy_res2dinv-dd.dat", 591, false, true},
        {"geoelectrics_p1_DipolDipol_SW-NE.dat", 2233, true, true},
        {"DCMatLab_profil01k-rel.dat", 790, false, false},
        {"resipy_res2dinv_PoleDipole.DAT", 162, false, false},
        {"DCMatLab_pole-dipole.dat", 304, true, false},
        {"DCMatLab_ground_fall.dat", 1113, false, false},
        {"DCMatLab_wo_sl000+1.dat", 266, false, false},
        {"resipy_res2dinv-ga.dat", 540, false, true},
        {"resipy_res2dinv-multigradient.dat", 742, false, false},
        {"resipy_res2dinv-ipgeneral.dat", 228, true, false},
        {"Wenner_1-2024-07-30-142945.dat", 360, true, false},
        {"PROSPGEOP_B52_Gradient7.dat", 294, true, false},
        {"reda_thinned_data.Dat", 16, true, false},
        {"resipy_res2dinv-forward-error.dat", 739, false, true},
    };
    for (const Expect& e : expected) {
        std::optional<Document> doc = ReadRes2dInvFile((dir / e.file).string(), ColumnTextContext{});
        ASSERT_TRUE(doc) << e.file;
        EXPECT_EQ(doc->measurements.size(), e.rows) << e.file;
        EXPECT_FALSE(doc->cableSet.empty()) << e.file;
        // Each row must carry a measured value, either U/I or apparent resistivity, so no
        // announced line is dropped or left empty.
        size_t withValue = 0, withIp = 0;
        for (const MeasurementRow& r : doc->measurements) {
            withValue += hasValue(r[col::ObservedUI]) || hasValue(r[col::AppRes]);
            withIp += hasValue(r[col::Chargeability]);
        }
        EXPECT_EQ(withValue, e.rows) << e.file;
        EXPECT_EQ(withIp > 0, e.ip) << e.file;
        // Relief means at least one electrode with a non-zero elevation, so flat files must keep
        // every elevation exactly 0.
        bool relief = std::any_of(doc->cableSet.begin(), doc->cableSet.end(),
                                  [&](const elecrec& el) { return el.elev != 0; });
        EXPECT_EQ(relief, e.topography) << e.file;
    }
}

// Reading into values gives the document the translated column text gives.
TEST(Res2dInv, ValuesReadAsTheTranslatedTextReads)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TESK_REALDATA_DIR) / "res2dinv";
    if (!fs::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
    int files = 0;
    // Each file in the folder is read both directly and through translateRes2dInv plus
    // parseColumnText, and the two documents must agree.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string text = readFileBytes(entry.path().string());
        std::optional<Res2dInvTranslation> t = translateRes2dInv(text);
        std::optional<Document> doc = parseRes2dInv(text, ColumnTextContext{});
        // Both routes must accept or refuse the same files; refused files are skipped.
        ASSERT_EQ(t.has_value(), doc.has_value()) << name;
        if (!t)
            continue;
        ++files;
        ColumnTextContext c;
        // The translation returns the IP windows beside the column text, so they are handed to the
        // column-text reader through its context.
        c.ipWindows = t->ipWindows;
        const Document viaText = parseColumnText(t->columnText, c);
        // The pole-pole file is the one case where the routes differ: the direct reader marks two
        // remote electrodes ext, while the column-text route marks none.
        if (name == "resipy_res2dinv_PolePole.DAT") {
            // Column text cannot say that an electrode is remote: the reader marks them off
            // the cable, so they are numbered and plotted as non-cable electrodes.
            EXPECT_EQ(std::count_if(doc->cableSet.begin(), doc->cableSet.end(), [](const elecrec& e) { return e.ext; }),
                      2);
            EXPECT_TRUE(
                std::none_of(viaText.cableSet.begin(), viaText.cableSet.end(), [](const elecrec& e) { return e.ext; }));
            continue;
        }
        // Electrodes must match one by one in position, elevation and index, so both routes number
        // them in the same order.
        ASSERT_EQ(doc->cableSet.size(), viaText.cableSet.size()) << name;
        for (size_t e = 0; e < doc->cableSet.size(); ++e) {
            EXPECT_EQ(doc->cableSet[e].x, viaText.cableSet[e].x) << name;
            EXPECT_EQ(doc->cableSet[e].elev, viaText.cableSet[e].elev) << name;
            EXPECT_EQ(doc->cableSet[e].ind, viaText.cableSet[e].ind) << name;
        }
        ASSERT_EQ(doc->measurements.size(), viaText.measurements.size()) << name;
        // Rows compare every value column exactly, NoValue included.
        for (size_t r = 0; r < doc->measurements.size(); ++r)
            ASSERT_EQ(doc->measurements[r].v, viaText.measurements[r].v) << name << " row " << r;
        EXPECT_EQ(doc->spacing, viaText.spacing) << name;
    }
    // At least one file must have been compared, or the loop would pass without checking anything.
    EXPECT_GT(files, 0);
}

TEST(Res2dInv, ValuesKeepEveryDigitReadAndRelief)
{
    // A 17-digit value is kept as read; electrodes at several z give the topography.
    const std::string text = "t\n1\n11\n0\ntext\n1\n2\n0\n0\n"
                             "4 0 1 1 1.25 2 1.5 3 1.5 0.30000000000000004\n"
                             "4 1 1.25 4 1 2 1.5 3 1.5 -0.0\n0\n";
    // Each data line gives 4 electrodes, then the x and z of each, then the measured value. The
    // second line's electrode at x = 4 is new, so five electrodes result.
    std::optional<Document> doc = parseRes2dInv(text, ColumnTextContext{});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->measurements.size(), 2u);
    std::vector<double> ui;
    for (const MeasurementRow& r : doc->measurements)
        ui.push_back(r[col::ObservedUI]);
    // Rows are put into protocol order on loading, so the values are sorted before the comparison.
    std::sort(ui.begin(), ui.end());
    // In double arithmetic, 0.1 + 0.2 is the same value as the 17-digit text, so exact equality
    // shows that no digit was lost.
    EXPECT_EQ(ui, (std::vector<double>{0.0, 0.1 + 0.2}));
    EXPECT_FALSE(std::signbit(ui[0])) << "-0 reads as 0";
    ASSERT_EQ(doc->cableSet.size(), 5u);
    const double elev[] = {1, 1.25, 1.5, 1.5, 1}; // x = 0 .. 4, points in the order first met
    // Each electrode's elevation must be exactly the z its x carries in the file.
    for (size_t e = 0; e < 5; ++e)
        EXPECT_EQ(doc->cableSet[e].elev, elev[e]) << "x " << doc->cableSet[e].x;
}

namespace {

// A four-electrode general-array data line as the file text gives it.
struct GeneralLine {
    double x[4], z[4]; // C1, C2, P1, P2
    // value is the measured field; ip is NoValue when the line has no eleventh number.
    double value, ip;
};

// Splits the text into lines and reads each as numbers, with commas taken as spaces. Only lines of
// at least ten numbers that start with 4 are kept, which leaves out the header lines.
std::vector<GeneralLine> generalLines(const std::string& text)
{
    std::vector<GeneralLine> out;
    for (std::string_view line : splitLines(text)) {
        std::string s(line);
        std::replace(s.begin(), s.end(), ',', ' ');
        std::vector<double> v = SplitNumbers(s);
        if (v.size() < 10 || v[0] != 4)
            continue;
        GeneralLine g{};
        for (int k = 0; k < 4; ++k)
            g.x[k] = v[static_cast<size_t>(1 + 2 * k)], g.z[k] = v[static_cast<size_t>(2 + 2 * k)];
        g.value = v[9];
        g.ip = v.size() > 10 ? v[10] : NoValue;
        out.push_back(g);
    }
    return out;
}

int electrodeAt(const Document& doc, double x)
{
    // Compares x exactly and returns the first cable index at x, or -1 when there is none.
    for (size_t e = 0; e < doc.cableSet.size(); ++e)
        if (doc.cableSet[e].x == x)
            return static_cast<int>(e);
    return -1;
}

// The row measuring the line's four electrodes, whichever way round its pairs are stored.
const MeasurementRow* rowOf(const Document& doc, const GeneralLine& g)
{
    // These are the cable indices of C1, C2, P1 and P2 in file order.
    int e[4];
    for (int k = 0; k < 4; ++k)
        e[k] = electrodeAt(doc, g.x[k]);
    for (const MeasurementRow& r : doc.measurements) {
        const int a = r.electrode(col::A), b = r.electrode(col::B), m = r.electrode(col::M), n = r.electrode(col::N);
        // std::minmax compares each pair without regard to order, so a row whose A and B, or M and
        // N, were swapped on loading still matches. The first matching row is returned.
        if (std::minmax(a, b) == std::minmax(e[0], e[1]) && std::minmax(m, n) == std::minmax(e[2], e[3]))
            return &r;
    }
    return nullptr;
}

// Returns the text of a real file, or nullopt when the data folder lacks it so that the caller can
// skip.
std::optional<std::string> realFile(const char* name)
{
    const std::filesystem::path p = std::filesystem::path(TESK_REALDATA_DIR) / "res2dinv" / name;
    if (!std::filesystem::exists(p))
        return std::nullopt;
    return readFileBytes(p.string());
}

} // namespace

// Each stored row gives back the file's value: a resistance with the sign of the
// file's electrode order (one reversed pair negates it), an apparent resistivity
// as it stands, and chargeability with its own sign.
TEST(Res2dInv, RealFilesKeepTheSignOfEveryMeasuredValue)
{
    struct Case {
        const char* file;
        bool resistance;
        size_t negative; // rows the file gives a negative value
    };
    // reda_thinned_data holds resistances, 16 of them negative in the file. The multigradient file
    // holds apparent resistivities, 2 of them negative.
    for (const Case& c : {Case{"reda_thinned_data.Dat", true, 16}, Case{"resipy_res2dinv-multigradient.dat", false, 2}}) {
        std::optional<std::string> text = realFile(c.file);
        // The whole test is skipped at the first absent file.
        if (!text)
            GTEST_SKIP() << "real data folder absent";
        std::optional<Document> doc = parseRes2dInv(*text, ColumnTextContext{});
        ASSERT_TRUE(doc) << c.file;
        const std::vector<GeneralLine> lines = generalLines(*text);
        // There must be one stored row per general-array line.
        ASSERT_EQ(lines.size(), doc->measurements.size()) << c.file;
        size_t negative = 0;
        for (const GeneralLine& g : lines) {
            const MeasurementRow* r = rowOf(*doc, g);
            ASSERT_NE(r, nullptr) << c.file << " x " << g.x[0];
            negative += g.value < 0;
            // A pair counts as reversed when the stored A or M is not the file's C1 or P1.
            const bool abReversed = r->electrode(col::A) != electrodeAt(*doc, g.x[0]);
            const bool mnReversed = r->electrode(col::M) != electrodeAt(*doc, g.x[2]);
            if (c.resistance) {
                // Swapping one pair flips the sign of U/I, while swapping both pairs cancels out;
                // that is why the two flags are compared with !=.
                EXPECT_EQ((*r)[col::ObservedUI], abReversed != mnReversed ? -g.value : g.value) << c.file;
                EXPECT_NEAR((*r)[col::Chargeability], g.ip / 10, 1e-12) << c.file << ": mV/V to %, sign kept";
            } else {
                EXPECT_NEAR((*r)[col::AppRes], g.value, 1e-9 * std::fabs(g.value)) << c.file;
            }
            // U/I times the signed K is the apparent resistivity, in either order.
            EXPECT_NEAR((*r)[col::ObservedUI] * (*r)[col::K], (*r)[col::AppRes], 1e-9 * std::fabs((*r)[col::AppRes]));
        }
        EXPECT_EQ(negative, c.negative) << c.file;
        // The number of negative stored apparent resistivities must equal the number of negative
        // file values, so the sign also survives into the derived column.
        const size_t negativeRhoa = static_cast<size_t>(std::count_if(
            doc->measurements.begin(), doc->measurements.end(), [](const MeasurementRow& r) { return r[col::AppRes] < 0; }));
        EXPECT_EQ(negativeRhoa, c.negative) << c.file;
    }
}

// C1 at x = 1, C2 at x = 0, R = -3.9067: stored in normal order A = 0, B = 1 with U/I +3.9067.
TEST(Res2dInv, PairSwappedIntoNormalOrderNegatesUI)
{
    std::optional<std::string> text = realFile("reda_thinned_data.Dat");
    if (!text)
        GTEST_SKIP() << "real data folder absent";
    std::optional<Document> doc = parseRes2dInv(*text, ColumnTextContext{});
    ASSERT_TRUE(doc);
    const MeasurementRow& r = doc->measurements.front();
    EXPECT_EQ(doc->cableSet[static_cast<size_t>(r.electrode(col::A))].x, 0);
    EXPECT_EQ(doc->cableSet[static_cast<size_t>(r.electrode(col::B))].x, 1);
    EXPECT_EQ(doc->cableSet[static_cast<size_t>(r.electrode(col::M))].x, 3);
    // The equality is exact because negating -3.9067 is exact. With C1 at 1 and C2 at 0, storing A
    // = 0 and B = 1 flips the value to +3.9067.
    EXPECT_EQ(r[col::ObservedUI], 3.9067);
    // The chargeability is not negated with U/I.
    EXPECT_NEAR(r[col::Chargeability], 0.152, 1e-12);
    EXPECT_LT(r[col::AppRes], 0) << "R < 0 with C1 right of C2 is a negative apparent resistivity";
}

// The general array gives z per electrode: each electrode's elevation is that z exactly.
TEST(Res2dInv, GeneralArrayElevationsAreTheFileZ)
{
    std::optional<std::string> text = realFile("resipy_res2dinv-ga.dat");
    if (!text)
        GTEST_SKIP() << "real data folder absent";
    std::optional<Document> doc = parseRes2dInv(*text, ColumnTextContext{});
    ASSERT_TRUE(doc);
    // zOf keeps the first z met for each x, since std::map::emplace ignores a key already present.
    std::map<double, double> zOf;
    for (const GeneralLine& g : generalLines(*text))
        for (int k = 0; k < 4; ++k)
            zOf.emplace(g.x[k], g.z[k]);
    // There must be one electrode per distinct x in the file, 47 in all.
    ASSERT_EQ(doc->cableSet.size(), zOf.size());
    EXPECT_EQ(zOf.size(), 47u);
    for (const elecrec& e : doc->cableSet)
        EXPECT_EQ(e.elev, zOf.at(e.x)) << "x " << e.x;
    EXPECT_EQ(zOf.at(390), doc->cableSet[static_cast<size_t>(electrodeAt(*doc, 390))].elev);
}

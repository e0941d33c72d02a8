// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Res2dInv.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace tesk;

namespace {

// Header of a file of the given array type with mid-point x-locations.
std::string header(int type, int count, const std::string& ip = "0\n")
{
    return "title\n1.0\n" + std::to_string(type) + "\n" + std::to_string(count) + "\n1\n" + ip;
}

double x(const Document& doc, const MeasurementRow& r, int c)
{
    int e = r.electrode(c);
    return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
}

} // namespace

TEST(Res2dInv, PositionsByArrayType)
{
    struct Case {
        const char* name;
        int type;
        const char* line;
        double c1, c2, p1, p2;
    };
    const Case cases[] = {
        {"dipole-dipole, mid-point", 3, "10 2 3 55", 5, 7, 13, 15},
        {"Wenner, mid-point", 1, "10 2 55", 7, 13, 9, 11},
        // Loading sorts the rows into protocol order, which puts M before N.
        {"pole-dipole n = -2", 6, "10 1 -2 55", 11.5, NoValue, 8.5, 9.5},
        {"Wenner-Schlumberger", 7, "10 2 1 55", 7, 13, 9, 11},
        {"general array, two electrodes", 11, "2 0 0 5 0 55", 0, NoValue, 5, NoValue},
    };
    for (const Case& c : cases) {
        std::string text = c.type == 11 ? "t\n1\n11\n0\ntext\n0\n1\n0\n0\n" + std::string(c.line) + "\n"
                                        : header(c.type, 1) + c.line + "\n";
        std::optional<Document> doc = parseRes2dInv(text, ColumnTextContext{});
        ASSERT_TRUE(doc) << c.name;
        ASSERT_EQ(doc->measurements.size(), 1u) << c.name;
        MeasurementRow r = doc->measurements[0];
        // Absent electrodes are stored first in each pair.
        double a = x(*doc, r, col::A), b = x(*doc, r, col::B), m = x(*doc, r, col::M), n = x(*doc, r, col::N);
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
        EXPECT_NEAR(r[col::AppRes], 55, 1e-9) << c.name;
    }
}

TEST(Res2dInv, FirstElectrodeAndMidPointGiveSamePositions)
{
    auto first = parseRes2dInv("t\n1\n1\n2\n0\n0\n0 2 50\n2 2 60\n", ColumnTextContext{});
    auto mid = parseRes2dInv("t\n1\n1\n2\n1\n0\n3 2 50\n5 2 60\n", ColumnTextContext{});
    ASSERT_TRUE(first && mid);
    ASSERT_EQ(first->cableSet.size(), mid->cableSet.size());
    for (size_t i = 0; i < first->cableSet.size(); ++i)
        EXPECT_EQ(first->cableSet[i].x, mid->cableSet[i].x);
}

TEST(Res2dInv, IpConversionAndWindows)
{
    auto phase = parseRes2dInv(header(1, 1, "1\nPhase Angle\nmrad\n0.0 4.16\n") + "10 2 55 10\n", ColumnTextContext{});
    ASSERT_TRUE(phase);
    EXPECT_NEAR(phase->measurements[0][col::Chargeability], 4.5, 1e-12);

    auto charg = parseRes2dInv(header(1, 1, "1\nChargeability\nmV/V\n0.1,1\n") + "10 2 55 25\n", ColumnTextContext{});
    ASSERT_TRUE(charg);
    EXPECT_NEAR(charg->measurements[0][col::Chargeability], 2.5, 1e-12);

    ColumnTextContext previous;
    previous.ipWindows = {{1, 2}};
    auto flag1 = parseRes2dInv(header(1, 1, "1\nChargeability\nmV/V\n1 2 3 4 5 6 7 8\n") + "10 2 55 25\n", previous);
    ASSERT_TRUE(flag1);
    EXPECT_EQ(flag1->ipWindows, previous.ipWindows) << "flag 1 defines no windows";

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
    EXPECT_FALSE(parseRes2dInv("t\n1\n9\n5\n", ColumnTextContext{}));
    auto t = translateRes2dInv(header(3, 3) + "1 2\n\n10 2 3 55\nfoo\n");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dataLines, 3) << "short lines count, empty lines do not";
}

// Every real Res2dInv file loads with as many rows as it announces.
TEST(Res2dInv, RealFiles)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TESK_REALDATA_DIR) / "res2dinv";
    if (!fs::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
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
        size_t withValue = 0, withIp = 0;
        for (const MeasurementRow& r : doc->measurements) {
            withValue += hasValue(r[col::ObservedUI]) || hasValue(r[col::AppRes]);
            withIp += hasValue(r[col::Chargeability]);
        }
        EXPECT_EQ(withValue, e.rows) << e.file;
        EXPECT_EQ(withIp > 0, e.ip) << e.file;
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
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string text = readFileBytes(entry.path().string());
        std::optional<Res2dInvTranslation> t = translateRes2dInv(text);
        std::optional<Document> doc = parseRes2dInv(text, ColumnTextContext{});
        ASSERT_EQ(t.has_value(), doc.has_value()) << name;
        if (!t)
            continue;
        ++files;
        ColumnTextContext c;
        c.ipWindows = t->ipWindows;
        const Document viaText = parseColumnText(t->columnText, c);
        ASSERT_EQ(doc->cableSet.size(), viaText.cableSet.size()) << name;
        for (size_t e = 0; e < doc->cableSet.size(); ++e) {
            EXPECT_EQ(doc->cableSet[e].x, viaText.cableSet[e].x) << name;
            EXPECT_EQ(doc->cableSet[e].elev, viaText.cableSet[e].elev) << name;
            EXPECT_EQ(doc->cableSet[e].ind, viaText.cableSet[e].ind) << name;
        }
        ASSERT_EQ(doc->measurements.size(), viaText.measurements.size()) << name;
        for (size_t r = 0; r < doc->measurements.size(); ++r)
            ASSERT_EQ(doc->measurements[r].v, viaText.measurements[r].v) << name << " row " << r;
        EXPECT_EQ(doc->spacing, viaText.spacing) << name;
    }
    EXPECT_GT(files, 0);
}

TEST(Res2dInv, ValuesKeepEveryDigitReadAndRelief)
{
    // A 17-digit value is kept as read; electrodes at several z give the topography.
    const std::string text = "t\n1\n11\n0\ntext\n1\n2\n0\n0\n"
                             "4 0 1 1 1.25 2 1.5 3 1.5 0.30000000000000004\n"
                             "4 1 1.25 4 1 2 1.5 3 1.5 -0.0\n0\n";
    std::optional<Document> doc = parseRes2dInv(text, ColumnTextContext{});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->measurements.size(), 2u);
    std::vector<double> ui;
    for (const MeasurementRow& r : doc->measurements)
        ui.push_back(r[col::ObservedUI]);
    std::sort(ui.begin(), ui.end());
    EXPECT_EQ(ui, (std::vector<double>{0.0, 0.1 + 0.2}));
    EXPECT_FALSE(std::signbit(ui[0])) << "-0 reads as 0";
    ASSERT_EQ(doc->cableSet.size(), 5u);
    const double elev[] = {1, 1.25, 1.5, 1.5, 1}; // x = 0 .. 4, points in the order first met
    for (size_t e = 0; e < 5; ++e)
        EXPECT_EQ(doc->cableSet[e].elev, elev[e]) << "x " << doc->cableSet[e].x;
}

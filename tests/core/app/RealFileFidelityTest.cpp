// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// What the real instrument files state reaches the document, and the document's
// values survive the project file and the inversion exports.
#include "core/app/FileDispatch.h"
#include "core/formats/BertData.h"
#include "core/formats/ColumnText.h"
#include "core/formats/ProjectFile.h"
#include "core/formats/Res2dInv.h"
#include "core/formats/SoundingExport.h"
#include "core/model/Geometry.h"
#include "core/numeric/Errors.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace tesk {
namespace {

const std::filesystem::path kReal(TESK_REALDATA_DIR);

#define REQUIRE_REAL_DATA()                                                                                            \
    if (!std::filesystem::exists(kReal))                                                                               \
    GTEST_SKIP() << "real data folder absent: " << kReal

Document openReal(const std::string& file)
{
    return dispatchFile((kReal / file).string(), DispatchContext{}).document;
}

Document reread(const std::string& name, const std::string& bytes)
{
    return dispatchFile(name, bytes, DispatchContext{}).document;
}

// An electrode's key for finding rows: its x, or its number on the cable.
double keyOf(const Document& doc, int e, bool byNumber)
{
    if (e < 0)
        return NoValue;
    const elecrec& el = doc.cableSet[static_cast<size_t>(e)];
    return byNumber ? el.ind : el.x;
}

// The first row whose A, B, M, N have these x (or numbers); NoValue for an absent one.
const MeasurementRow* findRow(const Document& doc, const std::array<double, 4>& key, bool byNumber)
{
    for (const MeasurementRow& r : doc.measurements) {
        bool same = true;
        for (int k = 0; k < 4 && same; ++k) {
            const double v = keyOf(doc, r.electrode(col::A + k), byNumber);
            same = isNoValue(key[static_cast<size_t>(k)]) ? isNoValue(v)
                                                          : std::fabs(v - key[static_cast<size_t>(k)]) < 1e-9;
        }
        if (same)
            return &r;
    }
    return nullptr;
}

// Values the files state, read with an independent eye (the literal numbers of the file's line).
TEST(RealFileFidelity, StatedValuesReachTheDocument)
{
    REQUIRE_REAL_DATA();
    struct Case {
        const char* file;
        std::array<double, 4> abmn; ///< x of A, B, M, N (or their numbers with byNumber)
        bool byNumber;
        int column;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        // Syscal CSV, first line: M 11.28 mV/V stated, Vp, In, 20 windows (M20 5.82 mV/V).
        {"syscal/resipy_QuayMeadowIP.csv", {0, 0.5, 1, 1.5}, false, col::Chargeability, 1.128, 1e-12},
        {"syscal/resipy_QuayMeadowIP.csv", {0, 0.5, 1, 1.5}, false, col::Voltage, -928.358, 1e-12},
        {"syscal/resipy_QuayMeadowIP.csv", {0, 0.5, 1, 1.5}, false, col::MeasuredCurrent, 12.78, 1e-12},
        {"syscal/resipy_QuayMeadowIP.csv", {0, 0.5, 1, 1.5}, false, col::ipWindow(17), 0.668, 1e-12},
        {"syscal/resipy_QuayMeadowIP.csv", {0, 0.5, 1, 1.5}, false, col::ipWindow(20), 0.582, 1e-12},
        // Syscal text: M 1.52 mV/V, not a value worked out from the windows.
        {"syscal/reda_tdip_data_normal.txt", {0, 1, 3, 4}, false, col::Chargeability, 0.152, 1e-12},
        {"syscal/reda_tdip_data_normal.txt", {0, 1, 3, 4}, false, col::ipWindow(20), 0.081, 1e-12},
        // Terrameter LS: electrodes by their addresses 56 57 62 63; U(V), I(mA), Var(%), IP #1 and #20.
        {"abem_ls/Project2_DDN6_1.txt", {56, 57, 62, 63}, true, col::Voltage, -31.4132, 1e-9},
        {"abem_ls/Project2_DDN6_1.txt", {56, 57, 62, 63}, true, col::MeasuredCurrent, 199.57, 1e-12},
        {"abem_ls/Project2_DDN6_1.txt", {56, 57, 62, 63}, true, col::ObservedUI, -0.157404, 1e-12},
        {"abem_ls/Project2_DDN6_1.txt", {56, 57, 62, 63}, true, col::DataError, 0.0447727, 1e-12},
        {"abem_ls/Project2_DDN6_1.txt", {56, 57, 62, 63}, true, col::Chargeability, 1.36, 1e-12},
        {"abem_ls/Project2_DDN6_1.txt", {56, 57, 62, 63}, true, col::ipWindow(20), -0.0357532292261903, 1e-15},
        // Res2dInv errors: relative (0.030305 of the value), absolute in the value's unit, and IP errors in mV/V.
        {"res2dinv/DCMatLab_profil01k-rel.dat", {-0.25, 0.25, 2.25, 2.75}, false, col::DataError, 3.0305, 1e-9},
        {"res2dinv/resipy_res2dinv-forward-error.dat",
         {0, 5, 10, 15},
         false,
         col::DataError,
         1.57933 / 29.1994 * 100,
         1e-9},
        {"res2dinv/PROSPGEOP_B52_Gradient7.dat", {0, 18, 2, 4}, false, col::DataError, 0.0076 / 4.37851 * 100, 1e-9},
        {"res2dinv/PROSPGEOP_B52_Gradient7.dat", {0, 18, 2, 4}, false, col::Chargeability, 0.6440221, 1e-12},
        {"res2dinv/PROSPGEOP_B52_Gradient7.dat", {0, 18, 2, 4}, false, col::IpError, 0.1637823, 1e-12},
        // BERT: err (a fraction) and u in volts; Uerr in percent.
        {"bert/gimli_lake.ohm", {1, 2, 3, 4}, true, col::DataError, 0.4, 1e-12},
        {"bert/gimli_lake.ohm", {1, 2, 3, 4}, true, col::Voltage, -184.4, 1e-9},
        {"bert/gimli_lake.ohm", {1, 2, 3, 4}, true, col::MeasuredCurrent, 111.8, 1e-9},
        // (Sensor 44 stands before sensor 1, so it is M of this row.)
        {"bert/NCHC_24100806_m_E1.ohm", {1, 4, 44, 2}, true, col::DataError, 3.0, 1e-12},
        // OhmPi: vmn, iab, r_std; electrode 17 keeps its number though 16 is never used.
        {"csv/resipy_ohmpi.csv", {1, 4, 2, 3}, true, col::Voltage, 2834.374972985606, 1e-9},
        {"csv/resipy_ohmpi.csv", {1, 4, 2, 3}, true, col::MeasuredCurrent, 1.6829763862781957, 1e-12},
        {"csv/resipy_ohmpi.csv", {1, 4, 2, 3}, true, col::DataError, 5.106033531562702, 1e-12},
        {"csv/resipy_ohmpi.csv", {17, 20, 18, 19}, true, col::ObservedUI, 2014.418016037073, 1e-9},
        {"csv/resipy_ohmpi.csv", {17, 20, 18, 19}, true, col::DataError, 5.850151931396005, 1e-12},
    };
    std::map<std::string, Document> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " column " + std::to_string(c.column));
        if (!opened.count(c.file))
            opened.emplace(c.file, openReal(c.file));
        const Document& doc = opened.at(c.file);
        const MeasurementRow* row = findRow(doc, c.abmn, c.byNumber);
        ASSERT_NE(row, nullptr);
        EXPECT_NEAR((*row)[c.column], c.expected, c.tolerance);
    }
}

TEST(RealFileFidelity, EveryIpWindowIsKeptAndExported)
{
    REQUIRE_REAL_DATA();
    for (const char* file :
         {"syscal/resipy_QuayMeadowIP.csv", "syscal/resipy_syscal_ProsysIII_IP.csv", "abem_ls/Project2_DDN6_1.txt"}) {
        SCOPED_TRACE(file);
        const Document doc = openReal(file);
        ASSERT_EQ(doc.ipWindows.size(), 20u);
        EXPECT_TRUE(std::all_of(doc.measurements.begin(), doc.measurements.end(),
                                [](const MeasurementRow& r) { return hasValue(r[col::ipWindow(20)]); }));
        // The .ip2 file declares wm1 ... wm20 and fills every one of them.
        const std::string ip2 = exportIp2(doc);
        EXPECT_NE(ip2.find("wm20 "), std::string::npos);
        const size_t data = ip2.find("\r\n", ip2.find("wm20")) + 2;
        EXPECT_EQ(ip2.find("* ", data), std::string::npos) << "a window written as absent";
        // Project and Res2dInv keep every window.
        const Document project = reread("a.qpx", projectText(doc));
        EXPECT_TRUE(project.ipWindows == doc.ipWindows);
        const Document res2dinv = reread("a.dat", res2dInvExport(doc));
        ASSERT_EQ(res2dinv.ipWindows.size(), 20u);
        for (size_t k = 0; k < 20; ++k)
            EXPECT_NEAR(res2dinv.ipWindows[k].centre, doc.ipWindows[k].centre, 1e-12);
        EXPECT_TRUE(std::all_of(res2dinv.measurements.begin(), res2dinv.measurements.end(),
                                [](const MeasurementRow& r) { return hasValue(r[col::ipWindow(20)]); }));
    }
}

TEST(RealFileFidelity, RemoteElectrodesGiveTheExactGeometricFactor)
{
    REQUIRE_REAL_DATA();
    const Document doc = openReal("res2dinv/resipy_res2dinv_PolePole.DAT");
    // "0.50 1.00 10.13" at mid-point x: C1 0, P1 1; C2 at (-25, 10, 0) and P2 at (60, 0, 0).
    const double am = 1, an = 60, bm = std::hypot(26.0, 10.0), bn = std::hypot(85.0, 10.0);
    const double k = 2 * std::numbers::pi / (1 / am - 1 / an - 1 / bm + 1 / bn);
    const MeasurementRow* row = nullptr;
    for (const MeasurementRow& r : doc.measurements) {
        const int a = r.electrode(col::A), m = r.electrode(col::M);
        if (a >= 0 && m >= 0 && doc.cableSet[static_cast<size_t>(a)].x == 0 &&
            doc.cableSet[static_cast<size_t>(m)].x == 1)
            row = &r;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(std::fabs((*row)[col::K]), k, 1e-9 * k);
    EXPECT_NEAR(std::fabs((*row)[col::ObservedUI]), 10.13 / k, 1e-12);
    EXPECT_NEAR(std::fabs((*row)[col::AppRes]), 10.13, 1e-9);
    const long remote = std::count_if(doc.cableSet.begin(), doc.cableSet.end(), [](const elecrec& e) { return e.ext; });
    EXPECT_EQ(remote, 2);
}

TEST(RealFileFidelity, ElectrodesKeepTheirNumbersAndAreNeverMerged)
{
    REQUIRE_REAL_DATA();
    // OhmPi electrode 16 is never used: 17 stays 17, at 16 spacings.
    const Document ohmpi = openReal("csv/resipy_ohmpi.csv");
    ASSERT_EQ(ohmpi.cableSet.size(), 30u);
    std::vector<double> numbers;
    for (const elecrec& e : ohmpi.cableSet)
        numbers.push_back(e.ind);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 16.0), 0);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 17.0), 1);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 31.0);
    const auto e17 = std::find(numbers.begin(), numbers.end(), 17.0) - numbers.begin();
    EXPECT_DOUBLE_EQ(ohmpi.cableSet[static_cast<size_t>(e17)].x, 16.0);
    // The numbers survive a project round trip.
    const Document project = reread("o.qpx", projectText(ohmpi));
    for (size_t e = 0; e < ohmpi.cableSet.size(); ++e)
        EXPECT_EQ(project.cableSet[e].ind, ohmpi.cableSet[e].ind);

    // Two sensors of this file stand at one place (-101.89, 83.62): both are electrodes.
    const Document reciprocal = openReal("bert/gimli_reciprocal.ohm");
    EXPECT_EQ(reciprocal.cableSet.size(), 516u);
    const long there = std::count_if(reciprocal.cableSet.begin(), reciprocal.cableSet.end(),
                                     [](const elecrec& e) { return e.x == -101.89 && e.y == 83.62; });
    EXPECT_EQ(there, 2);
}

TEST(RealFileFidelity, Res2dInvExportKeepsTheLineAndSaysWhatItCannotHold)
{
    REQUIRE_REAL_DATA();
    // A sloped line: horizontal positions beside the elevations, so neighbours stay 2 m apart along the ground
    // (the file's 1.5692 m horizontal steps over 1.24 m rises), not 2 m apart horizontally.
    const Document slope = openReal("bert/gimli_slagdump.ohm");
    std::map<double, double> written; // x -> elevation of every electrode the file names
    for (std::string_view line : splitLines(res2dInvExport(slope))) {
        const std::vector<double> v = SplitNumbers(line);
        if (v.size() >= 9 && v[0] == 4)
            for (size_t k = 0; k < 4; ++k)
                written[v[1 + 2 * k]] = v[2 + 2 * k];
    }
    ASSERT_EQ(written.size(), slope.cableSet.size());
    EXPECT_NEAR(std::next(written.begin())->first, 1.5692, 0.0005);
    for (auto a = written.begin(), b = std::next(a); b != written.end(); ++a, ++b)
        EXPECT_NEAR(std::hypot(b->first - a->first, b->second - a->second), 2.0, 0.002) << "at x " << a->first;
    // A 3-D layout is refused rather than flattened.
    EXPECT_THROW(res2dInvExport(openReal("bert/gimli_reciprocal.ohm")), FormatError);
    // The sub-array code names the arrays present.
    EXPECT_EQ(res2dInvSubArray(openReal("res2dinv/resipy_res2dinv-dd.dat")), 3);
    EXPECT_EQ(res2dInvSubArray(openReal("res2dinv/resipy_res2dinv-wenner32.dat")), 1);
    EXPECT_EQ(res2dInvSubArray(openReal("res2dinv/resipy_res2dinv_PoleDipole.DAT")), 6);
    EXPECT_EQ(res2dInvSubArray(openReal("res2dinv/PROSPGEOP_B52_Gradient7.dat")), 0);
}

std::vector<std::string> realFiles()
{
    std::vector<std::string> files;
    for (const char* folder : {"res2dinv", "syscal", "abem_ls", "bert", "csv"})
        for (const auto& e : std::filesystem::directory_iterator(kReal / folder))
            files.push_back(std::string(folder) + "/" + e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool sameValue(double a, double b, double relative)
{
    if (isNoValue(a) || isNoValue(b))
        return a == b;
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b)) + 1e-300;
}

TEST(RealFileFidelity, EveryRealFileSurvivesTheProjectFile)
{
    REQUIRE_REAL_DATA();
    for (const std::string& file : realFiles()) {
        SCOPED_TRACE(file);
        const Document doc = openReal(file);
        const Document back = reread("p.qpx", projectText(doc));
        ASSERT_EQ(back.cableSet.size(), doc.cableSet.size());
        for (size_t e = 0; e < doc.cableSet.size(); ++e) {
            EXPECT_EQ(back.cableSet[e].ind, doc.cableSet[e].ind);
            // The file's 15-digit coordinates: what the format holds.
            EXPECT_TRUE(sameValue(back.cableSet[e].x, doc.cableSet[e].x, 1e-14)) << "electrode " << e;
            EXPECT_TRUE(sameValue(back.cableSet[e].elev, doc.cableSet[e].elev, 1e-14)) << "electrode " << e;
        }
        EXPECT_TRUE(back.ipWindows == doc.ipWindows) << "window times";
        ASSERT_EQ(back.measurements.size(), doc.measurements.size());
        for (size_t r = 0; r < doc.measurements.size(); ++r)
            for (int c :
                 {col::A, col::B, col::M, col::N, col::Voltage, col::ObservedUI, col::Weight, col::DataError,
                  col::Chargeability, col::IpError, col::MeasuredCurrent, col::SP, col::ipWindow(1), col::ipWindow(20)})
                ASSERT_EQ(back.measurements[r][c], doc.measurements[r][c]) << "row " << r << " column " << c;
    }
}

// Rows of a document by the magnitude of their U/I, which a writer keeps exactly
// (turning a pair turns only its sign).
std::multimap<double, const MeasurementRow*> rowsByResistance(const Document& doc)
{
    std::multimap<double, const MeasurementRow*> out;
    for (const MeasurementRow& r : doc.measurements)
        if (hasValue(r[col::ObservedUI]))
            out.emplace(std::fabs(r[col::ObservedUI]), &r);
    return out;
}

TEST(RealFileFidelity, InversionExportsKeepWhatTheirFormatHolds)
{
    REQUIRE_REAL_DATA();
    for (const std::string& file : realFiles()) {
        SCOPED_TRACE(file);
        const Document doc = openReal(file);
        if (isSurvey3D(doc.surveyType) || !anyObservedUI(doc))
            continue; // the 2-D formats refuse it (tested above); a protocol has no data to invert
        struct Target {
            const char* name;
            std::string bytes;
            bool errors;   ///< the format holds the stated relative errors
            bool windows;  ///< ... and every IP window (Res2dInv: the first stands for the chargeability)
            double digits; ///< relative precision of its numbers
        };
        const Target targets[] = {{"x.dat", res2dInvExport(doc), true, true, 0},
                                  {"x.ohm", bertDataExport(doc), true, false, 0},
                                  {"x.t2d", columnTextExport(doc, {}), false, false, 1e-14}};
        const auto before = rowsByResistance(doc);
        for (const Target& t : targets) {
            SCOPED_TRACE(t.name);
            const Document back = reread(t.name, t.bytes);
            const auto after = rowsByResistance(back);
            ASSERT_EQ(after.size(), before.size());
            for (auto a = before.begin(), b = after.begin(); a != before.end(); ++a, ++b) {
                ASSERT_TRUE(sameValue(a->first, b->first, t.digits)) << "U/I " << a->first << " " << b->first;
                const MeasurementRow &was = *a->second, &is = *b->second;
                const bool windowsStand = t.windows && hasValue(was[col::ipWindow(1)]);
                if (!windowsStand) {
                    EXPECT_TRUE(sameValue(is[col::Chargeability], was[col::Chargeability], 1e-12 + t.digits));
                }
                if (t.errors && hasValue(was[col::DataError])) {
                    EXPECT_TRUE(sameValue(is[col::DataError], was[col::DataError], 1e-12));
                }
                if (!t.errors) {
                    EXPECT_TRUE(sameValue(is[col::Weight], hasValue(was[col::Weight]) ? was[col::Weight] : 1,
                                          1e-12 + t.digits));
                }
                if (windowsStand) {
                    for (int k = 1; k <= static_cast<int>(doc.ipWindows.size()); ++k)
                        EXPECT_TRUE(sameValue(is[col::ipWindow(k)], was[col::ipWindow(k)], 1e-12)) << "window " << k;
                }
            }
        }
    }
}

} // namespace
} // namespace tesk

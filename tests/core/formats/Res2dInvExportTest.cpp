// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Res2dInv.h"

#include "../../support/DocumentFixtures.h"
#include "core/cableset/CableSet.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <tuple>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

TEST(Res2dInvExport, PlannedProtocolDeclaresNoData)
{
    // lineDocument(4) gives four electrodes. The spacing text "2,5" with a decimal comma is
    // written out unchanged.
    Document doc = lineDocument(4);
    doc.spacing = "2,5";
    doc.measurements = {row(0, 1, 2, 3)};
    // The row has only synthetic U/I and no observed U/I, so it is no data line and the file
    // declares none.
    doc.measurements[0][col::SyntheticUI] = 0.1;
    // No array present: the general sub-array 0.
    EXPECT_EQ(res2dInvExport(doc), "Imported from TeskProtocol\r\n2,5\r\n11\r\n0\r\n"
                                   "Type of measurement (0=app. resistivity,1=resistance)\r\n1\r\n0\r\n1\r\n0\r\n"
                                   "0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(Res2dInvExport, DataLines)
{
    // x runs along the cable: electrode 3 lies 0.9 m down, 1.2 m on from electrode 2.
    Document doc = lineDocument(5, 1.5);
    doc.cableSet[3].elev = -0.9;
    doc.measurements = {row(0, 1, 2, 3), row(-1, 0, 3, 4), row(-1, 1, -1, 2), row(0, 1, 2, 3), row(1, 2, 3, 4)};
    // Row 3 has no observed U/I and drops out. Rows 2 and 4 test a missing and a zero
    // chargeability.
    const double ui[] = {12.5, 0.0123, 3.0, NoValue, 7.0};
    const double eta[] = {12.5, 12.34, NoValue, 5.0, 0.0};
    for (size_t i = 0; i < 5; ++i) {
        doc.measurements[i][col::ObservedUI] = ui[i];
        doc.measurements[i][col::Chargeability] = eta[i];
    }
    std::vector<std::string_view> lines = splitLines(res2dInvExport(doc));
    // The lines break down as 8 header lines, 4 chargeability header lines, 4 data lines and 5
    // closing lines.
    ASSERT_EQ(lines.size(), 8u + 4u + 4u + 5u);
    EXPECT_EQ(lines[6], "4") << "rows with observed U/I";
    EXPECT_EQ(lines[8], "1");
    EXPECT_EQ(lines[9], "Chargeability");
    EXPECT_EQ(lines[10], "mV/V");
    EXPECT_EQ(lines[11], "0.0,1.0");
    // Chargeability 12.5 is written as 125, that is ten times the stored value in mV/V.
    EXPECT_EQ(lines[12], "4 0 0  1.500 0  3 0  4.200 -0.900  12.500 125");
    EXPECT_EQ(lines[13], "3 0 0  4.200 -0.900  5.400 0  -0.0123 123.400")
        << "pole source: three electrodes; the lone B written as C1 reverses the pair, and U/I with it";
    EXPECT_EQ(lines[14], "2 1.500 0  3 0  3") << "no chargeability on the row: no field; both pairs reversed";
    EXPECT_EQ(lines[15], "4 1.500 0  3 0  4.200 -0.900  5.400 0  7 0") << "the row without U/I is skipped";
    EXPECT_EQ(lines[16], "0");

    for (MeasurementRow& r : doc.measurements)
        r[col::Chargeability] = NoValue;
    lines = splitLines(res2dInvExport(doc));
    EXPECT_EQ(lines[8], "0");
    EXPECT_EQ(lines[9], "4 0 0  1.500 0  3 0  4.200 -0.900  12.500");
}

// Real files read, written as a general array and read again keep their rows and
// U/I exactly, chargeability within the written digits; every electrode is
// written at its horizontal position beside its elevation.
TEST(Res2dInvExport, RealFilesRoundTrip)
{
    namespace fs = std::filesystem;
    // The real files come from a build-time folder, and the test is skipped where it is absent.
    const fs::path dir = fs::path(TESK_REALDATA_DIR) / "res2dinv";
    if (!fs::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
    auto close = [](double a, double b) {
        // Two missing values count as equal; otherwise values may differ by 0.51 % of the first
        // plus 1e-9.
        return (isNoValue(a) && isNoValue(b)) || std::fabs(a - b) <= 0.0051 * std::fabs(a) + 1e-9;
    };
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        std::optional<Document> doc = ReadRes2dInvFile(entry.path().string(), ColumnTextContext{});
        // Files that do not read as Res2dInv are ignored and do not count toward the file total
        // checked at the end.
        if (!doc)
            continue;
        ++files;
        std::optional<Document> back = parseRes2dInv(res2dInvExport(*doc), ColumnTextContext{});
        ASSERT_TRUE(back) << name;

        using Key = std::tuple<double, double, double, double, double, double, double>;
        // Rows without observed U/I are dropped. Positions are reduced to present/absent and U/I
        // to its magnitude, and the keys are sorted, so row order and pair direction do not
        // matter. The last tuple member is always 0.
        auto keys = [](const Document& d) {
            std::vector<Key> out;
            for (const MeasurementRow& r : d.measurements) {
                if (isNoValue(r[col::ObservedUI]))
                    continue;
                // Which electrodes are absent; where the others stand is checked on the written lines.
                auto x = [&](int c) { return r.electrode(c) < 0 ? NoValue : 0.0; };
                // A written pair may come back turned, and the sign of U/I with it.
                out.emplace_back(x(col::A), x(col::B), x(col::M), x(col::N), std::fabs(r[col::ObservedUI]),
                                 r[col::Chargeability], 0.0);
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        std::vector<Key> got = keys(*back), want = keys(*doc);
        ASSERT_EQ(got.size(), want.size()) << name;
        ASSERT_FALSE(got.empty()) << name;
        int bad = 0;
        // Reporting stops after three mismatches per file.
        for (size_t i = 0; i < got.size() && bad < 3; ++i) {
            bool same = std::get<0>(got[i]) == std::get<0>(want[i]) && std::get<1>(got[i]) == std::get<1>(want[i]) &&
                        std::get<2>(got[i]) == std::get<2>(want[i]) && std::get<3>(got[i]) == std::get<3>(want[i]) &&
                        std::get<4>(want[i]) == std::get<4>(got[i]) &&
                        close(std::get<5>(want[i]), std::get<5>(got[i]));
            if (!same) {
                ++bad;
                ADD_FAILURE() << name << " row " << i << ": U/I " << std::get<4>(want[i]) << " -> " << std::get<4>(got[i])
                              << ", chargeability " << std::get<5>(want[i]) << " -> " << std::get<5>(got[i]);
            }
        }
        // Each written position carries its electrode's elevation. (Reading back
        // re-derives elevations by interpolation and the relief check, so they are
        // compared as written.)
        const std::string text = res2dInvExport(*doc);
        std::vector<std::string_view> lines = splitLines(text);
        const std::vector<double> horizontal = horizontalPositionsForExport(doc->cableSet);
        size_t first = lines[8] == "0" ? 9 : 12;
        // An "Error estimate" block, when present, adds three more header lines.
        if (lines[first].rfind("Error estimate", 0) == 0)
            first += 3;
        for (size_t i = first; i < first + got.size(); ++i) {
            std::vector<double> v = SplitNumbers(lines[i]);
            ASSERT_FALSE(v.empty()) << name;
            const size_t n = static_cast<size_t>(v[0]);
            // A data line holds the electrode count n, then n x/elevation pairs, then at least
            // U/I, so it needs 2n + 2 values.
            ASSERT_GE(v.size(), 2 * n + 2) << name << ": " << lines[i];
            for (size_t k = 0; k < n; ++k) {
                const double x = v[1 + 2 * k], elev = v[2 + 2 * k];
                // Written x is matched within 0.0005 to the export's horizontal positions. The
                // elevation is then read at the same index in the cable set, which assumes both
                // lists share one order.
                auto at = std::find_if(horizontal.begin(), horizontal.end(),
                                       [&](double h) { return std::fabs(h - x) <= 0.0005; });
                ASSERT_NE(at, horizontal.end()) << name << " x " << x;
                EXPECT_NEAR(elev, doc->cableSet[static_cast<size_t>(at - horizontal.begin())].elev, 0.0005)
                    << name << " x " << x;
            }
        }
    }
    EXPECT_GT(files, 0);
}

// U/I of any size comes back from the written file as the same double.
TEST(Res2dInvExport, ResistancesReadBackExactly)
{
    // The fixed seed makes the random values the same on every run.
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> exponent(-6, 4), mantissa(1, 10), percent(0, 40);
    Document doc = lineDocument(40, 2.5);
    // There are 37 rows, one per start a, each with four neighbouring electrodes.
    for (int a = 0; a + 3 < 40; ++a) {
        MeasurementRow r = row(a, a + 1, a + 2, a + 3);
        // A mantissa in [1, 10) times 10 to a power in [-6, 4) spreads U/I from 1e-6 to just under
        // 1e5.
        r[col::ObservedUI] = mantissa(rng) * std::pow(10.0, exponent(rng));
        r[col::Chargeability] = percent(rng);
        doc.measurements.push_back(r);
    }
    std::optional<Document> back = parseRes2dInv(res2dInvExport(doc), ColumnTextContext{});
    ASSERT_TRUE(back);
    ASSERT_EQ(back->measurements.size(), doc.measurements.size());
    for (const MeasurementRow& r : back->measurements) {
        // Rows may come back in another order, so each one finds its source row from A's position:
        // x / 2.5 rounded gives a.
        const int a = static_cast<int>(std::lround(back->cableSet[static_cast<size_t>(r.electrode(col::A))].x / 2.5));
        const MeasurementRow& want = doc.measurements[static_cast<size_t>(a)];
        // U/I must match bit for bit, so the export writes enough digits for an exact round trip.
        EXPECT_EQ(r[col::ObservedUI], want[col::ObservedUI]) << "row " << a;
        // mV/V divided by 10 on reading, then kept to 15 digits.
        EXPECT_NEAR(r[col::Chargeability], want[col::Chargeability], 1e-14 * want[col::Chargeability]) << "row " << a;
    }
}

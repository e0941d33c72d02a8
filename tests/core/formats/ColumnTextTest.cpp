// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ColumnText.h"
#include "core/formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace tesk;

// The header is split into fields numbered from 0, and fieldOf maps each raw column to the field
// that names it, or to -1 when no field does; here c1 is field 0, sres+ is field 4 and current is
// field 9.
TEST(ColumnHeader, NamesAndCase)
{
    ColumnMap m = mapColumnHeader("c1 c2x p1 p2 sres+ ro_a eta_a ipi2 ipi10 current xipi3");
    EXPECT_EQ(m.fieldOf[rawcol::C1x], 0);
    EXPECT_EQ(m.fieldOf[rawcol::C2x], 1) << "c2x and c2 name the same column";
    EXPECT_EQ(m.fieldOf[rawcol::Res], 4);
    EXPECT_EQ(m.fieldOf[rawcol::RoA], 5);
    EXPECT_EQ(m.fieldOf[rawcol::Eta], 6);
    // IP window k is looked up at raw index 16 + k, so ipi2 at field 7 and ipi10 at field 8 show
    // that a two-digit window number is read as well as a one-digit one.
    EXPECT_EQ(m.fieldOf[16 + 2], 7);
    EXPECT_EQ(m.fieldOf[16 + 10], 8);
    EXPECT_EQ(m.fieldOf[rawcol::Current], 9);
    // xipi3, at field 10, leaves window 3 unmapped.
    EXPECT_EQ(m.fieldOf[16 + 3], -1) << "the window number must follow the first three characters";
    // Both c1 and c1x name C1x; c1 is field 0 and c1x is field 1, and the map keeps 1.
    EXPECT_EQ(mapColumnHeader("c1 c1x").fieldOf[rawcol::C1x], 1) << "the later field wins";
}

// Reads a whole file with the VyrMN switching type and checks what comes out: electrode positions,
// skipped lines, the pole source, the topography header and the geometry computed for each row.
TEST(ColumnText, LineWithPoleRowTopographyAndModel)
{
    ColumnTextContext ctx;
    ctx.switchingType = SwitchingType::VyrMN;
    Document doc = LoadColumnTextFile(TESK_TESTDATA_DIR "/column/wenner_water.t2d", ctx);
    ASSERT_EQ(doc.cableSet.size(), 5u) << "one electrode per position, however it is used";
    // The five electrodes run from x = 0 to x = 20, which agrees with the spacing of "5" checked
    // further down.
    EXPECT_EQ(doc.cableSet[0].x, 0);
    EXPECT_EQ(doc.cableSet[4].x, 20);
    ASSERT_EQ(doc.measurements.size(), 3u) << "short lines skipped, nothing read after model";
    EXPECT_EQ(doc.measurements[2][col::A], -1) << "a pole source is stored with A absent";
    EXPECT_EQ(doc.measurements[2][col::B], 2);
    EXPECT_NEAR(doc.measurements[1][col::ObservedUI], 2.6, 1e-12);
    EXPECT_EQ(doc.measurements[0][col::Selected], 0);
    EXPECT_EQ(indexOf(doc.surveyType), 3) << "topo w: water survey";
    EXPECT_EQ(doc.topoHeader, "topo w");
    EXPECT_EQ(doc.spacing, "5");
    EXPECT_EQ(doc.cableSet[2].elev, 95);
    // Switching type 0 with a pole row: only the pole source (x = 10) would stay
    // non-cable, but it is also a receiver elsewhere, so none does.
    EXPECT_EQ(doc.electrodeCount, 5);
    // ind counts from the first cable electrode, which gets 0.
    EXPECT_EQ(doc.cableSet[0].ind, 0);
    EXPECT_NE(doc.measurements[0][col::K], NoValue) << "rows are placed";
    // The expected value is 2.5 × 2π·5 ≈ 78.54, the Wenner factor 2πa with a = 5 applied to a
    // ratio of 2.5, so AppRes comes from K times the observed ratio.
    EXPECT_NEAR(doc.measurements[0][col::AppRes], 2.5 * 2 * M_PI * 5, 1e-9);
}

// Each receiver pair is measured from two remote sources, at x = -100 and x = 300, with C2 absent.
// Both sources lie outside the receiver line, so they become non-cable electrodes, one at each end
// of cableSet.
TEST(ColumnText, RemoteSourcesGetInterpolatedNumbers)
{
    std::ostringstream text;
    text << "c1 c2 p1 p2 res\n";
    // i runs from 0 to 46, so the receivers sit at x = 0, 2, ..., 94: 48 cable electrodes spaced 2
    // apart.
    for (int i = 0; i + 1 < 48; ++i) {
        text << "-100 * " << i * 2 << " " << (i + 1) * 2 << " 1\n";
        text << "300 * " << i * 2 << " " << (i + 1) * 2 << " 1\n";
    }
    ColumnTextContext ctx;
    ctx.switchingType = SwitchingType::VyrMN;
    Document doc = parseColumnText(text.str(), ctx);
    EXPECT_EQ(doc.electrodeCount, 48);
    EXPECT_EQ(doc.nonCableSourcesPerSide, 1);
    // The 48 cable electrodes plus the two sources.
    ASSERT_EQ(doc.cableSet.size(), 50u);
    EXPECT_EQ(doc.cableSet[0].x, -100);
    EXPECT_EQ(doc.cableSet[0].ext, 1);
    EXPECT_EQ(doc.cableSet[0].ind, -50) << "x = -100 on the line ind = x / 2";
    EXPECT_EQ(doc.cableSet[1].ind, 0);
    EXPECT_EQ(doc.cableSet[48].ind, 47);
    // The source at 300 follows the same numbering, 300 / 2 = 150, well past the last cable
    // electrode at x = 94, which has index 47.
    EXPECT_EQ(doc.cableSet[49].ind, 150);
}

TEST(ColumnText, ProfilesAndTemporaryProtocol)
{
    // Rows are grouped into profiles by their pr value; rows 0 and 2, with pr 10 and 10.000001,
    // are expected in the same profile.
    const char* text = "c1 c2 p1 p2 pr\n0 5 10 15 10\n0 5 10 15 20\n5 10 15 20 10.000001\n";
    Document doc = parseColumnText(text, ColumnTextContext{});
    ASSERT_EQ(doc.profiles.size(), 2u);
    EXPECT_EQ(doc.measurements[0][col::Profile], 0);
    EXPECT_EQ(doc.measurements[1][col::Profile], 1);
    EXPECT_EQ(doc.measurements[2][col::Profile], 0);
    // Profile 0 lists every electrode its rows use: x = 0 to 15 from row 0 and x = 5 to 20 from
    // row 2, which are indices 0 to 4 at a spacing of 5.
    EXPECT_EQ(doc.profiles[0].electrodes, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(doc.measurements[0][col::Selected], 1) << "a pure protocol row is selected";

    ColumnTextContext ctx;
    ctx.spacing = "5";
    // With the trailing true and a spacing of 5 taken from the context, the electrodes at x = 0, 5
    // and 10 get ind 0, 1 and 2, that is x / 5, and the context's spacing is carried into the
    // document.
    Document temp = parseColumnText("c1 c2 p1 p2\n0 * 5 10\n", ctx, true);
    ASSERT_EQ(temp.cableSet.size(), 3u);
    EXPECT_EQ(temp.cableSet[1].ind, 1);
    EXPECT_EQ(temp.cableSet[2].ind, 2);
    EXPECT_EQ(temp.spacing, "5");
}

TEST(ColumnText, IpWindowsAndDegenerateFiles)
{
    // eta gives the stated chargeability 4; windows 1 and 2 hold 3 and 5.
    Document ip = parseColumnText("c1 c2 p1 p2 eta ipi1 ipi2\n0 15 5 10 4 3 5\n", ColumnTextContext{});
    ASSERT_EQ(ip.ipWindows.size(), 2u);
    EXPECT_NEAR(ip.ipWindows[1].centre, 0.25, 1e-12);
    // col::ipWindow counts from 1 while ipWindows is indexed from 0, so ipWindow(1) holds ipi1's
    // value and ipWindows[1] describes the second window.
    EXPECT_EQ(ip.measurements[0][col::ipWindow(1)], 3);
    EXPECT_EQ(ip.measurements[0][col::ipWindow(2)], 5);
    EXPECT_EQ(ip.measurements[0][col::Chargeability], 4) << "the stated value stays";
    // A row that states none gets the windows' width-weighted mean.
    Document unstated = parseColumnText("c1 c2 p1 p2 ipi1 ipi2\n0 15 5 10 3 5\n", ColumnTextContext{});
    // The filled value is compared with WindowChargeability itself, and it must lie strictly
    // between the two window values, 3 and 5.
    EXPECT_EQ(unstated.measurements[0][col::Chargeability], WindowChargeability(unstated, unstated.measurements[0]));
    EXPECT_GT(unstated.measurements[0][col::Chargeability], 3);
    EXPECT_LT(unstated.measurements[0][col::Chargeability], 5);
    // Every window a row can hold is kept, up to the thirtieth.
    std::string header = "c1 c2 p1 p2", line = "0 15 5 10";
    // 32 windows are named, and each is filled with its own number, so any value shows which
    // window landed in which column.
    for (int k = 1; k <= 32; ++k)
        header += " ipi" + std::to_string(k), line += " " + std::to_string(k);
    Document many = parseColumnText(header + "\n" + line + "\n", ColumnTextContext{});
    EXPECT_EQ(many.ipWindows.size(), 30u);
    EXPECT_EQ(many.measurements[0][col::ipWindow(17)], 17);
    EXPECT_EQ(many.measurements[0][col::ipWindow(30)], 30);
    // ... and the two beyond it are not left out silently.
    ReadContext context;
    context.path = "many.t2d";
    // The warning comes from reading through the registry's column format, since parseColumnText
    // alone returns only the document.
    const ReadResult read = readWith(*findFormat("column"), header + "\n" + line + "\n", context);
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0], "2 IP window(s) beyond the 30 a row holds left out");

    // No header word names a column, so no electrode is placed; the line still yields one row,
    // with A absent.
    Document none = parseColumnText("a b c\n1 2 3\n", ColumnTextContext{});
    EXPECT_TRUE(none.cableSet.empty());
    ASSERT_EQ(none.measurements.size(), 1u);
    EXPECT_EQ(none.measurements[0][col::A], -1);
    // Empty text gives no rows, not an error.
    EXPECT_TRUE(parseColumnText("", ColumnTextContext{}).measurements.empty());
}

TEST(ColumnText, LoadedRowsAreSortedIntoProtocolOrderAndFlaggedByTheErrorCriteria)
{
    ColumnTextContext ctx;
    ctx.criteria.rhoMax = 1000; // the "Errors" bound of the caller, not the default
    // The 2000 row has p1 = 15 and p2 = 10, yet it is stored with M at x = 10. It ties with the
    // last file row (A at 0, receiver midpoint 12.5) and stays ahead of it, as in the file.
    Document doc = parseColumnText("c1 c2 p1 p2 ro_a\n10 15 0 5 50\n0 5 15 10 2000\n0 5 10 15 50\n", ctx);
    ASSERT_EQ(doc.measurements.size(), 3u);
    // Maps the electrode index a row holds in column c to that electrode's x.
    auto x = [&](const MeasurementRow& r, int c) { return doc.cableSet[static_cast<size_t>(r.electrode(c))].x; };
    // A first, then the receiver midpoint; equal rows keep their order.
    EXPECT_EQ(x(doc.measurements[0], col::A), 0.0);
    EXPECT_EQ(x(doc.measurements[0], col::M), 10.0);
    EXPECT_EQ(doc.measurements[0][col::Rejected], 1.0); // 2000 ohm m is above the bound
    EXPECT_EQ(doc.measurements[1][col::Rejected], 0.0);
    EXPECT_EQ(x(doc.measurements[2], col::A), 10.0);
    EXPECT_LT(doc.measurements[2][col::M], doc.measurements[2][col::N]);
    // The ro_a value read from the file is kept as AppRes.
    EXPECT_DOUBLE_EQ(doc.measurements[2][col::AppRes], 50.0);
}

TEST(ColumnText, PoleSourceRowsStayWallsOfTheSourceOrder)
{
    // Rows with a current pair are ordered by A only between pole-source rows.
    Document doc = parseColumnText("c1 c2 p1 p2\n20 25 30 35\n0 5 10 15\n* 40 30 35\n10 15 20 25\n0 5 20 25\n",
                                   ColumnTextContext{});
    ASSERT_EQ(doc.measurements.size(), 5u);
    std::vector<double> a, b;
    for (const MeasurementRow& r : doc.measurements) {
        // A pole source has A < 0; it is recorded as -1 and not used to index cableSet.
        a.push_back(r.electrode(col::A) < 0 ? -1 : doc.cableSet[static_cast<size_t>(r.electrode(col::A))].x);
        b.push_back(doc.cableSet[static_cast<size_t>(r.electrode(col::B))].x);
    }
    // The two rows before the pole row are sorted by A (20 and 0 become 0 and 20), as are the two
    // after it (10 and 0 become 0 and 10), while the pole row stays at index 2.
    EXPECT_EQ(a, (std::vector<double>{0, 20, -1, 0, 10}));
    EXPECT_EQ(b, (std::vector<double>{5, 25, 40, 5, 15}));
}

TEST(ColumnText, ElevationsFollowTheTopographyInFileOrder)
{
    // The polyline goes through the points in file order, whatever their order in
    // x; end values are held beyond the first and last points.
    struct Case {
        const char* topography;
        double elev[4]; // electrodes at x = 0, 5, 10, 15
    };
    // In the first case x = 5 lies on the segment 2 → 6, giving 0 + 4 · 3/4 = 3. In the second, x
    // = 0, 5 and 10 are below the first point's x = 12 and are expected to take its 4, and x = 15
    // is above the last point's x = 2 and takes its 0. In the third, x = 10 takes 1 from the first
    // segment that reaches it. In the fourth, x = 10 falls on 4 → 12 (giving 1) and x = 15 only on
    // 6 → 20, giving 6 − 6 · 9/14.
    const Case cases[] = {
        {"2 0\n6 4\n12 4\n", {0, 3, 4, 4}},
        {"12 4\n6 4\n2 0\n", {4, 4, 4, 0}},
        {"0 1\n10 1\n10 3\n15 3\n", {1, 1, 1, 3}},
        {"0 0\n4 4\n12 0\n6 6\n20 0\n", {0, 3.5, 1, 6 - 6 * 9 / 14.0}},
    };
    for (const Case& c : cases) {
        Document doc = parseColumnText(std::string("c1 c2 p1 p2\n0 5 10 15\ntopo\n") + c.topography, ColumnTextContext{});
        ASSERT_EQ(doc.cableSet.size(), 4u) << c.topography;
        for (size_t e = 0; e < 4; ++e)
            EXPECT_DOUBLE_EQ(doc.cableSet[e].elev, c.elev[e]) << c.topography << " electrode " << e;
    }
}

// Each of the 300 rows has its own pr value (300 down to 1), so there are 300 profiles even though
// two rows share each set of four electrodes. Every profile must list exactly the electrodes of
// its one row.
TEST(ColumnText, ManyProfilesListTheirOwnElectrodes)
{
    std::string text = "c1 c2 p1 p2 pr\n";
    for (int i = 0; i < 300; ++i) {
        const double x = (i % 150) * 100.0; // two rows on each set of electrodes
        text += std::to_string(x) + " " + std::to_string(x + 3) + " " + std::to_string(x + 1) + " " +
                std::to_string(x + 2) + " " + std::to_string(300 - i) + "\n";
    }
    Document doc = parseColumnText(text, ColumnTextContext{});
    ASSERT_EQ(doc.profiles.size(), 300u);
    for (const MeasurementRow& r : doc.measurements) {
        // The row's Profile column indexes doc.profiles.
        const apr& p = doc.profiles[static_cast<size_t>(r[col::Profile])];
        std::vector<int> used = {r.electrode(col::A), r.electrode(col::M), r.electrode(col::N), r.electrode(col::B)};
        std::vector<int> listed = p.electrodes;
        // Both lists are sorted, so the check ignores the order in which a profile lists its
        // electrodes.
        std::sort(used.begin(), used.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, used) << "profile " << r[col::Profile];
    }
}

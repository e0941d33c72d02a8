// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SoundingExport.h"

#include "../../support/DocumentFixtures.h"
#include "core/formats/FormatRegistry.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// A real as the export files carry it.
std::string r(double v)
{
    // Returns ScientificNumber followed by one space, the separator the writers put after each
    // real.
    return ScientificNumber(v) + " ";
}

// The cable index of the electrode at x, appended when the cable has none there.
int electrodeAt(Document& doc, double x)
{
    // Looks up x exactly. A new electrode gets the next 1-based ind, so the cable order is the
    // order in which positions are first met.
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        if (doc.cableSet[i].x == x)
            return static_cast<int>(i);
    elecrec e;
    e.x = x;
    e.ind = static_cast<double>(doc.cableSet.size() + 1);
    doc.cableSet.push_back(e);
    return static_cast<int>(doc.cableSet.size() - 1);
}

// Appends a reading with electrodes at the given positions (nullopt: absent).
void addReading(Document& doc, std::optional<double> a, std::optional<double> b, std::optional<double> m,
                std::optional<double> n, double value, double eta = NoValue)
{
    // An absent position becomes -1, the row's marker for no electrode.
    auto e = [&](std::optional<double> x) { return x ? electrodeAt(doc, *x) : -1; };
    MeasurementRow row = tesk::test::row(e(a), e(b), e(m), e(n));
    row[col::AppRes] = value;
    row[col::Chargeability] = eta;
    doc.measurements.push_back(row);
}

// A Schlumberger sounding at centre c: AB/2 each of halfAb, MN 1, values in turn.
void addSchlumberger(Document& doc, double c, const std::vector<double>& halfAb, const std::vector<double>& values)
{
    // Each reading is centred on c, with AB/2 = halfAb[i] and MN from c - 0.5 to c + 0.5, so all
    // the readings share position c and MN length 1.
    for (size_t i = 0; i < halfAb.size(); ++i)
        addReading(doc, c - halfAb[i], c + halfAb[i], c - 0.5, c + 0.5, values[i]);
}

// Returns the spacings of the common points, in the set's order.
std::vector<double> spacingsOf(const SoundingSet& set)
{
    std::vector<double> s;
    for (const CommonPoint& c : set.commonPoints)
        s.push_back(c.spacing);
    return s;
}

// Returns the sounding positions, in the set's order.
std::vector<double> positionsOf(const SoundingSet& set)
{
    std::vector<double> p;
    for (const sound& s : set.sndgs)
        p.push_back(s.position);
    return p;
}

} // namespace

// ---- ".ip2" ----

TEST(Ip2Export, DataWithoutWindowsEndAfterTheChargeability)
{
    // lineDocument(4, 2.0) puts electrodes at x 0, 2, 4 and 6, so row(0, 3, 1, 2) is written as C1
    // 0, C2 6, P1 2 and P2 4.
    Document doc = lineDocument(4, 2.0);
    doc.measurements = {row(0, 3, 1, 2)};
    doc.measurements[0][col::ObservedUI] = 2.5;
    EXPECT_EQ(exportIp2(doc), "times \r\nC1  C2  P1  P2  res weight eta_a \r\n"
                              " 0.00000000000000E+0000  6.00000000000000E+0000  2.00000000000000E+0000 "
                              " 4.00000000000000E+0000  2.50000000000000E+0000 1 "
                              " 1.23456789000000E+0008 \r\n")
        << "no weight: the integer 1; no chargeability: NoValue written as it stands; flat: no topography";
}

TEST(Ip2Export, AbsentElectrodesWeightsAndWindowValues)
{
    Document doc = lineDocument(4, 1.0);
    // With two windows, the times line carries 0.04 and 0.1 and the header gains wm1 and wm2.
    doc.ipWindows = {{0.02, 0.04}, {0.04, 0.1}};
    // The first row has no B, which is written as *. The second row has all four electrodes, at x
    // 0 to 3.
    doc.measurements = {row(0, -1, 1, 2), row(0, 1, 2, 3)};
    MeasurementRow& pd = doc.measurements[0];
    pd[col::ObservedUI] = 0.2;
    pd[col::Weight] = 0.5;
    pd[col::Chargeability] = 4.0;
    pd[col::ipWindow(1)] = 5.0;
    MeasurementRow& dd = doc.measurements[1];
    dd[col::ObservedUI] = 3.0;
    dd[col::ipWindow(1)] = 5.0; // no chargeability: the windows are not written
    dd[col::ipWindow(2)] = 6.0;

    const std::string text = exportIp2(doc);
    const std::vector<std::string_view> lines = splitLines(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "times " + r(0.04) + r(0.1));
    EXPECT_EQ(lines[1], "C1  C2  P1  P2  res weight eta_a wm1 wm2 ");
    EXPECT_EQ(lines[2], r(0) + "* " + r(1) + r(2) + r(0.2) + r(0.5) + r(4) + r(0.01) + "* ")
        << "5 % of U/I 0.2 is 0.01; the window without a value is *";
    // Weight defaults to 1 and the missing chargeability is written as NoValue, after which every
    // window is written as *.
    EXPECT_EQ(lines[3], r(0) + r(1) + r(2) + r(3) + r(3) + "1 " + r(NoValue) + "* * ");
}

TEST(Ip2Export, TopographyBlockOnlyOverRelief)
{
    struct Case {
        std::vector<std::pair<double, double>> electrodes; // x, elev
        std::string topoHeader;
        std::string block; // expected text after the data lines
    };
    // A flat line and a single electrode give no block. In the third case, 1.004 is within 0.01 of
    // 1 at the same height and is dropped, and the points keep the order first met: 0, 1, 0.5. An
    // empty header or n gives topo^, and any other header is written as given.
    const std::vector<Case> cases = {
        {{{0, 3}, {1, 3}, {2, 3}}, "", ""},
        {{{0, 7}}, "", ""},
        {{{0, 1}, {1, 1.5}, {1.004, 1.5}, {0.5, 1.2}},
         "",
         "topo^\r\n" + r(0) + r(1) + "\r\n" + r(1) + r(1.5) + "\r\n" + r(0.5) + r(1.2) + "\r\n"},
        {{{0, 1}, {1, 2}}, "n", "topo^\r\n" + r(0) + r(1) + "\r\n" + r(1) + r(2) + "\r\n"},
        {{{0, 1}, {1, 2}}, "relief 2", "relief 2\r\n" + r(0) + r(1) + "\r\n" + r(1) + r(2) + "\r\n"},
        // The same x at another height is another pair; differences below 0.01 in sum are one.
        {{{0, 1}, {0, 1.006}, {0.004, 1.004}, {0, 2}}, "", "topo^\r\n" + r(0) + r(1) + "\r\n" + r(0) + r(2) + "\r\n"},
    };
    for (const Case& c : cases) {
        Document doc;
        for (const auto& [x, elev] : c.electrodes) {
            elecrec e;
            e.x = x;
            e.elev = elev;
            doc.cableSet.push_back(e);
        }
        doc.topoHeader = c.topoHeader;
        const std::string head = "times \r\nC1  C2  P1  P2  res weight eta_a \r\n";
        // The document has no rows, so the export is the two header lines followed by the block
        // alone.
        EXPECT_EQ(exportIp2(doc), head + c.block) << c.electrodes.size() << " electrodes, header " << c.topoHeader;
    }
}

TEST(Ip2Export, RegistryWriterByExtension)
{
    // The registry finds the writer by extension, and the file it writes must hold exactly what
    // exportIp2 returns.
    const Format* f = formatForExtension(".ip2", true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "ip2");
    Document doc = lineDocument(4);
    doc.measurements = {row(0, 1, 2, 3)};
    doc.cableSet[2].elev = 1.0;
    const std::string path = ::testing::TempDir() + "sounding_export_registry.ip2";
    // saveDocument returns the path it wrote, here unchanged because it already ends in .ip2.
    EXPECT_EQ(saveDocument(*f, doc, path), path);
    EXPECT_EQ(readFileBytes(path), exportIp2(doc));
    std::filesystem::remove(path);
}

// ---- the export window ----

TEST(SoundingExportWindowTest, TransformAndFirstPageFollowTheFamilies)
{
    using F = ArrayFamily;
    struct Case {
        std::vector<F> families;
        bool transform;
        SoundingPage page;
    };
    // In these cases the transform is enabled only where both AMN and MNA occur. Any AMN or MNA
    // selects the pole-dipole page, MNAB with AM selects dipole-dipole, and MA with Wenner selects
    // pole-pole.
    const std::vector<Case> cases = {
        {{}, false, SoundingPage::Symmetric},
        {{F::Wenner, F::Gradient, F::Other}, false, SoundingPage::Symmetric},
        {{F::AMN}, false, SoundingPage::PoleDipole},
        {{F::MNA, F::ABMN}, false, SoundingPage::PoleDipole},
        {{F::AMN, F::AM, F::MNA}, true, SoundingPage::PoleDipole},
        {{F::MNAB, F::AM}, false, SoundingPage::DipoleDipole},
        {{F::Wenner, F::MA}, false, SoundingPage::PolePole},
    };
    for (const Case& c : cases) {
        Document doc = lineDocument(4);
        // Each family is stamped on a row of its own, and all these rows have the same electrodes.
        for (F f : c.families) {
            doc.measurements.push_back(row(0, 1, 2, 3));
            doc.measurements.back()[col::Family] = static_cast<double>(f);
        }
        const SoundingExportWindow w = openSoundingExport(doc);
        EXPECT_EQ(w.transformEnabled, c.transform) << c.families.size() << " families";
        EXPECT_EQ(w.firstPage, c.page) << c.families.size() << " families";
    }
}

TEST(SoundingExportWindowTest, AbLengthsWithRelativeTolerance)
{
    Document doc;
    // Lengths are sorted in ascending order, and a length within 1 % of one already taken joins
    // it, so 2.01 joins 2 while 2.03 stays apart.
    addReading(doc, 10, 12, 14, 16, 1);    // AB 2
    addReading(doc, 0, 1, 2, 3, 1);        // AB 1
    addReading(doc, 22.01, 20, 24, 26, 1); // AB 2.01 (B before A): within 1 % of 2
    addReading(doc, 0, 0.5, 2, 3, 1);      // AB 0.5
    addReading(doc, 0, {}, 2, 3, 1);       // pole-dipole: no AB
    addReading(doc, 0, 1.5, {}, 3, 1);     // three electrodes: not taken
    addReading(doc, 30, 32.03, 34, 36, 1); // AB 2.03: 1.5 % from 2, a length of its own
    const std::vector<double> lengths = abLengths(doc);
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_EQ(lengths[0], 0.5);
    EXPECT_EQ(lengths[1], 1.0);
    EXPECT_EQ(lengths[2], 2.0);
    EXPECT_NEAR(lengths[3], 2.03, 1e-12);
    // The labels follow the lengths in order, with ALL last.
    EXPECT_EQ(fillAbLengths(doc), (std::vector<std::string>{"0.5", "1", "2", "2.0", "ALL"}))
        << "no extra decimal: 2.03 shows as 2.0";
    // A document without rows offers only ALL.
    EXPECT_EQ(fillAbLengths(Document{}), std::vector<std::string>{"ALL"});
}

// ---- 1-D soundings ----

TEST(SoundingExport, SymmetricSoundingsSortedWithHeader)
{
    Document doc;
    // There are soundings at 50 and at 20. The one at 20 is given in descending AB/2, yet its
    // values land at the matching sorted spacings.
    addSchlumberger(doc, 50, {1.5, 2.5, 4}, {100, 12.3456, 0.5});
    addSchlumberger(doc, 20, {4, 2.5, 1.5}, {30, 20, 10});
    addReading(doc, 49, 53, 49.5, 50.5, 999);     // not centred: not taken
    addReading(doc, 48.5, 51.5, 49.5, 50.5, 777); // a second reading of a point: the first stands
    addReading(doc, {}, 53, 49.5, 50.5, 555);     // pole-dipole: not taken
    SoundingOptions o;
    o.page = SoundingPage::Symmetric;
    o.minPoints = 3;
    const SoundingSet set = collectSoundings(doc, o);
    // Soundings are sorted by position and numbered from 1 in that order, so the one at 20 is
    // sounding 1.
    EXPECT_EQ(positionsOf(set), (std::vector<double>{20, 50}));
    EXPECT_EQ(spacingsOf(set), (std::vector<double>{1.5, 2.5, 4}));
    // The file holds a header line, the spacings and the MN lengths. Then comes one braced block
    // per sounding with its number, its position and altitude (0 here), and the ro_a values
    // aligned to the spacings.
    EXPECT_EQ(exportSoundings(doc, o), "0 0\r\n" + r(1.5) + r(2.5) + r(4) + "\r\n" + r(1) + r(1) + r(1) +
                                           "\r\n{\r\n1\r\n" + r(20) + r(0) +
                                           "\r\nro_a 10 20 30 \r\n}\r\n"
                                           "{\r\n2\r\n" +
                                           r(50) + r(0) + "\r\nro_a 100 12.346 0.500 \r\n}\r\n");

    // Chargeability anywhere in the data adds the "eta_a" line, "*" where a point has none.
    doc.measurements[0][col::Chargeability] = 2.5;
    const std::string text = exportSoundings(doc, o);
    EXPECT_NE(text.find("ro_a 10 20 30 \r\neta_a * * * \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ro_a 100 12.346 0.500 \r\neta_a 2.500 * * \r\n"), std::string::npos) << text;

    // Swapping AB and MN makes MN/2 = 0.5 the spacing and AB = 3, 5, 8 the MN length, giving three
    // points that differ only in MN length.
    o.swapAbMn = true;
    const SoundingSet swapped = collectSoundings(doc, o);
    ASSERT_EQ(swapped.commonPoints.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(swapped.commonPoints[i].spacing, 0.5);
        EXPECT_EQ(swapped.commonPoints[i].mnLength, (std::vector<double>{3, 5, 8})[i]);
    }
}

TEST(SoundingExport, MinPointsSkipsShortSoundingsAndKeepsNumbers)
{
    Document doc;
    addSchlumberger(doc, 10, {1.5, 2.5, 4, 6, 10}, {1, 2, 3, 4, 5});
    addSchlumberger(doc, 20, {1.5, 2.5, 4, 6}, {1, 2, 3, 4});
    addSchlumberger(doc, 30, {1.5, 2.5, 4, 6, 15}, {6, 7, 8, 9, 10});
    SoundingOptions o;
    const std::string text = exportSoundings(doc, o);
    // The default minimum is five points.
    EXPECT_EQ(o.minPoints, 5);
    // Sounding 3 has 15 where sounding 1 has 10, so each has * at the other's spacing. Sounding 3
    // keeps its number even though sounding 2 is left out.
    EXPECT_NE(text.find("{\r\n1\r\n" + r(10) + r(0) + "\r\nro_a 1 2 3 4 5 * \r\n}\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("{\r\n3\r\n" + r(30) + r(0) + "\r\nro_a 6 7 8 9 * 10 \r\n}\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\n2\r\n"), std::string::npos) << "four points are too few";
    o.minPoints = 4;
    EXPECT_NE(exportSoundings(doc, o).find("{\r\n2\r\n" + r(20)), std::string::npos);
}

TEST(SoundingExport, NothingCollectedWritesNothing)
{
    Document doc;
    addSchlumberger(doc, 10, {1.5, 2.5}, {1, 2});
    SoundingOptions o;
    o.page = SoundingPage::PolePole;
    // Schlumberger rows contain no pole-pole reading, so nothing is collected and the export is
    // empty.
    EXPECT_TRUE(collectSoundings(doc, o).sndgs.empty());
    EXPECT_EQ(exportSoundings(doc, o), "");
    o.page = SoundingPage::Symmetric;
    o.minPoints = 3;
    EXPECT_EQ(exportSoundings(doc, o), "0 0\r\n" + r(1.5) + r(2.5) + "\r\n" + r(1) + r(1) + "\r\n")
        << "a sounding too short to write still gives the header";
}

namespace {

// Pole-dipole readings around MN centred at 50 (M 49.5, N 50.5, elevations 2 and 4).
Document poleDipoleDoc()
{
    Document doc;
    // The spacing is the mean distance of M and N from the source: A at 40 gives (9.5 + 10.5) / 2
    // = 10.
    addReading(doc, 40, {}, 49.5, 50.5, 100, 4); // AMN, A 10 m left: AB/2 = 10
    addReading(doc, {}, 60, 49.5, 50.5, 200, 6); // MNB, B 10 m right
    addReading(doc, 45, {}, 49.5, 50.5, 300, 1); // AB/2 = 5, seen from the left only
    addReading(doc, 30, {}, 49.5, 50.5, 400);    // AB/2 = 20, left, no chargeability
    addReading(doc, {}, 70, 49.5, 50.5, 100, 3); // AB/2 = 20, right
    addReading(doc, 40, 60, 49.5, 50.5, 999);    // four electrodes: not taken
    doc.cableSet[static_cast<size_t>(electrodeAt(doc, 49.5))].elev = 2;
    doc.cableSet[static_cast<size_t>(electrodeAt(doc, 50.5))].elev = 4;
    // U/I is set to a tenth of the apparent resistivity, so the bottom system's values can be told
    // apart from ro_a.
    for (MeasurementRow& row : doc.measurements)
        row[col::ObservedUI] = row[col::AppRes] / 10;
    return doc;
}

} // namespace

TEST(SoundingExport, PoleDipoleTransformMergesBothSides)
{
    const Document doc = poleDipoleDoc();
    SoundingOptions o;
    o.page = SoundingPage::PoleDipole;
    o.minPoints = 1;
    const SoundingSet set = collectSoundings(doc, o);
    ASSERT_EQ(set.sndgs.size(), 1u);
    const sound& s = set.sndgs[0];
    // The position is the MN centre, and the altitude is the mean of the M and N elevations, (2 +
    // 4) / 2 = 3.
    EXPECT_EQ(s.position, 50);
    EXPECT_EQ(s.altitude, 3);
    EXPECT_EQ(spacingsOf(set), (std::vector<double>{5, 10, 20}));
    // Both sides at AB/2 10 average to (100 + 200) / 2 = 150, and at 20 to (400 + 100) / 2 = 250.
    // AB/2 5 is seen from one side only, so it is blanked.
    EXPECT_EQ(s.alignedValues, (std::vector<double>{NoValue, 150, 250}));
    EXPECT_EQ(s.alignedEtas, (std::vector<double>{NoValue, 5, NoValue}))
        << "the transform keeps a chargeability only when both sides have one";
    // counts records how many readings met at each point.
    EXPECT_EQ(s.counts, (std::vector<double>{2, 1, 2}));
    EXPECT_EQ(soundingFileText(doc, set, o), "0 0\r\n" + r(5) + r(10) + r(20) + "\r\n" + r(1) + r(1) + r(1) +
                                                 "\r\n{\r\n1\r\n" + r(50) + r(3) +
                                                 "\r\nro_a * 150 250 \r\neta_a * 5 * \r\n}\r\n");

    o.bottomSystem = true;
    const std::string bottom = exportSoundings(doc, o);
    // The bottom system writes a different first line and a water line, and merges U/I instead:
    // (10 + 20) / 2 = 15 and (40 + 10) / 2 = 25.
    EXPECT_EQ(bottom.rfind("8 0\r\nwater 20\r\n", 0), 0u) << bottom;
    EXPECT_NE(bottom.find("ro_a * 15 25 \r\n"), std::string::npos) << "bottom system: U/I merged";

    o.bottomSystem = false;
    o.forwardAndReverse = true;
    const SoundingSet apart = collectSoundings(doc, o);
    ASSERT_EQ(positionsOf(apart).size(), 2u);
    // With forward and reverse kept apart, readings whose M lies left of the source move 0.1 to
    // the left, to 49.9, and form a sounding of their own.
    EXPECT_NEAR(apart.sndgs[0].position, 49.9, 1e-12) << "readings with the source right of M";
    EXPECT_EQ(apart.sndgs[1].position, 50);
    EXPECT_EQ(apart.sndgs[0].alignedValues, (std::vector<double>{NoValue, 200, 100}));
    EXPECT_EQ(apart.sndgs[1].alignedValues, (std::vector<double>{300, 100, 400}))
        << "one-sided readings stand when the directions are apart";
}

TEST(SoundingExport, PoleDipoleWithoutTransform)
{
    const Document doc = poleDipoleDoc();
    SoundingOptions o;
    o.page = SoundingPage::PoleDipole;
    o.transformToSymmetric = false;
    o.bottomSystem = true; // without the transform the value stays the apparent resistivity
    o.minPoints = 1;
    const SoundingSet set = collectSoundings(doc, o);
    ASSERT_EQ(set.sndgs.size(), 1u);
    const sound& s = set.sndgs[0];
    // Without the transform, the altitude stays 0 and no counts are kept.
    EXPECT_EQ(s.altitude, 0);
    EXPECT_TRUE(s.counts.empty());
    ASSERT_EQ(s.alignedValues.size(), 3u);
    EXPECT_EQ(s.alignedValues[0], 300);
    EXPECT_NEAR(s.alignedValues[1], std::sqrt(100.0 * 200.0), 1e-9) << "geometric mean";
    // At AB/2 20, the geometric mean of 400 and 100 is 200.
    EXPECT_NEAR(s.alignedValues[2], 200, 1e-9);
    EXPECT_EQ(s.alignedEtas, (std::vector<double>{1, 5, 3})) << "a lone chargeability is kept";
}

TEST(SoundingExport, DipoleDipoleLengthFilterPointAndDirections)
{
    Document doc;
    // AB at 10-12 with MN on either side; one row of AB 1.
    addReading(doc, 10, 12, 13, 15, 100, 2); // s 1.5 right
    addReading(doc, 10, 12, 14, 16, 200);    // s 2 right
    addReading(doc, 12, 10, 6, 8, 300);      // s 2 left (B before A in the row): merges with the last
    addReading(doc, 10, 12, 11, 13, 999);    // overlapping dipoles: not taken
    addReading(doc, 0, 1, 2, 3, 50);         // AB 1
    addReading(doc, 3, 5, 0, 2, 400);        // centre 2.5, s 1.5: the same point as the next
    addReading(doc, 0, 2, 3, 5, 100);
    SoundingOptions o;
    o.page = SoundingPage::DipoleDipole;
    o.minPoints = 1;

    // Only dipoles with AB 2 pass, so the AB 1 row is dropped. AbPosition takes the AB centre: 11
    // for the first three rows, 4 for A 3 B 5, and 1 for A 0 B 2.
    o.abLength = 2.0;
    o.point = SoundingPoint::AbPosition;
    SoundingSet set = collectSoundings(doc, o);
    EXPECT_EQ(positionsOf(set), (std::vector<double>{1, 4, 11}));
    ASSERT_EQ(set.commonPoints.size(), 2u);
    for (const CommonPoint& c : set.commonPoints)
        EXPECT_EQ(c.abLength, 2);
    ASSERT_EQ(set.sndgs[2].alignedValues.size(), 2u);
    EXPECT_EQ(set.sndgs[2].alignedValues[0], 100);
    EXPECT_NEAR(set.sndgs[2].alignedValues[1], std::sqrt(200.0 * 300.0), 1e-9) << "geometric mean";
    EXPECT_EQ(set.sndgs[2].alignedEtas, (std::vector<double>{2, NoValue}));
    // Each point in the dipole-dipole header gets electrode positions around 0, with AB centred at
    // -s and MN at +s. For spacing 1.5 with dipoles 2 long, this gives A -2.5, B -0.5, M 0.5 and N
    // 2.5.
    const std::string header = "0 5 \r\n" + r(1.5) + r(2) + "\r\nax " + r(-2.5) + r(-3) + "\r\nbx " + r(-0.5) + r(-1) +
                               "\r\nmx " + r(0.5) + r(1) + "\r\nnx " + r(2.5) + r(3) + "\r\n{\r\n1\r\n";
    EXPECT_EQ(exportSoundings(doc, o).rfind(header, 0), 0u) << exportSoundings(doc, o);

    // The reverse readings (M before the first-wired of A, B) move 0.01 to the left.
    o.separateDirections = true;
    // Electrode 10 was met before 12, and 3 before 5. The rows with M at 6 and at 0 lie left of
    // those electrodes, so they move to 10.99 and 3.99.
    set = collectSoundings(doc, o);
    const std::vector<double> apart = positionsOf(set);
    const std::vector<double> expected = {1, 3.99, 10.99, 11};
    ASSERT_EQ(apart.size(), expected.size());
    for (size_t i = 0; i < apart.size(); ++i)
        EXPECT_NEAR(apart[i], expected[i], 1e-12);
    // Only the reverse row, 300 at spacing 2, stays at position 10.99.
    EXPECT_EQ(set.sndgs[2].alignedValues, (std::vector<double>{NoValue, 300}));

    o.separateDirections = false;
    // AbMnCentre averages all four x: 10, 12, 13 and 15 give 12.5. The rows A 3 B 5 M 0 N 2 and A
    // 0 B 2 M 3 N 5 both give 2.5 and merge.
    o.point = SoundingPoint::AbMnCentre;
    o.abLength.reset();
    set = collectSoundings(doc, o);
    EXPECT_EQ(positionsOf(set), (std::vector<double>{1.5, 2.5, 9, 12.5, 13}));
    ASSERT_EQ(set.commonPoints.size(), 3u);
    EXPECT_EQ(set.commonPoints[0].abLength, 1) << "MN 1 sorts before MN 2";
    const sound& merged = set.sndgs[1];
    ASSERT_EQ(merged.values.size(), 1u);
    EXPECT_NEAR(merged.values[0], 200, 1e-9) << "geometric mean of 400 and 100";

    o.abLength = 3.0;
    // No dipole is 3 long, so nothing is collected.
    EXPECT_TRUE(collectSoundings(doc, o).sndgs.empty());
}

TEST(SoundingExport, PolePoleFirstReadingStands)
{
    Document doc;
    // The pole-pole position is the midpoint of source and receiver, and the spacing is their
    // distance, so A 5 with M 6 gives 5.5 and 1.
    addReading(doc, 5, {}, 6, {}, 10);
    addReading(doc, 4, {}, 7, {}, 30);
    addReading(doc, {}, 7, {}, 4, 99); // MA at the same point: ignored
    addReading(doc, 3, {}, 8, {}, 50);
    addReading(doc, 3, {}, 8, 9, 77); // two receivers: not taken
    addReading(doc, 0, {}, 1, {}, 5);
    SoundingOptions o;
    o.page = SoundingPage::PolePole;
    o.minPoints = 3;
    const SoundingSet set = collectSoundings(doc, o);
    EXPECT_EQ(positionsOf(set), (std::vector<double>{0.5, 5.5}));
    // Position 0.5 has one point, below the minimum of 3, so only sounding 2 is written and it
    // keeps its number. The header has 0 2 and the spacings, with no MN line.
    EXPECT_EQ(exportSoundings(doc, o),
              "0 2 \r\n" + r(1) + r(3) + r(5) + "\r\n{\r\n2\r\n" + r(5.5) + r(0) + "\r\nro_a 10 30 50 \r\n}\r\n");
    for (const CommonPoint& c : set.commonPoints)
        EXPECT_EQ(c.mnLength, 1);
}

TEST(SoundingExport, RegistryWriterUsesTheFirstPage)
{
    const Format* f = formatForExtension(".tlf", true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "tlf");
    Document doc = poleDipoleDoc();
    // Rows with only A become AMN and the others MNA, so the first page chosen from the families
    // is pole-dipole.
    for (MeasurementRow& row : doc.measurements)
        row[col::Family] =
            static_cast<double>(row[col::A] >= 0 && row[col::B] < 0 ? ArrayFamily::AMN : ArrayFamily::MNA);
    const std::string base = ::testing::TempDir() + "sounding_export_registry";
    // saveDocument appends .tlf to a base without it. soundingFilePath keeps a .tlf extension
    // whatever its case.
    const std::string written = saveDocument(*f, doc, base);
    EXPECT_EQ(written, base + ".tlf");
    EXPECT_EQ(soundingFilePath("a.TLF"), "a.TLF");
    EXPECT_EQ(soundingFilePath("a.txt"), "a.txt.tlf");
    SoundingOptions o;
    o.page = SoundingPage::PoleDipole;
    EXPECT_EQ(readFileBytes(written), exportSoundings(doc, o));
    std::filesystem::remove(written);

    const std::string none = ::testing::TempDir() + "sounding_export_none";
    // An empty document has no soundings, so the writer throws and leaves no file behind.
    EXPECT_THROW(saveDocument(*f, Document{}, none), FormatError);
    EXPECT_FALSE(std::filesystem::exists(none + ".tlf"));
}

TEST(SoundingExport, RegistryWriterTakesTheWindowsControls)
{
    const Format& f = *findFormat("tlf");
    Document doc = poleDipoleDoc();
    for (MeasurementRow& row : doc.measurements)
        row[col::Family] =
            static_cast<double>(row[col::A] >= 0 && row[col::B] < 0 ? ArrayFamily::AMN : ArrayFamily::MNA);
    SoundingOptions o;
    o.page = SoundingPage::PoleDipole;
    o.transformToSymmetric = false;
    o.forwardAndReverse = true;
    o.minPoints = 2;
    // The chosen options must give different output from the document's defaults, or the check
    // below could not tell which were used.
    ASSERT_NE(exportSoundings(doc, o), exportSoundings(doc, soundingWindowDefaults(doc))) << "the controls matter";
    const std::string base = ::testing::TempDir() + "sounding_export_controls";
    // Options passed to saveDocument replace the window defaults.
    const std::string written = saveDocument(f, doc, base, o);
    EXPECT_EQ(readFileBytes(written), exportSoundings(doc, o));
    std::filesystem::remove(written);

    // A page the data have no sounding for writes nothing.
    o.page = SoundingPage::PolePole;
    EXPECT_THROW(saveDocument(f, doc, base, o), FormatError);
    EXPECT_FALSE(std::filesystem::exists(base + ".tlf"));
}

// ---- the fast search against the plain one ----

namespace {

// Stages 1 and 2 as the plain searches state them: linear search of soundings
// and points, exchanges of neighbours, all-pairs distinct points.
SoundingSet referenceSoundings(const Document& doc, const SoundingOptions& o)
{
    // Each row is placed by linear search over soundings and then over points, and merged as the
    // page demands. The soundings are then bubble-sorted, and each point is checked against every
    // common point kept so far.
    SoundingSet set;
    auto& sn = set.sndgs;
    // Both sides are merged only on the pole-dipole page with transformToSymmetric set.
    const bool transform = o.page == SoundingPage::PoleDipole && o.transformToSymmetric;
    // keep returns whichever value is present when one is NoValue, and the merged value only when
    // both are present.
    auto keep = [](double old, double add, double merged) {
        return isNoValue(old) ? add : isNoValue(add) ? old : merged;
    };
    for (const MeasurementRow& row : doc.measurements) {
        int e[5] = {};
        bool bad = false;
        for (int c = 1; c <= 4; ++c) {
            e[c] = row.electrode(c);
            // An index below -1 or past the cable skips the row; -1 itself is allowed, as an
            // absent electrode.
            bad = bad || e[c] < -1 || e[c] >= static_cast<int>(doc.cableSet.size());
        }
        if (bad)
            continue;
        auto x = [&](int c) { return doc.cableSet[static_cast<size_t>(e[c])].x; };
        const bool a = e[1] >= 0, b = e[2] >= 0, m = e[3] >= 0, n = e[4] >= 0;
        double p = 0, s = 0, mn = 0, ab = 0, alt = 0;
        if (o.page == SoundingPage::Symmetric) {
            // Symmetric readings need four electrodes, with the AB and MN centres exactly equal.
            if (!(a && b && m && n) || (x(1) + x(2)) / 2 != (x(3) + x(4)) / 2)
                continue;
            p = (x(3) + x(4)) / 2;
            s = o.swapAbMn ? std::fabs(x(4) - x(3)) / 2 : std::fabs(x(2) - x(1)) / 2;
            mn = o.swapAbMn ? std::fabs(x(2) - x(1)) : std::fabs(x(4) - x(3));
        } else if (o.page == SoundingPage::PoleDipole) {
            // Pole-dipole needs exactly one of A and B plus both M and N; xs is that source.
            if (a == b || !m || !n)
                continue;
            const double xs = a ? x(1) : x(2);
            // With forwardAndReverse, readings whose M lies left of the source move 0.1 to the
            // left. For example, M 49.5 with B at 60 goes from 50 to 49.9.
            p = (x(3) + x(4)) / 2 - (o.forwardAndReverse && x(3) < xs ? 0.1 : 0.0);
            s = (std::fabs(x(3) - xs) + std::fabs(x(4) - xs)) / 2;
            mn = std::fabs(x(4) - x(3));
            alt = (doc.cableSet[static_cast<size_t>(e[3])].elev + doc.cableSet[static_cast<size_t>(e[4])].elev) / 2;
        } else if (o.page == SoundingPage::DipoleDipole) {
            if (!(a && b && m && n))
                continue;
            // The dipoles must not overlap: MN must lie wholly right or wholly left of AB.
            if (!(std::min(x(3), x(4)) > std::max(x(1), x(2)) || std::max(x(3), x(4)) < std::min(x(1), x(2))))
                continue;
            // The AB filter compares lengths exactly.
            if (o.abLength && std::fabs(x(2) - x(1)) != *o.abLength)
                continue;
            p = o.point == SoundingPoint::AbMnCentre ? (x(1) + x(2) + x(3) + x(4)) / 4 : (x(1) + x(2)) / 2;
            // first is whichever of A and B has the lower cable index, not the lower x.
            const int first = e[1] < e[2] ? 1 : 2;
            if (o.separateDirections && x(3) < x(first))
                p -= 0.01;
            // The spacing is half the distance between the two dipole centres.
            s = std::fabs((x(1) + x(2)) / 2 - (x(3) + x(4)) / 2) / 2;
            mn = std::fabs(x(4) - x(3));
            ab = std::fabs(x(2) - x(1));
        } else {
            if (a + b != 1 || m + n != 1)
                continue;
            const double xs = a ? x(1) : x(2), xr = m ? x(3) : x(4);
            p = (xs + xr) / 2;
            s = std::fabs(xr - xs);
            // Every pole-pole point gets MN length 1.
            mn = 1;
        }
        size_t si = 0;
        // Soundings are matched by exact position.
        while (si < sn.size() && sn[si].position != p)
            ++si;
        if (si == sn.size()) {
            sn.emplace_back();
            sn.back().position = p;
            // The altitude comes from a sounding's first reading, and is set only when
            // transforming.
            sn.back().altitude = transform ? alt : 0.0;
        }
        sound& S = sn[si];
        // The bottom system reads U/I only when transforming; otherwise the apparent resistivity
        // is read.
        const double v = row[transform && o.bottomSystem ? col::ObservedUI : col::AppRes],
                     eta = row[col::Chargeability];
        size_t i = 0;
        // A point matches on exact spacing and MN length, and on the dipole-dipole page on AB
        // length as well.
        while (i < S.spacings.size() && !(S.spacings[i] == s && S.mnLengths[i] == mn &&
                                          (o.page != SoundingPage::DipoleDipole || S.abLengths[i] == ab)))
            ++i;
        if (i == S.spacings.size()) {
            S.spacings.push_back(s);
            S.mnLengths.push_back(mn);
            if (o.page == SoundingPage::DipoleDipole)
                S.abLengths.push_back(ab);
            S.values.push_back(v);
            S.etas.push_back(eta);
            if (transform)
                S.counts.push_back(1);
        } else if (transform) {
            // The transform merges by arithmetic mean, and its chargeability survives only when
            // both readings have one.
            S.values[i] = keep(S.values[i], v, (S.values[i] + v) / 2);
            S.etas[i] = hasValue(S.etas[i]) && hasValue(eta) ? (S.etas[i] + eta) / 2 : NoValue;
            S.counts[i] += 1;
        } else if (o.page == SoundingPage::PoleDipole || o.page == SoundingPage::DipoleDipole) {
            S.values[i] = keep(S.values[i], v, std::exp((std::log(S.values[i]) + std::log(v)) / 2));
            S.etas[i] = keep(S.etas[i], eta, (S.etas[i] + eta) / 2);
        }
    }
    // Unless forward and reverse are kept apart, transformed points seen from one side only are
    // blanked, value and chargeability alike.
    if (transform && !o.forwardAndReverse)
        for (sound& S : sn)
            for (size_t i = 0; i < S.counts.size(); ++i)
                if (S.counts[i] == 1)
                    S.values[i] = S.etas[i] = NoValue;
    // This is a bubble sort by position, so equal positions keep their order.
    for (size_t pass = 0; pass < sn.size(); ++pass)
        for (size_t j = 0; j + 1 < sn.size(); ++j)
            if (sn[j].position > sn[j + 1].position)
                std::swap(sn[j], sn[j + 1]);
    // Pages other than dipole-dipole record no AB lengths, so their AB lengths are set to the MN
    // lengths and their common points get abLength equal to mnLength.
    for (sound& S : sn)
        if (S.abLengths.size() != S.mnLengths.size())
            S.abLengths = S.mnLengths;
    for (const sound& S : sn)
        for (size_t i = 0; i < S.spacings.size(); ++i) {
            bool found = false;
            // Two points count as one when the summed differences of spacing, MN length and AB
            // length stay under 0.01. The first one met, in position order, is kept.
            for (const CommonPoint& c : set.commonPoints)
                found = found || std::fabs(c.spacing - S.spacings[i]) + std::fabs(c.mnLength - S.mnLengths[i]) +
                                         std::fabs(c.abLength - S.abLengths[i]) <
                                     0.01;
            if (!found)
                set.commonPoints.push_back({S.spacings[i], S.mnLengths[i], S.abLengths[i]});
        }
    // Common points are ordered by MN length and then by spacing; stable_sort keeps first-met
    // order among ties.
    std::stable_sort(set.commonPoints.begin(), set.commonPoints.end(), [](const CommonPoint& l, const CommonPoint& r) {
        return l.mnLength < r.mnLength || (l.mnLength == r.mnLength && l.spacing < r.spacing);
    });
    for (sound& S : sn) {
        S.alignedValues.assign(set.commonPoints.size(), NoValue);
        S.alignedEtas.assign(set.commonPoints.size(), NoValue);
        for (size_t i = 0; i < S.spacings.size(); ++i)
            for (size_t j = 0; j < set.commonPoints.size(); ++j) {
                const CommonPoint& c = set.commonPoints[j];
                // Each sounding point goes to the first common point within 1e-5 in every length.
                // Common points with no match stay NoValue.
                if (std::fabs(c.spacing - S.spacings[i]) <= 1e-5 && std::fabs(c.mnLength - S.mnLengths[i]) <= 1e-5 &&
                    std::fabs(c.abLength - S.abLengths[i]) <= 1e-5) {
                    S.alignedValues[j] = S.values[i];
                    S.alignedEtas[j] = S.etas[i];
                    break;
                }
            }
    }
    return set;
}

// Values compare exactly, NoValue included: both sides compute them the same way.
void expectSameSets(const SoundingSet& got, const SoundingSet& want, const std::string& what)
{
    // The common points must agree in number and, exactly, in each length.
    ASSERT_EQ(got.commonPoints.size(), want.commonPoints.size()) << what;
    for (size_t j = 0; j < got.commonPoints.size(); ++j) {
        EXPECT_EQ(got.commonPoints[j].spacing, want.commonPoints[j].spacing) << what;
        EXPECT_EQ(got.commonPoints[j].mnLength, want.commonPoints[j].mnLength) << what;
        EXPECT_EQ(got.commonPoints[j].abLength, want.commonPoints[j].abLength) << what;
    }
    ASSERT_EQ(got.sndgs.size(), want.sndgs.size()) << what;
    for (size_t i = 0; i < got.sndgs.size(); ++i) {
        const sound& g = got.sndgs[i];
        const sound& w = want.sndgs[i];
        EXPECT_EQ(g.position, w.position) << what;
        EXPECT_EQ(g.altitude, w.altitude) << what;
        EXPECT_EQ(g.spacings, w.spacings) << what;
        EXPECT_EQ(g.mnLengths, w.mnLengths) << what;
        EXPECT_EQ(g.abLengths, w.abLengths) << what;
        EXPECT_EQ(g.values, w.values) << what;
        EXPECT_EQ(g.etas, w.etas) << what;
        EXPECT_EQ(g.counts, w.counts) << what;
        EXPECT_EQ(g.alignedValues, w.alignedValues) << what;
        EXPECT_EQ(g.alignedEtas, w.alignedEtas) << what;
    }
}

} // namespace

TEST(SoundingExport, IndexedSearchMatchesThePlainSearch)
{
    // A fixed seed makes every run use the same random documents.
    std::mt19937 rng(20261213);
    size_t soundings = 0, merged = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Document doc;
        // Positions on a coarse grid with a few near-misses, so that exact and
        // tolerant matches both occur often.
        const int electrodes = 8 + trial % 20;
        // Each trial uses 8 to 27 electrodes, depending on the trial number.
        for (int i = 0; i < electrodes; ++i) {
            elecrec e;
            // x lies on a 0.5 grid from 0 to 11.5, and about one in five is shifted by 0, 0.003 or
            // 0.006. Duplicate x values can occur.
            e.x = 0.5 * static_cast<double>(rng() % 24) + (rng() % 5 == 0 ? 0.003 * (rng() % 3) : 0.0);
            e.elev = static_cast<double>(rng() % 3);
            doc.cableSet.push_back(e);
        }
        for (int k = 0; k < 300; ++k) {
            auto pick = [&] {
                // About one electrode column in four is absent.
                return rng() % 4 == 0 ? -1 : static_cast<int>(rng() % static_cast<unsigned>(electrodes));
            };
            MeasurementRow row = tesk::test::row(pick(), pick(), pick(), pick());
            // About one value in seven is NoValue, which reaches the keep paths that take the
            // present side.
            row[col::AppRes] = rng() % 7 == 0 ? NoValue : 1.0 + rng() % 500;
            row[col::ObservedUI] = rng() % 7 == 0 ? NoValue : 0.1 * (1 + rng() % 50);
            row[col::Chargeability] = rng() % 3 == 0 ? NoValue : 0.5 * (rng() % 20);
            doc.measurements.push_back(row);
        }
        // The page is taken from the values 0 to 3 in turn.
        for (int page = 0; page < 4; ++page) {
            SoundingOptions o;
            o.page = static_cast<SoundingPage>(page);
            // The options depend on the trial number through different moduli, so 40 trials meet
            // many combinations.
            o.swapAbMn = trial % 2 == 1;
            o.transformToSymmetric = trial % 3 != 0;
            o.forwardAndReverse = trial % 4 == 1;
            o.bottomSystem = trial % 5 == 2;
            o.separateDirections = trial % 2 == 0;
            o.point = trial % 3 == 1 ? SoundingPoint::AbPosition : SoundingPoint::AbMnCentre;
            if (trial % 4 == 3)
                o.abLength = 1.0;
            const SoundingSet got = collectSoundings(doc, o);
            expectSameSets(got, referenceSoundings(doc, o),
                           "trial " + std::to_string(trial) + " page " + std::to_string(page));
            soundings += got.sndgs.size();
            for (const sound& s : got.sndgs)
                merged += static_cast<size_t>(
                    std::count_if(s.counts.begin(), s.counts.end(), [](double c) { return c > 1; }));
        }
    }
    // The random data must reach the paths compared: many soundings, and merged points.
    EXPECT_GT(soundings, 500u);
    // Points with counts above 1 arise only under the transform, so this shows the merge path was
    // reached.
    EXPECT_GT(merged, 50u);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ColumnText.h"

#include "core/formats/ColumnText.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// Copies each line into an owned string, because the views returned by splitLines point into text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    for (std::string_view l : splitLines(text))
        out.emplace_back(l);
    return out;
}

// Five electrodes 0..4 m, a dipole-dipole and a pole-dipole row.
Document smallLine()
{
    // lineDocument(5) places electrodes at 0 to 4 m. In row, -1 marks an absent electrode.
    Document doc = lineDocument(5);
    doc.measurements = {row(0, 1, 2, 3), row(-1, 0, 1, 2)};
    // Only SyntheticUI is set, so by default the export is a planned protocol with a "tres"
    // column.
    doc.measurements[0][col::SyntheticUI] = 0.25;
    doc.measurements[1][col::SyntheticUI] = 0.5;
    return doc;
}

} // namespace

TEST(ColumnTextExport, HeaderByTypeAndContent)
{
    struct Case {
        const char* name;
        SurveyType type;
        bool observed, sres, ip;
        const char* header;
    };
    // In these headers, "res" replaces "tres" once any row has observed U/I. "sres+" appears when
    // the first row is family 10 and there is data. "eta_a" is added when any row has
    // chargeability.
    const Case cases[] = {
        {"planned 2-D protocol", SurveyType::Land2D, false, false, false, "c1 c2 p1 p2 c1z c2z p1z p2z  tres  weight"},
        {"2-D data with chargeability", SurveyType::Water2D, true, false, true,
         "c1 c2 p1 p2 c1z c2z p1z p2z  res  weight eta_a"},
        {"first row of family 10", SurveyType::Land2D, true, true, false, "c1 c2 p1 p2 c1z c2z p1z p2z  sres+  weight"},
        {"family 10 without data", SurveyType::Land2D, false, true, false, "c1 c2 p1 p2 c1z c2z p1z p2z  tres  weight"},
        {"3-D", SurveyType::Water3D, true, false, false,
         "c1x c2x p1x p2x c1y c2y p1y p2y c1z c2z p1z p2z  res  weight"},
        {"cross-borehole", SurveyType::CrossBorehole2D, true, false, true,
         "c1x c2x p1x p2x c1z c2z p1z p2z  res  weight eta_a"},
    };
    for (const Case& c : cases) {
        Document doc = smallLine();
        doc.surveyType = surveyTypeAt(static_cast<int>(c.type));
        if (c.observed)
            doc.measurements[1][col::ObservedUI] = 2.0; // the second row only: "any row" counts
        if (c.sres)
            doc.measurements[0][col::Family] = 10;
        if (c.ip)
            doc.measurements[1][col::Chargeability] = 3.0;
        std::string text = columnTextExport(doc, {});
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.header) << c.name;
        // Three lines are the header and two rows; the flat line adds no topography block.
        EXPECT_EQ(linesOf(text).size(), 3u) << c.name;
        EXPECT_EQ(columnTextExtension(doc.surveyType),
                  c.type == SurveyType::Water3D ? ".t3d" : c.type == SurveyType::CrossBorehole2D ? ".cht" : ".t2d")
            << c.name;
    }
}

TEST(ColumnTextExport, DataLineFields)
{
    Document doc = smallLine();
    doc.cableSet[2].z = 1.5;
    // Planned: synthetic U/I, weight 1, absent electrode "*", extra blank before the line end.
    std::vector<std::string> planned = linesOf(columnTextExport(doc, {}));
    // Each number is written with 15 significant digits and a four-digit exponent, after a sign
    // place (space or minus) and followed by a blank. This pole-dipole row writes "*" for A's
    // position and for A's z. Its other fields are B, M, N at 0, 1, 2 m, then z 0, 0, 1.5, U/I 0.5
    // and weight 1.
    EXPECT_EQ(planned[2], "* "
                          " 0.00000000000000E+0000  1.00000000000000E+0000  2.00000000000000E+0000 "
                          "*  0.00000000000000E+0000  0.00000000000000E+0000  1.50000000000000E+0000 "
                          " 5.00000000000000E-0001  1.00000000000000E+0000  ");

    // Data with chargeability on one row only; weights; start coordinate.
    doc.measurements[0][col::ObservedUI] = 12.5;
    doc.measurements[1][col::ObservedUI] = -0.003;
    doc.measurements[0][col::Weight] = 0.5;
    doc.measurements[0][col::Chargeability] = 4.0;
    // The options are {start coordinate, append}. A start of 100 shifts the x values of electrodes
    // 0 to 3 to 100 to 103.
    std::vector<std::string> data = linesOf(columnTextExport(doc, {100.0, false}));
    EXPECT_EQ(data[1], " 1.00000000000000E+0002  1.01000000000000E+0002  1.02000000000000E+0002  1.03000000000000E+0002 "
                       " 0.00000000000000E+0000  0.00000000000000E+0000  1.50000000000000E+0000  0.00000000000000E+0000 "
                       " 1.25000000000000E+0001  5.00000000000000E-0001  4.00000000000000E+0000 ");
    // The last three fields take 24 characters each, hence 72. With chargeability present on
    // another row, a row without it gets 1.23456789E+0008.
    EXPECT_EQ(data[2].substr(data[2].size() - 72),
              "-3.00000000000000E-0003  1.00000000000000E+0000  1.23456789000000E+0008 ")
        << "a row without chargeability writes the no-value number";

    // 3-D: the y fields follow the x fields.
    doc.surveyType = SurveyType::Land3D;
    doc.cableSet[1].y = 7;
    std::vector<std::string> words = SplitWords(linesOf(columnTextExport(doc, {}))[1]);
    // In 3-D the line has 15 fields: four x, four y, four z, then U/I, weight and chargeability.
    // Field 5 is c2's y (7) and field 10 is p1's z (1.5).
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(ParseNumber(words[5]), 7.0);
    EXPECT_EQ(ParseNumber(words[10]), 1.5);
}

TEST(ColumnTextExport, TopographyBlock)
{
    Document doc = smallLine();
    doc.measurements[0][col::ObservedUI] = 1.0;
    // No block is written while every elevation is equal.
    EXPECT_EQ(columnTextExport(doc, {}).find("topo"), std::string::npos) << "a flat line has no block";
    for (auto& e : doc.cableSet)
        e.elev = 100;
    EXPECT_EQ(columnTextExport(doc, {}).find("topo"), std::string::npos) << "flat at any height";

    doc.cableSet[3].elev = 101.5;
    std::vector<std::string> lines = linesOf(columnTextExport(doc, {}));
    // Raising one electrode adds a "topo^" line and one point per electrode, 3 + 1 + 5 lines.
    ASSERT_EQ(lines.size(), 3u + 1u + 5u);
    EXPECT_EQ(lines[3], "topo^");
    EXPECT_EQ(lines[7], " 3.00000000000000E+0000  1.01500000000000E+0002");

    struct Case {
        const char* header;
        const char* sub;
        std::vector<std::string> expected;
    };
    // A header of "n" is replaced by "topo^", while other headers are written as given. The
    // sub-header "datum 0" appears only in the third case.
    const Case cases[] = {
        {"n", "n", {"topo^"}},
        {"topo w", "n", {"topo w"}},
        {"topo w #", "datum 0", {"topo w #", "datum 0"}},
    };
    for (const Case& c : cases) {
        doc.topoHeader = c.header;
        doc.topoSubHeader = c.sub;
        lines = linesOf(columnTextExport(doc, {}));
        // The cast to long gives the iterator offset a signed type.
        std::vector<std::string> got(lines.begin() + 3, lines.begin() + 3 + static_cast<long>(c.expected.size()));
        EXPECT_EQ(got, c.expected) << c.header;
    }
}

// Topography points are written by increasing x, shifted like the electrodes,
// so the reader puts every electrode back at its own elevation.
TEST(ColumnTextExport, ShiftedReversedLineKeepsElevations)
{
    Document doc = smallLine();
    // Reversing the cable set puts the electrodes in decreasing x order, with elevations 50 + i².
    std::reverse(doc.cableSet.begin(), doc.cableSet.end());
    for (size_t i = 0; i < doc.cableSet.size(); ++i)
        doc.cableSet[i].elev = 50 + static_cast<double>(i * i);
    doc.measurements[0][col::ObservedUI] = 1.0;
    doc.measurements[1][col::ObservedUI] = 2.0;
    // This row brings electrode index 4 into a row, so every electrode appears in the data.
    doc.measurements.push_back(row(1, 2, 3, 4));
    doc.measurements[2][col::ObservedUI] = 3.0;
    Document back = parseColumnText(columnTextExport(doc, {100.0, false}), ColumnTextContext::of(doc));
    ASSERT_EQ(back.cableSet.size(), 5u);
    for (const elecrec& e : back.cableSet) {
        // Each electrode read back sits at its original x plus the start coordinate 100 and has
        // the same elevation.
        auto orig = std::find_if(doc.cableSet.begin(), doc.cableSet.end(), [&](const elecrec& o) { return o.x + 100 == e.x; });
        ASSERT_NE(orig, doc.cableSet.end()) << e.x;
        EXPECT_DOUBLE_EQ(e.elev, orig->elev) << e.x;
    }
}

TEST(ColumnTextExport, RoundTripThroughTheReader)
{
    for (SurveyType type : {SurveyType::Land2D, SurveyType::Land3D, SurveyType::CrossBorehole2D}) {
        // Eight electrodes 2.5 m apart, with elevations cycling through 10, 10.5 and 11. In 3-D, y
        // alternates between 0 and 4; across boreholes, z is 0.75 m per electrode.
        Document doc = lineDocument(8, 2.5);
        doc.surveyType = surveyTypeAt(static_cast<int>(type));
        for (size_t i = 0; i < doc.cableSet.size(); ++i) {
            doc.cableSet[i].elev = 10 + 0.5 * static_cast<double>(i % 3);
            if (type == SurveyType::Land3D)
                doc.cableSet[i].y = static_cast<double>(i % 2) * 4;
            if (type == SurveyType::CrossBorehole2D)
                doc.cableSet[i].z = static_cast<double>(i) * 0.75;
        }
        // The rows cover dipole-dipole, pole-dipole and pole-pole (row(-1, 3, -1, 7)).
        doc.measurements = {row(0, 1, 2, 3), row(-1, 2, 4, 5), row(-1, 3, -1, 7), row(4, 5, 6, 7)};
        for (size_t i = 0; i < doc.measurements.size(); ++i) {
            // Adding 1/3 makes each U/I non-terminating, which tests the written precision.
            doc.measurements[i][col::ObservedUI] = 0.1 * static_cast<double>(i + 1) + 1.0 / 3;
            doc.measurements[i][col::Chargeability] = 2.0 + static_cast<double>(i);
        }
        doc.measurements[2][col::Weight] = 0.25;

        Document back = parseColumnText(columnTextExport(doc, {}), ColumnTextContext::of(doc));
        const std::string name = surveyTypeName(doc.surveyType);
        ASSERT_EQ(back.cableSet.size(), doc.cableSet.size()) << name;
        for (const elecrec& e : back.cableSet) {
            auto orig = std::find_if(doc.cableSet.begin(), doc.cableSet.end(),
                                     [&](const elecrec& o) { return o.x == e.x && o.y == e.y && o.z == e.z; });
            ASSERT_NE(orig, doc.cableSet.end()) << name << " x " << e.x;
            EXPECT_DOUBLE_EQ(e.elev, orig->elev) << name << " x " << e.x;
        }
        // Rows as electrode positions and values; the reader may reorder them.
        using Key = std::tuple<double, double, double, double, double, double, double>;
        // Rows are compared as sorted keys because the reader may reorder them. A missing weight
        // counts as 1, which is the weight the export writes.
        auto keys = [](const Document& d) {
            std::vector<Key> out;
            for (const MeasurementRow& r : d.measurements) {
                auto x = [&](int c) { return r.electrode(c) < 0 ? NoValue : d.cableSet[static_cast<size_t>(r.electrode(c))].x; };
                double w = hasValue(r[col::Weight]) ? r[col::Weight] : 1.0;
                out.emplace_back(x(col::A), x(col::B), x(col::M), x(col::N), r[col::ObservedUI], w, r[col::Chargeability]);
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        std::vector<Key> got = keys(back), want = keys(doc);
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << name;
            EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i])) << name;
            EXPECT_EQ(std::get<2>(got[i]), std::get<2>(want[i])) << name;
            EXPECT_EQ(std::get<3>(got[i]), std::get<3>(want[i])) << name;
            // 15 significant digits in the file.
            EXPECT_NEAR(std::get<4>(got[i]), std::get<4>(want[i]), 1e-14) << name;
            EXPECT_EQ(std::get<5>(got[i]), std::get<5>(want[i])) << name;
            EXPECT_EQ(std::get<6>(got[i]), std::get<6>(want[i])) << name;
        }
    }
}

TEST(ColumnTextExport, PrepareAndAppend)
{
    namespace fs = std::filesystem;
    // A fresh folder under the test temp dir keeps the checks below independent of earlier runs.
    const fs::path dir = fs::path(testing::TempDir()) / "column_export";
    fs::remove_all(dir);
    fs::create_directories(dir);

    ColumnTextExportPlan plan = prepareColumnTextExport((dir / "line.txt").string(), SurveyType::Land3D);
    // The path takes the survey's extension (here ".t3d"), and a target that does not exist needs
    // no question.
    EXPECT_EQ(plan.path, (dir / "line.t3d").string());
    EXPECT_FALSE(plan.askOverwrite);
    std::ofstream((dir / "line.t3d").string()) << "x";
    std::ofstream((dir / "OUT.T2D").string()) << "x";
    // Without an extension, "line" becomes line.t3d, which now exists, so the user is asked.
    EXPECT_TRUE(prepareColumnTextExport((dir / "line").string(), SurveyType::Land3D).askOverwrite);
    // The scratch name matches in any letter case and is never asked about.
    EXPECT_FALSE(prepareColumnTextExport((dir / "OUT.T2D").string(), SurveyType::Land2D).askOverwrite) << "the scratch file is rewritten";
    // The scratch name under a 3-D survey becomes out.t3d, which is asked about.
    std::ofstream((dir / "out.t3d").string()) << "x";
    plan = prepareColumnTextExport((dir / "out.t2d").string(), SurveyType::Land3D);
    EXPECT_EQ(plan.path, (dir / "out.t3d").string());
    EXPECT_TRUE(plan.askOverwrite);

    // Adding to a missing file writes a whole one; replace, then add to: the
    // second part has no header and takes observed U/I.
    Document doc = smallLine();
    // Appending to a missing file writes the same bytes as a full export.
    EXPECT_EQ(readFileBytes(exportColumnText(doc, (dir / "new.t2d").string(), {0.0, true})), columnTextExport(doc, {}));
    std::string path = exportColumnText(doc, (dir / "a.dat").string(), {});
    // The returned path carries the replaced extension: a.dat becomes a.t2d.
    EXPECT_EQ(path, (dir / "a.t2d").string());
    std::string first = readFileBytes(path);
    EXPECT_NE(first.find(" tres "), std::string::npos);
    EXPECT_EQ(first.find('\n'), first.find("\r\n") + 1) << "CR LF line ends";
    doc.measurements[0][col::ObservedUI] = 9.0;
    // The appended part has no header, so there are 3 + 2 = 5 lines. Its first row ends in U/I 9
    // and weight 1: two 24-character fields plus the trailing blank make 49 characters.
    exportColumnText(doc, path, {0.0, true});
    std::vector<std::string> lines = linesOf(readFileBytes(path));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].find("c1 c2"), 0u);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 49), " 9.00000000000000E+0000  1.00000000000000E+0000  ");
    // Replace mode rewrites the file and returns the same path.
    EXPECT_EQ(exportColumnText(doc, path, {}), path);
    EXPECT_EQ(linesOf(readFileBytes(path)).size(), 3u) << "replace rewrites the file";

    // Behind a topography block the added lines would be read as relief points.
    doc.cableSet[1].elev = 3;
    // This write ends in a topography block built from electrode 1 at elevation 3.
    exportColumnText(doc, path, {});
    doc.cableSet[1].elev = 5;
    exportColumnText(doc, path, {0.0, true});
    lines = linesOf(readFileBytes(path));
    ASSERT_EQ(lines.size(), 3u + 2u + 1u + 5u);
    EXPECT_EQ(lines[5], "topo^");
    EXPECT_EQ(lines[7].substr(lines[7].size() - 22), "3.00000000000000E+0000") << "the file's own block is kept";
    // Reading the file gives the two rows from each write.
    EXPECT_EQ(parseColumnText(readFileBytes(path), ColumnTextContext::of(doc)).measurements.size(), 4u);

    // A folder that does not exist makes the export throw IoError.
    EXPECT_THROW(exportColumnText(doc, (dir / "missing" / "x.t2d").string(), {}), IoError);
}

TEST(ColumnTextExport, StartCoordinateAnswer)
{
    EXPECT_EQ(parseStartCoordinate("100"), 100.0);
    // Blanks are trimmed and a decimal comma is accepted; text with no number, including empty
    // text, gives std::nullopt.
    EXPECT_EQ(parseStartCoordinate(" -2,5 "), -2.5);
    EXPECT_EQ(parseStartCoordinate("abc"), std::nullopt);
    EXPECT_EQ(parseStartCoordinate(""), std::nullopt);
}

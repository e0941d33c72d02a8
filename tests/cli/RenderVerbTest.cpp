// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include "core/display/XyzFile.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

using tesk::test::runProcess;

namespace {

const std::string kTesk = TESK_CLI;
const std::string kDipoles = TESK_REALDATA_DIR "/res2dinv/resipy_res2dinv-dd.dat";

std::string tempPath(const std::string& name)
{
    // Pictures go to the system temporary directory, each name prefixed with tesk_render_.
    return (std::filesystem::temp_directory_path() / ("tesk_render_" + name)).string();
}

// Texts and element counts of an SVG picture.
struct Svg {
    // Text of every text element directly under the root; equal texts fold into one entry.
    std::set<std::string> texts;
    size_t paths = 0;
    // Circles are counted only inside groups; circleStrokes gathers the stroke attribute of each
    // such group.
    size_t circles = 0;
    std::set<std::string> circleStrokes;
};

Svg readSvg(const std::string& path)
{
    Svg out;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    EXPECT_TRUE(parsed) << parsed.description();
    // Only the root's direct children are visited, and a group's circle children one level below
    // them, so text or paths nested in groups are not counted.
    for (pugi::xml_node n : doc.child("svg").children()) {
        const std::string name = n.name();
        if (name == "text")
            out.texts.insert(n.child_value());
        // The bool adds 1 for a path and 0 otherwise.
        out.paths += name == "path";
        // A group counts when it has at least one circle child; all of its circle children are
        // then counted.
        if (name == "g" && n.child("circle")) {
            out.circleStrokes.insert(n.attribute("stroke").value());
            for (pugi::xml_node c = n.child("circle"); c; c = c.next_sibling("circle"))
                ++out.circles;
        }
    }
    return out;
}

bool realDataPresent()
{
    // Whether the real file can be opened decides whether the tests below run or skip.
    return std::ifstream(kDipoles).good();
}

} // namespace

TEST(RenderVerb, GraphsOfRealDipoleDipoleData)
{
    if (!realDataPresent())
        GTEST_SKIP() << "real data absent";
    const std::string out = tempPath("graphs.svg");
    // 591 rows: one curve per source pair, each row a marker.
    auto run = runProcess(kTesk + " render " + kDipoles + " --view graphs -o " + out, true);
    ASSERT_EQ(run.code, 0) << run.out;
    const Svg sources = readSvg(out);
    EXPECT_TRUE(sources.texts.count("Apparent resistivity graphics"));
    EXPECT_TRUE(sources.texts.count("ρa"));
    EXPECT_TRUE(sources.texts.count("X,m"));
    EXPECT_TRUE(sources.texts.count("1 2")) << "legend entry of the first source pair";
    EXPECT_GT(sources.paths, 20u) << "curve lines";
    // At least, not exactly, 591: legend samples are circles too.
    EXPECT_GE(sources.circles, 591u) << "a marker per row, plus legend samples";

    // One curve per level, listed as 1, 2, ...
    ASSERT_EQ(runProcess(kTesk + " render " + kDipoles + " --view graphs --graph-type 0 -o " + out).code, 0);
    const Svg levels = readSvg(out);
    EXPECT_TRUE(levels.texts.count("1") && levels.texts.count("5"));
    EXPECT_FALSE(levels.texts.count("1 2"));

    // Combined receivers over the signed spacing, normalised.
    ASSERT_EQ(runProcess(kTesk + " render " + kDipoles + " --view graphs --graph-type 4 --norm -o " + out).code, 0);
    EXPECT_TRUE(readSvg(out).texts.count("sp,m"));
    std::filesystem::remove(out);
}

TEST(RenderVerb, SchemePngAndErrors)
{
    if (!realDataPresent())
        GTEST_SKIP() << "real data absent";
    const std::string svg = tempPath("scheme.svg");
    ASSERT_EQ(runProcess(kTesk + " render " + kDipoles + " --view scheme -o " + svg).code, 0);
    const Svg scheme = readSvg(svg);
    EXPECT_TRUE(scheme.texts.count("Data survey"));
    // The scheme draws exactly one circle per row, 591.
    EXPECT_EQ(scheme.circles, 591u);
    EXPECT_EQ(scheme.circleStrokes, std::set<std::string>{"#ff0000"}) << "nothing selected: all red";

    const std::string png = tempPath("graphs.png");
    // The output follows the extension of -o: .png yields a PNG file.
    ASSERT_EQ(runProcess(kTesk + " render " + kDipoles + " --view graphs --graph-type 2 -o " + png).code, 0);
    const std::string bytes = tesk::readFileBytes(png);
    ASSERT_GT(bytes.size(), 1000u);
    // A PNG file begins with one byte and then the letters PNG, so substr(1, 3) checks that
    // signature.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    std::filesystem::remove(png);

    const std::string graphs = kTesk + " render " + kDipoles + " --view graphs";
    // Graph type 5 and a view named curves are refused as usage errors.
    EXPECT_EQ(runProcess(graphs + " --graph-type 5 -o " + svg).code, 2);
    EXPECT_EQ(runProcess(kTesk + " render " + kDipoles + " --view curves -o " + svg).code, 2);
    auto noQf = runProcess(graphs + " --parameter 3 -o " + svg, true);
    EXPECT_EQ(noQf.code, 1) << "no QF in the file";
    // The failure names its cause: no graph point.
    EXPECT_NE(noQf.out.find("no graph point"), std::string::npos) << noQf.out;
    std::filesystem::remove(svg);
}

TEST(RenderVerb, TheSectionsNodesAsAnXyzFile)
{
    // The ohmpi file needs its spacing, so the answer travels in the data string to both render
    // and dump.
    const std::string data = TESK_TESTDATA_DIR "/ohmpi/dipole_dipole_12.csv --answer spacing=1";
    // --xyz is given a name without extension; the file appears with .dat appended.
    const std::string svg = tempPath("xyz.svg"), chosen = tempPath("nodes"), written = chosen + ".dat";
    // Removing it first ensures the file read below was written by this run.
    std::filesystem::remove(written);
    const auto run = runProcess(kTesk + " render " + data + " --parameter 1 -o " + svg + " --xyz " + chosen, true);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("wrote " + written), std::string::npos) << "the XYZ file's extension: " << run.out;
    const std::string text = tesk::readFileBytes(written);
    // The first line, up to CRLF, is the header.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "X -Y  Z");

    // One node per row at its plotted place, with the row's apparent resistivity.
    const auto dump = runProcess(kTesk + " dump --json " + data);
    ASSERT_EQ(dump.code, 0);
    const nlohmann::json doc = nlohmann::json::parse(dump.out);
    std::multiset<long long> expected, nodes;
    for (const auto& row : doc["rows"])
        expected.insert(std::llround(row[10].get<double>() * 1e6));
    for (const tesk::XyzPoint& p : tesk::readXyzPoints(text)) {
        nodes.insert(std::llround(p.value * 1e6));
        EXPECT_GT(p.y, 0.0) << "depth below the surface, written negated";
    }
    EXPECT_EQ(nodes, expected);

    // The scheme view with --xyz is a usage error, exit 2.
    EXPECT_EQ(runProcess(kTesk + " render " + data + " --view scheme -o " + svg + " --xyz " + chosen).code, 2)
        << "the scheme has no nodes";
    std::filesystem::remove(written);
    std::filesystem::remove(svg);
}

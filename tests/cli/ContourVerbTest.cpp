// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>

using tesk::test::runProcess;

namespace {
const std::string kTesk = TESK_CLI;
// The test data directory, with a trailing slash so that file names can be appended directly.
const std::string kData = std::string(TESK_TESTDATA_DIR) + "/contour/";

std::string tempPath(const std::string& name)
{
    // Kept in the system temporary directory under a tesk_contour_ prefix and removed at the end
    // of each test.
    return (std::filesystem::temp_directory_path() / ("tesk_contour_" + name)).string();
}
} // namespace

TEST(ContourVerb, WritesValidSvgWithBandsAndColourBar)
{
    const std::string out = tempPath("a.svg");
    auto r = runProcess(kTesk + " contour " + kData + "section.dat -o " + out + " --levels 8", true);
    ASSERT_EQ(r.code, 0) << r.out;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(out.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    pugi::xml_node svg = doc.child("svg");
    ASSERT_TRUE(svg);
    EXPECT_STREQ(svg.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    size_t bands = 0, isolines = 0;
    std::set<std::string> cells;
    // Only direct children of the svg element are counted.
    for (pugi::xml_node n : svg.children()) {
        bands += std::string(n.name()) == "path";
        isolines += std::string(n.name()) == "polyline";
        // Colour-bar cells are recognised as rects 15 wide with a real fill, and they are
        // collected in a set of distinct fills.
        if (std::string(n.name()) == "rect" && std::string(n.attribute("width").value()) == "15" &&
            std::string(n.attribute("fill").value()) != "none")
            cells.insert(n.attribute("fill").value());
    }
    // With 8 levels there are at least 7 filled bands, more than 8 isolines and 9 distinct
    // colour-bar cells.
    EXPECT_GE(bands, 7u);
    EXPECT_GT(isolines, 8u);
    EXPECT_EQ(cells.size(), 9u); // N + 1 colour-bar cells
    std::filesystem::remove(out);
}

TEST(ContourVerb, OptionsPngAndErrors)
{
    const std::string svg = tempPath("b.svg");
    // User limits with log spacing: the labels of 10 ... 1000 levels.
    auto r = runProcess(kTesk + " contour " + kData + "section.dat -o " + svg + " --levels 3 --log --limits 10 1000");
    ASSERT_EQ(r.code, 0);
    const std::string text = tesk::readFileBytes(svg);
    for (const char* label : {">30<", ">100<", ">300<"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    std::filesystem::remove(svg);

    const std::string png = tempPath("c.png");
    r = runProcess(kTesk + " contour " + kData + "section.dat -o " + png);
    ASSERT_EQ(r.code, 0);
    const std::string bytes = tesk::readFileBytes(png);
    ASSERT_GT(bytes.size(), 1000u);
    // A PNG file starts with one byte followed by the letters "PNG", so bytes 1 to 3 are checked.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    std::filesystem::remove(png);

    // When the data give no picture the exit code is 1 and no output file is left behind.
    EXPECT_EQ(runProcess(kTesk + " contour " + kData + "one_line.txt -o " + svg).code, 1); // no picture
    EXPECT_FALSE(std::filesystem::exists(svg));
    // A .bmp output and --levels 0 are usage errors with code 2, while a missing input gives 1.
    EXPECT_EQ(runProcess(kTesk + " contour " + kData + "section.dat -o out.bmp").code, 2);
    EXPECT_EQ(runProcess(kTesk + " contour " + kData + "missing.dat -o " + svg).code, 1);
    EXPECT_EQ(runProcess(kTesk + " contour " + kData + "section.dat -o " + svg + " --levels 0").code, 2);
}

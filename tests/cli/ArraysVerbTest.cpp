// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

using tesk::test::runProcess;

namespace {
// Each test runs the command-line program at this path through a shell command line.
const std::string kTesk = TESK_CLI;
constexpr double Pi = 3.14159265358979323846;
} // namespace

TEST(ArraysVerb, JsonShapeAndValues)
{
    auto r = runProcess(kTesk + " arrays --electrodes 24 --spacing 2 --type 1 --json");
    ASSERT_EQ(r.code, 0);
    const auto j = nlohmann::json::parse(r.out);
    // 24 electrodes of type 1 yield 22 levels.
    ASSERT_EQ(j["levels"].size(), 22u);
    const auto& first = j["levels"][0];
    EXPECT_DOUBLE_EQ(first["value"].get<double>(), 1.5);
    ASSERT_EQ(first["cells"].size(), 5u);
    const auto& cell = first["cells"][0];
    EXPECT_TRUE(cell["present"].get<bool>());
    EXPECT_TRUE(cell["checked"].get<bool>());
    EXPECT_EQ(cell["step"].get<int>(), 1);
    // The geometric factor here is 4π times the spacing of 2, that is 8π.
    EXPECT_NEAR(cell["K"].get<double>(), 4 * Pi * 2, 1e-9);
    // Default current index 1 of the start-up table is 1 mA; 500 ohm m.
    EXPECT_NEAR(cell["syntheticVoltage"].get<double>(), 0.001 * 500 * 1000 / (8 * Pi), 1e-9);
    EXPECT_EQ(cell["count"].get<int>(), 22);
    // The first level has five cells, and only the first of them is present.
    EXPECT_FALSE(first["cells"][1]["present"].get<bool>());

    int counted = 0;
    for (const auto& level : j["levels"])
        for (const auto& c : level["cells"])
            counted += c["count"].get<int>();
    // The total of the per-cell counts must equal both the generated figure and the length of the
    // quadruple list.
    EXPECT_EQ(j["generated"].get<int>(), counted);
    ASSERT_EQ(j["quadruples"].size(), static_cast<size_t>(counted));
    EXPECT_EQ(j["quadruples"][0], nlohmann::json({0.0, -1.0, 1.0, 2.0, 0.0, 0.0}));
}

TEST(ArraysVerb, TextListingAndUsageErrors)
{
    // With 6 electrodes, subtype 2 lists 5+4+3+2+1 = 15 quadruples forward and the same number in
    // reverse, 30 in all.
    auto r = runProcess(kTesk + " arrays --electrodes 6 --spacing 1 --type 0 --subtype 2 --quadruples");
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("generated:  30"), std::string::npos) << r.out; // 2 * (5 + 4 + 3 + 2 + 1)
    EXPECT_NE(r.out.find("\n0 -1 1 -1 0 0\n"), std::string::npos) << "forward quadruple first";
    EXPECT_NE(r.out.find("\n5 -1 4 -1 0 0\n"), std::string::npos) << "then the reverse block";

    // Each of these invalid combinations is a usage error, exit code 2, including a call with no
    // --type.
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 24 --spacing 5 --type 4 --subtype 1").code, 2);
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 300 --spacing 5 --type 1").code, 2);
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 24 --spacing 5 --type 6").code, 2);
    EXPECT_EQ(runProcess(kTesk + " arrays --electrodes 24 --spacing 5").code, 2) << "type missing";
}

TEST(ArraysVerb, SavesTheProtocolAsTheArraysPageDoes)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "arrays_verb_save";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The same arguments are used for the JSON listing and for the saved files, so the two can be
    // compared quadruple by quadruple.
    const std::string arrays = kTesk + " arrays --electrodes 12 --spacing 2 --type 2";
    const auto listed = runProcess(arrays + " --json");
    ASSERT_EQ(listed.code, 0);
    const auto quadruples = nlohmann::json::parse(listed.out)["quadruples"];

    // Plain text: the header, then A B M N of every generated quadruple; "1" joins the name.
    auto plain = runProcess(arrays + " -o " + (dir / "prot.txt").string(), true);
    ASSERT_EQ(plain.code, 0) << plain.out;
    EXPECT_NE(plain.out.find("wrote " + (dir / "prot1.txt").string()), std::string::npos) << plain.out;
    // Lines end in CRLF, and the JSON stores the indices as doubles, so std::lround turns them
    // back into the integers written to the file.
    std::string expected = "#  A   B   M   N\r\n";
    for (const auto& q : quadruples)
        expected += std::to_string(std::lround(q[0].get<double>())) + " " +
                    std::to_string(std::lround(q[1].get<double>())) + " " +
                    std::to_string(std::lround(q[2].get<double>())) + " " +
                    std::to_string(std::lround(q[3].get<double>())) + "\r\n";
    EXPECT_EQ(tesk::readFileBytes((dir / "prot1.txt").string()), expected);

    // ".xml": the ABEM protocol, at most --channels receivers a measure.
    ASSERT_EQ(runProcess(arrays + " --channels 2 -o " + (dir / "prot.xml").string()).code, 0);
    const std::string xml = tesk::readFileBytes((dir / "prot1.xml").string());
    EXPECT_NE(xml.find("<Name> DipoleDipole </Name>"), std::string::npos);
    size_t rx = 0, measures = 0;
    // Each find starts one character past the last match, so every tag is counted once.
    for (size_t at = xml.find("<Rx>"); at != std::string::npos; at = xml.find("<Rx>", at + 1))
        ++rx;
    for (size_t at = xml.find("<Measure>"); at != std::string::npos; at = xml.find("<Measure>", at + 1))
        ++measures;
    EXPECT_EQ(rx, quadruples.size());
    // Each measure holds at most two receivers, so the receiver count is no more than twice the
    // measure count.
    EXPECT_GE(2 * measures, rx) << "two receivers a measure at most";
    // A non-numeric --channels is a usage error, and no file is created.
    EXPECT_EQ(runProcess(arrays + " --channels many -o " + (dir / "p.xml").string()).code, 2);
    EXPECT_FALSE(fs::exists(dir / "p1.xml"));
    fs::remove_all(dir);
}

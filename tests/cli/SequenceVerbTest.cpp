// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

using tesk::test::runProcess;

namespace {

namespace fs = std::filesystem;
const std::string kTesk = TESK_CLI;

// A folder of its own for each test, emptied first.
fs::path folder(const std::string& name)
{
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    // Emptying the folder first means files left by an earlier run cannot satisfy the checks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Lines of a file as split by splitLines, copied into strings.
std::vector<std::string> linesOf(const fs::path& path)
{
    std::vector<std::string> out;
    const std::string text = tesk::readFileBytes(path.string());
    for (std::string_view l : tesk::splitLines(text))
        out.emplace_back(l);
    return out;
}

} // namespace

TEST(SequenceVerb, WritesEachFormatAndTheSecondPositionFile)
{
    const fs::path dir = folder("sequence_verb");
    const std::string project = (dir / "pd.qpx").string();
    ASSERT_EQ(runProcess(kTesk + " plan --electrodes 12 --spacing 5 --array 1 -o " + project).code, 0);
    // The row count from info --json is what the line counts below are measured against.
    const size_t rows = nlohmann::json::parse(runProcess(kTesk + " info --json " + project).out)["rows"];
    ASSERT_GT(rows, 10u);

    auto vyr =
        runProcess(kTesk + " sequence " + project + " --format vyr --switching 0 -o " + (dir / "a.seq").string());
    ASSERT_EQ(vyr.code, 0);
    // stdout lists each written file; the extension given with -o is replaced by the format's,
    // here .txt.
    EXPECT_EQ(vyr.out, (dir / "a.txt").string() + "\n") << "the format's extension; one file without a shift";
    const std::vector<std::string> lines = linesOf(dir / "a.txt");
    EXPECT_EQ(lines.size(), rows) << "planned rows are selected";
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("255 "); }))
        << "pole-dipole: the absent A as 255";

    // With --shift 3 the kelx64 writer produces a second file, with _2_n in its name.
    auto kel = runProcess(kTesk + " sequence " + project + " --format kelx64 --shift 3 -o " + (dir / "a").string());
    ASSERT_EQ(kel.code, 0);
    EXPECT_EQ(kel.out, (dir / "a.swi").string() + "\n" + (dir / "a_2_n.swi").string() + "\n");
    EXPECT_EQ(linesOf(dir / "a.swi")[14], "1 0 1 2 3") << "after 12 coordinate lines: the absent A as 0";
    // The shifted file has fewer lines than the first.
    EXPECT_LT(linesOf(dir / "a_2_n.swi").size(), linesOf(dir / "a.swi").size());

    // The XML names PoleDipole in its third line and has one <Rx> line per row.
    auto abem = runProcess(kTesk + " sequence " + project + " --format abem --channels 50 --array-type 1 -o " +
                           (dir / "a").string());
    ASSERT_EQ(abem.code, 0);
    const std::vector<std::string> xml = linesOf(dir / "a.xml");
    EXPECT_EQ(xml[2], "<Name> PoleDipole </Name>");
    EXPECT_EQ(std::count(xml.begin(), xml.end(), "<Rx>"), static_cast<long>(rows));

    auto volar = runProcess(kTesk + " sequence " + project + " --format volar -o " + (dir / "a").string());
    ASSERT_EQ(volar.code, 0);
    // The VOLAR file holds one line per row plus five more.
    EXPECT_EQ(linesOf(dir / "a.tmg").size(), rows + 5);
}

TEST(SequenceVerb, RowsLeftOutAreReportedAndBadArgumentsRefused)
{
    const fs::path dir = folder("sequence_verb_errors");
    const std::string project = (dir / "pp.qpx").string();
    // Array 0 gives pole-pole rows.
    ASSERT_EQ(runProcess(kTesk + " plan --electrodes 12 --spacing 5 --array 0 -o " + project).code, 0);
    const std::string out = (dir / "pp").string();

    // Pole-pole rows have neither A nor M: KELx64 cannot write them, VOLAR can.
    auto kel = runProcess(kTesk + " sequence " + project + " --format kelx64 -o " + out, true);
    // Leaving rows out is still a success, exit 0; the report names the file and the reason.
    EXPECT_EQ(kel.code, 0);
    EXPECT_NE(kel.out.find("pp.swi: "), std::string::npos) << kel.out;
    EXPECT_NE(kel.out.find("rows were left out: the KELx64 sequence has no code for an absent B, M or N electrode."),
              std::string::npos)
        << kel.out;
    // The file's last line is the column header.
    EXPECT_EQ(linesOf(dir / "pp.swi").back(), "# A B M N");
    auto volar = runProcess(kTesk + " sequence " + project + " --format volar -o " + out, true);
    // VOLAR writes every row and reports none left out.
    EXPECT_EQ(volar.out.find("left out"), std::string::npos) << volar.out;

    // An unknown format, a non-numeric channel count, shift 300, array type 6 and no format at all
    // are usage errors, exit 2.
    for (std::string args : {" --format foo", " --format abem --channels x", " --format vyr --shift 300",
                             " --format abem --array-type 6", ""})
        EXPECT_EQ(runProcess(kTesk + " sequence " + project + args + " -o " + out).code, 2) << args;
    // A missing project is a file error, exit 1.
    EXPECT_EQ(runProcess(kTesk + " sequence " + (dir / "missing.qpx").string() + " --format vyr -o " + out).code, 1);
}

TEST(SequenceVerb, PlanWritesTheSequenceBesideTheProject)
{
    const fs::path dir = folder("sequence_verb_plan");
    const std::string project = (dir / "line.qpx").string();
    // --sequence writes the sequence beside the project named by -o; with --shift 2 the second
    // file is line_2_n.xml.
    auto run = runProcess(kTesk +
                          " plan --electrodes 24 --spacing 5 --array 2 --sequence abem --channels 4 --shift 2 "
                          "--dump-json -o " +
                          project);
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(nlohmann::json::accept(run.out)) << "stdout stays one JSON document";
    EXPECT_TRUE(fs::exists(dir / "line.xml"));
    EXPECT_TRUE(fs::exists(dir / "line_2_n.xml"));
    EXPECT_EQ(linesOf(dir / "line.xml")[2], "<Name> DipoleDipole </Name>") << "named by the planned array type";
    EXPECT_EQ(runProcess(kTesk + " plan --electrodes 24 --spacing 5 --array 2 --sequence vyr").code, 2)
        << "no project to write beside";
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {

const std::string kTesk = TESK_CLI;
const std::string kLine = TESK_TESTDATA_DIR "/column/wenner_water.t2d";

// On failure an empty object is returned, so the later comparisons fail instead of the parse
// throwing.
nlohmann::json dump(const std::string& path)
{
    auto run = runProcess(kTesk + " dump --json " + path);
    EXPECT_EQ(run.code, 0) << path;
    return run.code == 0 ? nlohmann::json::parse(run.out) : nlohmann::json::object();
}

// std::getline strips only the '\n', which is why the expected headers keep a trailing '\r' from
// CRLF files.
std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Electrode positions and observed U/I of every row.
std::vector<std::vector<double>> rowsOf(const nlohmann::json& d, double shift = 0)
{
    // Columns 1 to 4 of a row are electrode indices into d["electrodes"], turned here into x
    // positions minus shift. A negative index becomes −1e9, so missing electrodes compare equal
    // between files, and subtracting shift lets a file written with --start-x match the original.
    std::vector<std::vector<double>> out;
    for (const auto& r : d["rows"]) {
        std::vector<double> v;
        for (int c = 1; c <= 4; ++c) {
            int e = static_cast<int>(r[c].get<double>());
            v.push_back(e < 0 ? -1e9 : d["electrodes"][static_cast<size_t>(e)]["x"].get<double>() - shift);
        }
        v.push_back(r[23].get<double>());
        out.push_back(v);
    }
    return out;
}

} // namespace

TEST(ConvertVerb, ColumnTextByExtensionOfTheSurveyType)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "convert_verb";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const nlohmann::json original = dump(kLine);

    // A 2-D line asked for as .t3d is written as .t2d.
    auto run = runProcess(kTesk + " convert " + kLine + " " + (dir / "line.t3d").string());
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.out, (dir / "line.t2d").string() + "\n");
    EXPECT_EQ(firstLine((dir / "line.t2d").string()), "c1 c2 p1 p2 c1z c2z p1z p2z  res  weight\r");
    nlohmann::json back = dump((dir / "line.t2d").string());
    EXPECT_EQ(rowsOf(back), rowsOf(original));
    EXPECT_EQ(back["topoHeader"], "topo w") << "the water topography line is written back";

    // Data opened as 3-D and cross-borehole files (no water line, which would make them 2-D).
    struct Case {
        const char* ext;
        const char* header;
        const char* columns; // the second coordinate of each electrode
    };
    for (Case c : {Case{".t3d", "c1x c2x p1x p2x c1y c2y p1y p2y c1z c2z p1z p2z  res  weight\r", "c1y c2y p1y p2y"},
                   Case{".cht", "c1x c2x p1x p2x c1z c2z p1z p2z  res  weight\r", "c1z c2z p1z p2z"}}) {
        const fs::path in = dir / (std::string("in") + c.ext), out = dir / (std::string("out") + c.ext);
        std::ofstream(in.string()) << "c1x c2x p1x p2x " << c.columns << " res\n0 15 5 10 0 0 2 2 2.5\n"
                                      "5 20 10 15 2 0 0 2 2.6\n10 * 15 20 0 * 0 2 7\n";
        run = runProcess(kTesk + " convert " + in.string() + " " + out.string());
        ASSERT_EQ(run.code, 0) << c.ext;
        EXPECT_EQ(run.out, out.string() + "\n");
        EXPECT_EQ(firstLine(out.string()), c.header);
        nlohmann::json read = dump(in.string());
        EXPECT_EQ(rowsOf(dump(out.string())), rowsOf(read)) << c.ext;
        // Although only 5 x values are used, the rows give 8 distinct (x, second coordinate)
        // pairs, and the reader must keep them as 8 electrodes.
        ASSERT_EQ(read["electrodes"].size(), 8u) << c.ext << ": positions differ in the second coordinate";
    }

    // Start coordinate, then adding the same rows to the file.
    const std::string shifted = (dir / "shifted.t2d").string();
    ASSERT_EQ(runProcess(kTesk + " convert " + kLine + " " + shifted + " --start-x 100").code, 0);
    // With --start-x 100, every position minus 100 matches the original.
    EXPECT_EQ(rowsOf(dump(shifted), 100), rowsOf(original));
    // --append adds the rows again to the existing file, doubling the row count while the
    // topography header survives.
    ASSERT_EQ(runProcess(kTesk + " convert " + kLine + " " + shifted + " --start-x 100 --append").code, 0);
    nlohmann::json twice = dump(shifted);
    EXPECT_EQ(twice["rows"].size(), 2 * original["rows"].size()) << "added rows stay before the topography block";
    EXPECT_EQ(twice["topoHeader"], "topo w");
}

TEST(ConvertVerb, Res2dInvGeneralArray)
{
    const std::string out = testing::TempDir() + "/convert_line.dat";
    auto run = runProcess(kTesk + " convert " + kLine + " " + out);
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.out, out + "\n");
    EXPECT_EQ(firstLine(out), "Imported from TeskProtocol\r");
    auto back = dump(out);
    EXPECT_EQ(rowsOf(back), rowsOf(dump(kLine)));
    // An unknown .t2x extension fails with code 1.
    EXPECT_EQ(runProcess(kTesk + " convert " + kLine + " x.t2x").code, 1);
}

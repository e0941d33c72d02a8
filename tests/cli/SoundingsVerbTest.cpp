// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/DocumentFixtures.h"
#include "../support/RunProcess.h"

#include "core/formats/ProjectFile.h"
#include "core/formats/SoundingExport.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tesk;
using tesk::test::runProcess;

namespace {

// Runs the command-line program's soundings and convert verbs as child processes on one generated
// project, then checks exit codes, printed summaries and the bytes written. surveyProject builds a
// document holding symmetric, pole-dipole and dipole-dipole rows and saves it as a project. Each
// test reloads that project with loadProject, so the expected output comes from the library's
// exportSoundings or exportIp2 working on the same document the program reads. temp builds every
// path from the running test's name, so tests that reuse a file name do not share a file.
const std::string kTesk = TESK_CLI;

// The path lies in the gtest temporary folder and is prefixed "soundings_" plus the test name,
// e.g. "out" in WritesThePagesTheOptionsChoose becomes
// "soundings_WritesThePagesTheOptionsChoose_out".
std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "soundings_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           name;
}

// Electrodes every 0.5 m from 0 to 70: the index of x is 2x.
int at(double x)
{
    // The cast truncates, but every position used here is a multiple of 0.5 and is exact in a
    // double, so at(49.5) gives exactly 99.
    return static_cast<int>(x * 2);
}

// The pole-dipole rows pass -1 for the absent current electrode; eta defaults to NoValue, which is
// why rows added without it appear as "*" on the eta_a lines of the written file.
void add(Document& doc, int a, int b, int m, int n, double value, double eta = NoValue)
{
    MeasurementRow r = tesk::test::row(a, b, m, n);
    r[col::AppRes] = value;
    r[col::Chargeability] = eta;
    doc.measurements.push_back(r);
}

// A project of Schlumberger soundings at 20 and 50 (five points each),
// pole-dipole readings from both sides of MN at 50 and dipole-dipole rows,
// written with the project writer.
std::string surveyProject()
{
    // 141 electrodes at 0.5 m spacing reach exactly 70 m, since 70 / 0.5 + 1 = 141.
    Document doc = tesk::test::lineDocument(141, 0.5);
    // Raising the electrode at 30 m (index 60) gives the ip2 export the topography section that
    // ConvertWritesIp2ThroughTheRegistry looks for.
    doc.cableSet[static_cast<size_t>(at(30))].elev = 1.0;
    const double halfAb[] = {1.5, 2.5, 4, 6, 10};
    // The value c + i gives the sounding at 50 the readings 50..54 and the one at 20 the readings
    // 20..24, e.g. i = 0 at 50 gives A 97, B 103, M 99, N 101. The written file still lists 20 as
    // sounding 1.
    for (double c : {50.0, 20.0})
        for (int i = 0; i < 5; ++i)
            add(doc, at(c - halfAb[i]), at(c + halfAb[i]), at(c - 0.5), at(c + 0.5), c + i);
    for (double s : {5.0, 10.0, 20.0}) {
        // A lies 5, 10 or 20 m left of MN with B absent (value 100, eta 4); the next line mirrors
        // this on the right (value 200, eta 6).
        add(doc, at(50 - s), -1, at(49.5), at(50.5), 100, 4);
        add(doc, -1, at(50 + s), at(49.5), at(50.5), 200, 6);
    }
    add(doc, at(10), at(12), at(13), at(15), 100);
    add(doc, at(10), at(12), at(14), at(16), 200);
    // AB is written reversed and placed right of MN, unlike the two rows above, which gives
    // --separate-directions a second direction.
    add(doc, at(12), at(10), at(6), at(8), 300);
    // This dipole has AB of 1 m, where the rows above use 2 m.
    add(doc, at(0), at(1), at(2), at(3), 50);
    const std::string path = temp("survey.qpx");
    return saveProject(doc, path);
}

} // namespace

TEST(SoundingsVerb, WritesThePagesTheOptionsChoose)
{
    const std::string in = surveyProject();
    // Loading can change apparent resistivities in the last digit, so the expected bytes are built
    // from the loaded document rather than from the one written.
    const Document doc = loadProject(in);

    struct Case {
        std::string args;
        SoundingOptions options;
        // The count the program must print in its "soundings written: N of" summary.
        int written;
    };
    SoundingOptions symmetric;
    symmetric.page = SoundingPage::Symmetric;
    SoundingOptions transform;
    transform.page = SoundingPage::PoleDipole;
    transform.minPoints = 1;
    // A copy of transform with the transformation switched off. The "--min-points 1" case passes
    // no --page, so the program's defaults must equal transform's settings for its bytes to match.
    SoundingOptions poleDipole = transform;
    poleDipole.transformToSymmetric = false;
    poleDipole.forwardAndReverse = true;
    poleDipole.bottomSystem = true;
    SoundingOptions dipoleDipole;
    dipoleDipole.page = SoundingPage::DipoleDipole;
    dipoleDipole.abLength = 2.0;
    dipoleDipole.separateDirections = true;
    dipoleDipole.point = SoundingPoint::AbPosition;
    dipoleDipole.minPoints = 1;
    const std::vector<Case> cases = {
        {"--page symmetric", symmetric, 2},
        {"--min-points 1", transform, 1}, // pole-dipole rows of both directions: that page, merged
        {"--page pole-dipole --no-transform --forward-reverse --bottom --min-points 1", poleDipole, 2},
        {"--page dipole-dipole --ab-length 2 --separate-directions --point ab --min-points 1", dipoleDipole, 2},
    };
    for (const Case& c : cases) {
        const std::string out = temp("out");
        // The same output path serves every case, so the old file is removed first; otherwise the
        // exists check could pass on an earlier case's file.
        std::filesystem::remove(out + ".tlf");
        // -o is given without an extension; the program adds ".tlf".
        const auto run = runProcess(kTesk + " soundings " + in + " " + c.args + " -o " + out);
        ASSERT_EQ(run.code, 0) << c.args;
        EXPECT_NE(run.out.find("soundings written: " + std::to_string(c.written) + " of "), std::string::npos)
            << c.args << "\n"
            << run.out;
        ASSERT_TRUE(std::filesystem::exists(out + ".tlf")) << c.args;
        // Exact byte equality, with CR LF line ends and number formatting included.
        EXPECT_EQ(readFileBytes(out + ".tlf"), exportSoundings(doc, c.options)) << c.args;
    }

    // The written file itself, for the symmetric page.
    const std::string out = temp("sym.tlf");
    // Here -o already ends in ".tlf", and the file is read back at that exact path.
    ASSERT_EQ(runProcess(kTesk + " soundings " + in + " --page symmetric -o " + out).code, 0);
    const std::string text = readFileBytes(out);
    // The file must begin with "0 0" and then the first AB/2 of 1.5 in scientific form.
    EXPECT_EQ(text.rfind("0 0\r\n" + ScientificNumber(1.5) + " ", 0), 0u) << text;
    // Loading recomputes some apparent resistivities in the last digit: the
    // first sounding's values are compared above, not here.
    EXPECT_NE(text.find("{\r\n1\r\n" + ScientificNumber(20) + "  0.00000000000000E+0000 \r\nro_a 20 "),
              std::string::npos)
        << text;
    // Sounding 2 at 50 m holds all five readings 50..54, and its eta_a line is all "*" because
    // those rows carry no chargeability.
    EXPECT_NE(text.find("eta_a * * * * * \r\n}\r\n{\r\n2\r\n" + ScientificNumber(50) +
                        "  0.00000000000000E+0000 \r\nro_a 50 51 52 53 54 \r\neta_a * * * * * \r\n}\r\n"),
              std::string::npos)
        << text;
}

TEST(SoundingsVerb, NoSoundingAndUsageErrors)
{
    const std::string in = surveyProject();
    const std::string out = temp("none");
    // No row of the survey forms a pole-pole sounding, so the program must exit 1, print exactly
    // one line and write nothing.
    auto run = runProcess(kTesk + " soundings " + in + " --page pole-pole -o " + out, true);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("no pole-pole sounding"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(out + ".tlf"));

    // Usage errors exit 2: an unknown page, a non-numeric length, a negative minimum, an unknown
    // point, and an empty argument list that lacks -o as well.
    for (const std::string& args : {"--page radial -o " + out, "--ab-length two -o " + out, "--min-points -1 -o " + out,
                                    "--point left -o " + out, std::string()}) {
        run = runProcess(kTesk + " soundings " + in + " " + args);
        EXPECT_EQ(run.code, 2) << args;
    }
    EXPECT_FALSE(std::filesystem::exists(out + ".tlf"));
}

TEST(SoundingsVerb, ConvertWritesIp2ThroughTheRegistry)
{
    const std::string in = surveyProject();
    const std::string out = temp("line.ip2");
    // convert picks its writer from the ".ip2" extension of the output path, and its bytes must
    // equal exportIp2 on the reloaded project.
    const auto run = runProcess(kTesk + " convert " + in + " " + out);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string text = readFileBytes(out);
    EXPECT_EQ(text, exportIp2(loadProject(in)));
    EXPECT_EQ(text.rfind("times \r\nC1  C2  P1  P2  res weight eta_a \r\n", 0), 0u);
    // The "topo^" section appears because the electrode at 30 m was raised to elevation 1.
    EXPECT_NE(text.find("\r\ntopo^\r\n"), std::string::npos) << "one electrode stands higher";
}

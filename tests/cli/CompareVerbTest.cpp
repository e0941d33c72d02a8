// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using tesk::test::runProcess;

namespace {

const std::string kTesk = TESK_CLI;

// Paths carry the current test's name, so files from different tests do not overwrite each other.
std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "compare_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           name;
}

// Twelve sensors with pole-dipole rows: the pole 1 to 3 electrodes left of the receiver
// pair (forward) and right of it (reverse).
std::string poleDipoles()
{
    // For each receiver pair m, m+1 with m from 2 to 10, a pole 1 to 3 electrodes to the left
    // exists while m − s >= 1, and one to the right while m + 1 + s <= 12. This gives 24 rows on
    // each side, 48 in all; the left rows carry 10 + 0.1m and the right rows 8 + 0.1m.
    const std::string path = temp("pd.ohm");
    std::ostringstream rows;
    int count = 0;
    for (int m = 2; m <= 10; ++m)
        for (int s = 1; s <= 3; ++s) {
            if (m - s >= 1) {
                rows << m - s << " 0 " << m << ' ' << m + 1 << ' ' << 10 + m * 0.1 << '\n';
                ++count;
            }
            if (m + 1 + s <= 12) {
                rows << m + 1 + s << " 0 " << m << ' ' << m + 1 << ' ' << 8 + m * 0.1 << '\n';
                ++count;
            }
        }
    std::ofstream out(path, std::ios::binary);
    // The sensor block comes first, 12 positions at x 0 to 11, followed by the data count and then
    // the rows.
    out << "12# Number of sensors\n#x z\n";
    for (int i = 0; i < 12; ++i)
        out << i << " 0\n";
    out << count << "# Number of data\n#a b m n r\n" << rows.str();
    return path;
}

} // namespace

TEST(CompareVerb, DrawsThreeStackedPanelsOfEachComparison)
{
    const std::string data = poleDipoles();
    const std::string project = temp("pd.qpx");
    // The converted project serves as the --second file in the sets case.
    ASSERT_EQ(runProcess(kTesk + " convert " + data + " " + project).code, 0);
    struct Case {
        std::string args, summary;
        std::vector<std::string> titles;
    };
    // The summary gives three node counts, one for each panel. Only panels that have nodes get a
    // title, so a case whose second and third counts are 0 expects only the first title.
    const std::vector<Case> cases = {
        {"--pair amn-mna", "AMN&MNA: 24, 24, 21 nodes", {"AMN", "MNA", "AMN-MNA,%"}},
        {"--pair sets --parameter 2 --second " + project,
         "SET1&SET2: 27, 27, 27 nodes",
         {"SET1", "SET2", "SET1-SET2,%"}},
        {"--pair sets --parameter 1", "SET1&SET2: 27, 0, 0 nodes", {"SET1"}},
        {"--pair amnb-amna", "AMNB&AMNA: 16, 16, 0 nodes", {"AMNB", "AMNA"}},
    };
    for (const Case& c : cases) {
        const std::string out = temp("out.svg");
        const auto run = runProcess(kTesk + " compare " + data + " " + c.args + " -o " + out);
        ASSERT_EQ(run.code, 0) << c.args;
        EXPECT_NE(run.out.find(c.summary), std::string::npos) << c.args << ": " << run.out;
        const std::string svg = tesk::readFileBytes(out);
        for (const std::string& title : c.titles)
            EXPECT_NE(svg.find(">" + title + "<"), std::string::npos) << c.args << ": " << title;
    }
}

TEST(CompareVerb, Errors)
{
    const std::string data = poleDipoles();
    struct Case {
        std::string args;
        int code;
        std::string text;
    };
    // Each case gives the exit code it expects and the text the output must contain: 1 when there
    // is nothing to compare or the second file is missing, 2 for a bad --pair or a bad output
    // extension.
    for (const Case& c : {Case{"--pair abmn-mnab -o " + temp("a.svg"), 1, "ABMN&MNAB: no node to compare"},
                          Case{"--pair ab -o " + temp("b.svg"), 2, "--pair"},
                          Case{"-o " + temp("c.txt"), 2, "must end in .svg or .png"},
                          Case{"--second " + temp("missing.qpx") + " -o " + temp("d.svg"), 1, "missing.qpx"}}) {
        const auto run = runProcess(kTesk + " compare " + data + " " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.text), std::string::npos) << c.args << ": " << run.out;
    }
}

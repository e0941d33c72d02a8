// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/OhmPiCsv.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace tesk;

namespace {

// Ten columns named as OhmPi writes them; the tests add their rows below it.
const char* kHeader = "time,a,b,m,n,injection_duration_[ms],vmn_[mV],iab_[mA],r_[Ohm],sp_[mV]\n";

// With no answers and an empty cable set, the reader has to ask for the spacing.
ReadContext contextWith(std::map<std::string, std::string> answers = {}, elecarray cable = {})
{
    ReadContext c;
    c.path = "data.csv";
    c.answers = std::move(answers);
    c.live.cableSet = std::move(cable);
    return c;
}

// Finds the first row whose current and potential pairs lie at the given x positions, either
// electrode first in a pair, so a row stored with A and B swapped still matches; absent electrodes
// compare as NoValue.
const MeasurementRow* rowAt(const Document& doc, double a, double b, double m, double n)
{
    auto x = [&](const MeasurementRow& r, int c) {
        const int e = r.electrode(c);
        return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
    };
    for (const MeasurementRow& r : doc.measurements)
        if (std::minmax(x(r, col::A), x(r, col::B)) == std::minmax(a, b) &&
            std::minmax(x(r, col::M), x(r, col::N)) == std::minmax(m, n))
            return &r;
    return nullptr;
}

} // namespace

// Without a cable set the reader asks the spacing; electrode k lies at (k - 1) x spacing.
TEST(OhmPiCsv, RealFileBySpacing)
{
    // The real data folder is optional, so the test skips when it is not there.
    const std::filesystem::path p = std::filesystem::path(TESK_REALDATA_DIR) / "csv" / "resipy_ohmpi.csv";
    if (!std::filesystem::exists(p))
        GTEST_SKIP() << "real data folder absent";
    const std::string text = readFileBytes(p.string());
    const Format& f = chooseReader(p.string(), text);
    ASSERT_EQ(f.name, "ohmpi");
    // prepare asks the single spacing question, whose default is 1, before any read.
    const std::vector<ReadQuestion> questions = f.prepare(text, contextWith());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].key, kOhmPiSpacingKey);
    EXPECT_EQ(questions[0].defaultAnswer, "1");

    // With spacing 2 the set holds 30 electrodes from 0 m to 60 m.
    const Document doc = readWith(f, text, contextWith({{kOhmPiSpacingKey, "2"}})).document;
    ASSERT_EQ(doc.measurements.size(), 128u);
    EXPECT_EQ(doc.cableSet.size(), 30u);
    EXPECT_EQ(doc.cableSet.front().x, 0);
    EXPECT_EQ(doc.cableSet.back().x, 60) << "electrode 31 at 30 x 2 m";
    // First line: 1,4,2,3, r 1688.6299357504538, iab 1.6829763862781957, sp 36.371407085561486.
    const MeasurementRow* r = rowAt(doc, 0, 6, 2, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[col::ObservedUI], 1688.6299357504538);
    EXPECT_EQ((*r)[col::MeasuredCurrent], 1.6829763862781957);
    EXPECT_EQ((*r)[col::SP], 36.371407085561486);
    // Second line keeps its negative self-potential.
    r = rowAt(doc, 2, 8, 4, 6);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[col::SP], -225.59943181818176);

    const Document unit = readWith(f, text, contextWith()).document;
    EXPECT_EQ(unit.cableSet.back().x, 30) << "no answer: 1 m";
}

// With a cable set in force electrode numbers are its `ind`, with its positions and elevations.
TEST(OhmPiCsv, ElectrodesOfTheCableSetInForce)
{
    // Electrodes with ind 1 to 4 at x 5, 10, 15 and 20 m, with elevations 101 to 104.
    elecarray cable;
    for (int k = 1; k <= 4; ++k) {
        elecrec e;
        e.x = e.xHoriz = 5.0 * k;
        e.elev = 100 + k;
        e.ind = k;
        e.onProfile = 1;
        cable.push_back(e);
    }
    // The first row has no r, the blank line between the rows is skipped, and the second row has
    // no sp.
    const std::string text = std::string(kHeader) + "t,1,4,2,3,500,-10,2,,1.5\n\nt,2,1,3,4,500,8,4,2.5,\n";
    // A cable set in force leaves prepare nothing to ask.
    EXPECT_TRUE(prepareOhmPiCsv(text, contextWith({}, cable)).empty());
    const Document doc = readOhmPiCsv(text, contextWith({}, cable)).document;
    ASSERT_EQ(doc.measurements.size(), 2u);
    ASSERT_EQ(doc.cableSet.size(), 4u);
    EXPECT_EQ(doc.cableSet[1].x, 10);
    EXPECT_EQ(doc.cableSet[1].elev, 102);
    // Electrodes 1, 4, 2, 3 through the cable set; r is derived as -10 / 2 = -5.
    const MeasurementRow* r = rowAt(doc, 5, 20, 10, 15);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[col::ObservedUI], -10.0 / 2) << "no r: vmn / iab, sign kept";
    // Electrodes 2, 1, 3, 4 put A at 10 and B at 5; the row is stored with A and B swapped, so r
    // 2.5 becomes -2.5.
    r = rowAt(doc, 10, 5, 15, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[col::ObservedUI], -2.5) << "stored with A and B reversed";
    EXPECT_TRUE(isNoValue((*r)[col::SP]));

    try {
        readOhmPiCsv(std::string(kHeader) + "t,1,5,2,3,500,1,1,1,0\n", contextWith({}, cable));
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.reason(), "electrode 5 is not in the cable set in force");
    }
}

TEST(OhmPiCsv, DamagedFilesAreErrors)
{
    struct Case {
        std::string text;
        std::map<std::string, std::string> answers;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {std::string(kHeader) + "t,1,2,3\n", {}, 2, "the line holds 4 fields, 10 needed"},
        {std::string(kHeader) + "t,1,2.5,3,4,500,1,1,1,0\n",
         {},
         2,
         "electrode number \"2.5\" is not a whole number from 1"},
        {std::string(kHeader) + "t,1,2,3,4,500,1,1,1,0\n",
         {{kOhmPiSpacingKey, "-1"}},
         0,
         "the electrode spacing \"-1\" is not a positive number"},
        {"time,a,b,m,x\n", {}, 1, "the header names no a, b, m, n and r_[Ohm] (or vmn_[mV] and iab_[mA]) columns"},
    };
    for (const Case& c : cases) {
        try {
            readOhmPiCsv(c.text, contextWith(c.answers));
            ADD_FAILURE() << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.reason(), c.reason) << c.text;
        }
    }
    // looksLikeOhmPiCsv refuses a header with rho instead of r or vmn and iab, and accepts the
    // full header.
    EXPECT_FALSE(looksLikeOhmPiCsv("a,b,m,n,rho\n"));
    EXPECT_TRUE(looksLikeOhmPiCsv(kHeader));
}

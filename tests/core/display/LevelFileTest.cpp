// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/LevelFile.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {
// Names are looked up in this table, so the quoted "Light Blue" and the bare Black both resolve to
// colours here.
const ColourTable table = {{"Light Blue", rgbColour(173, 216, 230)}, {"Black", rgbColour(0, 0, 0)}};
}

TEST(LevelFile, QuotedNamesAndRgbColours)
{
    // Lines that do not parse as a level are skipped, like the header and the short line; field 1
    // is the level, field 2 the flag, field 3 the line colour and field 6 the fill colour, and a
    // comma decimal like "20,5" reads as 20.5.
    const std::string text = "LVL\r\n"
                             "10 1 \"Light Blue\" \"Solid\" 0 \"R255 G0 B128\" \"R0 G0 B0\"\r\n"
                             "20,5 0 Black Solid 0 \"Light Blue\" x\r\n"
                             "too few fields 1 2\r\n"
                             "30 1 R1_G2_B3 Solid 0 R4_G5_B6 x\r\n";
    const LevelFileData d = parseLevelFile(text, table);
    EXPECT_EQ(d.levels, (std::vector<double>{10, 20.5, 30}));
    EXPECT_EQ(d.flags, (std::vector<int>{1, 0, 1}));
    // Black resolves through the table to 0; R1_G2_B3 is the unquoted form of an RGB colour.
    EXPECT_EQ(d.lineColours, (std::vector<ColourRef>{rgbColour(173, 216, 230), 0, rgbColour(1, 2, 3)}));
    // Band k + 1 lies above level k; band 0 repeats band 1.
    EXPECT_EQ(d.fillColours, (std::vector<ColourRef>{rgbColour(255, 0, 128), rgbColour(255, 0, 128),
                                                    rgbColour(173, 216, 230), rgbColour(4, 5, 6)}));
}

TEST(LevelFile, UnknownColourIsAnError)
{
    // Purple is missing from the table, so the error names it and points at the second text line,
    // counted from 1.
    const std::string text = "10 1 Black Solid 0 Black x\r\n20 1 Purple Solid 0 Black x\r\n";
    try {
        parseLevelFile(text, table);
        FAIL() << "no error";
    } catch (const LevelFileError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(std::string(e.what()).find("Purple"), std::string::npos);
    }
    // Without the colour table a name is unknown too; R/G/B out of range is not a colour.
    EXPECT_THROW(parseLevelFile("10 1 Black Solid 0 Black x\r\n", {}), LevelFileError);
    // A component above 255 or a missing B part gives no colour.
    EXPECT_FALSE(parseLevelColour("R256_G0_B0", {}));
    EXPECT_FALSE(parseLevelColour("R25_G0", {}));
}

TEST(LevelFile, WrittenFileReadsBack)
{
    LevelFileData d;
    d.levels = {-2.5, 0, 1e-3, 1200};
    d.flags = {1, 0, 1, 1};
    d.lineColours = {1, 2, 3, 4};
    d.fillColours = {5, 5, 6, 7, 8};
    // Parsing back with an empty table shows the written colours need no names; fillColours has
    // one more entry than levels.
    const LevelFileData back = parseLevelFile(writeLevelFile(d), {});
    EXPECT_EQ(back.levels, d.levels);
    EXPECT_EQ(back.flags, d.flags);
    EXPECT_EQ(back.lineColours, d.lineColours);
    EXPECT_EQ(back.fillColours, d.fillColours);
}

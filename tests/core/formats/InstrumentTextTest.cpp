// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/InstrumentText.h"

#include "core/formats/FormatRegistry.h"
#include "core/numeric/NumberText.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// windowsFromTimes turns a list of times into IP windows: the four times 10, 20, 40 and 80 give
// three windows, starting at 20, 40 and 80, and a single time gives none.
TEST(InstrumentText, TimeListGivesWindows)
{
    const std::vector<IpWindow> w = windowsFromTimes({10, 20, 40, 80});
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], (IpWindow{20, 20}));
    EXPECT_EQ(w[1], (IpWindow{40, 50}));
    EXPECT_EQ(w[2], (IpWindow{80, 110}));
    EXPECT_TRUE(windowsFromTimes({10}).empty());
}

// Runs of neighbouring text fields between numbers merge into one field joined by "-", while a
// text field standing alone between numbers stays as it is.
TEST(InstrumentText, NeighbouringTextFieldsJoin)
{
    struct Case {
        std::vector<std::string> in, out;
    };
    // In the first case "0" and "5" are numbers, so the four words between them become
    // "Mixed-/-non-conventional"; in the last, "123456789" counts as a number, so "x" has no text
    // neighbour to join.
    const Case cases[] = {
        {{"0", "Mixed", "/", "non", "conventional", "5"}, {"0", "Mixed-/-non-conventional", "5"}},
        {{"a", "1", "b", "2"}, {"a", "1", "b", "2"}},
        {{"123456789", "x"}, {"123456789", "x"}}, // the no-value number is a number
    };
    for (const Case& c : cases) {
        // joinTextFields changes the vector in place, so each case works on a copy of its input.
        std::vector<std::string> f = c.in;
        joinTextFields(f);
        EXPECT_EQ(f, c.out);
    }
}

// Fields split on demand come out as the whole-line splitters give them.
TEST(InstrumentText, RowFieldsSplitAsTheLineSplitters)
{
    // The lines cover an empty line, a lone tab, empty fields between tabs, mixed spaces and tabs,
    // whitespace only and a single word.
    const std::string_view lines[] = {"", "\t", "a\t\tb\t", "1\t2.5 x\t-3", " 1  2\t\t3 ", "\t \t", "word"};
    // One splitter per mode serves every line, so start must drop whatever the previous line left
    // behind.
    RowFields tabs(RowFields::Split::Tabs), words(RowFields::Split::Words);
    for (std::string_view line : lines) {
        // The whole-line splitters give the expected fields for each line, in both modes.
        const std::vector<std::string_view> wantTabs = splitTabs(line);
        const std::vector<std::string> wantWords = SplitWords(line);
        tabs.start(line);
        words.start(line);
        // Asked for a later field first, then the count: the split goes on from where it stopped.
        EXPECT_EQ(tabs.has(1), wantTabs.size() > 1) << line;
        ASSERT_EQ(tabs.count(), wantTabs.size()) << line;
        for (size_t i = 0; i < wantTabs.size(); ++i)
            EXPECT_EQ(tabs.text(i), wantTabs[i]) << line;
        EXPECT_EQ(words.has(1), wantWords.size() > 1) << line;
        ASSERT_EQ(words.count(), wantWords.size()) << line;
        for (size_t i = 0; i < wantWords.size(); ++i)
            EXPECT_EQ(words.text(i), wantWords[i]) << line;
    }
}

// number reads a field once and keeps its value, and start clears the kept values for the next
// row.
TEST(InstrumentText, RowFieldsReadNumbersOnce)
{
    RowFields f(RowFields::Split::Words);
    f.start("1.5 x 123456789 2,5 -4");
    EXPECT_EQ(f.number(0), 1.5);
    EXPECT_EQ(f.number(0), 1.5) << "the kept value";
    // "x" is not a number, so it reads as NoValue, as do an index past the last field and -1.
    EXPECT_EQ(f.number(1), NoValue);
    EXPECT_EQ(f.number(3), 2.5) << "a decimal comma, as ParseNumber reads it";
    EXPECT_EQ(f.number(4), -4);
    EXPECT_EQ(f.number(5), NoValue) << "no such field";
    EXPECT_EQ(f.number(-1), NoValue) << "an absent column";
    // "123456789" is NoValue, not a number of the count.
    EXPECT_TRUE(f.moreNumbersThan(2));
    // The numbers are 1.5, 2.5 and -4, three in all, so more than 2 holds and more than 3 does
    // not.
    EXPECT_FALSE(f.moreNumbersThan(3));
    // Fields counted first are counted once, whatever they hold or wherever they lie.
    for (const std::vector<int>& wanted : std::vector<std::vector<int>>{{-1, 0, 4}, {1, 2}, {3, 4, 9}, {0, 1, 2, 3, 4}}) {
        // Each call gets a freshly started row, so no value or count from the call before it is
        // reused.
        f.start("1.5 x 123456789 2,5 -4");
        EXPECT_TRUE(f.moreNumbersThan(2, wanted)) << wanted.size();
        f.start("1.5 x 123456789 2,5 -4");
        EXPECT_FALSE(f.moreNumbersThan(3, wanted)) << wanted.size();
    }
    f.start("7");
    EXPECT_EQ(f.number(0), 7) << "a new row forgets the old values";
    EXPECT_EQ(f.number(1), NoValue);
}

// instrumentContext sets the switching and survey types to Universal and Land2D whatever the live
// context holds, and carries the error criteria over unchanged.
TEST(InstrumentText, ContextIsUniversalLand2D)
{
    ColumnTextContext live;
    live.switchingType = SwitchingType::VyrMN;
    live.surveyType = SurveyType::CrossBorehole2D;
    live.criteria.rhoMax = 7;
    const ColumnTextContext c = instrumentContext(live);
    EXPECT_EQ(c.switchingType, SwitchingType::Universal);
    EXPECT_EQ(c.surveyType, SurveyType::Land2D);
    EXPECT_EQ(c.criteria.rhoMax, 7);
}

// Each extension of the instrument entry tries its readers in a fixed order.
TEST(InstrumentText, ExtensionsTryTheirReadersInOrder)
{
    // One small text per reader, each enough for that reader to claim it.
    const char* res2dInv = "Line 1\r\n1.0\r\n1\r\n3\r\n1\r\n0\r\n0 1 10\r\n1 1 12\r\n2 1 14\r\n0\r\n0\r\n0\r\n0\r\n";
    const char* tqip = "TQIP data\r\nt= 10, 20, 40\r\nc1 c2 p1 p2 vp res i sd sp mx ip1 ip2\r\n"
                       "0 3 1 2 50 12.5 0.1 2 -3 8 20 10\r\n";
    const char* result = "Title\r\nTyp C1 C2 P1 P2 L K Result\r\nws 0 3 1 2 1 18.85 37.7\r\n";
    const char* comma = "a,b,m,n,i,u\r\n0,3,1,2,0.1,0.5\r\n";
    const char* tx0 = "Electrode 1 x y z 0 0 0\r\nnum profile a b m n i u rho\r\n";
    struct Case {
        const char* path;
        const char* bytes;
        const char* reader;
    };
    // The .dat extension resolves to three different readers by content, .2dm shares the
    // result-table reader, and a .dat text nobody recognises falls to res2dinv.
    const Case cases[] = {
        {"x.dat", tqip, "tqip"},       {"x.dat", res2dInv, "res2dinv"}, {"x.dat", result, "result-table"},
        {"x.2dm", result, "result-table"}, {"x.csv", comma, "comma-table"}, {"x.tx0", tx0, "tx0"},
        {"x.dat", "free text\r\n", "res2dinv"}, // nothing recognised: the extension's own reader says why
    };
    // The failure message names the path and the reader the case expected.
    for (const Case& c : cases)
        EXPECT_EQ(chooseReader(c.path, c.bytes).name, c.reader) << c.path << " " << c.reader;
}

} // namespace

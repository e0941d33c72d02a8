// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/Coordinates.h"
#include "core/numeric/Errors.h"
#include "core/numeric/NoValue.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using R = CoordinateRole;

Document cable(const std::vector<double>& xs, double elev = 3.0)
{
    Document doc;
    for (double x : xs) {
        elecrec e;
        e.x = x;
        e.elev = elev;
        doc.cableSet.push_back(e);
    }
    return doc;
}

CoordinateTable table(const Rows& rows, const std::vector<CoordinateRole>& roles)
{
    CoordinateTable t;
    t.columns = static_cast<int>(roles.size());
    t.rows = rows;
    t.roles = roles;
    t.matched.assign(rows.size(), false);
    return t;
}

std::vector<double> field(const Document& doc, double elecrec::*f)
{
    std::vector<double> v;
    for (const elecrec& e : doc.cableSet)
        v.push_back(e.*f);
    return v;
}

} // namespace

TEST(Coordinates, RoleNames)
{
    EXPECT_EQ(coordinateRoleNames(), (std::vector<std::string>{"None", "oX", "nX", "X", "Alt"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(coordinateRoleOf(coordinateRoleNames()[i]), static_cast<CoordinateRole>(i));
    EXPECT_EQ(coordinateRoleOf("alt"), R::None);
}

TEST(Coordinates, ReadlnfBuildsRowsOfCTexts)
{
    struct Case {
        const char* name;
        std::string text;
        int columns;
        Rows rows;
    };
    const Case cases[] = {
        {"plain", "1 100.5 7\n2 101 7\n3 102.2 7\n", 3, {{"1", "100.5", "7"}, {"2", "101", "7"}, {"3", "102.2", "7"}}},
        // "5,5" is one number (decimal comma), so that line is not split at the comma.
        {"comma line and skipped lines",
         "x elev n\n1 100.5 7\r\n5\n4,103,7\n5,5\n\n3 102.2\t7",
         3,
         {{"1", "100.5", "7"}, {"4", "103", "7"}, {"3", "102.2", "7"}}},
        // 8 tokens on 3 lines: C = ceil(8 / 3) = 3, the short row padded.
        {"short row padded", "1 2 3\n4 5 6\n7 8\n", 3, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "*"}}},
        // 6 tokens on 2 lines: C = 3, the long row cut and the short one padded.
        {"long row cut", "1 2 3 4\n5 6\n", 3, {{"1", "2", "3"}, {"5", "6", "*"}}},
        // Decimal commas read as numbers, so the line is not split at them.
        {"decimal commas", "1,5 2,5 a\n", 3, {{"1,5", "2,5", "a"}}},
    };
    for (const Case& c : cases) {
        CoordinateTable t;
        ASSERT_TRUE(readlnf(c.text, t)) << c.name;
        EXPECT_EQ(t.columns, c.columns) << c.name;
        EXPECT_EQ(t.rows, c.rows) << c.name;
        EXPECT_EQ(t.roles, std::vector<CoordinateRole>(c.columns, R::None)) << c.name;
        EXPECT_EQ(t.matched, std::vector<bool>(c.rows.size(), false)) << c.name;
    }
}

TEST(Coordinates, ReadlnfWithoutDataLinesLeavesTheTable)
{
    CoordinateTable t = table({{"0", "10"}}, {R::X, R::Alt});
    t.matched = {true};
    const CoordinateTable before = t;
    for (const char* text : {"", "5\n7\n", "x y\nabc, def\n"}) {
        EXPECT_FALSE(readlnf(text, t)) << text;
        EXPECT_EQ(t.columns, before.columns);
        EXPECT_EQ(t.rows, before.rows);
        EXPECT_EQ(t.roles, before.roles);
        EXPECT_EQ(t.matched, before.matched);
    }
    EXPECT_THROW(readlnfFile(::testing::TempDir() + "coordinates_missing.txt", t), IoError);
}

TEST(Coordinates, DistinctElectrodeX)
{
    const Document doc = cable({10, 0, 5, 5.000004, NoValue, 0});
    const std::vector<double> xs = distinctElectrodeX(doc);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_EQ(xs[0], 0.0);
    EXPECT_EQ(xs[1], 5.0);
    EXPECT_EQ(xs[2], 10.0);
}

TEST(Coordinates, CheckMarksRows)
{
    const Document doc = cable({0, 5, 10});
    // Without a match column: all rows when the counts agree, otherwise nothing changes.
    CoordinateTable t = table({{"a", "1"}, {"b", "2"}, {"c", "3"}}, {R::None, R::Alt});
    checkCoordinates(doc, t);
    EXPECT_EQ(t.matched, (std::vector<bool>{true, true, true}));
    t = table({{"a", "1"}, {"b", "2"}}, {R::None, R::Alt});
    t.matched = {false, true};
    checkCoordinates(doc, t);
    EXPECT_EQ(t.matched, (std::vector<bool>{false, true}));

    // With one: the rightmost of "X" / "oX" counts; within 1e-5 of an electrode x.
    t = table({{"0", "5.000004", "1"}, {"5", "7", "1"}, {"10", "*", "1"}, {"3", "10", "1"}}, {R::X, R::OldX, R::Alt});
    t.matched = {true, true, true, true};
    checkCoordinates(doc, t);
    EXPECT_EQ(t.matched, (std::vector<bool>{true, false, false, true}));
}

TEST(Coordinates, ApplyMatchedAltitudes)
{
    Document doc = cable({0, 5, 10, 15, 5.000004});
    // Rightmost "Alt" counts; the first row for an x wins; 20 matches no electrode;
    // "*" changes nothing; 5.000004 needs an exact match.
    const CoordinateTable t = table({{"5", "-1", "101"},
                                     {"0", "-1", "100"},
                                     {"20", "-1", "120"},
                                     {"5", "-1", "999"},
                                     {"10", "-1", "*"},
                                     {"15", "-1", "3"}},
                                    {R::X, R::Alt, R::Alt});
    EXPECT_EQ(applyCoordinates(doc, t), 2);
    EXPECT_EQ(field(doc, &elecrec::elev), (std::vector<double>{100, 101, 3, 3, 3}));
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{0, 5, 10, 15, 5.000004}));
}

TEST(Coordinates, ApplyNewX)
{
    Document doc = cable({0, 5, 10});
    // "oX" right of "X" is the match column; the "X" values match nothing.
    const CoordinateTable t = table({{"100", "0", "1.5", "50"}, {"105", "5", "abc", "51"}, {"110", "10", "12", "*"}},
                                    {R::X, R::OldX, R::NewX, R::Alt});
    EXPECT_EQ(applyCoordinates(doc, t), 3);
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{1.5, 5, 12}));
    EXPECT_EQ(field(doc, &elecrec::elev), (std::vector<double>{50, 51, 3}));
}

TEST(Coordinates, ApplyEqualCounts)
{
    // Rows belong to the distinct x in ascending order; the electrodes at 5 share row 2.
    const Rows rows = {{"p1", "0.5", "100"}, {"p2", "5.5", "105"}, {"p3", "*", "110"}};
    Document doc = cable({10, 0, 5, 5.000004});
    EXPECT_EQ(applyCoordinates(doc, table(rows, {R::None, R::NewX, R::Alt})), 4);
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{10, 0.5, 5.5, 5.5}));
    EXPECT_EQ(field(doc, &elecrec::elev), (std::vector<double>{110, 100, 105, 105}));

    // A count mismatch applies nothing.
    for (const Rows& other : {Rows(rows.begin(), rows.begin() + 2), Rows{rows[0], rows[1], rows[2], rows[2]}}) {
        Document same = cable({10, 0, 5});
        EXPECT_EQ(applyCoordinates(same, table(other, {R::None, R::NewX, R::Alt})), 0);
        EXPECT_EQ(field(same, &elecrec::x), (std::vector<double>{10, 0, 5}));
        EXPECT_EQ(field(same, &elecrec::elev), (std::vector<double>{3, 3, 3}));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/Workbench.h"
#include "core/cableset/Profiles.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// A workbench around the shared fixture line of n electrodes, with 5.0 as the fixture's second
// argument. In the profile test below, electrodes 1 to 4 then span x 5 to 20.
Workbench lineWorkbench(int n)
{
    Workbench wb;
    wb.document = test::lineDocument(n, 5.0);
    return wb;
}

// Electrode x values in cable order, so results can be checked index by index against the expected
// list.
std::vector<double> xs(const Document& doc)
{
    std::vector<double> v;
    for (const elecrec& e : doc.cableSet)
        v.push_back(e.x);
    return v;
}

// Builds a cable straight from (x, elevation) pairs and keeps their order, so the unsorted cases
// reach landReliefCheck unsorted.
Document reliefDocument(const std::vector<std::pair<double, double>>& xElev)
{
    Document doc;
    for (auto [x, elev] : xElev) {
        elecrec e;
        e.x = x;
        e.elev = elev;
        doc.cableSet.push_back(e);
    }
    return doc;
}

} // namespace

// Each refusal must come with a message in both languages. The measured-data message is the same
// Russian text in both. The profile count is compared before and after the call.
TEST(SetProfile, RefusalsAndTheirMessagesInBothLanguages)
{
    struct Case {
        const char* what;
        Workbench wb;
        const char* ru;
        const char* en;
    };
    Case empty{"empty cable", Workbench{}, "Создайте сначала косу", "First create a cable set"};
    Case unmarked{"nothing marked", lineWorkbench(4), "Создайте профиль", "Create a profile"};
    // Clearing onProfile on every electrode is what makes this the "nothing marked" case.
    for (elecrec& e : unmarked.wb.document.cableSet)
        e.onProfile = 0;
    Case measured{"measured data", lineWorkbench(4), "Закройте текущий проект!", "Закройте текущий проект!"};
    // One row with an observed U/I value is enough for setProfile to treat the document as
    // measured and refuse.
    measured.wb.document.measurements.push_back(test::row(0, 3, 1, 2));
    measured.wb.document.measurements[0][col::ObservedUI] = 2.0;

    for (Case* c : {&empty, &unmarked, &measured}) {
        const size_t profilesBefore = c->wb.document.profiles.size();
        CableOutcome out = setProfile(c->wb.document);
        ASSERT_TRUE(out.message) << c->what;
        EXPECT_EQ(message(*out.message, Language::Russian), c->ru) << c->what;
        EXPECT_EQ(message(*out.message, Language::English), c->en) << c->what;
        // Only the nothing-marked refusal empties the profile list. The other two refusals leave
        // the count as it was.
        if (c == &unmarked)
            EXPECT_TRUE(c->wb.document.profiles.empty()) << "no profile is left";
        else
            EXPECT_EQ(c->wb.document.profiles.size(), profilesBefore) << c->what;
    }
}

// Electrodes 0 and 5 are unmarked, so the new profile holds indices 1 to 4. Its x0 and x1 are
// their outer x values, 5 and 20. refX equals x0, startDist is 0, and length = 20 - 5 = 15. The
// three earlier profiles give way to exactly this one, and it becomes active.
TEST(SetProfile, MarkedElectrodesMakeTheActiveProfile)
{
    Workbench wb = lineWorkbench(6);
    wb.document.profiles.assign(3, apr{}); // replaced by exactly one
    wb.document.cableSet[0].onProfile = 0;
    wb.document.cableSet[5].onProfile = 0;
    wb.display.dirty = false;
    CableOutcome out = setProfile(wb.document);
    EXPECT_TRUE(out.changed);
    EXPECT_FALSE(out.message);
    ASSERT_EQ(wb.document.profiles.size(), 1u);
    const apr& p = wb.document.profiles[0];
    EXPECT_EQ(p.electrodes, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(p.x0, 5);
    EXPECT_EQ(p.x1, 20);
    EXPECT_EQ(p.refX, 5);
    EXPECT_EQ(p.startDist, 0);
    EXPECT_NEAR(p.length, 15, 1e-12);
    EXPECT_EQ(wb.document.activeProfile, 0);
}

// Selecting profile 1 rewrites onProfile on every electrode to mirror that profile's members, so
// electrodes 3 to 5 read 1 and the rest 0. profileWithoutRows is true for profile 1 because the
// only row belongs to profile 0.
TEST(SelectActiveProfile, MarksMirrorMembershipAndBlueRule)
{
    Workbench wb = lineWorkbench(6);
    Document& doc = wb.document;
    doc.profiles.assign(2, apr{});
    doc.profiles[0].electrodes = {0, 1, 2};
    doc.profiles[1].electrodes = {3, 4, 5, 99}; // a stale member is passed over
    doc.measurements.push_back(test::row(0, 2, 1, -1));
    // The profile column is rounded before comparison, so 0.0000001 still places the row on
    // profile 0.
    doc.measurements[0][col::Profile] = 0.0000001; // rounds to 0

    ASSERT_TRUE(selectActiveProfile(wb.document, 1));
    EXPECT_EQ(doc.activeProfile, 1);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(doc.cableSet[i].onProfile, i >= 3 ? 1 : 0) << i;
    EXPECT_TRUE(profileWithoutRows(doc, 1)) << "blue";
    EXPECT_FALSE(profileWithoutRows(doc, 0));

    // Index 2 is past the two profiles, so the call fails and activeProfile stays 1. An empty
    // profile list fails the same way for index 0.
    EXPECT_FALSE(selectActiveProfile(wb.document, 2));
    EXPECT_EQ(doc.activeProfile, 1);
    doc.profiles.clear();
    EXPECT_FALSE(selectActiveProfile(wb.document, 0));
}

// For survey type 0 each x becomes the distance along the sloping cable. In the first case, steps
// of 4 with rises 3, 0 and 3 give segments sqrt(4² + 3²) = 5, then 5 (the flat step 4 to 9), then
// 5, so x becomes 0, 5, 10, 15. A flat cable, another survey type or a single electrode leaves x
// as it is and returns false. A 3.0067 rise gives a segment of about 5.004, which is expected to
// round to 5.
TEST(LandReliefCheck, SlopeCableBecomesAlongCablePositions)
{
    struct Case {
        const char* what;
        int survey;
        std::vector<std::pair<double, double>> xElev;
        std::vector<double> x;
        bool changed;
    };
    const Case cases[] = {
        {"regular slant steps", 0, {{0, 0}, {4, 3}, {9, 3}, {13, 6}}, {0, 5, 10, 15}, true},
        {"flat cable", 0, {{0, 7}, {4, 7}, {9, 7}, {13, 7}}, {0, 4, 9, 13}, false},
        {"other survey type", 1, {{0, 0}, {4, 3}, {9, 3}, {13, 6}}, {0, 4, 9, 13}, false},
        {"slant 5.004 rounds to 5", 0, {{0, 0}, {4, 3.0067}, {9, 3.0067}, {13, 6.0134}}, {0, 5, 10, 15}, true},
        // Unsorted, with a repeated position: each electrode takes its position's new x.
        {"unsorted and repeated", 0, {{9, 3}, {0, 0}, {4, 3}, {13, 6}, {4, 3.001}}, {10, 0, 5, 15, 5}, true},
        {"one electrode", 0, {{3, 1}}, {3}, false},
    };
    for (const Case& c : cases) {
        Document doc = reliefDocument(c.xElev);
        // surveyTypeAt maps the case's index to the survey type, so 0 and 1 select two different
        // types.
        doc.surveyType = surveyTypeAt(c.survey);
        EXPECT_EQ(landReliefCheck(doc), c.changed) << c.what;
        const std::vector<double> got = xs(doc);
        ASSERT_EQ(got.size(), c.x.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.x[i], 1e-12) << c.what << " electrode " << i;
    }
}

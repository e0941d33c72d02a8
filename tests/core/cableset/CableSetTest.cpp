// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"

#include "core/model/Geometry.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tesk;

namespace {

// Used for the Wenner factor 2πa that the row tests expect.
const double pi = 3.14159265358979323846;

// A workbench after "Create automatically" with n electrodes, spacing text s and k
// non-cable sources per side.
Workbench created(int n, const char* s, int k, int switching, int survey = 0)
{
    // Builds the cable through createCableSet; followProtocolName then copies the name derived
    // from the new cable into the settings, so both can be checked.
    Workbench wb;
    wb.document.electrodeCount = n;
    wb.document.spacing = std::string(s);
    wb.document.nonCableSourcesPerSide = k;
    wb.document.switchingType = switchingTypeAt(switching);
    wb.document.surveyType = surveyTypeAt(survey);
    createCableSet(wb.document);
    wb.followProtocolName();
    return wb;
}

// Reads one member, chosen by pointer to member, from every electrode in cable order.
std::vector<double> field(const Document& doc, double elecrec::*f)
{
    std::vector<double> v;
    for (const elecrec& e : doc.cableSet)
        v.push_back(e.*f);
    return v;
}

// Resizing first lets a test set the cable length through the given vector; only the named member
// is written.
void setField(Document& doc, double elecrec::*f, const std::vector<double>& values)
{
    doc.cableSet.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        doc.cableSet[i].*f = values[i];
}

} // namespace

TEST(CreateCableSet, NonCableSourcesAndNumberingPerSwitchingType)
{
    struct Case {
        int switching;
        double firstInd;
        const char* name;
    };
    // Switching index 2 numbers the first non-cable electrode -1 and index 0 numbers it -2, so
    // cable electrode 2 gets 1 in the first case and 0 in the second.
    for (const Case& c : {Case{2, -1, "24_4_3"}, Case{0, -2, "24_4_1"}}) {
        Workbench wb = created(24, "5", 2, c.switching);
        const Document& doc = wb.document;
        // 24 cable electrodes plus 2 non-cable electrodes per side give 28, at x = (j - 2) x 5,
        // from -10 to 125.
        ASSERT_EQ(doc.cableSet.size(), 28u);
        for (size_t j = 0; j < 28; ++j) {
            const elecrec& e = doc.cableSet[j];
            const double i = static_cast<double>(j) - 2;
            EXPECT_EQ(e.x, i * 5) << j;
            EXPECT_EQ(e.ind, c.firstInd + static_cast<double>(j)) << j;
            EXPECT_EQ(e.ext, (j < 2 || j >= 26) ? 1 : 0) << j;
            EXPECT_EQ(e.onProfile, 1);
            EXPECT_EQ(e.zImage, -e.z);
        }
        EXPECT_EQ(doc.cableSet.front().x, -10);
        EXPECT_EQ(doc.cableSet.back().x, 125);
        EXPECT_EQ(protocolName(doc), c.name);
        EXPECT_EQ(wb.settings.protocolName, std::string(c.name) + ".txt");
        EXPECT_EQ(doc.topoHeader, "");
        EXPECT_EQ(doc.topoSubHeader, "n");
        // The profile spans the whole cable, origin at the first electrode.
        ASSERT_EQ(doc.profiles.size(), 1u);
        EXPECT_EQ(doc.profiles[0].electrodes.size(), 28u);
        EXPECT_EQ(doc.profiles[0].x0, -10);
        // 125 - (-10) = 135.
        EXPECT_NEAR(doc.profiles[0].length, 135, 1e-12);
    }
}

TEST(CreateCableSet, OtherSurveyTypesAskForAProfile)
{
    Workbench wb;
    wb.document.surveyType = SurveyType::Water3D;
    // With default settings the cable still gets 24 electrodes, but no profile is made and the
    // message asks for one.
    CableOutcome out = createCableSet(wb.document);
    EXPECT_TRUE(out.changed);
    ASSERT_TRUE(out.message);
    EXPECT_EQ(*out.message, MsgId::CreateProfile);
    EXPECT_EQ(wb.document.cableSet.size(), 24u);
    EXPECT_TRUE(wb.document.profiles.empty());
    for (const elecrec& e : wb.document.cableSet)
        EXPECT_EQ(e.onProfile, 0);
}

TEST(CreateCableSet, MeasuredDataBlockIt_PlannedRowsFollowTheNewCable)
{
    Workbench wb = created(8, "1", 0, 2);
    // Row (0, 3, 1, 2) has A and B outside M and N at equal steps, a Wenner layout, so K = 2πa.
    wb.document.measurements.push_back(test::row(0, 3, 1, 2));
    wb.document.spacing = "5";
    // Without measured data the new 5 m cable is built and the planned row is placed again, giving
    // K = 2π x 5 ≈ 31.4.
    EXPECT_FALSE(createCableSet(wb.document).message);
    EXPECT_NEAR(wb.document.measurements[0][col::K], 2 * pi * 5, 1e-9) << "Wenner a=5 re-placed";

    // Once the row has an observed value, the command refuses and the cable keeps spacing 5.
    wb.document.measurements[0][col::ObservedUI] = 1.0;
    wb.document.spacing = "2";
    CableOutcome out = createCableSet(wb.document);
    EXPECT_FALSE(out.changed);
    ASSERT_TRUE(out.message);
    EXPECT_EQ(*out.message, MsgId::CloseProject);
    EXPECT_EQ(wb.document.cableSet[1].x, 5) << "cable untouched";
}

TEST(RescaleSpacing, ScalesStepsKeepsFirstAndRejectsOutOfRange)
{
    Workbench wb = created(4, "5", 1, 2);
    Document& doc = wb.document;
    // Six electrodes (4 plus 1 per side), with the step from 10 to 20 twice the others.
    setField(doc, &elecrec::x, {-5, 0, 5, 10, 20, 25}); // one irregular step
    enterSpacing(doc);
    EXPECT_EQ(doc.savedSpacing, 5);
    // "2,5" is read with a decimal comma; the factor 2.5/5 = 0.5 halves every step while the first
    // electrode stays at -5, so 10 → 20 becomes 2.5 → 7.5.
    EXPECT_TRUE(rescaleSpacing(wb.document, "2,5"));
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{-5, -2.5, 0, 2.5, 7.5, 10}));
    EXPECT_EQ(doc.savedSpacing, 2.5);
    EXPECT_EQ(doc.spacing, "2,5");

    // Out of range: the previous spacing comes back and nothing moves.
    EXPECT_FALSE(rescaleSpacing(wb.document, "600"));
    // The restored text comes from the saved spacing, so it is written with a point.
    EXPECT_EQ(doc.spacing, "2.5");
    EXPECT_EQ(doc.cableSet[5].x, 10);

    // Never entered with a valid spacing: the text stays as typed.
    doc.savedSpacing = NoValue;
    // With no saved spacing there is nothing to restore, so the rejected text stays.
    EXPECT_FALSE(rescaleSpacing(wb.document, "abc"));
    EXPECT_EQ(doc.spacing, "abc");
}

TEST(HorizontalPositions, SlopingCableProjection)
{
    Document doc;
    setField(doc, &elecrec::x, {0, 10, 13, 8});
    for (size_t i = 0; i < 4; ++i)
        doc.cableSet[i].elev = std::vector<double>{0, 6, 11, 11}[i];
    // Each step along the cable becomes sqrt(step² - rise²) across, keeping the sign of the step
    // along.
    computeHorizontalPositions(doc);
    // 10 along a 6 m rise is 8 across; 3 along a 5 m rise cannot be and gives 0;
    // going back 5 on the flat moves back 5.
    EXPECT_EQ(field(doc, &elecrec::xHoriz), (std::vector<double>{0, 8, 8, 3}));
}

TEST(ValidateCableCell, AcceptsAndRejectsPerColumnAndSwitchingType)
{
    struct Case {
        const char* what;
        int switching, survey, electrode;
        CableColumn column;
        const char* text;
        bool accepted;
        double elecrec::*field;
        double expected;
    };
    // Electrodes 0 and 5 are non-cable sources (spacing 5, one per side).
    const Case cases[] = {
        {"not a number", 2, 0, 1, CableColumn::X, "1a", false, &elecrec::x, 0},
        {"ext x, type 2: number follows", 2, 0, 5, CableColumn::X, "27,5", true, &elecrec::ind, 27.5 / 5 + 1},
        {"ext x, type 0: number follows", 0, 0, 0, CableColumn::X, "-10", true, &elecrec::ind, -2},
        {"ext x, type 1: number kept", 1, 0, 0, CableColumn::X, "-10", true, &elecrec::ind, -1},
        {"cable x: number kept", 2, 0, 2, CableColumn::X, "7", true, &elecrec::ind, 2},
        {"negative depth clamps", 2, 0, 2, CableColumn::Z, "-3", true, &elecrec::z, 0},
        {"depth", 2, 0, 2, CableColumn::Z, "3", true, &elecrec::zImage, -3},
        {"elev", 2, 0, 2, CableColumn::Elev, "101.5", true, &elecrec::elev, 101.5},
        {"y hidden in 2D", 2, 0, 2, CableColumn::Y, "4", false, &elecrec::y, 0},
        {"y in 3D", 2, 1, 2, CableColumn::Y, "4", true, &elecrec::y, 4},
        {"cable ind not whole", 2, 0, 2, CableColumn::Ind, "3.5", false, &elecrec::ind, 2},
        {"cable ind 0, type 0", 0, 0, 2, CableColumn::Ind, "0", false, &elecrec::ind, 1},
        {"cable ind -3, type 2", 2, 0, 2, CableColumn::Ind, "-3", true, &elecrec::ind, -3},
        {"cable ind -3, type 3", 3, 0, 2, CableColumn::Ind, "-3", false, &elecrec::ind, 2},
        {"ext ind any number", 0, 0, 0, CableColumn::Ind, "-2.5", true, &elecrec::ind, -2.5},
        {"number column", 2, 0, 2, CableColumn::Number, "9", false, &elecrec::ind, 2},
        {"no such electrode", 2, 0, 6, CableColumn::X, "9", false, &elecrec::ind, 0},
    };
    // Each case starts from six electrodes 5 m apart (4 cable plus 1 per side), x -5 to 20, with
    // electrodes 0 and 5 non-cable; for rejected cases the expected value is the field as it was.
    for (const Case& c : cases) {
        Workbench wb = created(4, "5", 1, c.switching, c.survey);
        // For switching 2, x 27.5 on electrode 5 gives number 27.5/5 + 1 = 6.5; for switching 0, x
        // -10 gives -10/5 = -2.
        EXPECT_EQ(validateCableCell(wb.document, c.column, c.electrode, c.text), c.accepted) << c.what;
        // Electrode 6 is past the six-electrode cable, so its field is not read.
        if (c.electrode < 6) {
            EXPECT_EQ(wb.document.cableSet[static_cast<size_t>(c.electrode)].*c.field, c.expected) << c.what;
        }
    }
}

TEST(ValidateCableCell, AcceptedEditReplacesRows)
{
    Workbench wb = created(8, "1", 0, 2);
    wb.document.measurements.push_back(test::row(0, 3, 1, 2));
    // Filling x down from electrode 1 with step 2 turns the cable spacing into 2, so the Wenner
    // row gets K = 4π.
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::X, 1, "2"));
    EXPECT_NEAR(wb.document.measurements[0][col::K], 2 * pi * 2, 1e-9);
    // Burying electrode 0, the row's A, at depth 2 places the row again with that geometry, and K
    // no longer equals 4π.
    ASSERT_TRUE(validateCableCell(wb.document, CableColumn::Z, 0, "2"));
    EXPECT_NEAR(wb.document.measurements[0][col::K], geometricFactor(wb.document, 0, 3, 1, 2), 1e-12);
    EXPECT_GT(std::fabs(wb.document.measurements[0][col::K] - 2 * pi * 2), 1e-3) << "buried A changes K";
}

TEST(ExtCheckBox, RaisesNumberWarnsWithRowsAndRenamesProtocol)
{
    // Switching index 0 numbers cable electrodes from 0, so electrode 0 starts at number 0.
    Workbench wb = created(4, "5", 0, 0);
    CableOutcome out = setElectrodeExt(wb.document, 0, true);
    wb.followProtocolName();
    EXPECT_EQ(wb.document.cableSet[0].ind, 1) << "number 0 becomes 1";
    EXPECT_FALSE(out.message) << "no rows, no warning";
    EXPECT_EQ(protocolName(wb.document), "3_1_1");
    EXPECT_EQ(wb.settings.protocolName, "3_1_1.txt");

    wb.document.measurements.push_back(test::row(0, 3, 1, 2));
    // Electrode 2 is N in row (0, 3, 1, 2); marking a receiver ext while rows exist gives the
    // warning.
    out = setElectrodeExt(wb.document, 2, true);
    ASSERT_TRUE(out.message);
    EXPECT_EQ(*out.message, MsgId::NonSwitchingReceivers);
    // Clearing ext on electrode 0 keeps its raised number 1, and the name still reads 3_1_1
    // because electrode 2 is now ext.
    setElectrodeExt(wb.document, 0, false);
    EXPECT_EQ(wb.document.cableSet[0].ind, 1);
    EXPECT_EQ(protocolName(wb.document), "3_1_1");
}

TEST(FillDown, QuestionsAndIncrementsPerColumn)
{
    Workbench wb = created(4, "5", 0, 2);
    Document& doc = wb.document;
    // Electrode 1 is the first with a predecessor; the defaults are the spacing for x, 0 for z and
    // 1 for ind.
    auto q = prepareFillDown(doc, CableColumn::X, 1);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->question, MsgId::IncrementNextRows);
    EXPECT_EQ(q->defaultAnswer, "5");
    EXPECT_EQ(prepareFillDown(doc, CableColumn::Z, 1)->defaultAnswer, "0");
    EXPECT_EQ(prepareFillDown(doc, CableColumn::Ind, 1)->defaultAnswer, "1");
    EXPECT_FALSE(prepareFillDown(doc, CableColumn::Y, 1)) << "2-D survey";
    EXPECT_FALSE(prepareFillDown(doc, CableColumn::Elev, 1));
    // Electrode 4 is past the cable of four, so there is nothing to fill.
    EXPECT_FALSE(prepareFillDown(doc, CableColumn::X, 4));

    EXPECT_FALSE(applyFillDown(wb.document, CableColumn::X, 1, "step"));
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{0, 5, 10, 15}));
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::X, 2, "2.5"));
    // Filling from electrode 2 adds 2.5 to its predecessor, giving 5 + 2.5 = 7.5 and then 10;
    // electrodes before it are untouched.
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{0, 5, 7.5, 10}));
    // The first electrode has no predecessor: filling from it starts below it.
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::X, 0, "1"));
    EXPECT_EQ(field(doc, &elecrec::x), (std::vector<double>{0, 1, 2, 3}));

    // "Z" down by -2 from 3 m: clamped at 0, the image follows.
    doc.cableSet[0].z = 3;
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::Z, 1, "-2"));
    // Starting from z 3: 3 - 2 = 1, then -1 is clamped to 0, and 0 - 2 is clamped to 0 again.
    EXPECT_EQ(field(doc, &elecrec::z), (std::vector<double>{3, 1, 0, 0}));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(doc.cableSet[i].zImage, -doc.cableSet[i].z);

    // "ind": the increment is rounded (halves to even); cable electrodes stay >= 1.
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::Ind, 1, "2.5"));
    // 2.5 rounds to 2, so the numbers run 1, 3, 5, 7 from electrode 0's 1.
    EXPECT_EQ(field(doc, &elecrec::ind), (std::vector<double>{1, 3, 5, 7}));
    doc.cableSet[3].ext = 1;
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::Ind, 2, "-3"));
    // From electrode 2 with -3: 3 - 3 = 0 is raised to 1 for a cable electrode, and the ext
    // electrode 3 then takes 1 - 3 = -2.
    EXPECT_EQ(field(doc, &elecrec::ind), (std::vector<double>{1, 3, 1, -2}));

    wb.document.surveyType = SurveyType::Land3D;
    ASSERT_TRUE(applyFillDown(wb.document, CableColumn::Y, 1, "1"));
    EXPECT_EQ(field(doc, &elecrec::y), (std::vector<double>{0, 1, 2, 3}));
}

TEST(FillDown, RenumberAndElevationMean)
{
    for (int switching : {0, 3}) {
        Workbench wb = created(4, "5", 1, switching);
        Document& doc = wb.document;
        setField(doc, &elecrec::ind, {40, 7, 7, 9, 9, 41});
        renumberCableElectrodes(wb.document);
        const double b = electrodeNumberBase(switchingTypeAt(switching));
        // The ext electrodes at both ends keep 40 and 41; the four cable electrodes get the
        // switching type's base and the next three numbers, whatever they held before.
        EXPECT_EQ(field(doc, &elecrec::ind), (std::vector<double>{40, b, b + 1, b + 2, b + 3, 41})) << switching;
        EXPECT_EQ(doc.electrodeCount, 6) << "the electrode count shows the whole cable";
    }

    Workbench wb = created(4, "5", 0, 2);
    setField(wb.document, &elecrec::elev, {1, 9, 5, 2});
    // The end electrodes have only one neighbour and are refused.
    EXPECT_FALSE(averageElevation(wb.document, 0));
    EXPECT_FALSE(averageElevation(wb.document, 3));
    EXPECT_TRUE(averageElevation(wb.document, 1));
    // Averages are taken in place: electrode 1 gets (1 + 5)/2 = 3, then electrode 2 uses that new
    // 3 with 2 and gets 2.5.
    EXPECT_TRUE(averageElevation(wb.document, 2));
    EXPECT_EQ(field(wb.document, &elecrec::elev), (std::vector<double>{1, 3, 2.5, 2}));
}

TEST(CableGrid, RepeatedElectrodesAndColumns)
{
    Workbench wb = created(4, "5", 0, 2);
    Document& doc = wb.document;
    doc.cableSet[2].ind = 1;  // repeats electrode 0's number
    doc.cableSet[3].x = 5;    // repeats electrode 1's position
    doc.cableSet[1].z = -0.0; // still the same position as +0
    doc.cableSet[3].z = 0.0;
    // Only the later electrode of each matching pair is flagged; electrodes 0 and 1 stay false.
    EXPECT_EQ(repeatedElectrodes(doc), (std::vector<bool>{false, false, true, true}));

    // The same displayed column 5 maps to Ext or Elev depending on the flag.
    EXPECT_EQ(cableColumnAtDisplayed(5, true), CableColumn::Ext);
    EXPECT_EQ(cableColumnAtDisplayed(5, false), CableColumn::Elev);
    EXPECT_EQ(cableColumnAtDisplayed(2, false), CableColumn::Z);
    doc.cableSet[1].x = 2.5;
    // X is shown with two decimals, and the number column counts from 1, so electrode 1 shows 2.
    EXPECT_EQ(cableCellText(doc, 1, CableColumn::X), "2.50");
    EXPECT_EQ(cableCellText(doc, 1, CableColumn::Number), "2");
}

TEST(CableGrid, RepeatedElectrodesMatchThePairwiseDefinition)
{
    // Few distinct values, so that numbers and positions repeat often.
    std::mt19937 rng(7);
    // Both signed zeros are listed so that -0.0 == 0.0 is exercised; y draws only from the zeros
    // and z from the first three values.
    const double values[] = {0.0, -0.0, 1.0, 2.5, -3.0};
    std::uniform_int_distribution<int> pick(0, 4);
    for (int round = 0; round < 50; ++round) {
        Document doc;
        doc.cableSet.resize(40);
        for (elecrec& e : doc.cableSet) {
            e.ind = values[pick(rng)];
            e.x = values[pick(rng)];
            e.y = values[pick(rng) % 2];
            e.z = values[pick(rng) % 3];
        }
        std::vector<bool> expected(doc.cableSet.size(), false);
        // An electrode is expected to be flagged when any earlier one shares its number or all of
        // x, y and z; this pair loop is the reference for repeatedElectrodes.
        for (size_t i = 0; i < doc.cableSet.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const elecrec& a = doc.cableSet[i];
                const elecrec& b = doc.cableSet[j];
                if (a.ind == b.ind || (a.x == b.x && a.y == b.y && a.z == b.z))
                    expected[i] = true;
            }
        ASSERT_EQ(repeatedElectrodes(doc), expected) << "round " << round;
    }
}

TEST(CableChart, PointsColoursShapesAndAxes)
{
    // Six electrodes 10 m apart (4 plus 1 per side) from x -10 to 40.
    Workbench wb = created(4, "10", 1, 2);
    Document& doc = wb.document;
    doc.cableSet[2].onProfile = 0;
    doc.cableSet[3].elev = 6; // electrode 3 rises 6 m over 10 m along the cable
    doc.cableSet[4].elev = 6;
    doc.cableSet[5].elev = 6;

    // Electrode 1 is highlighted. With a 6 m rise over 10 m along, electrode 3 moves only 8
    // across, so from electrode 3 on the plotted x is 18, 28, 38 and y is the elevation 6.
    CableChart chart = drawCableChart(doc, 1, true);
    ASSERT_EQ(chart.points.size(), 6u);
    struct Expect {
        CablePointColour colour;
        CablePointShape shape;
        double x, y;
        const char* label;
    };
    const Expect expect[] = {
        {CablePointColour::Blue, CablePointShape::DownTriangle, -10, 0, "0"},
        {CablePointColour::Red, CablePointShape::Circle, 0, 0, "1"},
        {CablePointColour::Black, CablePointShape::Cross, 10, 0, "2"},
        {CablePointColour::Blue, CablePointShape::Circle, 18, 6, "3"},
        {CablePointColour::Blue, CablePointShape::Circle, 28, 6, "4"},
        {CablePointColour::Blue, CablePointShape::DownTriangle, 38, 6, "5"},
    };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(chart.points[i].colour, expect[i].colour) << i;
        EXPECT_EQ(chart.points[i].shape, expect[i].shape) << i;
        EXPECT_NEAR(chart.points[i].x, expect[i].x, 1e-12) << i;
        EXPECT_EQ(chart.points[i].y, expect[i].y) << i;
        EXPECT_EQ(chart.points[i].label, expect[i].label) << i;
    }
    EXPECT_FALSE(chart.yInverted);
    // The expected margin 48/20 = 2.4 equals one twentieth of the plotted x span, from -10 to 38,
    // and is added on each side of the elevation range 0 to 6.
    EXPECT_NEAR(chart.yMin, 0 - 48.0 / 20, 1e-12);
    EXPECT_NEAR(chart.yMax, 6 + 48.0 / 20, 1e-12);

    // Without "Cable table/graph" the highlight is not shown.
    EXPECT_EQ(drawCableChart(doc, 1, false).points[1].colour, CablePointColour::Blue);

    // Cross-borehole: (x, z), depth downwards; maps: (x, y).
    doc.surveyType = SurveyType::CrossBorehole2D;
    doc.cableSet[2].z = 7;
    // Current -1 highlights no electrode.
    chart = drawCableChart(doc, -1, true);
    EXPECT_TRUE(chart.yInverted);
    EXPECT_EQ(chart.points[2].x, 10);
    EXPECT_EQ(chart.points[2].y, 7);
    doc.surveyType = SurveyType::Water3D;
    doc.cableSet[2].y = -4;
    chart = drawCableChart(doc, -1, true);
    EXPECT_EQ(chart.points[2].y, -4);
    EXPECT_LT(chart.yMin, -4);
    EXPECT_GT(chart.yMax, 0);

    // Unplottable electrodes are left out; an empty chart still has axes.
    doc.cableSet[0].x = std::nan("");
    // A NaN x leaves electrode 0 out, so the first point is electrode 1.
    EXPECT_EQ(drawCableChart(doc, -1, true).points.front().electrode, 1);
    doc.cableSet.clear();
    chart = drawCableChart(doc, -1, true);
    EXPECT_TRUE(chart.points.empty());
    EXPECT_LT(chart.yMin, chart.yMax);
}

TEST(CableChart, RightClickTogglesProfileMark)
{
    Workbench wb = created(4, "5", 0, 2);
    // Each call flips the mark and returns true.
    EXPECT_TRUE(toggleOnProfile(wb.document, 2));
    EXPECT_EQ(wb.document.cableSet[2].onProfile, 0);
    EXPECT_TRUE(toggleOnProfile(wb.document, 2));
    EXPECT_EQ(wb.document.cableSet[2].onProfile, 1);
    // Position 4 is past the cable of four, so nothing toggles.
    EXPECT_FALSE(toggleOnProfile(wb.document, 4));
    // Cursor text keeps one decimal, so 12.26 rounds to 12.3, while -3 shows without decimals.
    EXPECT_EQ(cableCursorText(12.26, -3), "12.3 -3");
}

TEST(CreateCableSet, RowsTheShorterCableLacksAreCountedAndRemovedOnRequest)
{
    Workbench wb = created(48, "5", 0, 2);
    Document& doc = wb.document;
    // The rows name positions 0 to 47; with the count lowered to 24, only the row naming 40 to 47
    // lacks electrodes.
    doc.measurements = {test::row(0, 1, 2, 3), test::row(20, 21, 22, 23), test::row(40, 41, 42, 47)};
    doc.electrodeCount = 24;
    EXPECT_EQ(rowsLostByNewCable(doc), 1);
    doc.nonCableSourcesPerSide = 10; // 44 positions: the last row still lacks 47
    EXPECT_EQ(rowsLostByNewCable(doc), 1);
    doc.nonCableSourcesPerSide = 0;

    // The extra argument true removes the rows the shorter cable lacks, leaving 24 electrodes and
    // two rows.
    createCableSet(doc, true);
    EXPECT_EQ(doc.cableSet.size(), 24u);
    EXPECT_EQ(doc.measurements.size(), 2u);
    EXPECT_EQ(rowsLostByNewCable(doc), 0);

    doc.measurements.push_back(test::row(0, 1, 2, 30));
    doc.measurements.back()[col::ObservedUI] = 1.0;
    EXPECT_EQ(rowsLostByNewCable(doc), 0) << "with measured data the command refuses, so nothing is lost";
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ArrayGenerator.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

using namespace tesk;

namespace {

// Pi is used only to build the expected geometric factors, which are compared within 1e-9.
constexpr double Pi = 3.14159265358979323846;

// Inputs for a straight cable of n electrodes at spacing a, with a current of 0.001, a resistivity
// of 500 and voltage limits of 1 to 2000; tests change single fields where a case needs it.
GeneratorInputs line(int n, double a = 1.0)
{
    GeneratorInputs in;
    in.electrodeCount = n;
    in.spacing = a;
    in.current = 0.001;
    in.resistivity = 500;
    in.minVoltage = 1;
    in.maxVoltage = 2000;
    return in;
}

// Runs the calls in this order: inputs, selection, level table, default check marks, then
// generation. The returned generator therefore has levels, sizes, cell counts and the generated
// set all filled.
ArrayGenerator built(int type, int subtype, GeneratorInputs in)
{
    ArrayGenerator g;
    g.setInputs(std::move(in));
    g.restoreSelection(type, subtype);
    g.BuildLevels(type, subtype);
    g.ApplyDefaultSelection(type);
    g.Generate(type, subtype);
    return g;
}

// Level values are half-integers such as 1.5, so the search compares them within 1e-9; it returns
// -1 when no level matches.
int levelIndex(const ArrayGenerator& g, double value)
{
    for (size_t i = 0; i < g.levels().size(); ++i)
        if (std::fabs(g.levels()[i].levelValue - value) < 1e-9)
            return static_cast<int>(i);
    return -1;
}

// Sizes are whole numbers, so an exact comparison is enough; it returns -1 when the size is not a
// column.
int sizeIndex(const ArrayGenerator& g, double size)
{
    for (size_t i = 0; i < g.sizes().size(); ++i)
        if (g.sizes()[i] == size)
            return static_cast<int>(i);
    return -1;
}

// Returns null when either the level or the size is missing, so callers can tell a missing row or
// column apart from a cell that exists but is not present.
const cellrec* cellAt(const ArrayGenerator& g, double level, double size)
{
    const int l = levelIndex(g, level), c = sizeIndex(g, size);
    if (l < 0 || c < 0)
        return nullptr;
    return &g.levels()[static_cast<size_t>(l)].cells[static_cast<size_t>(c)];
}

} // namespace

TEST(ArrayGeneratorLevels, PoleDipoleOn24Electrodes)
{
    // Pole-dipole layout on 24 electrodes at 2 m spacing.
    ArrayGenerator g = built(1, 0, line(24, 2.0));
    // e + p/2 with e = 1 ... 22 for size 1; larger sizes only add levels already there.
    ASSERT_EQ(g.levels().size(), 22u);
    // The level values run 1.5, 2.5 … 22.5, one for each e from 1 to 22.
    for (size_t i = 0; i < g.levels().size(); ++i)
        EXPECT_DOUBLE_EQ(g.levels()[i].levelValue, 1.5 + static_cast<double>(i));
    // p <= e with A, M and N on 24 positions leaves room for sizes up to 9 only.
    EXPECT_EQ(g.sizes(), (std::vector<double>{1, 3, 5, 7, 9}));
    for (const alevel& l : g.levels())
        EXPECT_EQ(l.cells.size(), 5u);

    // At level 1.5 and size 1 the expected K is 4 pi a, which is 8 pi for a = 2.
    const cellrec* first = cellAt(g, 1.5, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->present);
    EXPECT_EQ(first->step, 1);
    EXPECT_NEAR(first->geometricFactor, 4 * Pi * 2.0, 1e-9);

    struct Case {
        double level, size;
        bool present;
    };
    const Case cases[] = {
        {3.5, 3, false}, // e = 2 < p
        {4.5, 3, true},  // e = p
        {18.5, 9, true}, // N on the last position
        {19.5, 9, false} // N beyond the cable
    };
    // A present cell has a step equal to its size. An absent cell keeps K = 1.
    for (const Case& c : cases) {
        const cellrec* cell = cellAt(g, c.level, c.size);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->present, c.present) << c.level << " x " << c.size;
        if (c.present)
            EXPECT_EQ(cell->step, static_cast<int>(c.size));
        else
            EXPECT_EQ(cell->geometricFactor, 1.0) << "absent cells keep K = 1";
    }

    // The larger sizes appear once the cable is long enough for them.
    EXPECT_EQ(built(1, 0, line(48)).sizes(), (std::vector<double>{1, 3, 5, 7, 9, 15, 21}));
}

// Each case builds its own generator, because the type and subtype select both the level table and
// the K formula.
TEST(ArrayGeneratorLevels, CellGeometricFactorsPerType)
{
    const double a = 2.0;
    struct Case {
        int type, subtype;
        double level, size, K;
        const char* name;
    };
    // Worked values: for Schlumberger with AM = 2 and MN = 1, K = pi AM AN / MN a = pi 2 3 a = 6
    // pi a. For gradient with A 0, M 4, N 5 and B 10, 1/AM - 1/BM - 1/AN + 1/BN = 1/4 - 1/6 =
    // 1/12, so K = 24 pi a.
    const Case cases[] = {
        {0, 0, 1.5, 0, 2 * Pi * 3 * a, "pole-pole e = 3"},
        {2, 0, 2, 1, 6 * Pi * a, "dipole-dipole n = 1"},
        {2, 0, 5, 3, 0, "no dipole-dipole of size 3 at level 5"},
        {3, 0, 3, 1, 2 * Pi * 2 * a, "Wenner alpha e = 2"},
        {3, 1, 3, 1, 6 * Pi * 2 * a, "Wenner beta e = 2"},
        {3, 2, 3, 1, 3 * Pi * 2 * a, "Wenner gamma e = 2"},
        {4, 0, 2.5, 1, 6 * Pi * a, "Schlumberger AM = 2, MN = 1"},
        {5, 0, 4.5, 1, 24 * Pi * a, "gradient M = 4, N = 5, B = 10"},
    };
    for (const Case& c : cases) {
        ArrayGenerator g = built(c.type, c.subtype, line(24, a));
        const cellrec* cell = cellAt(g, c.level, c.size);
        // A K of 0 marks a case expected to be absent; either no such level or size exists, or the
        // cell is there but not present.
        if (c.K == 0) {
            EXPECT_TRUE(cell == nullptr || !cell->present) << c.name;
            continue;
        }
        ASSERT_NE(cell, nullptr) << c.name;
        ASSERT_TRUE(cell->present) << c.name;
        EXPECT_NEAR(cell->geometricFactor, c.K, 1e-9) << c.name;
        // U = I * rho * 1000 / |K| with 1 mA and 500 ohm m.
        EXPECT_NEAR(cell->syntheticVoltage, 0.001 * 500 * 1000 / c.K, 1e-9) << c.name;
    }
}

TEST(ArrayGeneratorLevels, WennerAlphaOn24Electrodes)
{
    // Wenner alpha spans 3e positions, so on 24 electrodes (last position 23) the largest e is 7.
    // That gives 7 levels and the single size 1.
    ArrayGenerator g = built(3, 0, line(24));
    ASSERT_EQ(g.levels().size(), 7u);
    ASSERT_EQ(g.sizes(), std::vector<double>{1});
    for (size_t i = 0; i < 7; ++i) {
        const int e = static_cast<int>(i) + 1;
        const cellrec& cell = g.levels()[i].cells[0];
        EXPECT_DOUBLE_EQ(g.levels()[i].levelValue, 1.5 * e);
        EXPECT_TRUE(cell.present && cell.checked);
        // For e = 1, A slides from 0 with B = 3 up to B = 23, which gives 21 placements, that is
        // 24 - 3.
        EXPECT_EQ(cell.count, 24 - 3 * e) << "B = 3e slides to the last position";
    }
    const Quadruple first = g.generatedSet().front();
    // A, B, M and N come first; level index 0 and cell index 0 follow.
    EXPECT_EQ(first, (Quadruple{0, 3, 1, 2, 0, 0}));
}

TEST(ArrayGeneratorLevels, GradientOn48ElectrodesUsesSizesOneAndThree)
{
    // Gradient on 48 electrodes, between the sources.
    ArrayGenerator g = built(5, 0, line(48));
    EXPECT_EQ(g.sizes(), (std::vector<double>{1, 3}));
    // Size 1 (B = 10): MN midpoints 1.5 ... 8.5, nearer end at most 4.5 away.
    for (double L : {1.5, 2.5, 3.5, 4.5})
        EXPECT_TRUE(cellAt(g, L, 1)->present) << L;
    EXPECT_FALSE(cellAt(g, 5.5, 1)->present);
    // Size 3 (B = 30): the level must exceed the size.
    EXPECT_FALSE(cellAt(g, 2.5, 3)->present);
    EXPECT_TRUE(cellAt(g, 3.5, 3)->present);
    EXPECT_TRUE(cellAt(g, 14.5, 3)->present);

    // Level 4.5 of size 1 runs block 1 (MN right of A) and block 2 (mirrored
    // left of B); each slides B = 10 ... 47.
    const int li = levelIndex(g, 4.5), ci = sizeIndex(g, 1);
    // B slides from 10 to 47, which is 38 placements, and both blocks run.
    EXPECT_EQ(cellAt(g, 4.5, 1)->count, 2 * 38);
    // The two blocks place MN differently relative to A: block 1 puts M at A + 4 and block 2 puts
    // M at A + 5 (M 5 and N 6 with A 0 and B 10). So exactly two offsets are expected.
    std::set<double> offsets;
    for (const Quadruple& q : g.generatedSet())
        if (q.levelIndex == li && q.cellIndex == ci)
            offsets.insert(q.M - q.A);
    EXPECT_EQ(offsets, (std::set<double>{4, 5}));
}

TEST(ArrayGeneratorGenerate, GradientLevelAtDipoleCentreRunsOnlyTheFirstBlock)
{
    // With odd sizes the level never equals 5p on whole positions, so the rule
    // is checked on a table set up directly: L = 10 with p = 2 puts MN at the
    // centre of AB, where block 2 would repeat block 1.
    ArrayGenerator g;
    // BuildLevels runs first so that the level table exists; its contents are then replaced by
    // hand with two levels, 9 and 10, of one cell each.
    g.setInputs(line(48));
    g.BuildLevels(5, 0);
    auto& levels = g.levels();
    levels.assign(2, alevel{});
    levels[0].levelValue = 9;
    levels[1].levelValue = 10;
    for (alevel& l : levels)
        l.cells = {cellrec{2, 0, true, true, 2, 1, 0}};
    g.Generate(5, 0);
    // B = 20 + 2k stays on the cable for k = 0 ... 13.
    EXPECT_EQ(levels[1].cells[0].count, 14);
    // Level 9 is not at the centre, so both blocks run there: 2 x 14.
    EXPECT_EQ(levels[0].cells[0].count, 28);
    // No quadruple may appear twice, which holds only if block 2 did not repeat block 1 at level
    // 10.
    std::set<std::array<double, 4>> distinct;
    for (const Quadruple& q : g.generatedSet())
        distinct.insert({q.A, q.B, q.M, q.N});
    EXPECT_EQ(distinct.size(), g.generatedSet().size());
}

TEST(ArrayGeneratorGenerate, GradientBeyondTheSourcesNeverPutsMNOnAnElectrodeOfAB)
{
    // Subtype 1 puts MN beyond the sources; subtype 0 is built alongside for comparison.
    ArrayGenerator g = built(5, 1, line(48));
    ArrayGenerator between = built(5, 0, line(48));
    EXPECT_GT(g.levels().size(), between.levels().size()) << "MN beyond B adds levels";
    bool beyondA = false, beyondB = false;
    for (const Quadruple& q : g.generatedSet()) {
        // No measuring electrode may share a position with a source.
        EXPECT_TRUE(q.M != q.A && q.M != q.B && q.N != q.A && q.N != q.B)
            << q.A << ' ' << q.B << ' ' << q.M << ' ' << q.N;
        for (double p : {q.A, q.B, q.M, q.N})
            EXPECT_TRUE(p >= 0 && p <= 47);
        // Both sides must occur: N left of A and M right of B.
        beyondA = beyondA || q.N < q.A;
        beyondB = beyondB || q.M > q.B;
    }
    EXPECT_TRUE(beyondA);
    EXPECT_TRUE(beyondB);

    // Switching the other generator to subtype 1 must rebuild its levels and regenerate, so that
    // it ends up matching a generator built with subtype 1 from the start.
    between.changeSubtype(1);
    EXPECT_EQ(between.levels().size(), g.levels().size()) << "the subtype's own levels";
    EXPECT_EQ(between.generatedCount(), g.generatedCount());
}

TEST(ArrayGeneratorGenerate, PolePoleSubtypesForwardThenReverse)
{
    const int n = 24;
    struct Case {
        int subtype;
        bool forward, reverse;
    };
    // The pole-pole subtypes are: 0 forward only, 1 reverse only, 2 both.
    for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}}) {
        ArrayGenerator g = built(0, c.subtype, line(n));
        ASSERT_EQ(g.levels().size(), static_cast<size_t>(n - 1));
        size_t next = 0;
        const auto& set = g.generatedSet();
        for (size_t li = 0; li < g.levels().size(); ++li) {
            const int e = static_cast<int>(li) + 1;
            // With spacing e, A takes the positions 0 to n-1-e, which is n - e placements; for n =
            // 24 and e = 1 that is 23.
            const int perBlock = n - e;
            EXPECT_EQ(g.levels()[li].cells[0].count, perBlock * (c.forward + c.reverse));
            // The expected set is walked in order: level by level, with the forward block before
            // the reverse block inside each level. The next index must end exactly at the set's
            // size.
            for (int block = 0; block < 2; ++block) {
                const bool runs = block == 0 ? c.forward : c.reverse;
                if (!runs)
                    continue;
                for (int k = 0; k < perBlock; ++k, ++next) {
                    ASSERT_LT(next, set.size());
                    const Quadruple& q = set[next];
                    EXPECT_EQ(q.levelIndex, static_cast<double>(li));
                    EXPECT_EQ(q.B, -1);
                    EXPECT_EQ(q.N, -1);
                    EXPECT_EQ(std::fabs(q.M - q.A), e);
                    EXPECT_EQ(q.A < q.M, block == 0) << "forward blocks have A left of M";
                }
            }
        }
        EXPECT_EQ(next, set.size());
    }
}

TEST(ArrayGeneratorGenerate, DipoleDipoleReverseMirrorsForward)
{
    // Dipole-dipole on 20 electrodes: subtype 2 runs both directions and subtype 0 runs forward
    // only.
    ArrayGenerator both = built(2, 2, line(20));
    ArrayGenerator forward = built(2, 0, line(20));
    // Multisets are used so that a duplicated quadruple on either side would still show up as a
    // mismatch.
    std::multiset<std::array<double, 4>> mirrored, reverse;
    for (const Quadruple& q : forward.generatedSet())
        mirrored.insert({19 - q.A, 19 - q.B, 19 - q.M, 19 - q.N});
    for (const Quadruple& q : both.generatedSet())
        if (q.A > q.M)
            reverse.insert({q.A, q.B, q.M, q.N});
    EXPECT_FALSE(reverse.empty());
    EXPECT_EQ(reverse, mirrored);
}

TEST(ArrayGeneratorGenerate, NonCableElectrodesAreNeverPoleSources)
{
    // Electrodes 0, 1 and 23 are marked as non-cable.
    GeneratorInputs in = line(24);
    in.ext.assign(24, 0);
    in.ext[0] = in.ext[1] = in.ext[23] = 1;
    for (int type : {0, 1}) {
        // Subtype 2 covers both directions of the pole types 0 and 1.
        ArrayGenerator g = built(type, 2, in);
        ASSERT_FALSE(g.generatedSet().empty());
        for (const Quadruple& q : g.generatedSet())
            EXPECT_TRUE(q.A >= 2 && q.A <= 22) << "type " << type << " A = " << q.A;
        // Level e needs a free A with e more positions on its right: 21 levels.
        if (type == 0) {
            // A free A lies in 2 … 22 and needs A + e ≤ 23, so e can be at most 21.
            EXPECT_EQ(g.levels().size(), 21u);
        }
    }
    ArrayGenerator dipole = built(2, 0, in);
    // The first dipole-dipole quadruple still starts at position 0.
    EXPECT_EQ(dipole.generatedSet().front().A, 0) << "dipole sources may be non-cable electrodes";
}

TEST(ArrayGeneratorSelection, PoleDipoleStaircaseOn48Electrodes)
{
    ArrayGenerator g = built(1, 0, line(48));
    // The map goes from size to its checked levels, in table order.
    std::map<double, std::vector<double>> checked; // size -> levels
    for (const alevel& l : g.levels())
        for (const cellrec& c : l.cells)
            if (c.checked) {
                EXPECT_TRUE(c.present);
                // Every checked cell must be present and have a level-to-size ratio below 10; for
                // example 27.5 / 3 ≈ 9.2.
                EXPECT_LT(l.levelValue / c.size, 10);
                checked[c.size].push_back(l.levelValue);
            }
    // Each size starts where the previous stopped, one dipole apart; sizes 7
    // and 9 would have one cell each and are left empty.
    const std::map<double, std::vector<double>> expected{
        {1, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}},
        {3, {9.5, 12.5, 15.5, 18.5, 21.5, 24.5, 27.5}},
        {5, {27.5, 32.5, 37.5, 42.5}},
    };
    EXPECT_EQ(checked, expected);
}

TEST(ArrayGeneratorSelection, EveryCellCheckedForPolePoleWennerAndGradient)
{
    // The types covered are pole-pole, Wenner and gradient.
    for (int type : {0, 3, 5}) {
        ArrayGenerator g = built(type, 0, line(48));
        int absent = 0;
        for (const alevel& l : g.levels())
            for (const cellrec& c : l.cells) {
                EXPECT_TRUE(c.checked) << "type " << type;
                absent += c.present ? 0 : 1;
                if (!c.present) {
                    // An absent cell, even when checked, generates nothing.
                    EXPECT_EQ(c.count, 0);
                }
            }
        if (type == 5) {
            EXPECT_GT(absent, 0) << "absent gradient cells are checked too";
        }
    }
}

TEST(ArrayGeneratorEditing, StepEntriesAndCheckBoxes)
{
    ArrayGenerator g = built(3, 0, line(24));
    // Wenner alpha, level e = 1, step 1: 21 placements.
    ASSERT_EQ(g.levels()[0].cells[0].count, 21);

    // A step must be a whole number of at least 1. Each rejected entry leaves the step at 1.
    for (const char* bad : {"0", "-2", "1.5", "abc", ""})
        EXPECT_FALSE(g.editStep(0, 0, bad)) << bad;
    EXPECT_EQ(g.levels()[0].cells[0].step, 1);
    // Level 99 does not exist, so the edit is refused.
    EXPECT_FALSE(g.editStep(99, 0, "2"));

    EXPECT_TRUE(g.editStep(0, 0, "3"));
    EXPECT_EQ(g.levels()[0].cells[0].step, 3);
    // B = 3 + 3k with k = 0 … 6 gives 7 placements.
    EXPECT_EQ(g.levels()[0].cells[0].count, 7) << "B = 3 + 3k stays within 23";
    // The other levels keep step 1 and their 24 - 3e placements: 18, 15, 12, 9, 6 and 3.
    EXPECT_EQ(g.generatedCount(), 7 + 18 + 15 + 12 + 9 + 6 + 3);

    EXPECT_TRUE(g.setChecked(1, 0, false));
    EXPECT_EQ(g.levels()[1].cells[0].count, 0);
    // Unchecking level 1 removes its 18 placements from the total.
    EXPECT_EQ(g.generatedCount(), 7 + 15 + 12 + 9 + 6 + 3);

    // Checks and steps survive a subtype change, not a type change; K follows
    // the subtype (Wenner beta: 6 pi a e).
    g.changeSubtype(1);
    EXPECT_FALSE(g.levels()[1].cells[0].checked);
    EXPECT_EQ(g.levels()[0].cells[0].step, 3);
    // With a = 1 and e = 2, 6 pi a e = 12 pi.
    EXPECT_NEAR(g.levels()[1].cells[0].geometricFactor, 6 * Pi * 2, 1e-9);
    EXPECT_EQ(g.levels()[0].cells[0].count, 7);
    g.changeType(3);
    // A type change resets the subtype to 0 and restores the default checks and steps.
    EXPECT_EQ(g.subtype(), 0);
    EXPECT_TRUE(g.levels()[1].cells[0].checked);
    EXPECT_EQ(g.levels()[0].cells[0].step, 1);

    ArrayGenerator pd = built(1, 0, line(24));
    // Size 3 is absent at level 1.5, because e = 1 is smaller than p = 3.
    const int absentLevel = levelIndex(pd, 1.5), size3 = sizeIndex(pd, 3);
    EXPECT_FALSE(pd.setChecked(absentLevel, size3, true)) << "absent cells have no check box";
    EXPECT_FALSE(pd.editStep(absentLevel, size3, "2"));
}

TEST(ArrayGeneratorGrid, HeadersTextsColoursAndShading)
{
    // Spacing 5 m and limits of 5 to 10, chosen so that both ends of the voltage range show up.
    GeneratorInputs in = line(24, 5.0);
    in.minVoltage = 5;
    in.maxVoltage = 10;
    ArrayGenerator pp = built(0, 0, in);
    GeneratorGrid grid = pp.FillGrid(0);
    // There is one header row plus 23 levels.
    ASSERT_EQ(grid.rows, 24);
    ASSERT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.at(0, 0).text, "#");
    EXPECT_EQ(grid.at(0, 1).text, "AM/2");
    EXPECT_EQ(grid.at(0, 2).text, "M");
    EXPECT_EQ(grid.at(0, 3).text, "step [K]");
    EXPECT_EQ(grid.at(1, 0).text, "1");
    EXPECT_EQ(grid.at(1, 1).text, "2.50") << "level 0.5 x 5 m";
    EXPECT_TRUE(grid.at(1, 2).hasCheckBox && grid.at(1, 2).checked);
    // The step cell reads "step [K]", with K shown to two significant digits.
    EXPECT_EQ(grid.at(1, 3).text, "1 [31]") << "K = 2 pi 5 = 31.4";
    EXPECT_TRUE(grid.at(1, 3).editable);
    EXPECT_FALSE(grid.at(1, 1).editable);
    EXPECT_TRUE(grid.at(0, 3).centred && grid.at(1, 1).centred && !grid.at(1, 3).centred);
    // U = 500 / K: 15.9 mV at K = 31.4 (red above 10), 7.96 at 62.8 (black), 5.3 at 94.2.
    EXPECT_TRUE(grid.at(1, 3).red);
    EXPECT_FALSE(grid.at(2, 3).red);
    EXPECT_FALSE(grid.at(3, 3).red);
    EXPECT_TRUE(grid.at(4, 3).red) << "3.98 mV is below 5";
    // With the flag set, K is shown with one more digit: 31.4 instead of 31.
    EXPECT_EQ(pp.stepCellText(0, 0, true), "1 [31.4]");

    ArrayGenerator pd = built(1, 0, line(24));
    grid = pd.FillGrid(1);
    // In pole-dipole, column 1 holds the level, and each size has a check column and then a step
    // column. Column 4 is therefore the check column of size 3.
    EXPECT_EQ(grid.at(0, 1).text, "A0");
    EXPECT_EQ(grid.at(0, 4).text, "3 x a");
    EXPECT_EQ(built(2, 0, line(24)).FillGrid(2).at(0, 1).text, "00");
    EXPECT_EQ(built(3, 0, line(24)).FillGrid(3).at(0, 2).text, "1 x a");
    EXPECT_EQ(built(4, 0, line(24)).FillGrid(4).at(0, 1).text, "AB/2");
    // Absent cells: no check box, no text, not editable.
    EXPECT_FALSE(grid.at(1, 4).hasCheckBox);
    EXPECT_TRUE(grid.at(1, 5).text.empty());
    EXPECT_FALSE(grid.at(1, 5).editable);

    // Size 3 is first present at level 4.5 (index 3): its three shades cycle from there.
    const spstr& s3 = pd.shading()[1];
    EXPECT_EQ(s3.firstLevel, 3);
    ASSERT_EQ(s3.shades.size(), 3u);
    EXPECT_EQ(s3.shades.front(), White);
    EXPECT_EQ(s3.shades.back(), Silver);
    // Grid row r shows level index r - 1. Row 3 is level index 2, which lies before size 3's first
    // level.
    EXPECT_EQ(grid.at(3, 4).background, White) << "before the first level";
    for (int r = 4; r <= 10; ++r) {
        EXPECT_EQ(grid.at(r, 4).background, s3.shades[static_cast<size_t>((r - 4) % 3)]) << r;
        // The check column and the step column of a size share one background.
        EXPECT_EQ(grid.at(r, 5).background, grid.at(r, 4).background);
    }
    // Size 1 has a single shade.
    EXPECT_EQ(pd.shading()[0].shades, std::vector<Rgb>{White});
}

TEST(ArrayGeneratorScheme, PointsPerTypeBothCablePositionsAndStatus)
{
    const double a = 2.0;
    struct Case {
        int type, subtype;
        double x, z; // first quadruple, metres
        int size;
    };
    const Case cases[] = {
        {0, 1, 22.5 * a, 0.5 * a, 2}, // A 23, M 22
        {1, 1, 21.5 * a, 1.5 * a, 2}, // A 23, M 22, N 21: size 2 + index of 1
        {2, 0, 1.5 * a, 2.0 * a, 2},  // A 0, B 1, M 2, N 3
        {3, 1, 1.5 * a, 1.5 * a, 2},  // A 0, B 1, M 2, N 3
        {4, 0, 1.5 * a, 1.5 * a, 2},  // A 0, M 1, N 2, B 3
        {5, 0, 1.5 * a, 1.5 * a, 2},  // A 0, M 1, N 2, B 10
    };
    for (const Case& c : cases) {
        GeneratorInputs in = line(24, a);
        // A cable shift of 3 adds a second copy of the set moved by 3 spacings. The points list
        // holds all of position 0 first, then all of position 1.
        in.cableShift = 3;
        ArrayGenerator g = built(c.type, c.subtype, in);
        Scheme s = g.DrawScheme(c.type, c.subtype);
        const size_t count = g.generatedSet().size();
        ASSERT_EQ(s.points.size(), 2 * count) << "type " << c.type;
        const SchemePoint& p = s.points.front();
        EXPECT_NEAR(p.x, c.x, 1e-12) << "type " << c.type;
        EXPECT_NEAR(p.z, c.z, 1e-12) << "type " << c.type;
        EXPECT_EQ(p.size, c.size) << "type " << c.type;
        EXPECT_EQ(p.position, 0);
        // The first shifted point belongs to the first quadruple again; it has the same depth and
        // x plus 3a.
        const SchemePoint& shifted = s.points[count];
        EXPECT_EQ(shifted.position, 1);
        EXPECT_NEAR(shifted.x, c.x + 3 * a, 1e-12);
        EXPECT_NEAR(shifted.z, c.z, 1e-12);
        // The status reports the set's size and the total over both positions.
        EXPECT_EQ(s.status, "Number set datum " + std::to_string(count) + ", All data number " +
                                std::to_string(2 * count));
        for (const SchemePoint& q : s.points) {
            const Quadruple& quad = g.generatedSet()[static_cast<size_t>(q.quadruple)];
            // In pole-dipole, an MN of 3 spacings must be drawn with size 3.
            if (c.type == 1 && std::fabs(quad.M - quad.N) == 3) {
                ASSERT_EQ(q.size, 3) << "MN of 3 spacings is the second allowed size";
            }
        }
    }
}

TEST(ArrayGeneratorScheme, SelectedCellOutlinesItsPoints)
{
    ArrayGenerator g = built(1, 0, line(24));
    EXPECT_EQ(g.DrawScheme(1, 0).points.size(), g.generatedSet().size()) << "no shift, one position";
    // Grid row 2 is level index 1, and column 3 is the step column of size 1, which is cell 0.
    g.selectGridCell(2, 3); // level 1, cell 0
    EXPECT_EQ(g.selectedLevel(), 1);
    EXPECT_EQ(g.selectedCell(), 0);
    int selected = 0;
    for (const SchemePoint& p : g.DrawScheme(1, 0).points) {
        const Quadruple& q = g.generatedSet()[static_cast<size_t>(p.quadruple)];
        EXPECT_EQ(p.selected, q.levelIndex == 1 && q.cellIndex == 0);
        selected += p.selected;
    }
    // The selected points are exactly the quadruples of that cell.
    EXPECT_EQ(selected, g.levels()[1].cells[0].count);
    g.selectGridCell(2, 1);
    EXPECT_EQ(g.selectedCell(), -1) << "the level columns select no cell";
    EXPECT_EQ(schemeCursorText(12.34, 3), "X= 12.3, PsZ= 3");
    EXPECT_EQ(schemePointHint(7.5, 2.5), "7.5 2.5");
}

TEST(ArrayGeneratorLifecycle, EmptyTablesAndPageShowing)
{
    // Schlumberger on 3 electrodes yields no level.
    ArrayGenerator tooShort = built(4, 0, line(3));
    EXPECT_TRUE(tooShort.levels().empty());
    // The grid keeps only its header row.
    EXPECT_EQ(tooShort.FillGrid(4).rows, 1);
    EXPECT_EQ(tooShort.DrawScheme(4, 0).status, "Number set datum 0, All data number 0");

    ArrayGenerator g;
    // The return value tells whether the tables were rebuilt.
    EXPECT_FALSE(g.pageShown(line(24), true)) << "empty cable set: nothing built";
    EXPECT_TRUE(g.levels().empty());
    // restoreSelection here is called before the first showing that builds tables.
    g.restoreSelection(3, 2);
    EXPECT_TRUE(g.pageShown(line(24), false));
    EXPECT_EQ(g.subtype(), 2) << "a restored subtype survives the first showing";
    // This is Wenner with 24 electrodes, so 7 levels, as computed above.
    EXPECT_EQ(g.levels().size(), 7u);
    ASSERT_TRUE(g.setChecked(0, 0, false));

    // Same count: the user's cells stay, a new spacing rescales K.
    const double k = g.levels()[1].cells[0].geometricFactor;
    // A new spacing with the same count returns false. The user's unchecked cell stays, and K
    // scales with a, from 1 to 2.
    EXPECT_FALSE(g.pageShown(line(24, 2.0), false));
    EXPECT_FALSE(g.levels()[0].cells[0].checked);
    EXPECT_NEAR(g.levels()[1].cells[0].geometricFactor, 2 * k, 1e-9);
    EXPECT_DOUBLE_EQ(g.spacing(), 2.0);

    // A different electrode count rebuilds the tables, so the default checks return.
    EXPECT_TRUE(g.pageShown(line(30, 2.0), false)) << "electrode count changed";
    EXPECT_EQ(g.electrodeCount(), 30);
    EXPECT_TRUE(g.levels()[0].cells[0].checked);

    GeneratorInputs bad = line(30);
    bad.spacing = NoValue;
    g.pageShown(bad, false);
    EXPECT_DOUBLE_EQ(g.spacing(), 2.0) << "an unreadable spacing keeps the last one";

    // Type 9 falls back to the default type and subtype 0.
    g.restoreSelection(9, 7);
    EXPECT_EQ(g.type(), DefaultArrayType);
    EXPECT_EQ(g.subtype(), 0);
    g.restoreSelection(4, 2);
    EXPECT_EQ(g.subtype(), 0) << "Schlumberger has one subtype";
}

TEST(ArrayGeneratorInputs, FromDocumentAndSettings)
{
    Document doc;
    doc.electrodeCount = 32;
    // The spacing is read from a comma-decimal text.
    doc.spacing = "2,5";
    doc.cableShift = 4;
    doc.currentsTable = {0.0005, 0.001, 0.005};
    doc.defaultCurrentIndex = 2;
    doc.cableSet.resize(3);
    doc.cableSet[1].ext = 1;
    const GeneratorInputs in = generatorInputs(doc, "1000", "1", "x");
    EXPECT_EQ(in.electrodeCount, 32);
    EXPECT_DOUBLE_EQ(in.spacing, 2.5);
    EXPECT_EQ(in.cableShift, 4);
    EXPECT_EQ(in.ext, (std::vector<std::uint8_t>{0, 1, 0}));
    // The current is the table entry at the default index, here 2, which gives 0.005.
    EXPECT_DOUBLE_EQ(in.current, 0.005);
    EXPECT_DOUBLE_EQ(in.resistivity, 1000);
    EXPECT_DOUBLE_EQ(in.minVoltage, 1);
    // The text "x" for the upper limit is not a number, so it becomes NoValue.
    EXPECT_EQ(in.maxVoltage, NoValue);
}

TEST(ArrayGeneratorText, GeneralNumberWithTwoDigits)
{
    // The number is rounded to two significant digits. Rounding 99.6 carries into a third digit,
    // so it is written as 1E2.
    const std::pair<double, const char*> cases[] = {
        {31.4159, "31"}, {314.159, "3.1E2"}, {4.24, "4.2"}, {0.05, "0.05"}, {99.6, "1E2"}, {6, "6"}, {1e-6, "1E-6"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(generalNumber2(v), text) << v;
}

TEST(ArrayGeneratorProtocol, PlainTextFile)
{
    const std::vector<Quadruple> set{{0, -1, 1, 2, 0, 0}, {5, 6, 7, 8, 1, 2}};
    // The file has a header line and then A, B, M and N per quadruple, and every line ends in
    // CRLF.
    EXPECT_EQ(generatorProtocolText(set), "#  A   B   M   N\r\n0 -1 1 2\r\n5 6 7 8\r\n");
    // A 1 goes before the extension. The dot in the directory a.b is not taken as the extension's
    // dot. The extension is accepted with or without its dot and replaces any extension already
    // there.
    EXPECT_EQ(generatorProtocolFileName("/tmp/a.b/prot.txt", ".txt"), "/tmp/a.b/prot1.txt");
    EXPECT_EQ(generatorProtocolFileName("/tmp/a.b/prot", "txt"), "/tmp/a.b/prot1.txt");
    EXPECT_EQ(generatorProtocolFileName("prot.dat", ".xml"), "prot1.xml");

    const auto dir = std::filesystem::temp_directory_path() / "tesk-generator-protocol";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "p1.txt").string();
    saveGeneratorProtocol(path, set);
    // The saved file holds exactly the text built above.
    EXPECT_EQ(readFileBytes(path), generatorProtocolText(set));
    std::filesystem::remove_all(dir);
    // A path whose directory does not exist throws IoError.
    EXPECT_THROW(saveGeneratorProtocol("/nonexistent-dir/p1.txt", set), IoError);
}

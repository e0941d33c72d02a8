// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/SvdSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace tesk;

namespace {

void expectVector(const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

TEST(SvdSolve, SolvesSystemsOfFullRank)
{
    struct Case {
        const char* name;
        std::vector<double> a;
        int rows, cols;
        std::vector<double> rhs, x;
    };
    const Case cases[] = {
        // Row-major: the second row is (3, 4), so a transposed read gives another answer.
        {"2 x 2", {1, 2, 3, 4}, 2, 2, {5, 11}, {1, 2}},
        {"3 x 3", {2, 0, 1, 1, 3, 0, 0, 1, 4}, 3, 3, {5, 7, 14}, {1, 2, 3}},
        // A consistent overdetermined system has its exact solution.
        {"4 x 2 consistent", {1, 0, 0, 1, 1, 1, 1, -1}, 4, 2, {2, 3, 5, -1}, {2, 3}},
        // Least squares of y = p0 + p1 t through (0, 1), (1, 2), (2, 2): p1 = 1/2, p0 = 7/6.
        {"3 x 2 line", {1, 0, 1, 1, 1, 2}, 3, 2, {1, 2, 2}, {7.0 / 6, 0.5}},
        {"1 x 1", {4}, 1, 1, {2}, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectVector(svdSolve(c.a, c.rows, c.cols, c.rhs), c.x, 1e-12);
    }
}

// The overdetermined case against the normal equations on a random tall system.
TEST(SvdSolve, OverdeterminedAgreesWithTheNormalEquations)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    const int rows = 40, cols = 3;
    std::vector<double> a(rows * cols), b(rows);
    for (double& v : a)
        v = u(rng);
    for (double& v : b)
        v = u(rng);
    // A^T A x = A^T b solved by Cramer's rule.
    double n[3][3] = {}, g[3] = {};
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < cols; ++i) {
            g[i] += a[r * cols + i] * b[r];
            for (int j = 0; j < cols; ++j)
                n[i][j] += a[r * cols + i] * a[r * cols + j];
        }
    auto det = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(n);
    std::vector<double> want(cols);
    for (int k = 0; k < cols; ++k) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = j == k ? g[i] : n[i][j];
        want[k] = det(m) / d;
    }
    expectVector(svdSolve(a, rows, cols, b), want, 1e-10);
}

// Rank-deficient systems give the minimum-norm least-squares solution.
TEST(SvdSolve, RankDeficientGivesTheMinimumNormSolution)
{
    struct Case {
        const char* name;
        std::vector<double> a;
        int rows, cols;
        std::vector<double> rhs, x;
        double cutoff = 1e-7;
    };
    const Case cases[] = {
        // x0 + x1 = 2 twice over (second row doubled): (1, 1) is the shortest solution.
        {"dependent rows", {1, 1, 2, 2}, 2, 2, {2, 4}, {1, 1}},
        // Inconsistent: the best fit of x0 + x1 to 1 and 3 is 2, split evenly.
        {"inconsistent", {1, 1, 1, 1}, 2, 2, {1, 3}, {1, 1}},
        {"underdetermined", {1, 1, 1}, 1, 3, {3}, {1, 1, 1}},
        {"zero column", {1, 0, 2, 0, 3, 0}, 3, 2, {1, 2, 3}, {1, 0}},
        {"zero matrix", {0, 0, 0, 0}, 2, 2, {1, 1}, {0, 0}},
        // A singular value 1e-9 of the largest is below the cut-off and counts as zero ...
        {"below the cut-off", {1, 0, 0, 1e-9}, 2, 2, {1, 1}, {1, 0}},
        // ... and one of 1e-6 is kept.
        {"above the cut-off", {1, 0, 0, 1e-6}, 2, 2, {1, 1e-6}, {1, 1}},
        // A smaller cut-off keeps the 1e-9 one.
        {"own cut-off", {1, 0, 0, 1e-9}, 2, 2, {1, 1e-9}, {1, 1}, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectVector(svdSolve(c.a, c.rows, c.cols, c.rhs, c.cutoff), c.x, 1e-9);
    }
}

// A larger rank-deficient system (the path beyond the small-matrix one): two
// equal columns share their coefficient.
TEST(SvdSolve, LargeRankDeficientSystem)
{
    const int rows = 60, cols = 20;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> a(rows * cols), b(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            a[r * cols + c] = u(rng);
        a[r * cols + 1] = a[r * cols + 0];
    }
    std::vector<double> x(cols, 1.0);
    x[0] = 3, x[1] = 1; // only x0 + x1 = 4 is determined: the shortest split is 2 and 2
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            b[r] += a[r * cols + c] * x[c];
    x[0] = x[1] = 2;
    expectVector(svdSolve(a, rows, cols, b), x, 1e-8);
}

TEST(SvdSolve, BadInput)
{
    EXPECT_THROW(svdSolve({1, 2, 3}, 2, 2, {1, 1}), std::invalid_argument);
    EXPECT_THROW(svdSolve({1, 2, 3, 4}, 2, 2, {1}), std::invalid_argument);
    EXPECT_THROW(svdSolve({}, 0, 2, {}), std::invalid_argument);
    for (const double bad : {std::nan(""), HUGE_VAL}) {
        for (const std::vector<double>& x :
             {svdSolve({1, 0, 0, bad}, 2, 2, {1, 1}), svdSolve({1, 0, 0, 1}, 2, 2, {bad, 1})}) {
            ASSERT_EQ(x.size(), 2u);
            EXPECT_TRUE(std::isnan(x[0]) && std::isnan(x[1]));
        }
    }
}

} // namespace

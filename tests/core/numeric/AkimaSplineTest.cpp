// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/AkimaSpline.h"

#include "core/numeric/NoValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace tesk;

namespace {

std::vector<double> valuesAt(const std::vector<double>& x, const std::function<double(double)>& f)
{
    std::vector<double> y;
    for (double v : x)
        y.push_back(f(v));
    return y;
}

} // namespace

// A line and, on equally spaced knots, a parabola: the knot derivatives are then
// exact, so the cubics are the function itself, also where they are extrapolated.
TEST(AkimaSpline, ReproducesLineAndParabolaAlsoOutsideTheKnots)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        std::function<double(double)> f;
    };
    const std::vector<Case> cases = {
        {"line, uneven knots", {0, 1, 2.5, 4, 7, 8}, [](double t) { return 2 * t + 1; }},
        {"line, shuffled", {8, 0, 4, 2.5, 7, 1}, [](double t) { return 2 * t + 1; }},
        {"parabola", {-2, -1, 0, 1, 2, 3, 4}, [](double t) { return t * t - 3 * t + 2; }},
    };
    for (const Case& c : cases) {
        const AkimaSpline s = BuildAkimaSpline(c.x, valuesAt(c.x, c.f));
        ASSERT_TRUE(s.valid()) << c.name;
        ASSERT_EQ(s.coef.size() + 1, s.x.size()) << c.name;
        EXPECT_TRUE(std::is_sorted(s.x.begin(), s.x.end())) << c.name;
        for (double t = -5.0; t <= 12.0; t += 0.25)
            EXPECT_NEAR(EvaluateSpline(s, t), c.f(t), 1e-9) << c.name << " at " << t;
    }
}

// A step 0,0,0,1,1,1: Akima keeps the flat parts flat (no overshoot) and joins
// them with 3t^2 - 2t^3; 0.15625 at t = 0.25 by hand.
TEST(AkimaSpline, StepStaysFlatAndPassesThroughKnots)
{
    const std::vector<double> x = {0, 1, 2, 3, 4, 5}, y = {0, 0, 0, 1, 1, 1};
    const AkimaSpline s = BuildAkimaSpline(x, y);
    ASSERT_TRUE(s.valid());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(EvaluateSpline(s, x[i]), y[i], 1e-12) << i;
    EXPECT_NEAR(EvaluateSpline(s, 0.5), 0.0, 1e-12);
    EXPECT_NEAR(EvaluateSpline(s, 1.5), 0.0, 1e-12);
    EXPECT_NEAR(EvaluateSpline(s, 2.25), 0.15625, 1e-12);
    EXPECT_NEAR(EvaluateSpline(s, 2.5), 0.5, 1e-12);
    EXPECT_NEAR(EvaluateSpline(s, 4.5), 1.0, 1e-12);
}

// Uneven knots of a curve: the spline interpolates every knot and stays near the curve.
TEST(AkimaSpline, PassesThroughUnevenKnotsOfACurve)
{
    const std::vector<double> x = {0, 0.7, 1.1, 2.0, 3.4, 4.1, 5.5, 6.0};
    const std::vector<double> y = valuesAt(x, [](double t) { return std::sin(t); });
    const AkimaSpline s = BuildAkimaSpline(x, y);
    ASSERT_TRUE(s.valid());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(EvaluateSpline(s, x[i]), y[i], 1e-12) << i;
    for (double t = 0; t <= 6.0; t += 0.1)
        EXPECT_NEAR(EvaluateSpline(s, t), std::sin(t), 0.1) << t;
}

TEST(AkimaSpline, TooFewOrRepeatedKnotsGiveNoSpline)
{
    const std::vector<double> five = {0, 1, 2, 3, 4};
    const AkimaSpline none = BuildAkimaSpline(five, five);
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(EvaluateSpline(none, 1.0), NoValue);
    EXPECT_EQ(EvaluateSpline(AkimaSpline{}, 0.0), NoValue);

    // Six knots, two sharing x = 2: five distinct remain.
    const AkimaSpline repeated = BuildAkimaSpline({0, 1, 2, 2, 3, 4}, {0, 1, 2, 9, 3, 4});
    EXPECT_FALSE(repeated.valid());
    EXPECT_EQ(EvaluateSpline(repeated, 2.0), NoValue);
}

// Of knots sharing an x the first given is kept, wherever the later one stands.
TEST(AkimaSpline, KeepsTheFirstOfKnotsWithEqualX)
{
    const std::vector<double> x = {0, 1, 2, 3, 4, 5}, y = {0, 1, 0, 2, 1, 3};
    const AkimaSpline plain = BuildAkimaSpline(x, y);
    const AkimaSpline dup = BuildAkimaSpline({0, 3, 1, 2, 3, 4, 5, 1}, {0, 2, 1, 0, 50, 1, 3, -7});
    ASSERT_TRUE(plain.valid());
    ASSERT_TRUE(dup.valid());
    EXPECT_EQ(dup.x, plain.x);
    EXPECT_EQ(dup.y, plain.y);
    for (double t = -1.0; t <= 6.0; t += 0.3)
        EXPECT_EQ(EvaluateSpline(dup, t), EvaluateSpline(plain, t)) << t;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/AkimaSpline.h"

#include "core/numeric/NoValue.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tesk {

namespace {

// Derivative at t of the parabola through knots a, b and c.
double parabolaDerivative(const std::vector<double>& x, const std::vector<double>& y, std::size_t a, std::size_t b,
                          std::size_t c, double t)
{
    // Fits y - y[a] = A·t² + B·t with t = x - x[a] through knots b and c, then differentiates. The
    // knots' x must differ, which the de-duplication in BuildAkimaSpline ensures.
    const double X1 = x[b] - x[a];
    const double X2 = x[c] - x[a];
    const double A = (y[c] - y[a] - (X2 / X1) * (y[b] - y[a])) / (X2 * X2 - X1 * X2);
    const double B = (y[b] - y[a] - A * X1 * X1) / X1;
    return 2.0 * A * (t - x[a]) + B;
}

} // namespace

AkimaSpline BuildAkimaSpline(const std::vector<double>& x, const std::vector<double>& y)
{
    AkimaSpline s;
    const std::size_t count = std::min(x.size(), y.size());
    if (count <= 5)
        return s;

    // Not-a-number or infinite knots would make the order and every slope meaningless.
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            order.push_back(i);
    // Stable, so that of knots sharing an x the first given comes first and is the one kept.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    for (std::size_t i : order) {
        if (!s.x.empty() && s.x.back() == x[i])
            continue;
        s.x.push_back(x[i]);
        s.y.push_back(y[i]);
    }
    // Dropping non-finite and repeated x can bring the count back to five or fewer, and then no
    // spline is built.
    const std::size_t n = s.x.size();
    if (n <= 5) {
        s.x.clear();
        s.y.clear();
        return s;
    }
    const std::vector<double>& X = s.x;
    const std::vector<double>& Y = s.y;

    // d holds the secant slope of each interval. w[i] is the jump between neighbouring secants;
    // w[0] stays 0 and is never read.
    std::vector<double> d(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        d[i] = (Y[i + 1] - Y[i]) / (X[i + 1] - X[i]);
    std::vector<double> w(n - 1, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i)
        w[i] = std::fabs(d[i] - d[i - 1]);

    std::vector<double> slope(n);
    // Interior slopes weight each neighbouring secant by the jump on the far side. Example:
    // d[i-1]=1, d[i]=3, w[i+1]=2, w[i-1]=0 gives (2·1+0·3)/2 = 1. When both weights are 0 the
    // secants are averaged by interval length.
    for (std::size_t i = 2; i + 3 <= n; ++i) {
        if (std::fabs(w[i + 1]) + std::fabs(w[i - 1]) != 0.0)
            slope[i] = (w[i + 1] * d[i - 1] + w[i - 1] * d[i]) / (w[i + 1] + w[i - 1]);
        else
            slope[i] = ((X[i + 1] - X[i]) * d[i - 1] + (X[i] - X[i - 1]) * d[i]) / (X[i + 1] - X[i - 1]);
    }
    // The first two and last two knots lack a secant on both sides, so their slopes come from the
    // parabola through the three end knots.
    slope[0] = parabolaDerivative(X, Y, 0, 1, 2, X[0]);
    slope[1] = parabolaDerivative(X, Y, 0, 1, 2, X[1]);
    slope[n - 2] = parabolaDerivative(X, Y, n - 3, n - 2, n - 1, X[n - 2]);
    slope[n - 1] = parabolaDerivative(X, Y, n - 3, n - 2, n - 1, X[n - 1]);

    s.coef.resize(n - 1);
    // Hermite form: each cubic meets Y[i] with slope[i] at t=0 and Y[i+1] with slope[i+1] at t=h.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double h = X[i + 1] - X[i];
        const double c2 = (3.0 * (Y[i + 1] - Y[i]) - 2.0 * slope[i] * h - slope[i + 1] * h) / (h * h);
        const double c3 = (2.0 * (Y[i] - Y[i + 1]) + slope[i] * h + slope[i + 1] * h) / (h * h * h);
        s.coef[i] = {slope[i], c2, c3};
    }
    return s;
}

double EvaluateSpline(const AkimaSpline& spline, double x)
{
    if (!spline.valid() || spline.coef.size() + 1 != spline.x.size() || spline.y.size() != spline.x.size())
        return NoValue;
    // Bisection keeps x[l] < x <= x[r]. Below x[0], l stays 0 and the first cubic is extrapolated;
    // above the last knot, l ends at n-2. A knot x[k] with k>0 is evaluated at the end of interval
    // k-1, which gives Y[k].
    std::size_t l = 0, r = spline.x.size() - 1;
    while (r - l > 1) {
        const std::size_t m = (l + r) / 2;
        if (spline.x[m] >= x)
            r = m;
        else
            l = m;
    }
    const double t = x - spline.x[l];
    const auto& c = spline.coef[l];
    return spline.y[l] + c[0] * t + c[1] * t * t + c[2] * t * t * t;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace tesk::test {

inline constexpr int kSyntheticElectrodes = 256;
inline constexpr double kSyntheticSpacing = 2.5;

/// A number with a fixed count of decimals.
inline std::string fixedText(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

/// Calls f(a, b, m, n) with electrode numbers of dipole-dipole quadruples over
/// 256 electrodes until count.
template <typename F> void dipoleDipole(int count, F&& f)
{
    int done = 0;
    for (int size = 1; done < count && size < 32; ++size)
        for (int n = 1; done < count && n < 250; ++n)
            for (int a = 0; done < count && a + 2 * size + n * size < kSyntheticElectrodes; ++a, ++done)
                f(a, a + size, a + size + n * size, a + 2 * size + n * size);
}

/// A 2-D column-text file of `rows` dipole-dipole measurements with resistance,
/// weight and chargeability (random but repeatable values).
inline std::string dipoleDipoleColumnText(int rows)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> res(1, 500), eta(0, 30);
    std::string s = "c1 c2 p1 p2 c1z c2z p1z p2z res weight eta_a\r\n";
    dipoleDipole(rows, [&](int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += fixedText(e * kSyntheticSpacing, 2) + ' ';
        s += "0 0 0 0 " + fixedText(res(rng), 5) + " 1 " + fixedText(eta(rng), 3) + "\r\n";
    });
    return s;
}

/// The same 100 000-row layout over a ground as surveys meet it: a conductive
/// layer over a resistive one with a buried resistive block, read with 2 % noise.
/// Resistances are the apparent resistivity over the quadruple's geometric factor,
/// so contours follow the ground rather than the noise.
inline std::string dipoleDipoleGroundColumnText(int rows)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 0.02);
    std::uniform_real_distribution<double> eta(2, 12);
    std::string s = "c1 c2 p1 p2 c1z c2z p1z p2z res weight eta_a\r\n";
    dipoleDipole(rows, [&](int a, int b, int m, int n) {
        const double xa = a * kSyntheticSpacing, xb = b * kSyntheticSpacing, xm = m * kSyntheticSpacing,
                     xn = n * kSyntheticSpacing;
        const double k = 2 * 3.141592653589793 /
                         (1 / std::fabs(xa - xm) - 1 / std::fabs(xa - xn) - 1 / std::fabs(xb - xm) + 1 / std::fabs(xb - xn));
        const double x = (xa + xb + xm + xn) / 4, depth = (std::fabs(xa - xm) + std::fabs(xb - xn)) / 8;
        const double ground = 60 + 140 / (1 + std::exp(-(depth - 60) / 15)) +
                              250 * std::exp(-((x - 320) * (x - 320) + (depth - 90) * (depth - 90)) / 5000);
        const double rhoa = ground * (1 + noise(rng));
        for (int e : {a, b, m, n})
            s += fixedText(e * kSyntheticSpacing, 2) + ' ';
        s += "0 0 0 0 " + fixedText(rhoa / k, 7) + " 1 " + fixedText(eta(rng), 3) + "\r\n";
    });
    return s;
}

} // namespace tesk::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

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

} // namespace tesk::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/numeric/NoValue.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tesk {

/// Column numbers of a measurement row.
namespace col {
inline constexpr int Carried0 = 0;      ///< not interpreted, carried along
inline constexpr int A = 1;             ///< electrode A, cable-set index, -1 none
inline constexpr int B = 2;             ///< electrode B
inline constexpr int M = 3;             ///< electrode M
inline constexpr int N = 4;             ///< electrode N
inline constexpr int Current = 5;       ///< index into the current table
inline constexpr int K = 6;             ///< geometric factor, m
inline constexpr int SyntheticUI = 7;   ///< abs(1/K), 1/m
inline constexpr int DataError = 8;     ///< relative error of the observed U/I stated by the file, %
inline constexpr int Voltage = 9;       ///< measured voltage, mV
inline constexpr int AppRes = 10;       ///< apparent resistivity, ohm m
inline constexpr int Profile = 11;      ///< index into the profile list
inline constexpr int SourceGroup = 12;  ///< index into sourcePairs
inline constexpr int Level = 13;        ///< index into levels
inline constexpr int PlotX = 14;        ///< plot x along the profile, m
inline constexpr int IpError = 15;      ///< error of the chargeability stated by the file, % (absolute)
inline constexpr int GraphX = 16;       ///< graph x, m
inline constexpr int PseudoDepth = 17;  ///< pseudo-depth, m
inline constexpr int Selected = 18;     ///< selection flag, 1 selected
inline constexpr int Carried19 = 19;
inline constexpr int Weight = 20;       ///< weight, shown as "Qf"
inline constexpr int Family = 21;       ///< array-family code
inline constexpr int Rejected = 22;     ///< 1 when rejected by the error criteria
inline constexpr int ObservedUI = 23;   ///< observed U/I, ohm
inline constexpr int MeterValue = 24;   ///< value recorded by the generator/meter control
inline constexpr int Chargeability = 25; ///< apparent chargeability, %
inline constexpr int PlotPoint = 26;    ///< index of the plotted point, -1 none
inline constexpr int SpacingClass = 27; ///< index into spacingClasses
inline constexpr int ReceiverGroup = 28; ///< index into receiverPairs
inline constexpr int SourceMid = 29;    ///< position of the source mid-point, m
inline constexpr int Carried30 = 30;
inline constexpr int Spacing = 31;      ///< signed source-receiver spacing, m
inline constexpr int MnClass = 32;      ///< index into mnClasses
inline constexpr int Carried33 = 33;
inline constexpr int PairedResult1 = 34; ///< result of the paired comparisons
inline constexpr int SP = 35;           ///< self-potential, mV
inline constexpr int PairedResult2 = 36; ///< result of the paired comparisons
inline constexpr int SecondUI = 37;     ///< observed U/I of the second data set
inline constexpr int SecondChargeability = 38; ///< chargeability of the second data set, %
inline constexpr int MeasuredCurrent = 39; ///< measured current, mA
inline constexpr int IpFirst = 40;      ///< IP window 1
inline constexpr int IpLast = 69;       ///< IP window 30
inline constexpr int IpWindowCount = 30;
inline constexpr int Count = 70;
/// Column of IP window k (1 ... 30).
constexpr int ipWindow(int k) { return 39 + k; }
} // namespace col

/// One measurement: 70 doubles, all NoValue when new.
struct MeasurementRow {
    std::array<double, col::Count> v;
    MeasurementRow() { v.fill(NoValue); }
    double& operator[](int c) { return v[static_cast<std::size_t>(c)]; }
    double operator[](int c) const { return v[static_cast<std::size_t>(c)]; }
    /// Electrode reference of column c (1..4): -1 for none (or NoValue), -2 for a
    /// value that is no reference at all (not finite or beyond any cable).
    int electrode(int c) const
    {
        double e = v[static_cast<std::size_t>(c)];
        if (e == NoValue)
            return -1;
        if (!std::isfinite(e) || std::fabs(e) > 2.0e9)
            return -2;
        // Rounds half away from zero like lround, without the library call on this hot path.
        return static_cast<int>(e >= 0 ? e + 0.5 : e - 0.5);
    }
    bool operator==(const MeasurementRow& o) const = default;
};

/// Whether any IP window column of the row holds a value.
inline bool anyIpWindowValue(const MeasurementRow& row)
{
    for (int c = col::IpFirst; c <= col::IpLast; ++c)
        if (hasValue(row[c]))
            return true;
    return false;
}

} // namespace tesk

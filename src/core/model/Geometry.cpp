// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Geometry.h"

#include <cmath>

namespace tesk {

namespace {

// Rejects both -1 (absent) and the -2 that MeasurementRow::electrode gives for a value that is no
// reference.
bool valid(const Document& doc, int e) { return e >= 0 && e < static_cast<int>(doc.cableSet.size()); }

// Uses x, y and z as stored; xHoriz and elev play no part.
double dist3(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
}

} // namespace

double electrodeDistance(const Document& doc, int e1, int e2)
{
    // Any index outside the cable set gives NoValue, not only -1. Electrodes at (0,0,0) and
    // (3,4,0) are 5 m apart.
    if (!valid(doc, e1) || !valid(doc, e2))
        return NoValue;
    const elecrec& a = doc.cableSet[static_cast<size_t>(e1)];
    const elecrec& b = doc.cableSet[static_cast<size_t>(e2)];
    return dist3(a.x, a.y, a.z, b.x, b.y, b.z);
}

double distanceFromProfileOrigin(const Document& doc, int profile, int e)
{
    // Measures to the origin that recomputeProfiles set, so profiles must be recomputed after
    // electrodes move before this is read.
    if (!valid(doc, e) || profile < 0 || profile >= static_cast<int>(doc.profiles.size()))
        return NoValue;
    const apr& p = doc.profiles[static_cast<size_t>(profile)];
    const elecrec& a = doc.cableSet[static_cast<size_t>(e)];
    return dist3(a.x, a.y, a.z, p.x0, p.y0, p.z0);
}

double geometricFactor(const Document& doc, int A, int B, int M, int N)
{
    const int last = static_cast<int>(doc.cableSet.size()) - 1;
    // A reference below -1 or past the last electrode, such as -2, gives 1e19 rather than NoValue.
    if (A < -1 || B < -1 || M < -1 || N < -1 || std::max(std::max(A, B), std::max(M, N)) > last)
        return 1e19;
    // Direct and image distance from a source to a receiver; 1e30 when either is absent.
    auto pair = [&](int s, int r, double& direct, double& image) {
        if (s < 0 || r < 0) {
            // With 1e30 each 0.5/d term is about 5e-31, so an absent electrode drops out and the
            // sum takes the pole-array form.
            direct = image = 1e30;
            return;
        }
        const elecrec& a = doc.cableSet[static_cast<size_t>(s)];
        const elecrec& b = doc.cableSet[static_cast<size_t>(r)];
        direct = dist3(a.x, a.y, a.z, b.x, b.y, b.z);
        // Only the source is mirrored, through zImage; the receiver keeps its own depth.
        image = dist3(a.x, a.y, a.zImage, b.x, b.y, b.z);
    };
    double AM, AMi, AN, ANi, BM, BMi, BN, BNi;
    pair(A, M, AM, AMi);
    pair(A, N, AN, ANi);
    pair(B, M, BM, BMi);
    pair(B, N, BN, BNi);
    // Coincident electrodes, or direct reciprocals that cancel, as when M is equidistant from A
    // and B and N is too, would make K unbounded.
    if (AM == 0 || AN == 0 || BM == 0 || BN == 0 || std::fabs(1 / AM - 1 / AN - 1 / BM + 1 / BN) == 0)
        return NoValue;
    // Each term averages the direct and image reciprocals. Pole-pole on the surface, A and M 10 m
    // apart, B and N absent: sum ≈ 0.1, K = 2π·10 ≈ 62.83.
    double sum = (0.5 / AM + 0.5 / AMi) - (0.5 / AN + 0.5 / ANi) - (0.5 / BM + 0.5 / BMi) + (0.5 / BN + 0.5 / BNi);
    return TwoPi / sum;
}

std::array<int, 4> plottedElectrodes(const Document& doc, int A, int B, int M, int N)
{
    const int n = static_cast<int>(doc.cableSet.size());
    // True only for a valid index whose electrode has ext set; -1 and out-of-range indices count
    // as cable electrodes.
    auto offCable = [&](int e) { return e >= 0 && e < n && doc.cableSet[static_cast<size_t>(e)].ext != 0; };
    std::array<int, 4> out{A, B, M, N};
    // p = 0 treats the pair A, B and p = 2 the pair M, N.
    for (int p : {0, 2}) {
        int& first = out[static_cast<size_t>(p)];
        int& second = out[static_cast<size_t>(p + 1)];
        // Only a pair with both electrodes present and exactly one of them off the cable is
        // changed.
        if (first < 0 || second < 0 || offCable(first) == offCable(second))
            continue;
        (offCable(first) ? first : second) = -1;
        // Example: A = 3 on the cable, B = 30 non-cable: B becomes -1, then the swap gives (-1,
        // 3).
        if (second == -1)
            std::swap(first, second);
    }
    return out;
}

void recomputeProfiles(Document& doc)
{
    // Per profile: the componentwise minimum of its electrodes' coordinates gives a corner point;
    // the electrode nearest it becomes the origin and the farthest becomes the end.
    for (apr& p : doc.profiles) {
        // These sentinels remain, with origin and end unchanged, for a profile without a valid
        // electrode.
        p.startDist = 1e10;
        p.length = -1e10;
        double mx = 1e10, my = 1e10, mz = 1e10;
        bool any = false;
        for (int e : p.electrodes) {
            if (!valid(doc, e))
                continue;
            const elecrec& a = doc.cableSet[static_cast<size_t>(e)];
            mx = std::min(mx, a.x);
            my = std::min(my, a.y);
            mz = std::min(mz, a.z);
            any = true;
        }
        if (!any)
            continue;
        double dmin = 1e10, dmax = -1e10;
        for (int e : p.electrodes) {
            if (!valid(doc, e))
                continue;
            const elecrec& a = doc.cableSet[static_cast<size_t>(e)];
            double d = dist3(a.x, a.y, a.z, mx, my, mz);
            // Strict comparisons keep the earlier listed electrode on ties.
            if (d < dmin) {
                dmin = d;
                p.x0 = a.x;
                p.y0 = a.y;
                p.z0 = a.z;
            }
            if (d > dmax) {
                dmax = d;
                p.x1 = a.x;
                p.y1 = a.y;
                p.z1 = a.z;
            }
        }
        p.refX = p.x0;
        p.startDist = 0;
        // The length is the straight distance from the origin electrode to the end electrode.
        p.length = dist3(p.x0, p.y0, p.z0, p.x1, p.y1, p.z1);
    }
}

} // namespace tesk

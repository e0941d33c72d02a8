// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <array>

namespace tesk {

/// 2 pi as the geometric factor uses it.
inline constexpr double TwoPi = 6.283185307179586477;

/// Straight-line distance in x, y, z between two electrodes; NoValue when either is -1.
double electrodeDistance(const Document& doc, int e1, int e2);
/// Straight-line distance in x, y, z from a profile's origin to electrode e; NoValue for e = -1.
double distanceFromProfileOrigin(const Document& doc, int profile, int e);
/// Geometric factor K (m) of a four-electrode array over a half-space with mirror
/// images; -1 marks an absent electrode. 1e19 for a reference outside the cable
/// set, NoValue when a source-receiver distance is 0 or the sum vanishes.
double geometricFactor(const Document& doc, int A, int B, int M, int N);
/// The electrodes A, B, M, N as the plots place a row: a non-cable electrode
/// paired with a cable one (a remote electrode of a pole array, which K counts
/// where it stands) is taken as absent, and the absent one of a pair comes first.
std::array<int, 4> plottedElectrodes(const Document& doc, int A, int B, int M, int N);
/// Origin, end point, start distance, length and refX of every profile.
void recomputeProfiles(Document& doc);

} // namespace tesk

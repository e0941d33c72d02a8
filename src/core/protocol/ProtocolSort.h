// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <cstddef>
#include <vector>

namespace tesk
{

/// Sweep limit of the receiver-midpoint stage for a list of n rows: 2n - 1.
constexpr long long receiverStageSweepLimit(std::size_t n)
{
    return 2 * static_cast<long long>(n) - 1;
}

/// Primitive values the protocol order is defined on (electrodes as stored, -1 absent).
namespace protocolkey
{
/// True unless the stored electrode value is -1.
constexpr bool present(double e)
{
    return e != -1.0;
}
/// (M + N) / 2 in cable-set indices.
inline double mid(const MeasurementRow& r)
{
    return (r[col::M] + r[col::N]) / 2.0;
}
/// Electrode number (`ind`) of a stored electrode; NoValue when it names no electrode.
double indOf(const elecarray& cableSet, double e);
/// |ind(M) - ind(N)|, the receiver dipole length in electrode numbers.
double receiverLength(const elecarray& cableSet, const MeasurementRow& r);
/// (ind(M) + ind(N)) / 2, the receiver centre in electrode numbers.
double receiverCentre(const elecarray& cableSet, const MeasurementRow& r);
} // namespace protocolkey

/// Puts every row in normal form: A <= B and M <= N (pairs exchanged as needed).
/// Reversing one pair negates the voltage and both U/I columns; reversing M and N
/// negates the self-potential; chargeability keeps its sign.
void normaliseElectrodePairs(std::vector<MeasurementRow>& rows);

/// The protocol order: normal form, then A (pole rows stay where they are), B
/// within equal A, receiver midpoint with the |K| tie-break for close midpoints,
/// pole receivers by M, midpoint again, and finally receiver dipole length
/// (longest first for "MNA"/"MNAB", shortest first for "AMN"/"ABMN") with the
/// receiver centre as tie-break. Equal keys keep their order. cableSet gives the
/// electrode numbers of the last two stages.
void SortProtocol(std::vector<MeasurementRow>& rows, const elecarray& cableSet);

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Placement.h"

#include "core/model/ChangeStep.h"

#include "core/model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Sentinel distance and profile position that stands for an absent electrode (index -1). It also
// stands for every position of a row that has no valid profile.
constexpr double kFar = 1e50;

// Distance between two electrodes in the x-elev plane; 1 when either is absent.
double planeLength(const Document& doc, int e1, int e2)
{
    // Any index outside the cable set, including -1 for an absent electrode, gives length 1. The
    // divisions in parameter 8 then leave U/I unscaled by that pair.
    const int n = static_cast<int>(doc.cableSet.size());
    if (e1 < 0 || e2 < 0 || e1 >= n || e2 >= n)
        return 1.0;
    const elecrec& a = doc.cableSet[static_cast<size_t>(e1)];
    const elecrec& b = doc.cableSet[static_cast<size_t>(e2)];
    // Only x and elevation count, and y is ignored. For example, x 0 and elev 0 against x 3 and
    // elev 4 gives 5.
    return std::hypot(a.x - b.x, a.elev - b.elev);
}

// K, synthetic U/I, observed U/I and apparent resistivity of a row.
void placeValues(Document& doc, MeasurementRow& row, int A, int B, int M, int N);

} // namespace

void PlaceMeasurement(Document& doc, int index)
{
    // An index outside the measurement list changes nothing.
    if (index < 0 || index >= static_cast<int>(doc.measurements.size()))
        return;
    MeasurementRow& row = doc.measurements[static_cast<size_t>(index)];
    // Positions follow the array as plotted; K below counts every electrode where it stands.
    const auto [A, B, M, N] = plottedElectrodes(doc, row.electrode(col::A), row.electrode(col::B),
                                                row.electrode(col::M), row.electrode(col::N));
    double profileValue = row[col::Profile];
    // The profile column is rounded to the nearest integer, so 2.4 selects profile 2. NoValue,
    // infinity and NaN give -1, as does a value such as -0.6, which rounds to -1. Such a row is
    // not placeable.
    const int profile = (hasValue(profileValue) && std::isfinite(profileValue)) ? static_cast<int>(std::lround(profileValue)) : -1;
    const bool placeable = profile >= 0 && profile < static_cast<int>(doc.profiles.size());
    // Each electrode's distance along the profile, once: the branches below use them twice.
    auto along = [&](int e) { return e == -1 || !placeable ? kFar : distanceFromProfileOrigin(doc, profile, e); };
    // All four positions are read from the plotted electrodes, not from the stored ones.
    const double pA = along(A), pB = along(B), pM = along(M), pN = along(N);
    // Returns kFar when either electrode is absent; otherwise it returns the electrode distance
    // from the document geometry.
    auto D = [&](int e1, int e2) {
        if (e1 == -1 || e2 == -1)
            return kFar;
        return electrodeDistance(doc, e1, e2);
    };
    const double AM = D(A, M), AN = D(A, N), BM = D(B, M), BN = D(B, N), AB = D(A, B), MN = D(M, N);
    // An unplaceable row loses its four placement columns. K and the U/I values are still worked
    // out at the end.
    if (!placeable) {
        row[col::PlotX] = row[col::GraphX] = row[col::PseudoDepth] = row[col::SourceMid] = NoValue;
    } else if (N != -1 && M != -1 && A != -1) {
        // Chooses the depth rule by how wide MN is against AB. With AB 30 and MN 10 (3·10 ≥ 30),
        // the depth is an eighth of the four source-receiver distances and x is the mean of all
        // four positions. With MN 5, AM 5, AN 10, BM 25 and BN 20, the depth is the smaller of
        // 15/4 and 45/4, which is 3.75, at the MN midpoint.
        if (3 * MN >= AB) {
            row[col::PseudoDepth] = (AM + AN + BM + BN) / 8;
            row[col::PlotX] = (pA + pB + pM + pN) / 4;
        } else {
            row[col::PseudoDepth] = std::min((AM + AN) / 4, (BM + BN) / 4);
            row[col::PlotX] = (pM + pN) / 2;
        }
        row[col::GraphX] = row[col::PlotX];
        // The source mid-point is the midpoint of the A and B positions along the profile.
        row[col::SourceMid] = (pA + pB) / 2;
    } else if (N != -1 && M != -1 && A == -1) {
        // With A absent, the depth is the mean of BM and BN, not half of it. The source mid-point
        // is B's own position.
        row[col::PlotX] = row[col::GraphX] = (pM + pN) / 2;
        row[col::PseudoDepth] = (BM + BN) / 2;
        row[col::SourceMid] = pB;
    } else if (M == -1 && A == -1) {
        // With both A and M absent, only B and N remain. The point sits midway between them at
        // half their distance.
        row[col::PlotX] = row[col::GraphX] = (pB + pN) / 2;
        row[col::PseudoDepth] = BN / 2;
        row[col::SourceMid] = pB;
    }
    // Any other mix of absent electrodes, for example N absent with M present, leaves the
    // placement columns as they were. The values are passed the stored electrode columns again,
    // not the plotted A, B, M, N.
    placeValues(doc, row, row.electrode(col::A), row.electrode(col::B), row.electrode(col::M), row.electrode(col::N));
}

// Leaves the plot x, graph x, pseudo-depth and source mid-point columns untouched.
void PlaceMeasurementValues(Document& doc, int index)
{
    if (index < 0 || index >= static_cast<int>(doc.measurements.size()))
        return;
    MeasurementRow& row = doc.measurements[static_cast<size_t>(index)];
    placeValues(doc, row, row.electrode(col::A), row.electrode(col::B), row.electrode(col::M), row.electrode(col::N));
}

namespace {

// The order matters: K first, then U/I from the stored apparent resistivity, then U/I from the
// voltage, and last the apparent resistivity from U/I.
void placeValues(Document& doc, MeasurementRow& row, int A, int B, int M, int N)
{
    const double K = geometricFactor(doc, A, B, M, N);
    row[col::K] = K;
    // For example, K -20 gives synthetic U/I 0.05. Without a K, the synthetic U/I keeps its old
    // value.
    if (hasValue(K))
        row[col::SyntheticUI] = std::fabs(1 / K);
    else
        row[col::K] = NoValue;
    // This back-fills U/I only when neither a voltage nor a U/I is stored. The recomputation at
    // the end then gives the same figure back: an apparent resistivity of 100 with K 50 gives U/I
    // 2, and 2·50 = 100.
    if (isNoValue(row[col::Voltage]) && isNoValue(row[col::ObservedUI]) && hasValue(row[col::AppRes]) && hasValue(K))
        row[col::ObservedUI] = row[col::AppRes] / K;
    if (hasValue(row[col::Voltage])) {
        if (hasValue(row[col::MeasuredCurrent])) {
            // A reading's own current: the U/I the file states stays; one without
            // it (or whose voltage was edited, which clears it) is U over that current.
            if (isNoValue(row[col::ObservedUI]) && row[col::MeasuredCurrent] != 0)
                row[col::ObservedUI] = row[col::Voltage] / row[col::MeasuredCurrent];
        } else {
            // Without a known current the stored U/I is kept rather than lost.
            double I = doc.currentOf(row[col::Current]);
            // I·1000 turns amperes into milliamperes. A voltage of 50 with a current of 0.01 A
            // gives 50/10 = 5. A known current overwrites any stored U/I.
            if (hasValue(I))
                row[col::ObservedUI] = row[col::Voltage] / (I * 1000);
        }
    }
    // The apparent resistivity is replaced whenever both U/I and K exist; otherwise the stored one
    // stays.
    if (hasValue(row[col::ObservedUI]) && hasValue(K))
        row[col::AppRes] = row[col::ObservedUI] * K; // signed: only the displayed value drops the sign
}

} // namespace

void refreshAllMeasurements(Document& doc)
{
    // Profiles are recomputed before any row, so the profile distances that each row reads are
    // current.
    recomputeProfiles(doc);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
}

namespace {

// A selector from 1 to IpWindowCount reads that window column. kWindowChargeabilitySelector
// computes a value from the windows, giving NoValue when there are none or the result is not
// finite. Any other selector, including 0, reads the stated chargeability.
double polarizability(const Document& doc, const MeasurementRow& r, int ipSelector)
{
    if (ipSelector > 0 && ipSelector <= col::IpWindowCount)
        return r[col::ipWindow(ipSelector)];
    if (ipSelector == kWindowChargeabilitySelector) {
        const double m = doc.ipWindows.empty() ? NoValue : WindowChargeability(doc, r);
        return std::isfinite(m) ? m : NoValue;
    }
    return r[col::Chargeability];
}

// True when at least one value is NoValue; each caller then returns NoValue.
bool any(std::initializer_list<double> values)
{
    return std::any_of(values.begin(), values.end(), [](double v) { return isNoValue(v); });
}

} // namespace

double DisplayValue(const Document& doc, int index, int parameter, int ipSelector)
{
    if (index < 0 || index >= static_cast<int>(doc.measurements.size()))
        return NoValue;
    const MeasurementRow& r = doc.measurements[static_cast<size_t>(index)];
    switch (parameter) {
    case 0:
        return r[col::SyntheticUI];
    case 1:
        // The apparent resistivity is stored signed and shown as its absolute value.
        return hasValue(r[col::AppRes]) ? std::fabs(r[col::AppRes]) : NoValue;
    case 2:
        return r[col::ObservedUI];
    case 3:
        return r[col::Weight];
    case 4:
        return polarizability(doc, r, ipSelector);
    case 5: {
        double p = polarizability(doc, r, ipSelector);
        // For example, a polarizability of 5 with U/I 2 gives 5·2/100 = 0.1.
        return any({p, r[col::ObservedUI]}) ? NoValue : p * r[col::ObservedUI] / 100;
    }
    case 6:
        // This uses the stated chargeability whatever ipSelector is, divided by the signed
        // apparent resistivity.
        return any({r[col::Chargeability], r[col::AppRes]}) ? NoValue : r[col::Chargeability] / r[col::AppRes];
    case 7:
        // A stated current rebuilds the voltage as current times U/I, for example 10·5 = 50.
        // Without one, the stored voltage is shown.
        if (hasValue(r[col::MeasuredCurrent]))
            return any({r[col::ObservedUI]}) ? NoValue : r[col::MeasuredCurrent] * r[col::ObservedUI];
        return r[col::Voltage];
    case 8: {
        if (isNoValue(r[col::ObservedUI]))
            return NoValue;
        double mn = planeLength(doc, r.electrode(col::M), r.electrode(col::N));
        double ab = planeLength(doc, r.electrode(col::A), r.electrode(col::B));
        // For example, U/I 6 with an MN length of 2 and an AB length of 3 gives 1.
        return r[col::ObservedUI] / mn / ab;
    }
    default:
        return NoValue;
    }
}

// K comes from the row's K column as last placed, and ipSelector is not read. Parameters 0, 3 and
// 7 give NoValue.
double SecondValue(const Document& doc, int index, int parameter, int ipSelector)
{
    if (index < 0 || index >= static_cast<int>(doc.measurements.size()))
        return NoValue;
    const MeasurementRow& r = doc.measurements[static_cast<size_t>(index)];
    const double ui = r[col::SecondUI], ip = r[col::SecondChargeability], K = r[col::K];
    switch (parameter) {
    case 1:
        return any({ui, K}) ? NoValue : std::fabs(ui * K);
    case 2:
        return ui;
    case 4:
        return ip;
    case 5:
        return any({ui, ip}) ? NoValue : ui * ip / 100;
    case 6:
        // The second chargeability is divided by the absolute second apparent resistivity,
        // |U/I·K|.
        return any({ui, ip, K}) ? NoValue : ip / std::fabs(ui * K);
    case 8: {
        if (isNoValue(ui))
            return NoValue;
        double mn = planeLength(doc, r.electrode(col::M), r.electrode(col::N));
        double ab = planeLength(doc, r.electrode(col::A), r.electrode(col::B));
        return ui / mn / ab;
    }
    default:
        return NoValue;
    }
}

} // namespace tesk

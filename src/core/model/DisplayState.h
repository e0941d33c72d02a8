// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <cstdint>

namespace tesk {

/// Displayed parameters of the data views.
enum class Parameter : int {
    SyntheticUI = 0,
    AppRes = 1,
    ObservedUI = 2,
    QF = 3,
    Polarizability = 4,
    UIPolarizability = 5,
    MF = 6,
    Voltage = 7,
    UMN = 8,
};
inline constexpr int ParameterCount = 9;
/// The parameter of a box or menu index (clamped to 0 ... 8).
constexpr Parameter parameterAt(long long index)
{
    return static_cast<Parameter>(index < 0 ? 0 : index >= ParameterCount ? ParameterCount - 1 : index);
}

/// What the display panel shows; owned by the workbench beside the document.
struct DisplayState {
    int viewMode = 1;          ///< 0 array scheme, 1 pseudo-section, 2 graphics
    Parameter parameter = Parameter::UMN; ///< displayed parameter
    int ipSelector = 0;        ///< item of the IP selector
    int graphType = 1;         ///< graph family type
    bool dirty = true;         ///< the display must be rebuilt
    int lastParameter = -1;    ///< parameter of the previous pseudo-section or graph drawing, -1 none
    int lastView = -1;         ///< view of the previous redraw, -1 none
    int lastGraphType = -1;    ///< graph type of the previous graph drawing, -1 none
    int lastCurveCount = -1;   ///< curves built by the previous graph drawing, -1 none
    bool norm = true;          ///< "Norm": the combined graph types are normalised
    int brushRadius = 7;       ///< radius of the selection brush of the graph view, pixels (3 ... 30)
    int lastPointCount = -1;   ///< points handed to the pseudo-section last time, -1 none
    std::uint64_t drawnRevision = ~std::uint64_t{0}; ///< document revision of the last triangulation
};

/// True for the parameters drawn on a logarithmic colour scale (0, 1, 2, 7, 8).
constexpr bool isLogColourScale(int parameter)
{
    return parameter == 0 || parameter == 1 || parameter == 2 || parameter == 7 || parameter == 8;
}
/// True for the parameters whose pseudo-section value is taken as an absolute value
/// and merged by geometric mean (0, 1, 2, 8).
constexpr bool isResistanceLike(int parameter)
{
    return parameter == 0 || parameter == 1 || parameter == 2 || parameter == 8;
}

} // namespace tesk

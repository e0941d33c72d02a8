// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <vector>

namespace tesk {

/// Least-squares solution x (cols values) of A x = rhs by singular value
/// decomposition: A is rows x cols, row-major; rhs has rows values. Singular
/// values below relativeCutoff x the largest count as zero, so a rank-deficient
/// system gives its minimum-norm solution (an all-zero A gives zeros). A matrix
/// or right-hand side with a NaN or infinite entry gives NaN in every value.
/// Throws std::invalid_argument when rows or cols is below 1 or a size does not match.
std::vector<double> svdSolve(const std::vector<double>& matrixRowMajor, int rows, int cols,
                             const std::vector<double>& rhs, double relativeCutoff = 1e-7);

} // namespace tesk

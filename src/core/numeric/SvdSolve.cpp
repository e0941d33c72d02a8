// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/SvdSolve.h"

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tesk {

namespace {

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// x = V S+ U^T b, with the singular values below the cut-off left out.
template <class Svd, class Rhs> Eigen::VectorXd pseudoInverseSolve(const Svd& svd, const Rhs& b, double relativeCutoff)
{
    // The largest singular value sets the scale of the relative cut-off; with no singular values
    // it is 0, and then every component is dropped.
    const auto& s = svd.singularValues();
    const double largest = s.size() > 0 ? s.maxCoeff() : 0.0;
    // c holds b in the basis of the left singular vectors. Each kept component is divided by its
    // singular value and each dropped one is set to 0, so an all-zero matrix gives an all-zero
    // solution.
    Eigen::VectorXd c = svd.matrixU().transpose() * b;
    // Example: s = (4, 1e-9) with cut-off 1e-7 gives a threshold of 4e-7. The first component is
    // divided by 4, and the second is below the threshold, so it becomes 0.
    for (Eigen::Index i = 0; i < s.size(); ++i)
        c(i) = largest > 0.0 && s(i) >= relativeCutoff * largest ? c(i) / s(i) : 0.0;
    return svd.matrixV() * c;
}

} // namespace

std::vector<double> svdSolve(const std::vector<double>& matrixRowMajor, int rows, int cols,
                             const std::vector<double>& rhs, double relativeCutoff)
{
    if (rows < 1 || cols < 1)
        throw std::invalid_argument("svdSolve: " + std::to_string(rows) + " x " + std::to_string(cols) +
                                    " is no matrix");
    const size_t r = static_cast<size_t>(rows), c = static_cast<size_t>(cols);
    if (matrixRowMajor.size() != r * c || rhs.size() != r)
        throw std::invalid_argument("svdSolve: a " + std::to_string(rows) + " x " + std::to_string(cols) +
                                    " matrix needs " + std::to_string(r * c) + " entries and " + std::to_string(rows) +
                                    " right-hand values");
    // x owns the result storage. The map built on it below writes the solution straight into x, so
    // x must keep its size until it is returned.
    std::vector<double> x(c);
    // Any NaN or infinite entry in the matrix or the right-hand side returns cols NaNs before
    // Eigen sees the data.
    for (double v : matrixRowMajor)
        if (!std::isfinite(v))
            return std::vector<double>(c, std::numeric_limits<double>::quiet_NaN());
    for (double v : rhs)
        if (!std::isfinite(v))
            return std::vector<double>(c, std::numeric_limits<double>::quiet_NaN());

    const Eigen::Map<const Eigen::VectorXd> b(rhs.data(), rows);
    Eigen::Map<Eigen::VectorXd> out(x.data(), cols);
    // For a square 2 x 2 matrix, full U and V are the same as the thin ones, so the fixed-size
    // path solves the same system as the general path.
    if (rows == 2 && cols == 2) {
        // The normal matrices of the small fits: a fixed size keeps the heap out of the hot loop.
        const Eigen::Matrix2d a = Eigen::Map<const Eigen::Matrix<double, 2, 2, Eigen::RowMajor>>(matrixRowMajor.data());
        const Eigen::JacobiSVD<Eigen::Matrix2d> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
        out = pseudoInverseSolve(svd, b, relativeCutoff);
        return x;
    }
    const Eigen::Map<const RowMajor> a(matrixRowMajor.data(), rows, cols);
    // Both branches hand their decomposition to the same helper. Jacobi is used when the smaller
    // dimension is at most 16, and the divide-and-conquer SVD is used above that.
    if (std::min(rows, cols) <= 16) {
        const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        out = pseudoInverseSolve(svd, b, relativeCutoff);
    } else {
        const Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        out = pseudoInverseSolve(svd, b, relativeCutoff);
    }
    return x;
}

} // namespace tesk

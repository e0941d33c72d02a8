// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/model/Document.h"

#include <vector>

namespace tesk {

/// WindowChargeability for many rows of one document: the logarithms of the
/// window bounds, the same for every row, are worked out once.
class WindowChargeabilityOfRows {
public:
    explicit WindowChargeabilityOfRows(const Document& doc);
    /// Exactly WindowChargeability(doc, row).
    double operator()(const MeasurementRow& row) const;

private:
    const Document& m_doc;
    std::vector<double> m_logSpan; ///< |log(start) - log(end)| of each window
};

} // namespace tesk

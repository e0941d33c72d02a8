// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <array>
#include <vector>

namespace tesk {

/// Electrodes A, B, M and N of one planned row: cable-set indices, -1 absent.
using SequenceQuadruple = std::array<int, 4>;

/// Makes the protocol of a sequence file from its quadruples, on doc's cable
/// set: one row per quadruple in order, planned (current index the document's
/// default, selected, measured values empty), an absent B swapped into A, one
/// profile of the electrodes in the order the rows first name them; then
/// profiles, placement, families, error flags, the protocol sort and the
/// classification as column text finishes its rows. Replaces doc's rows and profiles.
void finishSequenceProtocol(Document& doc, const std::vector<SequenceQuadruple>& rows, const ErrorCriteria& criteria);

} // namespace tesk

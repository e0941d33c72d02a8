// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <string>

namespace tesk {

/// A Res2dInv general-array data file (1251, CR LF) of the rows with observed
/// U/I: electrodes as x and elevation, resistance values, chargeability in mV/V
/// when any row has one.
std::string res2dInvExport(const Document& doc);

/// Writes res2dInvExport to path with its extension replaced by ".dat".
/// Returns the path written. Throws IoError.
std::string exportRes2dInv(const Document& doc, const std::string& path);

} // namespace tesk

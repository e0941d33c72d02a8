// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <string>
#include <string_view>

namespace tesk {

/// Whether the first line of a file names "SIBGEOF" (any case).
bool looksLikeSibgeofData(std::string_view head);

/// Merges a SIBGEOF receiver file (the "Medusa data" entry) into the loaded
/// protocol: after the "SIBGEOF" line and three more, each line of at least 12
/// fields names its protocol row by field 11 (1-based); that row gets the
/// default current index, voltage field 6 * 1000 (V to mV), chargeability
/// field 9 * -2.5 when not 0, weight 1, no observed U/I, and is placed,
/// classified, checked against the criteria and unselected. Lines naming no
/// row are skipped. Returns the rows that took values. Throws FormatError
/// (the protocol untouched) when the file is not SIBGEOF data or the protocol
/// has no rows.
int ReadSibgeofData(Document& protocol, std::string_view text, const ErrorCriteria& criteria, const std::string& path);

struct Format;
/// The registry entry "medusa": merged into the loaded protocol only.
Format sibgeofFormat();

} // namespace tesk

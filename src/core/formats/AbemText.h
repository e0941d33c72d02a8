// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"

#include <functional>
#include <string>
#include <string_view>

namespace tesk {

struct Format;
struct ReadResult;

/// Whether the first bytes of a file are a Terrameter LS text export: its
/// instrument header ("ArrayCode:", "Measurement mode:" ...) or its table header.
bool looksLikeAbemTextExport(std::string_view head);

/// Reads a Terrameter LS text export (1251, fields separated by tabs): the
/// table under the header naming A(x) and M(x), up to the dashed line before
/// the event log. Resistance R(Ohm) is the observed U/I, chargeability and the
/// windows "IP #k" (mV/V) are divided by 10 into percent, weight 1 - Var(%)/100,
/// current I(mA); the last "IP_WindowSecList" line gives the IP windows when the
/// table has window columns. Electrodes off y = 0 make a Land 3D document.
/// Throws FormatError without a table header or without data lines.
/// textRead, when given, is called once the text is read no more (before the rows are built).
ReadResult ReadAbemTextExport(std::string_view text, const ColumnTextContext& live, const std::string& path,
                              const std::function<void()>& textRead = {});

/// The registry entry "abem-text" (".txt", ".dat").
Format abemTextFormat();

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"

#include <string>
#include <string_view>

namespace tesk {

/// Whether text starts as a BERT unified data file: comment lines, a sensor
/// count line, then a "#" line naming the columns x and z (or x y z).
bool looksLikeBertData(std::string_view head);

/// A BERT unified data file (1251) as a new document. Sensor block: a count line
/// (a "#" comment may follow the number), an optional "# x z" / "# x y z" line
/// naming the columns, one sensor per line; z is the elevation. Data block: a
/// count line, a "# a b m n ..." line naming any of r rhoa u i k err ip (any
/// order, any case; other names are passed over), one measurement per line with
/// 1-based sensor numbers, 0 for an absent electrode. U/I is r, else u / i, else
/// rhoa / k; i (A) is kept in mA; err (relative) gives the weight max(0, 1 - err);
/// ip is chargeability in mV/V, kept in percent. Sensors with y other than 0 make
/// a 3-D land survey. Throws FormatError (path, line, reason) for a missing block
/// or column line, a short line, a sensor number that is not one of the sensors,
/// or a file that ends before its counts.
ReadResult readBertData(std::string_view text, const ReadContext& context);

/// The document as a BERT unified data file (CR LF): every electrode as a sensor
/// (x, y when the survey is 3-D, elevation), then the rows with observed U/I as
/// "a b m n r" plus ip (mV/V), err, i (A) and u (V) when any row has them; a
/// protocol without observed U/I gives every row as "a b m n".
std::string bertDataExport(const Document& doc);

/// The registry entry "bert" (".ohm", ".data"; ".dat" by its content test).
Format bertDataFormat();

} // namespace tesk

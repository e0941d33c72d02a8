// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"
#include "core/formats/ReceiverData.h"

#include <string>
#include <string_view>

namespace tesk {

/// Reads a VYR-ORBIVANE measurement listing (1251 text): the receiver keyword
/// ("orbivane" or "vyr", any case) on line 1, four lines skipped, then one
/// measurement per line. Lines without a digit and lines whose method (field 6)
/// is not 3 or 4 are passed over. Throws FormatError (path, line) for a file
/// without the keyword, a method 3/4 line with fewer than twelve fields, or an
/// electrode number that is not a whole number 0 ... 255.
ReceiverData parseVyrListing(std::string_view text, const std::string& path);

/// LoadVyrOrbivaneData: the chosen set of a listing merged into protocol (by
/// electrode numbers), or as a new data set when protocol has no rows or
/// newDataSet is set ("VYRORBIVANE protocol with data"). Throws IoError or
/// FormatError; protocol is replaced only when the load succeeds.
MergeResult LoadVyrOrbivaneData(Document& protocol, const std::string& path, bool newDataSet,
                                const MeasurementSetAnswers& answers, const ErrorCriteria& criteria);

/// The registry entry "vyr-listing" (".txt"): a new data set on read, the
/// merge into a loaded protocol on merge; answers as measurementSetAnswers.
Format vyrListingFormat();

} // namespace tesk

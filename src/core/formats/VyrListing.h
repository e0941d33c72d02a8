// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"
#include "core/formats/ReceiverData.h"
#include "core/instruments/ReceiverLink.h"

#include <string>
#include <string_view>

namespace tesk {

/// Reads a VYR-ORBIVANE measurement listing (1251 text): the receiver keyword
/// ("orbivane" or "vyr", any case) on line 1, four lines skipped, then one
/// measurement per line. Lines without a digit and lines whose method (field 6)
/// is not 3 or 4 are passed over. Throws FormatError (path, line) for a file
/// without the keyword, a method 3/4 line with fewer than twelve fields, or an
/// electrode number that is not a whole number 0 ... 255 (A and B -256 ... 255,
/// as the receiver's records carry them signed).
ReceiverData parseVyrListing(std::string_view text, const std::string& path);

/// LoadVyrOrbivaneData: the chosen set of a listing merged into protocol (by
/// electrode numbers), or as a new data set when protocol has no rows or
/// newDataSet is set ("VYRORBIVANE protocol with data"). Throws IoError or
/// FormatError; protocol is replaced only when the load succeeds.
MergeResult LoadVyrOrbivaneData(Document& protocol, const std::string& path, bool newDataSet,
                                const MeasurementSetAnswers& answers, const ErrorCriteria& criteria);

/// Header line of a single-channel listing; a four-channel one adds kVyrListingFourChannelTail.
inline constexpr std::string_view kVyrListingHeader =
    "File  Line   Station   U[mV]     I      Metka     Frequency[Hz]  A  B  M  N";
inline constexpr std::string_view kVyrListingFourChannelTail = "   U1 U2 U3 U4";

/// The listing a download writes (1251, CR LF): the identification (control
/// characters as blanks, so it stays one line), an empty line, dateTime, the
/// header, a line of one blank, then one line per record: File Line Station U
/// I "Method" method frequency A B M N, and for a four-channel receiver U1 ... U4
/// with U the chosen harmonic (no record lines for a harmonic outside 1 ... 4).
/// U as CompactNumber (extra 1, adaptive) unless that would round the received
/// value (then its shortest exact text), I to one decimal, the frequency to
/// two; a value the receiver gave none for is "*".
std::string vyrListingText(const ReceiverDownload& download, std::string_view dateTime);

/// The registry entry "vyr-listing" (".txt"): a new data set on read, the
/// merge into a loaded protocol on merge; answers as measurementSetAnswers.
Format vyrListingFormat();

} // namespace tesk

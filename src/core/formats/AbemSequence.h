// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ExportRows.h"
#include "core/formats/FormatRegistry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

class ArrayGenerator;

/// The question the ABEM export asks before writing: prompt, caption and default answer.
inline constexpr std::string_view kAbemChannelPrompt = "Enter channel number";
inline constexpr std::string_view kAbemChannelCaption = "1..20";
inline constexpr std::string_view kAbemChannelDefault = "8";

/// Receiver channels of an answer to the channel question: a whole number
/// (blanks around it allowed) clamped to 1 ... 20; nullopt when the text is not
/// a whole number, which stops the export.
std::optional<int> abemChannelCount(std::string_view answer);

/// The ABEM Terrameter protocol (XML, 1251, CR LF) of export rows: name and code
/// lines of the generator's array type (clamped to 0 ... 5), then the rows, every
/// one whatever its selection flag, grouped into measures of one current pair
/// and one receiver side, at most `channels` (clamped to 1 ... 20) receivers each,
/// in the order of each measure's first row. Electrodes are numbered from 1 by
/// cable-set position, an absent one as 0; centre and spacing as 23-character
/// scientific numbers. Rows with electrodes outside the cable are left out and
/// counted in warnings (may be null).
std::string abemSequence(const std::vector<ExportRow>& rows, size_t cableSize, int channels, int arrayType,
                         std::vector<std::string>* warnings);

/// The generator's set as an ABEM protocol: positions of the ideal cable as
/// cable positions, every quadruple of the first cable position, focus X and Z
/// as the scheme places them, in electrode spacings.
std::string generatorAbemSequence(const ArrayGenerator& generator, int channels, std::vector<std::string>* warnings);

/// Writes the protocol to path with its extension replaced by ".xml", and the
/// "_2_n" file of the second cable position when the cable is shifted. Throws IoError.
SequenceFiles WriteAbemSequence(const Document& doc, const std::string& path, const WriteOptions& options = {});

/// The registry entry "abem-sequence" (".xml"), write only.
Format abemSequenceFormat();

} // namespace tesk

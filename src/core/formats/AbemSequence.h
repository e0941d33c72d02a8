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

/// Largest electrode number a protocol names: the reader refuses a larger one,
/// and the writer writes takeout numbers only up to it.
inline constexpr int kAbemLargestElectrode = 10000;

/// Numbers the ABEM protocol gives the cable electrodes, by cable-set index:
/// each electrode's `ind` (its takeout on the switching unit) when every
/// electrode the rows use (rows outside the cable not counted) has a whole `ind`
/// from 1 to kAbemLargestElectrode and no two of them share one; otherwise the
/// cable-set position + 1 for every electrode. With takeouts an electrode no
/// row uses gets 0.
std::vector<int> abemElectrodeNumbers(const Document& doc, const std::vector<ExportRow>& rows);

/// The ABEM Terrameter protocol (XML, 1251, CR LF) of export rows: name and code
/// lines of the generator's array type (clamped to 0 ... 5), then the rows, every
/// one whatever its selection flag, grouped into measures of one current pair
/// and one receiver side, at most `channels` (clamped to 1 ... 20) receivers each,
/// in the order of each measure's first row. Electrode e is written as
/// numbers[e], an absent one as 0, each pair larger number first; centre and
/// spacing as 23-character scientific numbers. Rows with electrodes outside the
/// cable (numbers.size() electrodes) are left out and counted in warnings (may be null).
std::string abemSequence(const std::vector<ExportRow>& rows, const std::vector<int>& numbers, int channels,
                         int arrayType, std::vector<std::string>* warnings);
/// The same with the electrodes numbered from 1 by cable-set position, on a cable of cableSize electrodes.
std::string abemSequence(const std::vector<ExportRow>& rows, size_t cableSize, int channels, int arrayType,
                         std::vector<std::string>* warnings);

/// The generator's set as an ABEM protocol: positions of the ideal cable as
/// cable positions, every quadruple of the first cable position, focus X and Z
/// as the scheme places them, in electrode spacings.
std::string generatorAbemSequence(const ArrayGenerator& generator, int channels, std::vector<std::string>* warnings);

/// Writes the protocol to path with its extension replaced by ".xml", and the
/// "_2_n" file of the second cable position when the cable is shifted, each
/// with the electrode numbers abemElectrodeNumbers gives its rows. Throws IoError.
SequenceFiles WriteAbemSequence(const Document& doc, const std::string& path, const WriteOptions& options = {});

/// The answer key of the electrode spacing (m) the protocol reader asks.
inline constexpr const char* kAbemSpacingKey = "spacing";
/// Most elements a protocol file may hold; a larger file is refused before it
/// is parsed (the program's own protocol spends four on a receiver).
inline constexpr size_t kAbemMostElements = 2'000'000;

/// Whether the first bytes are an ABEM protocol: a <Protocol> element and a
/// <Sequence> or <Measure> element.
bool looksLikeAbemSequence(std::string_view head);

/// The electrode spacing question; its default is the spacing in force, or
/// 1 m when that is not a positive number (or so large that electrode
/// kAbemLargestElectrode would lie at no finite place).
std::vector<ReadQuestion> prepareAbemSequence(std::string_view bytes, const ReadContext& context);

/// An ABEM Terrameter protocol (XML) read as a new planned protocol: every Rx of
/// every <Measure> of the <Sequence> is one row, A and B from the measure's Tx
/// pair, M and N from the Rx pair (its own text, with or without a <Focus>),
/// electrode number 0 absent. Every electrode number used becomes a cable
/// electrode with that number as `ind`, at (number - 1) x spacing (answer
/// kAbemSpacingKey, default as prepareAbemSequence gives). Rows are planned
/// (selected, no measured values) and placed, classified and sorted as the
/// KELx64 sequence's. Throws FormatError (path, line where known, reason) for
/// text that is not XML, a file of more than kAbemMostElements elements, no
/// <Protocol> or <Sequence>, a measure without exactly one Tx, a Tx or Rx that
/// is not two whole numbers from 0 naming at least one electrode and no
/// electrode twice, a number above kAbemLargestElectrode, or a spacing answer
/// the question would not propose. A measure without Rx gives no row and a warning.
ReadResult readAbemSequence(std::string_view bytes, const ReadContext& context);

/// The registry entry "abem-sequence" (".xml"): reader and writer.
Format abemSequenceFormat();

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"

#include <optional>
#include <string>
#include <string_view>

namespace tesk {

/// A Res2dInv data file translated into column text, with the IP windows it
/// defines (empty when it defines none).
struct Res2dInvTranslation {
    int arrayType = 0;
    std::string columnText;
    std::vector<IpWindow> ipWindows;
    int dataLines = 0; ///< data lines read (lines with too few numbers included)
};

/// Translates Res2dInv data text (1251) into column text; nullopt for an
/// unsupported array type. Never throws on bad content.
std::optional<Res2dInvTranslation> translateRes2dInv(std::string_view text);

/// Loads a Res2dInv data file as a new document, or nullopt for an unsupported
/// array type. Throws IoError when the file cannot be read.
std::optional<Document> ReadRes2dInvFile(const std::string& path, const ColumnTextContext& context);
/// The same from text already read.
std::optional<Document> parseRes2dInv(std::string_view text, const ColumnTextContext& context);

} // namespace tesk

namespace tesk {

/// A Res2dInv general-array data file (1251, CR LF) of the rows with observed
/// U/I: electrodes as x and elevation, resistance values, chargeability in mV/V
/// when any row has one.
std::string res2dInvExport(const Document& doc);

/// Writes res2dInvExport to path with its extension replaced by ".dat".
/// Returns the path written. Throws IoError.
std::string exportRes2dInv(const Document& doc, const std::string& path);

/// The registry entry of Res2dInv data (".dat"): content test, reader and writer.
struct Format;
Format res2dInvFormat();

} // namespace tesk

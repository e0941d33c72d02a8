// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"
#include "core/model/Document.h"
#include "core/model/Messages.h"

#include <optional>
#include <string>
#include <vector>

namespace tesk {

/// `exportIp2`: the ".ip2" text of the document (2-D IP inversion): window times,
/// a header, one line per row (electrode x, U/I, weight, chargeability, window
/// values × U/I / 100), then the topography block when the relief is not flat.
/// Lines end in CR LF; reals in the project file's 23-character form.
std::string exportIp2(const Document& doc);
/// The ".ip2" writer of the registry ("ip2").
Format ip2Format();

// SoundingPage, SoundingPoint and SoundingOptions (the window's controls) live
// with the other writers' options in core/formats/WriteOptions.h.

/// What `openSoundingExport` prepares for the window.
struct SoundingExportWindow {
    bool transformEnabled = false; ///< rows of both "AMN" and "MNA" exist: the box is enabled and checked
    SoundingPage firstPage = SoundingPage::Symmetric;
};
/// `openSoundingExport`: whether "Transform to symmetric" is enabled (and
/// checked) and the page shown first: pole-dipole when "AMN" or "MNA" rows exist,
/// else dipole-dipole ("ABMN", "MNAB"), else pole-pole ("AM", "MA"), else
/// symmetric. Families are read from column 21 as the rows carry them.
SoundingExportWindow openSoundingExport(const Document& doc);

/// `fillAbLengths`: the distinct AB lengths of the rows with four electrodes
/// (relative tolerance 0.01), ascending.
std::vector<double> abLengths(const Document& doc);
/// The items of the AB-length box: each length as CompactNumber (extra 0, adaptive), then "ALL".
std::vector<std::string> fillAbLengths(const Document& doc);

/// One sounding point's curve (`sound`).
struct sound {
    std::vector<double> abLengths, spacings, mnLengths, values, alignedValues, etas, alignedEtas, counts;
    double position = 0.0;
    double altitude = 0.0;
};
/// A common point: spacing, MN length, AB length.
struct CommonPoint {
    double spacing = 0.0, mnLength = 0.0, abLength = 0.0;
};
/// Stages 1 and 2 of `exportSoundings`: the soundings sorted by position with
/// their values aligned on the common points.
struct SoundingSet {
    std::vector<sound> sndgs;
    std::vector<CommonPoint> commonPoints;
};
/// Rows the page takes, grouped by exact sounding point and merged per point
/// (the first reading stands on the symmetric and pole-pole pages; means on the
/// others, where a reading without a value leaves the other one, except the
/// transform's chargeability, kept only when both readings have one). Reads the
/// document only.
SoundingSet collectSoundings(const Document& doc, const SoundingOptions& options);
/// True when the sounding has at least minPoints aligned values: it is written.
bool soundingWritten(const sound& s, int minPoints);
/// Stage 3: the ".tlf" text (CR LF), or empty when there is no sounding.
std::string soundingFileText(const Document& doc, const SoundingSet& set, const SoundingOptions& options);
/// collectSoundings then soundingFileText.
std::string exportSoundings(const Document& doc, const SoundingOptions& options);
/// The path a sounding file is written to: the chosen name with ".tlf" added
/// unless it already ends so (any case).
std::string soundingFilePath(const std::string& chosen);
/// The controls as the export window first shows them: the page
/// openSoundingExport shows first, "Transform to symmetric" as it enables it,
/// every other option at its default.
SoundingOptions soundingWindowDefaults(const Document& doc);
/// The ".tlf" writer of the registry ("tlf"): with the SoundingOptions given, or
/// soundingWindowDefaults without. The path is soundingFilePath; data without a
/// sounding of the page throw FormatError before anything is written.
Format soundingFormat();

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"
#include "core/numeric/NumberText.h"

#include <array>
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

/// What the lines before the data of a Res2dInv file say.
struct Res2dInvHeader {
    enum class Ip { None, FrequencyEffect, MetalFactor, Chargeability, Phase };
    int arrayType = -1;
    bool resistance = false; ///< values are resistances (general array only)
    int count = 0;           ///< data lines announced
    bool midPoint = false;   ///< x-locations are mid-points, not first electrodes
    int ipFlag = 0;          ///< 0 without IP values, 11 with time windows
    Ip ip = Ip::None;
    std::string unit;        ///< IP unit line, lower case
    double t0 = 0, t1 = 0;   ///< first two numbers of the timing line
    int windows = 0;         ///< IP windows on each data line (0 unless two or more)
    int statedWindows = 0;   ///< IP windows the timing line names, before the cut to what a row holds
    bool errors = false;     ///< data lines carry an error estimate after the value (and after the IP value)
    bool relativeErrors = false; ///< error type 1: errors are fractions of the value, else in its unit
    /// Remote electrodes C2 and P2 (x, y, z) of a pole array whose apparent
    /// resistivities use the exact geometric factor with them; empty otherwise.
    std::optional<std::array<double, 3>> remoteC2, remoteP2;
    std::vector<IpWindow> ipWindows;
};

/// A Res2dInv data file read into the values of its column-text translation.
struct Res2dInvData {
    Res2dInvHeader header;
    std::string columnHeader; ///< the translation's header line
    RawColumnText columns;
    int dataLines = 0;        ///< data lines read (lines with too few numbers included)
    std::vector<std::pair<double, double>> electrodeXZ; ///< distinct general-array electrodes (x, z) as read
    double firstZ = NoValue;  ///< z of the first general-array electrode
    bool zVaries = false;     ///< some general-array electrode lies at another z
    explicit Res2dInvData(const Res2dInvHeader& h, const std::string& names);
};

/// Header of Res2dInv text; the array type is -1 when unreadable. Leaves lines at the first data line.
Res2dInvHeader readRes2dInvHeader(TextLines& lines);
/// An IP value in percent (or NoValue), from the header's kind and unit and the line's measured value.
double res2dInvIpPercent(const Res2dInvHeader& header, double value, double measured);
/// Data lines into raw rows: electrode x rounded to 0.01 m, the value as read,
/// IP values in percent (converted ones to 15 significant digits).
void readRes2dInvDataLines(TextLines& lines, Res2dInvData& data);
/// The topography block after the data lines; without one, the general-array
/// electrode positions when their z varies.
void readRes2dInvTopography(TextLines& lines, Res2dInvData& data);
/// Res2dInv data text (1251) read into values; nullopt for an unsupported array type.
std::optional<Res2dInvData> readRes2dInv(std::string_view text);
/// The column text of values read from a Res2dInv file.
std::string res2dInvColumnText(const Res2dInvData& data);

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

/// Res2dInv's sub-array code of the arrays present among the rows with observed
/// U/I: 1 Wenner, 2 pole-pole, 3 dipole-dipole, 6 pole-dipole, 7
/// Wenner-Schlumberger, 15 gradient; 0 when they are mixed or of another kind.
int res2dInvSubArray(const Document& doc);

/// A Res2dInv general-array data file (1251, CR LF) of the rows with observed
/// U/I: electrodes as horizontal position and elevation on a 2-D line, resistance
/// values, the relative error of each value (the stated one, else 1 - weight)
/// when any row states one, chargeability in mV/V when any row has one: every
/// IP window (flag 11) when rows hold windows, else the chargeability and its
/// error. Throws FormatError (no path) for a 3-D layout, which a 2-D file cannot hold.
std::string res2dInvExport(const Document& doc);

/// Writes res2dInvExport to path with its extension replaced by ".dat".
/// Returns the path written. Throws IoError.
std::string exportRes2dInv(const Document& doc, const std::string& path);

/// The registry entry of Res2dInv data (".dat"): content test, reader and writer.
struct Format;
Format res2dInvFormat();

} // namespace tesk

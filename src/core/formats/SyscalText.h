// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Field positions of a Syscal/Prosys text or CSV export header (-1 when absent).
struct SyscalColumns {
    /// How fields are separated: '\t', ',' or ';' exactly, or ' ' for runs of
    /// blanks and tabs (neighbouring non-number data fields then join into one).
    char separator = ' ';
    std::array<int, 4> position{-1, -1, -1, -1}; ///< A, B, M, N along the line, m ("Spa.1" … or "xA (m)" …)
    int sp = -1;            ///< self potential, mV
    int chargeability = -1; ///< "M", mV/V
    int current = -1;       ///< "In" or "IAB", mA
    int voltage = -1;       ///< "Vp" or "VMN", mV
    int deviation = -1;     ///< "Dev." or "Dev. Rho (%)", %
    int rho = -1;           ///< apparent resistivity, ohm m
    int delay = -1;         ///< "Mdly", ms
    std::array<int, 4> number{-1, -1, -1, -1}; ///< takeouts of A, B, M, N ("N° electrode A" … or "El.A" …)
    static constexpr int kWindows = 20;
    std::array<int, kWindows> window;     ///< "M1" … "M20", mV/V
    std::array<int, kWindows> windowTime; ///< "TM1" … "TM20", ms
    int last = -1;          ///< the largest mapped field position
    int lastValue = -1;     ///< the largest position of a field read on every row (not the window times)
    SyscalColumns() { window.fill(-1), windowTime.fill(-1); }
    /// Whether the header names every electrode column.
    bool hasElectrodes() const { return position[0] >= 0 && position[1] >= 0 && position[2] >= 0 && position[3] >= 0; }
};

/// Maps a header line (1251). Names are compared in lower case with a trailing
/// unit in parentheses dropped ("Rho (Ohm.m)" is "rho"); exact names except
/// "dev" (contained; the deviation of M is not the weight's).
SyscalColumns mapSyscalHeader(std::string_view header);

/// A Syscal export read into the values of its column-text translation.
struct SyscalData {
    SyscalColumns columns;
    RawColumnText raw;                 ///< c1 c2 p1 p2 res eta_a current weight sp ipi1 …
    std::vector<IpWindow> ipWindows;   ///< from Mdly and TM1 … of the first row; empty without TM columns
    std::vector<std::string> warnings; ///< lines passed over
    explicit SyscalData(const SyscalColumns& c);
};

/// Reads Syscal/Prosys text (1251): the first non-blank line is the header.
/// Positions of magnitude 99999 or more are absent (remote electrodes);
/// res = Vp / In (ohm), chargeability and windows in percent (mV/V / 10),
/// weight max(0, 1 - dev/100) and dev as the relative error, SP × sign(M - N),
/// Vp as the voltage and the electrode numbers as takeouts where the header names them. A line whose fields stop short
/// of the mapped columns or that holds no electrode position is passed over with
/// a warning. nullopt when the header lacks an electrode column (not this format).
std::optional<SyscalData> readSyscalText(std::string_view text);

/// A new document from Syscal text, with switching type "Universal" and survey
/// type "Land 2D"; nullopt when the text is not a Syscal export. Never throws on
/// bad content; lines passed over go to warnings when given.
/// textRead, when given, is called once the text is read no more (before the rows are built).
std::optional<Document> ReadSyscalTextExport(std::string_view text, const ColumnTextContext& context,
                                             std::vector<std::string>* warnings = nullptr,
                                             const std::function<void()>& textRead = {});

/// Content test: the first non-blank line is a Syscal/Prosys header (all four
/// electrode columns and a voltage or resistivity column).
bool looksLikeSyscalText(std::string_view head);

/// The registry entry "syscal" (".txt", ".csv"; read only).
struct Format;
Format syscalTextFormat();

} // namespace tesk

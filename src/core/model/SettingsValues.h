// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tesk {

/// Number of receiver serial ports offered ("COM1" ... "COM15").
inline constexpr int ReceiverPortCount = 15;

/// The settings of the main window that live nowhere else. The current index
/// ("common2"), frequency index ("common3"), displayed parameter ("common9") and
/// the cable-set fields ("common35" ... "common37") live in the document and the
/// display state; "lang" is the workbench's language.
struct Settings {
    int receiverPort = 0;               ///< "common4": `ComboBox20`, 0 = "COM1"
    std::string resistivity = "500";    ///< "common5": `Edit2`, ohm-metres
    std::string minVoltage = "1";       ///< "common6": `Edit3`, mV
    std::string maxVoltage = "2000";    ///< "common7": `Edit10`, mV
    std::string rhoMin = "0.1";         ///< "common10": `Edit4`, lower apparent-resistivity bound
    std::string rhoMax = "100000";      ///< "common11": `Edit5`, upper apparent-resistivity bound
    std::string voltageMin = "0.1";     ///< "common12": `Edit6`, lower voltage bound, mV
    std::string weightMin = "0.5";      ///< "common13": `Edit7`, lowest weight
    std::string voltageMax = "3000";    ///< "common14": `Edit8`, upper voltage bound, mV
    int arrayType = 1;                  ///< "common141": array generator type (0 ... 5)
    int arraySubtype = 0;               ///< "common142": array generator subtype (0 ... 2)
    std::string updateAddress;          ///< "updateAddress": address of the download package; empty = none
    std::string editor;                 ///< "editor": text editor for "Edit"; empty = the desktop's
    std::string inversionProgram;       ///< "inversionProgram": started by "Open in Tesk software"; empty = the desktop's
    std::string protocolName = "in";    ///< `Edit9`: receiver protocol file name; not stored
    std::string receiverDevice;         ///< "receiverDevice": a port entry beyond "COM15" or a typed device; empty = "common4"
    std::string receiverTimeout = "5";  ///< "receiverTimeout": longest wait for one byte of the receiver, s
    std::string receiverAnswer = "5652"; ///< "receiverAnswer": the receiver's two-byte connection answer, hexadecimal
    std::string loaderProgram;          ///< "loader": the KELx64 loader; empty = "loader" beside the executable
    std::string readLimitMb = "2048";   ///< "readLimitMB": the largest file a reader takes, MB (1 ... 65536)

    bool operator==(const Settings&) const = default;
};

/// The "COM port" entry of the settings: the typed or listed device, else "COMn".
inline std::string receiverPortEntry(const Settings& s)
{
    return s.receiverDevice.empty() ? "COM" + std::to_string(s.receiverPort + 1) : s.receiverDevice;
}

/// Number in a settings text (NoValue when it is not a number): the error
/// criteria and synthetic-voltage fields are read as numbers at each use.
inline double settingNumber(std::string_view text) { return ParseNumber(text); }

/// The largest file a reader takes, in bytes, from "readLimitMB" (2 GiB for a text that is no number in range).
inline std::uint64_t readLimitBytes(const Settings& s)
{
    const double mb = ParseNumber(s.readLimitMb);
    const double clamped = (isNoValue(mb) || !(mb >= 1 && mb <= 65536)) ? 2048.0 : mb;
    return static_cast<std::uint64_t>(clamped * 1024.0 * 1024.0);
}

} // namespace tesk

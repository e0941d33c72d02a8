// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The receiver commands of the "Protocol" menu: the protocol sent to the
// receiver, its measurements fetched into a listing, the KELx64 loader files.
#pragma once

#include "core/instruments/ReceiverLink.h"
#include "core/model/Document.h"
#include "core/model/SettingsValues.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

/// The port entries of the "COM port" list: "COM1" ... "COM15", then every
/// serial device of the system by its own name.
std::vector<std::string> receiverPortItems(const std::vector<std::string>& devices);
/// n of an entry "COM1" ... "COM15", 0 for any other text.
int receiverComNumber(const std::string& entry);
/// The device of a port entry: "COMn" is the n-th device of the system, a later
/// entry the device itself, and a text that is no entry (a typed device path)
/// is taken as it stands. nullopt when "COMn" has no n-th device.
std::optional<std::string> receiverPortDevice(const std::string& entry, const std::vector<std::string>& devices);

/// The link settings of the program's settings; a time-out or answer that is
/// not valid gives the default.
ReceiverLinkSettings receiverLinkSettings(const Settings& settings);

/// The measurements an upload sends: the VYR-ORBIVANE sequence of the protocol
/// (its first cable position), each line holding at least four whole numbers
/// giving A, B, M and N. Rows the sequence leaves out are told in warnings (may be null).
std::vector<SequenceRecord> receiverSequenceRecords(const Document& doc, std::vector<std::string>* warnings);

/// "Upload protocol to receiver" for switching types 0 and 1. An empty protocol
/// sends nothing (returns nullopt). Throws ReceiverLinkError.
std::optional<ReceiverExchangeNotes> uploadProtocolToReceiver(const Document& doc, ReceiverPort& port,
                                                              const std::string& device,
                                                              const std::string& protocolName,
                                                              const ReceiverLinkSettings& settings, Progress& progress);

/// The date and time line of a listing, and the name of a download's file:
/// "13.12.2026 17:05" and "13_12_2026_17_05.txt".
std::string listingDateTime(const std::tm& when);
std::string receiverDownloadFileName(const std::tm& when);

/// What a download wrote.
struct DownloadResult {
    ReceiverDownload download;
    std::string path;    ///< the listing written
    std::string message; ///< "Успешно выгружено N измерений"
};

/// DownloadMeasurements: the stored measurements written as a listing to
/// outputPath (atomically). When the exchange fails after some records came,
/// those are written all the same and the ReceiverLinkError (ReceiverCancelled
/// when stopped) says so; nothing is written when it fails before. Throws ReceiverLinkError or IoError.
DownloadResult DownloadMeasurements(ReceiverPort& port, const std::string& device, const std::string& outputPath,
                                    const ReceiverLinkSettings& settings, const HarmonicQuestion& askHarmonic,
                                    const std::tm& when, Progress& progress);

/// The files the KELx64 loader reads.
struct Kelx64LoaderFiles {
    std::vector<std::string> sequencePaths; ///< "out.swi" and its "_2_n" file when the cable is shifted
    std::string paramPath;                  ///< "param.dat"
    std::vector<std::string> warnings;      ///< rows the sequence left out
};
/// Writes "out.swi" (the KELx64 sequence) and "param.dat" (the lines "COM"
/// + port number, "1", "out.swi"; a device entry beyond "COM15" is written as
/// its device name) into folder. Throws IoError.
Kelx64LoaderFiles writeKelx64LoaderFiles(const Document& doc, const std::string& folder, const std::string& portEntry);

/// "File not found - Loader.exe": the loader program cannot be started.
inline constexpr std::string_view kLoaderNotFoundMessage = "File not found - Loader.exe";

} // namespace tesk

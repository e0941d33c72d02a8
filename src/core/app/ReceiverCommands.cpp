// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/ReceiverCommands.h"

#include "core/formats/ExportRows.h"
#include "core/formats/Kelx64Sequence.h"
#include "core/formats/VyrListing.h"
#include "core/formats/VyrSequence.h"
#include "core/model/MeasurementRow.h"
#include "core/model/SettingsValues.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace tesk {

namespace {

// Gives "COM" followed by the decimal number, so 3 yields "COM3". receiverComNumber matches this
// same spelling, and writeKelx64LoaderFiles writes it into param.dat.
std::string comName(int n) { return "COM" + std::to_string(n); }

} // namespace

// Compares the entry exactly against each name from "COM1" to the last port name. "com3", " COM3",
// "COM03" and any number above ReceiverPortCount all give 0.
int receiverComNumber(const std::string& entry)
{
    for (int n = 1; n <= ReceiverPortCount; ++n)
        if (entry == comName(n))
            return n;
    return 0;
}

// Starts from the defaults of ReceiverLinkSettings and overrides a field only when its stored text
// passes the check. A time-out of "0.25" seconds becomes byteTimeoutMs 250 (rounded to the nearest
// millisecond), while "0.01" or "5000" leave the default.
ReceiverLinkSettings receiverLinkSettings(const Settings& settings)
{
    ReceiverLinkSettings link;
    const double seconds = settingNumber(settings.receiverTimeout);
    if (!isNoValue(seconds) && seconds >= 0.05 && seconds <= 3600)
        link.byteTimeoutMs = static_cast<int>(std::lround(seconds * 1000));
    const std::string& answer = settings.receiverAnswer;
    // The answer must be exactly four hexadecimal digits in either case, such as "1A2f". It is
    // taken as stored, with its case unchanged.
    if (answer.size() == 4 && answer.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        link.connectionAnswer = answer;
    return link;
}

// The fixed COM names come first, so list index n-1 is always "COMn" however many devices there
// are; the system devices follow in the order given.
std::vector<std::string> receiverPortItems(const std::vector<std::string>& devices)
{
    std::vector<std::string> items;
    for (int n = 1; n <= ReceiverPortCount; ++n)
        items.push_back(comName(n));
    items.insert(items.end(), devices.begin(), devices.end());
    return items;
}

std::optional<std::string> receiverPortDevice(const std::string& entry, const std::vector<std::string>& devices)
{
    // A "COMn" entry picks devices[n-1]: "COM2" with devices {a, b, c} gives b, but with only one
    // device it gives nullopt.
    if (const int n = receiverComNumber(entry); n > 0) {
        if (static_cast<size_t>(n) > devices.size())
            return std::nullopt;
        return devices[static_cast<size_t>(n - 1)];
    }
    // An empty entry names no device. Any other text, including a device name from the list, is
    // returned unchanged.
    if (entry.empty())
        return std::nullopt;
    return entry;
}

std::vector<SequenceRecord> receiverSequenceRecords(const Document& doc, std::vector<std::string>* warnings)
{
    // Renders the export rows as VYR-ORBIVANE sequence text and then parses that text back, so the
    // records hold exactly the numbers that format writes.
    const std::string text = vyrOrbivaneSequence(doc, BuildExportRows(doc, col::A, true), warnings);
    std::vector<SequenceRecord> records;
    for (const std::string_view line : splitLines(text)) {
        // Numbers only, rounded; a line with fewer than four is no measurement.
        const std::vector<long long> n = SplitIntegers(line);
        // Lines with fewer than four integers are skipped; integers after the fourth are ignored.
        if (n.size() < 4)
            continue;
        // Clamps to -100000 ... 100000 before the cast to int, so 250000 becomes 100000 instead of
        // overflowing.
        const auto narrow = [](long long v) {
            return static_cast<int>(std::clamp<long long>(v, -100000, 100000));
        };
        records.push_back({narrow(n[0]), narrow(n[1]), narrow(n[2]), narrow(n[3])});
    }
    return records;
}

std::optional<ReceiverExchangeNotes> uploadProtocolToReceiver(const Document& doc, ReceiverPort& port,
                                                              const std::string& device,
                                                              const std::string& protocolName,
                                                              const ReceiverLinkSettings& settings, Progress& progress)
{
    // Checked first, so an empty protocol neither builds records nor touches the port.
    if (doc.measurements.empty())
        return std::nullopt;
    std::vector<std::string> left;
    const std::vector<SequenceRecord> records = receiverSequenceRecords(doc, &left);
    ReceiverExchangeNotes notes = UploadProtocol(port, device, protocolName, records, settings, progress);
    // The sequence warnings go ahead of the exchange's own, in the order the two steps ran.
    notes.warnings.insert(notes.warnings.begin(), left.begin(), left.end());
    return notes;
}

std::string listingDateTime(const std::tm& when)
{
    char buf[64];
    // tm_mon counts from 0 and tm_year from 1900, so month 11 of year 126 prints as "12" and
    // "2026".
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", when.tm_mday, when.tm_mon + 1, when.tm_year + 1900,
                  when.tm_hour, when.tm_min);
    return buf;
}

std::string receiverDownloadFileName(const std::tm& when)
{
    std::string name = listingDateTime(when);
    // "13.12.2026 17:05" becomes "13_12_2026_17_05", with no dots, colons or blanks left in the
    // file name.
    for (char& c : name)
        if (c == '.' || c == ',' || c == ':' || c == ' ')
            c = '_';
    return name + ".txt";
}

DownloadResult DownloadMeasurements(ReceiverPort& port, const std::string& device, const std::string& outputPath,
                                    const ReceiverLinkSettings& settings, const HarmonicQuestion& askHarmonic,
                                    const std::tm& when, Progress& progress)
{
    DownloadResult result;
    result.path = outputPath;
    try {
        // result.download lives outside the try, so whatever receiveMeasurements put into it is
        // still readable in the handler.
        receiveMeasurements(port, device, settings, askHarmonic, progress, result.download);
    } catch (const ReceiverLinkError& e) {
        // What came before the failure is kept: the receiver may not give it again.
        if (result.download.records.empty())
            throw;
        writeFileAtomically(outputPath, vyrListingText(result.download, listingDateTime(when)));
        // Counts received records against download.stored, giving for example "...; the 12 of 40
        // measurements received were written to <path>".
        const std::string text = std::string(e.what()) + "; the " + std::to_string(result.download.records.size()) +
                                 " of " + std::to_string(result.download.stored) +
                                 " measurements received were written to " + outputPath;
        // Keeps the cancel type so a caller can still tell a stop from a link fault; both carry
        // the longer text.
        if (dynamic_cast<const ReceiverCancelled*>(&e))
            throw ReceiverCancelled(text);
        throw ReceiverLinkError(text);
    }
    // Reached only after a complete exchange; result.message is set only once the write has
    // returned.
    writeFileAtomically(outputPath, vyrListingText(result.download, listingDateTime(when)));
    result.message = downloadedMessage(static_cast<int>(result.download.records.size()));
    return result;
}

Kelx64LoaderFiles writeKelx64LoaderFiles(const Document& doc, const std::string& folder, const std::string& portEntry)
{
    namespace fs = std::filesystem;
    Kelx64LoaderFiles files;
    const Format format = kelx64SequenceFormat();
    // The sequence is saved as "out.swi" in folder; every file saveSequence reports in paths is
    // passed on.
    const SequenceFiles written = saveSequence(format, doc, (fs::path(folder) / "out.swi").string());
    files.sequencePaths = written.paths;
    files.warnings = written.warnings;
    // A COM list entry is written in its "COMn" form; any other entry, such as a device path, goes
    // into param.dat as it stands.
    const int n = receiverComNumber(portEntry);
    const std::string port = n > 0 ? comName(n) : portEntry;
    files.paramPath = (fs::path(folder) / "param.dat").string();
    // Three CRLF-ended lines: the port, "1" and the sequence file name.
    writeFileAtomically(files.paramPath, port + "\r\n1\r\nout.swi\r\n");
    return files;
}

} // namespace tesk

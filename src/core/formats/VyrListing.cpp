// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/VyrListing.h"

#include "core/numeric/InputText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <filesystem>

namespace tesk {

namespace {

// The test is a case-insensitive substring match on the first line.
bool namesReceiver(std::string_view firstLine)
{
    const std::string lower = lower1251(firstLine);
    return lower.find("orbivane") != std::string::npos || lower.find("vyr") != std::string::npos;
}

// Lines without any digit, such as blank lines, are skipped before any splitting.
bool holdsDigit(std::string_view line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A and B are signed in the receiver's record (down to -256), M and N are not.
int electrodeNumber(std::string_view field, int lowest, const std::string& path, int line)
{
    double v = 0;
    // Only whole numbers from lowest up to AbsentElectrode are accepted; anything else fails the
    // whole read with the line's number.
    if (!TryParseNumber(field, v) || v != std::floor(v) || v < lowest || v > AbsentElectrode)
        throw FormatError(path, line,
                          "electrode number " + quoteInput(field) + " is not a whole number from " + std::to_string(lowest) +
                              " to 255");
    return static_cast<int>(v);
}

// Works only when the first two harmonics are numbers; otherwise quality and polarization keep
// their defaults. Example: u1 6, u2 1 gives denominator max(3, 6) = 6 and quality 1 - 3 / 6 = 0.5.
// Adding u3 1 gives polarization (5 - 6) / 5 * 100 = -20.
void computeFourChannel(ReceiverRecord& r)
{
    const double u1 = r.harmonics[0], u2 = r.harmonics[1], u3 = r.harmonics[2];
    if (hasValue(u1) && hasValue(u2)) {
        const double denominator = std::max(std::fabs(3 * u2), u1);
        if (denominator != 0)
            r.quality = 1 - std::fabs(u1 - 3 * u2) / denominator;
        if (hasValue(u3) && u3 != 0)
            r.polarization = (5 * u3 - u1) / (5 * u3) * 100;
    }
}

// The program's tables as a document, for the window's lists when no protocol is open.
Document settingsOnly(const ColumnTextContext& live)
{
    // Only the switching type, currents table, default current index and spacing are copied; the
    // document has no measurements.
    Document doc;
    doc.switchingType = live.switchingType;
    doc.currentsTable = live.currentsTable;
    doc.defaultCurrentIndex = live.defaultCurrentIndex;
    doc.spacing = live.spacing;
    return doc;
}

// Only the file name, without folders, is passed to measurementSetWindow.
std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

ReceiverData parseBytes(std::string_view bytes, const std::string& path)
{
    std::string storage;
    return parseVyrListing(fileTextView(bytes, storage), path);
}

// Only method 3 or 4 lines become records, so a listing without them has no sets and fails here.
void requireSets(const ReceiverData& data, const std::string& path)
{
    if (data.sets.empty())
        throw FormatError(path, "the listing holds no measurement of method 3 or 4");
}

// The steps run in order: the set window is built from the protocol, the stored answers are
// resolved against it, the count question is checked, and then the data is merged. Both warnings
// are skipped when the merge stopped. The left-out count is records minus filled rows.
MergeResult mergeInto(Document& protocol, const ReceiverData& data, const ReadContext& context)
{
    requireSets(data, context.path);
    const MeasurementSetWindow window = measurementSetWindow(protocol, data, fileName(context.path), Language::English);
    const MeasurementSetAnswers answers = measurementSetAnswers(context.answers, window, context.path);
    const bool mismatch = countQuestionNeeded(protocol, data, answers);
    const ReceiverMerge m = mergeReceiverData(protocol, data, answers, context.live.criteria);
    MergeResult out = m;
    if (mismatch && !m.stopped)
        out.warnings.push_back("the set holds " + std::to_string(m.records) + " measurements, the protocol " +
                               std::to_string(protocol.measurements.size()) + " rows");
    if (!m.stopped && m.rowsFilled < m.records)
        out.warnings.push_back(std::to_string(m.records - m.rowsFilled) +
                               " measurements match no protocol row and were left out");
    return out;
}

// Builds the set window from the program's tables alone, then returns a whole new document. The
// ReadResult's third field is set to true.
ReadResult readNewDataSet(const ReceiverData& data, const ReadContext& context)
{
    requireSets(data, context.path);
    const Document settings = settingsOnly(context.live);
    const MeasurementSetWindow window = measurementSetWindow(settings, data, fileName(context.path), Language::English);
    const MeasurementSetAnswers answers = measurementSetAnswers(context.answers, window, context.path);
    return ReadResult{newDataSetFromListing(data, answers, context.live, context.path), {}, true};
}

} // namespace

ReceiverData parseVyrListing(std::string_view text, const std::string& path)
{
    TextLines lines(text);
    if (!namesReceiver(lines.next()))
        throw FormatError(path, 1, "not a VYR-ORBIVANE listing: the first line names no receiver");
    for (int i = 0; i < 4; ++i)
        lines.next();
    ReceiverData data;
    data.kind = ReceiverFile::VyrListing;
    // Electrode numbers seen, by number + 256: they lie in -256 ... 255.
    std::array<bool, 512> seen{};
    std::vector<std::string_view> f;
    int lineNo = 5;
    while (!lines.atEnd()) {
        const std::string_view raw = lines.next();
        ++lineNo;
        if (!holdsDigit(raw))
            continue;
        // Uppercasing makes the "OUT" and "MA" searches case-insensitive. Only the first "OUT" is
        // handled: the characters three and six past it become underscores, so blanks there no
        // longer split the label.
        std::string up = upper1251(raw);
        // The receiver's output label must stay one field.
        if (const size_t out = up.find("OUT"); out != std::string::npos) {
            if (out + 3 < up.size())
                up[out + 3] = '_';
            if (out + 6 < up.size())
                up[out + 6] = '_';
        }
        // A unit "mA" glued to the current.
        if (const size_t ma = up.find("MA"); ma != std::string::npos)
            up[ma] = up[ma + 1] = ' ';
        f.clear();
        ForEachWord(up, [&f](std::string_view w) { f.push_back(w); });
        // Lines with fewer than seven fields, or with field 6 other than 3 or 4, are not
        // measurements and are skipped. A method 3 or 4 line with fewer than twelve fields stops
        // the whole read.
        if (f.size() < 7 || (f[6] != "3" && f[6] != "4"))
            continue;
        if (f.size() < 12)
            throw FormatError(path, lineNo,
                              "a measurement line needs twelve fields (A B M N in 9 to 12), found " +
                                  std::to_string(f.size()));
        ReceiverRecord r;
        // Fields 5 and 7 are not read.
        r.setKey = ParseNumber(f[0]);
        r.secondKey = ParseNumber(f[1]);
        r.station = ParseNumber(f[2]);
        r.voltage = ParseNumber(f[3]);
        const std::string_view current = f[4];
        // Drops the last two characters of field 4 before parsing, then divides by 1000. A field
        // of two characters or fewer gives no current.
        const double milliamperes = current.size() > 2 ? ParseNumber(current.substr(0, current.size() - 2)) : NoValue;
        r.current = hasValue(milliamperes) ? milliamperes / 1000 : NoValue;
        for (size_t k = 0; k < 4; ++k) {
            // Fields 8 to 11 are A, B, M, N. Only A and B may be negative. The optional fields 12
            // to 15 are the harmonics.
            const int e = electrodeNumber(f[8 + k], k < 2 ? -256 : 0, path, lineNo);
            r.electrodes[k] = e;
            // An absent electrode marks the data as pole data and is not counted among the file's
            // electrodes.
            if (e == AbsentElectrode)
                data.poleData = true;
            else
                seen[static_cast<size_t>(e + 256)] = true;
            if (12 + k < f.size())
                r.harmonics[k] = ParseNumber(f[12 + k]);
        }
        computeFourChannel(r);
        data.records.push_back(r);
    }
    // This counts distinct electrode numbers, not records.
    data.fileElectrodes = static_cast<int>(std::count(seen.begin(), seen.end(), true));
    data.sets = groupMeasurementSets(data.records, data.kind);
    return data;
}

// A new data set replaces the whole protocol, built with the old protocol's tables and the given
// criteria; records is then the size of the set answers.set picks. Otherwise the records are
// merged into the existing rows.
MergeResult LoadVyrOrbivaneData(Document& protocol, const std::string& path, bool newDataSet,
                                const MeasurementSetAnswers& answers, const ErrorCriteria& criteria)
{
    const ReceiverData data = parseBytes(readFileBytes(path), path);
    requireSets(data, path);
    MergeResult out;
    if (newDataSet || protocol.measurements.empty()) {
        ColumnTextContext live = ColumnTextContext::of(protocol);
        live.criteria = criteria;
        protocol = newDataSetFromListing(data, answers, live, path);
        out.records = data.sets[static_cast<size_t>(answers.set)].count();
        out.rowsFilled = static_cast<int>(protocol.measurements.size());
        return out;
    }
    return mergeReceiverData(protocol, data, answers, criteria);
}

// Writes the layout parseVyrListing reads: a receiver line, four more header lines, then records
// whose fields 0 to 11 are file, line, station, U, current, "Method", method, frequency, a, b, m,
// n, with the four channels after them in four-channel mode.
std::string vyrListingText(const ReceiverDownload& download, std::string_view dateTime)
{
    std::string out;
    out.reserve(128 + download.records.size() * 64);
    const auto line = [&out](std::string_view text) {
        out += text;
        out += "\r\n";
    };
    // Control characters become blanks so the identification stays a single line.
    std::string identification = download.identification;
    for (char& c : identification)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    line(identification);
    line("");
    line(dateTime);
    std::string header(kVyrListingHeader);
    if (download.fourChannel)
        header += kVyrListingFourChannelTail;
    line(header);
    line(" ");
    // In four-channel mode, a harmonic outside 1 to 4 cannot index channels, so only the header is
    // written.
    if (download.fourChannel && (download.harmonic < 1 || download.harmonic > 4))
        return out;
    // Writes "*" for no value, otherwise a fixed decimal; for example, 2.345 with 1 decimal
    // becomes "2.3".
    const auto fixed = [](double v, int decimals) {
        if (!hasValue(v))
            return std::string("*");
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        return std::string(buf);
    };
    for (const ReceiverMeasurement& r : download.records) {
        const double u = download.fourChannel ? r.channels[static_cast<size_t>(download.harmonic - 1)] : r.voltage;
        std::string l = std::to_string(r.file) + ' ' + std::to_string(r.line) + ' ' + std::to_string(r.station) + ' ' +
                        ExactNumber(u, 1, true) + ' ' + fixed(r.current, 1) + " Method " + std::to_string(r.method) +
                        ' ' + fixed(r.frequency, 2) + ' ' + std::to_string(r.a) + ' ' + std::to_string(r.b) + ' ' +
                        std::to_string(r.m) + ' ' + std::to_string(r.n);
        if (download.fourChannel)
            for (const double c : r.channels)
                l += ' ' + ExactNumber(c, 1, true);
        line(l);
    }
    return out;
}

Format vyrListingFormat()
{
    Format f;
    f.name = "vyr-listing";
    f.longName = "VYRORBIVANE";
    f.extensions = {".txt"};
    // The first line must name the receiver, and "station" and "frequency" must both appear
    // somewhere in the head.
    f.identify = [](std::string_view head) {
        std::string storage;
        TextLines lines(fileTextView(head, storage));
        if (!namesReceiver(lines.next()))
            return false;
        const std::string rest = lower1251(head);
        return rest.find("station") != std::string::npos && rest.find("frequency") != std::string::npos;
    };
    // Parses the file only to list its sets as "1: ...; 2: ...". It offers the set (default 1),
    // whether to set every current, and the current index from the window's own defaults.
    f.prepare = [](std::string_view bytes, const ReadContext& context) {
        const ReceiverData data = parseBytes(bytes, context.path);
        const MeasurementSetWindow w =
            measurementSetWindow(settingsOnly(context.live), data, fileName(context.path), Language::English);
        std::string sets;
        for (size_t i = 0; i < w.sets.size(); ++i)
            sets += (i ? "; " : "") + std::to_string(i + 1) + ": " + w.sets[i];
        return std::vector<ReadQuestion>{
            {"set", "Measurement set (" + sets + ")", "1"},
            {"set-current", "Set the current of every measurement (0 or 1)", w.setCurrent ? "1" : "0"},
            {"current", "Current table index", std::to_string(w.currentIndex)},
        };
    };
    f.read = [](std::string_view bytes, const ReadContext& context) {
        return readNewDataSet(parseBytes(bytes, context.path), context);
    };
    // An empty protocol, or the answer "new-data-set" = "1", replaces the protocol with a new data
    // set. That set takes its spacing from the protocol instead of from the live settings, and
    // records and rowsFilled both equal its row count.
    f.merge = [](Document& protocol, std::string_view bytes, const ReadContext& context) {
        const ReceiverData data = parseBytes(bytes, context.path);
        const auto wanted = context.answers.find("new-data-set");
        if (protocol.measurements.empty() || (wanted != context.answers.end() && wanted->second == "1")) {
            ReadContext live = context;
            live.live.spacing = protocol.spacing;
            protocol = readNewDataSet(data, live).document;
            MergeResult out;
            out.rowsFilled = out.records = static_cast<int>(protocol.measurements.size());
            return out;
        }
        return mergeInto(protocol, data, context);
    };
    return f;
}

} // namespace tesk

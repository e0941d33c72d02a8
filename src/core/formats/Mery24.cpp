// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Mery24.h"

#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace tesk {

namespace {

// "МЭРИ" and "ВКЛ" in code page 1251.
constexpr std::string_view kStation = "\xCC\xDD\xD0\xC8";
constexpr std::string_view kOn = "\xC2\xCA\xCB";

// The line is upper-cased in 1251, so the station name matches in any case.
bool namesStation(std::string_view firstLine) { return upper1251(firstLine).find(kStation) != std::string::npos; }

// Returns 1 for equal readings. Otherwise it is 1 - |n6 - n7| / |max(n6, n7)|, clamped at 0: 10
// and 9 give 0.9, -10 and -9 give 1 - 1/9, and 5 and -5 give 0.
double qualityOf(double n6, double n7)
{
    const double difference = std::fabs(n6 - n7);
    if (difference == 0)
        return 1.0; // equal readings, zero ones included
    const double largest = std::fabs(std::max(n6, n7));
    // When the larger reading is 0 and the readings differ (0 and -3, say), the quality is 0
    // rather than a division by zero.
    return largest == 0 ? 0.0 : std::max(0.0, 1 - difference / largest);
}

ReceiverData parseBytes(std::string_view bytes, const std::string& path)
{
    std::string storage;
    return parseMery24(fileTextView(bytes, storage), path);
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

ReceiverData parseMery24(std::string_view text, const std::string& path)
{
    TextLines lines(text);
    if (!namesStation(lines.next()))
        throw FormatError(path, 1, "not a MERY-24 data file: the first line lacks \"МЭРИ\"");
    lines.next();
    ReceiverData data;
    data.kind = ReceiverFile::Mery24;
    // Maps (measurement, set) to the record's index in data.records, so a repeat replaces the
    // record in its old slot.
    std::map<std::pair<double, double>, size_t> byNumbers;
    std::string line;
    std::vector<std::string_view> words;
    std::vector<double> n;
    bool zeroBased = false;
    int lineNo = 2;
    while (!lines.atEnd()) {
        // The line is copied so that ';' can be turned into a blank and split with the other
        // separators.
        line = lines.next();
        ++lineNo;
        std::replace(line.begin(), line.end(), ';', ' ');
        words.clear();
        ForEachWord(line, [&words](std::string_view w) { words.push_back(w); });
        // Only the mode needs upper case: the letters of a number read alike in either.
        if (words.empty() || upper1251(words.back()).find(kOn) == std::string::npos)
            continue;
        n.clear();
        // Words that are not numbers are dropped, so n[k] counts numeric words only; a text word
        // among them shifts the later indices.
        for (const std::string_view w : words)
            if (double v = 0; TryParseNumber(w, v))
                n.push_back(v);
        if (n.size() < 8)
            throw FormatError(path, lineNo,
                              "a measurement line needs eight numbers, found " + std::to_string(n.size()));
        // Only the first record can switch on zero-basing. After that every measurement number is
        // raised by 1, so 0 becomes 1.
        if (data.records.empty() && n[1] == 0)
            zeroBased = true;
        ReceiverRecord r;
        r.secondKey = n[1] + (zeroBased ? 1 : 0);
        r.setKey = n[2];
        r.voltage = n[6];
        r.quality = qualityOf(n[6], n[7]);
        // Numbers mostly rise line by line: the end is tried first.
        const size_t known = byNumbers.size();
        // Hinting at the end makes rising keys cheap. The size check tells a new key from one
        // already present.
        const auto it = byNumbers.emplace_hint(byNumbers.end(), std::make_pair(r.secondKey, r.setKey), data.records.size());
        if (byNumbers.size() > known) {
            data.records.push_back(r);
        } else {
            // A repeated key overwrites the earlier record in place and adds to the repeat count;
            // the first record keeps its position.
            data.records[it->second] = r;
            ++data.repeats;
        }
    }
    data.sets = groupMeasurementSets(data.records, data.kind);
    return data;
}

MergeResult LoadMery24Data(Document& protocol, const std::string& path, const MeasurementSetAnswers& answers,
                           const ErrorCriteria& criteria)
{
    // An empty protocol returns an empty result before the file is opened, so no IoError arises
    // then.
    if (protocol.measurements.empty())
        return {};
    return mergeReceiverData(protocol, parseBytes(readFileBytes(path), path), answers, criteria);
}

Format mery24Format()
{
    Format f;
    f.name = "mery24";
    f.longName = "Mary-24 data";
    f.extensions = {".txt"};
    f.identify = [](std::string_view head) {
        std::string storage;
        TextLines lines(fileTextView(head, storage));
        return namesStation(lines.next());
    };
    // The whole file is parsed just to list its sets, for example "1: …; 2: …", in the set
    // question.
    f.prepare = [](std::string_view bytes, const ReadContext& context) {
        const ReceiverData data = parseBytes(bytes, context.path);
        std::string sets;
        for (size_t i = 0; i < data.sets.size(); ++i)
            sets += (i ? "; " : "") + std::to_string(i + 1) + ": " +
                    measurementSetEntry(data.sets[i], data.kind, Language::English);
        return std::vector<ReadQuestion>{
            {"set", "Measurement set (" + sets + ")", "1"},
            {"set-current", "Set the current of every measurement (0 or 1)", "0"},
            {"current", "Current table index", std::to_string(context.live.defaultCurrentIndex)},
            {"remeasurements", "These are re-measurements of the selected rows (0 or 1)", "0"},
        };
    };
    f.read = [](std::string_view bytes, const ReadContext& context) -> ReadResult {
        parseBytes(bytes, context.path); // a file that is not MERY-24 data says so first
        throw FormatError(context.path, "Mary-24 data are merged into a loaded protocol: open or plan the protocol first");
    };
    f.merge = [](Document& protocol, std::string_view bytes, const ReadContext& context) {
        const ReceiverData data = parseBytes(bytes, context.path);
        // Parse errors come first, then the empty-protocol check, then the no-set check.
        if (protocol.measurements.empty())
            throw FormatError(context.path, "Mary-24 data are merged into a loaded protocol, and it has no rows");
        if (data.sets.empty())
            throw FormatError(context.path, "the file holds no measurement line ending in \"ВКЛ\"");
        const MeasurementSetWindow window =
            measurementSetWindow(protocol, data, fileName(context.path), Language::English);
        const MeasurementSetAnswers answers = measurementSetAnswers(context.answers, window, context.path);
        // The mismatch is judged on the protocol as it stands before mergeReceiverData gets it.
        const bool mismatch = countQuestionNeeded(protocol, data, answers);
        const ReceiverMerge m = mergeReceiverData(protocol, data, answers, context.live.criteria);
        MergeResult out = m;
        if (mismatch && !m.stopped)
            out.warnings.push_back("the set holds " + std::to_string(data.sets[static_cast<size_t>(answers.set)].count()) +
                                   " measurements, the rows taking part differ in number");
        // Records past the rows filled were not placed, and their number is reported.
        if (!m.stopped && m.rowsFilled < m.records)
            out.warnings.push_back(std::to_string(m.records - m.rowsFilled) +
                                   " measurements number past the rows taking part and were left out");
        return out;
    };
    return f;
}

} // namespace tesk

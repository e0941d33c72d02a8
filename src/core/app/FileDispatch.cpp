// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileDispatch.h"

#include "core/formats/Mery24.h"
#include "core/formats/VyrListing.h"

#include "core/cableset/CableSet.h"
#include "core/cableset/Profiles.h"
#include "core/model/Classification.h"
#include "core/model/DisplayState.h"
#include "core/model/Placement.h"
#include "core/numeric/FileIo.h"
#include "core/protocol/ArrayFamily.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace tesk {

namespace {

// A document as the program starts: the start-up switching type applied.
Document startDocument()
{
    Document doc;
    applySwitchingType(doc, StartSwitchingType, Edition::Standard);
    return doc;
}

const Format& registered(std::string_view name)
{
    const Format* f = findFormat(name);
    if (!f)
        throw std::invalid_argument("no format \"" + std::string(name) + "\" in the registry");
    return *f;
}

std::vector<std::string> patternsOf(const std::vector<std::string>& extensions)
{
    std::vector<std::string> patterns;
    for (const std::string& e : extensions)
        patterns.push_back("*" + e);
    return patterns;
}

std::string dialogLabel(const Format& f, Language lang)
{
    if (lang == Language::Russian && !f.dialogNameRu.empty())
        return f.dialogNameRu;
    return f.dialogName.empty() ? f.longName : f.dialogName;
}

// The open dialog's instrument entry: every extension of its readers, each once, read by
// whichever the name and content choose. The label names the entry, not one format.
OpenFilter instrumentFilter()
{
    OpenFilter f{"Tesk,Res2dInv,Omega,Syscal,ABEM", {}, "auto"};
    for (std::string_view member :
         {"column", "res2dinv", "abem-text", "comma-table", "result-table", "tqip", "tx0", "syscal", "syscal-bin"})
        for (const std::string& p : openFilterOf(member).patterns)
            if (std::find(f.patterns.begin(), f.patterns.end(), p) == f.patterns.end())
                f.patterns.push_back(p);
    return f;
}

} // namespace

OpenFilter openFilterOf(std::string_view formatName, Language lang)
{
    const Format& f = registered(formatName);
    return {dialogLabel(f, lang), patternsOf(f.openExtensions.empty() ? f.extensions : f.openExtensions), f.name};
}

OpenFilter saveFilterOf(std::string_view formatName, Language lang)
{
    const Format& f = registered(formatName);
    return {dialogLabel(f, lang), patternsOf(f.extensions), f.name};
}

OpenFilter sequenceFilter(std::string_view formatName)
{
    const Format& f = registered(formatName);
    if (!f.sequence)
        throw std::invalid_argument("\"" + f.name + "\" is not a sequence format");
    return {f.instrument, patternsOf({f.extensions.front()}), f.name};
}

std::string filterText(const OpenFilter& filter)
{
    std::string patterns;
    for (const std::string& p : filter.patterns)
        patterns += (patterns.empty() ? "" : " ") + p;
    return filter.label + " (" + patterns + ")";
}

std::vector<std::string> filterTexts(const std::vector<OpenFilter>& filters)
{
    std::vector<std::string> texts;
    for (const OpenFilter& f : filters)
        texts.push_back(filterText(f));
    return texts;
}

std::vector<OpenFilter> openFilters(SwitchingType switchingType, Language lang)
{
    std::vector<OpenFilter> f{openFilterOf("project", lang)};
    if (switchingTraits(switchingType).receiver) {
        f.push_back(openFilterOf("vyr-listing", lang));
        f.push_back(openFilterOf("vyr-sequence", lang));
        // The protocol with its data, read as a new data set by the listing's reader.
        OpenFilter withData = openFilterOf("vyr-sequence", lang);
        withData.label += " with data";
        withData.reader = "vyr-listing";
        withData.newDataSet = true;
        f.push_back(withData);
        f.push_back(instrumentFilter());
    } else if (switchingTraits(switchingType).type == SwitchingType::Kelx64) {
        f.push_back(openFilterOf("kelx64", lang));
        f.push_back(openFilterOf("mery24", lang));
        f.push_back(instrumentFilter());
        f.push_back(openFilterOf("medusa", lang));
    } else {
        f.push_back(instrumentFilter());
    }
    // Last, so the entries above keep their places.
    f.push_back(openFilterOf("bert", lang));
    f.push_back(openFilterOf("abem-sequence", lang));
    return f;
}

std::vector<OpenFilter> saveFilters()
{
    return {saveFilterOf("project"), saveFilterOf("column"), saveFilterOf("res2dinv")};
}

std::string captionPrefix(SwitchingType switchingType, Edition edition)
{
    const SwitchingTraits& traits = switchingTraits(switchingType);
    return traits.type == SwitchingType::Universal && edition == Edition::Plw ? "PLW-TESK" : traits.fileCaption;
}

namespace {

// The reader of a load: the filter's or the one the name and content choose,
// giving way to one whose content test passes when the filter's fails.
const Format& formatOfLoad(const std::string& path, std::string_view bytes, const DispatchContext& context)
{
    const Format* chosen = &chooseReader(path, bytes, context.reader);
    const std::string_view head = bytes.substr(0, std::min(bytes.size(), identifyBytes));
    if (context.readerFromFilter && chosen->identify && !chosen->identify(head)) {
        // Only a format that recognises the content takes over; otherwise the
        // filter's reader says what is wrong with the file.
        const Format& byContent = chooseReader(path, bytes, "auto");
        if (byContent.canRead() && byContent.identify && byContent.identify(head))
            chosen = &byContent;
    }
    return *chosen;
}

// "UTF-16 (little-endian)" or "UTF-16 (big-endian)" when the first bytes are
// UTF-16 text, by its byte-order mark or, without one, by the zero high bytes
// of its characters; empty otherwise. The readers take single-byte text and UTF-8.
std::string utf16Kind(std::string_view head)
{
    if (head.size() >= 2 && head[0] == '\xFF' && head[1] == '\xFE')
        return "UTF-16 (little-endian)";
    if (head.size() >= 2 && head[0] == '\xFE' && head[1] == '\xFF')
        return "UTF-16 (big-endian)";
    const size_t pairs = std::min(head.size(), identifyBytes) / 2;
    if (pairs < 2)
        return {};
    size_t zeroEven = 0, zeroOdd = 0;
    for (size_t i = 0; i < pairs; ++i) {
        zeroEven += head[2 * i] == '\0';
        zeroOdd += head[2 * i + 1] == '\0';
    }
    // Text of Latin characters has a zero in nearly every pair, on one side only;
    // random bytes have few zeros on both sides.
    if (zeroOdd * 2 >= pairs && zeroEven * 20 < pairs)
        return "UTF-16 (little-endian)";
    if (zeroEven * 2 >= pairs && zeroOdd * 20 < pairs)
        return "UTF-16 (big-endian)";
    return {};
}

// Blanks and line ends only (after a UTF-8 byte-order mark): a file with nothing in it.
bool blankText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; });
}

// No measurement and no electrode, or rows of which none refers to an electrode
// of the cable set: what garbage read as text gives.
bool noData(const Document& doc)
{
    if (doc.measurements.empty())
        return doc.cableSet.empty();
    const int electrodes = static_cast<int>(doc.cableSet.size());
    return std::none_of(doc.measurements.begin(), doc.measurements.end(), [&](const MeasurementRow& m) {
        for (int c = col::A; c <= col::N; ++c)
            if (const int e = m.electrode(c); e >= 0 && e < electrodes)
                return true;
        return false;
    });
}

[[noreturn]] void refuseNoData(const std::string& path, const Format& format)
{
    throw FormatError(path, "no data found in " + std::filesystem::path(path).filename().string() + " (format " +
                                format.longName + ")");
}

// Text the readers cannot take, refused by name before any reader runs.
void refuseUtf16(const std::string& path, std::string_view head)
{
    if (const std::string kind = utf16Kind(head); !kind.empty())
        throw FormatError(path, "the file is " + kind + " text, which is not read: save it as UTF-8 or Windows-1251 text");
}

OpenedFile dispatchWith(const Format& format, const std::string& path, std::string_view bytes,
                        const DispatchContext& context, std::function<void()> releaseText = {});

// What the reader of a load is told: the file's path, the settings in force and the answers.
ReadContext readContextOf(const std::string& path, const DispatchContext& context)
{
    ReadContext read;
    read.path = path;
    read.live = context.live ? *context.live : ColumnTextContext::of(startDocument());
    read.live.criteria = context.criteria;
    read.live.ipWindows.clear(); // a load starts without IP windows
    read.answers = context.answers;
    read.progress = context.progress;
    // The column-text extensions name the survey type before any reader runs.
    read.live.surveyType = surveyTypeOfExtension(extensionOf(path), read.live.surveyType);
    return read;
}

} // namespace

OpenedFile dispatchFile(const std::string& path, std::string_view bytes, const DispatchContext& context)
{
    const std::string_view head = bytes.substr(0, std::min(bytes.size(), identifyBytes));
    refuseUtf16(path, head);
    return dispatchWith(formatOfLoad(path, head, context), path, bytes, context);
}

OpenedFile dispatchFile(const std::string& path, const DispatchContext& context)
{
    // The format is chosen on the first bytes, so a file no reader takes is refused unread.
    const std::string head = readFileHead(path, identifyBytes, context.readLimit);
    refuseUtf16(path, head);
    const Format& format = formatOfLoad(path, head, context);
    FileBytes bytes = readFileBuffer(path, context.readLimit);
    return dispatchWith(format, path, bytes.view(), context, [&bytes] { bytes.release(); });
}

namespace {

OpenedFile dispatchWith(const Format& format, const std::string& path, std::string_view bytes,
                        const DispatchContext& context, std::function<void()> releaseText)
{
    ReadContext read = readContextOf(path, context);
    read.releaseText = std::move(releaseText);

    Progress& progress = read.progressOrNone();
    progress.report(0.0, "reading");
    OpenedFile out;
    const auto newDataSet = context.answers.find("new-data-set");
    out.merged = format.merge && context.protocol && !context.protocol->measurements.empty() &&
                 !(newDataSet != context.answers.end() && newDataSet->second == "1");
    // The prepare half: the caller hears what the reader asks before it reads.
    auto ask = [&] {
        if (context.checkAnswers)
            context.checkAnswers(format, format.prepare ? format.prepare(bytes, read) : std::vector<ReadQuestion>{});
    };
    ReadResult result;
    if (out.merged) {
        ask();
        // A merge works on a copy, so a failed or stopped one leaves the open document as it is.
        result.document = *context.protocol;
        out.merge = format.merge(result.document, bytes, read);
        if (out.merge.stopped)
            return out;
        result.warnings = out.merge.warnings;
        result.rowsFinished = true;
    } else {
        if (blankText(bytes))
            refuseNoData(path, format);
        ask();
        result = readWith(format, bytes, read);
        if (noData(result.document))
            refuseNoData(path, format);
    }
    progress.report(0.7, "placing");
    out.format = format.name;
    out.project = format.name == "project";
    out.warnings = std::move(result.warnings);
    out.document = std::move(result.document);
    Document& doc = out.document;

    // Displayed parameter: observed data show resistivity, a protocol its synthetic U/I.
    const bool observed = anyObservedUI(doc);
    using P = Parameter;
    P parameter = context.parameter;
    if (observed) {
        const bool chargeability = anyValue(doc, col::Chargeability);
        if (parameter == P::QF || ((parameter == P::Polarizability || parameter == P::UIPolarizability) && !chargeability))
            parameter = P::AppRes;
    } else {
        parameter = P::SyntheticUI;
    }

    // The steps every loaded document needs, unless its reader ran them already.
    if (!result.rowsFinished) {
        classifyMeasurements(doc);
        const int rows = static_cast<int>(doc.measurements.size());
        for (int r = 0; r < rows; ++r) {
            // A cancelled load ends here; the caller drops the half-finished document.
            if (r % 8192 == 0) {
                if (progress.cancelled())
                    return out;
                progress.report(0.7 + 0.3 * r / rows, "placing");
            }
            PlaceMeasurement(doc, r);
            MeasurementRow& m = doc.measurements[static_cast<size_t>(r)];
            m[col::Family] = ClassifyArrayFamily(doc, m);
            GetNewIzmer(doc, r, context.criteria);
        }
    }

    const std::string name = std::filesystem::path(path).filename().string();
    out.caption = captionPrefix(doc.switchingType, context.edition) + " - " + name;
    if (out.project)
        out.protocolName = protocolName(doc) + ".txt";
    else if (switchingTraits(doc.switchingType).receiver)
        out.protocolName = std::filesystem::path(name).replace_extension(".txt").string();
    out.observedHeader = observed;
    out.voltageHeader = observed && anyValue(doc, col::Voltage);
    if (parameter == P::SyntheticUI && observed)
        parameter = P::AppRes;
    out.parameter = parameter;
    if (!doc.profiles.empty())
        selectActiveProfile(doc, std::clamp(doc.activeProfile, 0, static_cast<int>(doc.profiles.size()) - 1));
    out.applicationTitle = "TeskProtocol -" + name;
    return out;
}

} // namespace

std::optional<ReceiverQuestion> receiverQuestion(const std::string& path, const DispatchContext& context,
                                                 Language lang)
{
    const std::string bytes = readFileBytes(path, context.readLimit);
    refuseUtf16(path, bytes.substr(0, std::min(bytes.size(), identifyBytes)));
    const Format& format = formatOfLoad(path, bytes, context);
    const bool listing = format.name == "vyr-listing", mery = format.name == "mery24";
    if (!listing && !mery)
        return std::nullopt;
    static const Document none;
    const Document& protocol = context.protocol ? *context.protocol : none;
    if (mery && protocol.measurements.empty())
        return std::nullopt;
    ReceiverQuestion q;
    q.data = listing ? parseVyrListing(bytes, path) : parseMery24(bytes, path);
    q.window = measurementSetWindow(protocol, q.data, std::filesystem::path(path).filename().string(), lang);
    return q;
}

std::vector<ReadQuestion> readerQuestions(const std::string& path, const DispatchContext& context)
{
    const std::string bytes = readFileBytes(path, context.readLimit);
    refuseUtf16(path, bytes.substr(0, std::min(bytes.size(), identifyBytes)));
    const Format& format = formatOfLoad(path, bytes, context);
    // MERY-24 data without rows to merge into are refused by the read: nothing to ask first.
    const bool nothingToMerge = !context.protocol || context.protocol->measurements.empty();
    if (!format.prepare || (format.name == "mery24" && nothingToMerge))
        return {};
    std::vector<ReadQuestion> open = format.prepare(bytes, readContextOf(path, context));
    std::erase_if(open, [&](const ReadQuestion& q) { return context.answers.contains(q.key); });
    return open;
}

void putReceiverAnswers(const MeasurementSetAnswers& answers, std::map<std::string, std::string>& out)
{
    out["set"] = std::to_string(answers.set + 1);
    out["set-current"] = answers.setCurrent ? "1" : "0";
    out["current"] = std::to_string(answers.currentIndex);
    out["remeasurements"] = answers.remeasurements ? "1" : "0";
    out["continue"] = answers.continueOnMismatch ? "yes" : "no";
}

Document openDocument(const std::string& path, const std::string& reader, const ErrorCriteria& criteria,
                      std::uint64_t readLimit)
{
    DispatchContext context;
    context.reader = reader;
    context.criteria = criteria;
    context.readLimit = readLimit;
    return dispatchFile(path, context).document;
}

bool addRecentFile(std::vector<std::string>& recent, const std::string& path)
{
    constexpr size_t kRecent = 5;
    if (std::find(recent.begin(), recent.end(), path) != recent.end())
        return false;
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecent)
        recent.resize(kRecent);
    return true;
}

StartFile startFile(const std::vector<std::string>& arguments)
{
    StartFile s;
    for (const std::string& a : arguments)
        s.path += (s.path.empty() ? "" : " ") + a;
    s.opens = !s.path.empty() && extensionOf(s.path) == ".qpx";
    return s;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/FormatRegistry.h"

#include "core/formats/SibgeofData.h"

#include "core/formats/AbemSequence.h"
#include "core/formats/AbemText.h"
#include "core/formats/BertData.h"
#include "core/formats/ColumnText.h"
#include "core/formats/CommaTable.h"
#include "core/formats/GeneratorProtocol.h"
#include "core/formats/Kelx64Sequence.h"
#include "core/formats/Mery24.h"
#include "core/formats/OhmPiCsv.h"
#include "core/formats/ProjectFile.h"
#include "core/formats/Res2dInv.h"
#include "core/formats/ResultTable.h"
#include "core/formats/SoundingExport.h"
#include "core/formats/SyscalBinary.h"
#include "core/formats/SyscalText.h"
#include "core/formats/TqipFile.h"
#include "core/formats/Tx0File.h"
#include "core/formats/VolarSequence.h"
#include "core/formats/VyrListing.h"
#include "core/formats/VyrSequence.h"
#include "core/formats/XyzFormat.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/InputText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tesk {

namespace {

// Order matters twice. chooseReader's catch-all content test walks this list in order, and
// formatForExtension returns the first claimant, so an earlier entry wins a shared extension.
std::vector<Format> makeFormats()
{
    std::vector<Format> f;
    f.push_back(projectFormat());
    f.push_back(columnTextFormat());
    f.push_back(res2dInvFormat());
    f.push_back(vyrListingFormat());
    f.push_back(vyrSequenceFormat());
    f.push_back(kelx64SequenceFormat());
    f.push_back(mery24Format());
    f.push_back(sibgeofFormat());
    f.push_back(abemTextFormat());
    f.push_back(resultTableFormat());
    f.push_back(tqipFormat());
    f.push_back(commaTableFormat());
    f.push_back(tx0Format());
    f.push_back(syscalTextFormat());
    f.push_back(syscalBinaryFormat());
    f.push_back(abemSequenceFormat());
    f.push_back(volarSequenceFormat());
    f.push_back(bertDataFormat());
    f.push_back(ohmPiCsvFormat());
    f.push_back(ip2Format());
    f.push_back(soundingFormat());
    // Write only, after every format above so they claim no extension for them.
    f.push_back(generatorProtocolFormat());
    f.push_back(generatorAbemFormat());
    f.push_back(xyzFormat());
    return f;
}

// The readers an extension tries in turn before any other content test: the
// first whose content test passes reads the file.
const std::vector<std::string_view>& tryOrder(std::string_view extension)
{
    // Looked up by exact, case-sensitive match against the lower-case, dotted extension that
    // extensionOf gives. For ".csv", comma-table's content test runs before syscal's.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kOrder = {
        {".2dm", {"result-table"}},
        {".dat", {"result-table", "tqip", "res2dinv"}},
        {".txt", {"abem-text", "syscal"}},
        {".csv", {"comma-table", "syscal"}},
        {".tx0", {"tx0"}},
    };
    // Static, so the reference returned for an extension without an entry stays valid.
    static const std::vector<std::string_view> kNone;
    for (const auto& [ext, readers] : kOrder)
        if (ext == extension)
            return readers;
    return kNone;
}

bool claims(const Format& f, std::string_view extension)
{
    // Exact match, so callers must pass the lower-case form that the entries store.
    return std::find(f.extensions.begin(), f.extensions.end(), extension) != f.extensions.end();
}

} // namespace

std::string extensionOf(const std::string& path)
{
    // "LINE.DAT" gives ".dat"; a path without an extension gives "".
    return lower1251(std::filesystem::path(path).extension().string());
}

const std::vector<Format>& formats()
{
    // Built once, on the first call. The vector is const, so pointers and references into it stay
    // valid for the rest of the run.
    static const std::vector<Format> all = makeFormats();
    return all;
}

const Format* findFormat(std::string_view name)
{
    for (const Format& f : formats())
        if (f.name == name)
            return &f;
    return nullptr;
}

const Format* formatForExtension(std::string_view extension, bool forWriting)
{
    // For writing, a read-only format that claims the extension is skipped, and a later writable
    // claimant is returned.
    for (const Format& f : formats())
        if (claims(f, extension) && (forWriting ? f.canWrite() : true))
            return &f;
    return nullptr;
}

const Format& chooseReader(const std::string& path, std::string_view bytes, std::string_view reader)
{
    if (reader != "auto") {
        if (const Format* f = findFormat(reader))
            return *f;
        throw FormatError(path, "unknown reader " + quoteInput(reader));
    }
    // A file shorter than identifyBytes is passed whole.
    const std::string_view head = bytes.substr(0, std::min(bytes.size(), identifyBytes));
    const std::string ext = extensionOf(path);
    // A try-order name with no format, no reader or no content test is skipped, not an error.
    for (std::string_view name : tryOrder(ext))
        if (const Format* f = findFormat(name); f && f->canRead() && f->identify && f->identify(head))
            return *f;
    const Format* byExtension = formatForExtension(ext, false);
    if (byExtension && byExtension->identify && byExtension->identify(head))
        return *byExtension;
    // After the extension rules fail, any readable format whose content test passes wins, in
    // registry order.
    for (const Format& f : formats())
        if (f.identify && f.canRead() && f.identify(head))
            return f;
    // Used even though its content test failed or is missing; readWith then throws if it cannot
    // read.
    if (byExtension)
        return *byExtension;
    // Reached only when no content test passes and no format claims the extension.
    throw FormatError(path, "no reader for files of type " + quoteInput(ext));
}

ReadResult readWith(const Format& format, std::string_view bytes, const ReadContext& context)
{
    if (!format.canRead())
        throw FormatError(context.path, "reading " + format.longName + " files is not available yet");
    return format.read(bytes, context);
}

std::string saveDocument(const Format& format, const Document& doc, const std::string& chosen,
                         const WriteOptions& options)
{
    if (!format.canWrite())
        throw FormatError(chosen, "writing " + format.longName + " files is not available");
    if (format.sequence) {
        SequenceFiles files = saveSequence(format, doc, chosen, options);
        if (options.warnings)
            options.warnings->insert(options.warnings->end(), files.warnings.begin(), files.warnings.end());
        // saveSequence always writes at least the first position, so front() exists.
        return files.paths.front();
    }
    const std::string target = format.targetPath ? format.targetPath(doc, chosen) : chosen;
    std::string existing;
    std::error_code ec;
    // Only column text appends ("Add to"); its writer gets the file's bytes.
    const auto* column = std::get_if<ColumnTextOptions>(&options.format);
    // The error_code overload makes an unreadable location count as absent rather than throw, so
    // the writer gets empty existing bytes.
    if (column && column->append && std::filesystem::exists(target, ec))
        existing = readFileBytes(target);
    std::string bytes;
    try {
        bytes = format.write(doc, options, existing);
    } catch (const FormatError& e) {
        // An error that already names a file passes through unchanged. A writer's path-less error,
        // such as the generator's, gets the target path, keeping its line and reason.
        if (!e.path().empty())
            throw;
        throw FormatError(target, e.line(), e.reason());
    }
    writeFileAtomically(target, bytes);
    return target;
}

std::string saveFile(const Format& format, const std::string& chosen, const WriteOptions& options)
{
    // Writers that ignore the document get this shared empty one.
    static const Document none;
    return saveDocument(format, none, chosen, options);
}

std::string secondPositionPath(const std::string& path)
{
    std::filesystem::path p(path);
    const std::string extension = p.extension().string();
    p.replace_extension();
    // "/data/line.txt" becomes "/data/line_2_n.txt"; "line" becomes "line_2_n".
    p += "_2_n" + extension;
    return p.string();
}

SequenceFiles saveSequence(const Format& format, const Document& doc, const std::string& chosen,
                           const WriteOptions& options)
{
    if (!format.sequence || !format.canWrite())
        throw FormatError(chosen, format.longName + " is not a sequence format");
    SequenceOptions sequence;
    try {
        sequence = optionsOf<SequenceOptions>(options);
    } catch (const FormatError& e) {
        // optionsOf's error carries no useful path, so it is re-thrown naming the chosen file.
        throw FormatError(chosen, e.reason());
    }
    SequenceFiles files;
    const std::string first = format.targetPath ? format.targetPath(doc, chosen) : chosen;
    // Two files only when the cable is shifted, matching BuildExportRows, which gives no
    // second-position rows below a shift of 1.
    const int positions = doc.cableShift >= 1 ? 2 : 1;
    for (int position = 0; position < positions; ++position) {
        const std::string path = position == 0 ? first : secondPositionPath(first);
        // Fresh warnings per file, so each one can be prefixed with its own file name.
        std::vector<std::string> warnings;
        sequence.secondPosition = position == 1;
        const WriteOptions o(sequence, &warnings);
        // Sequence writers get no existing bytes. If the second write throws, the first file stays
        // written.
        writeFileAtomically(path, format.write(doc, o, {}));
        files.paths.push_back(path);
        const std::string name = std::filesystem::path(path).filename().string();
        // For example "line_2_n.txt: 3 rows were left out: ...".
        for (const std::string& w : warnings)
            files.warnings.push_back(name + ": " + w);
    }
    return files;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileDispatch.h"

#include "core/numeric/Codepage.h"
#include "core/app/SwitchingTypes.h"
#include "core/importers/ColumnText.h"
#include "core/importers/Res2dInv.h"
#include "core/project/ProjectFile.h"
#include "core/numeric/FileIo.h"

#include <algorithm>
#include <filesystem>

namespace tesk {

namespace {

// A document as the program starts: the start-up switching type applied.
Document startDocument()
{
    Document doc;
    applySwitchingType(doc, StartSwitchingType, Edition::Standard);
    return doc;
}

// Every reader of the system, in the order "auto" tries them.
std::vector<ReaderEntry> makeReaders()
{
    std::vector<ReaderEntry> r;
    r.push_back({"project", {".qpx"}, [](const std::string& path, const std::string& bytes) {
                     return parseProject(fileTextToCp1251(bytes), path);
                 }});
    r.push_back({"column", {".t2d", ".t3d", ".cht"}, [](const std::string& path, const std::string& bytes) {
                     // The extension names the survey type before the reader runs.
                     Document current = startDocument();
                     std::string ext = lower1251(std::filesystem::path(path).extension().string());
                     current.surveyType = ext == ".cht" ? 2 : ext == ".t3d" ? 1 : 0;
                     Document doc = parseColumnText(fileTextToCp1251(bytes), ColumnTextContext::of(current));
                     return doc;
                 }});
    r.push_back({"res2dinv", {".dat"}, [](const std::string& path, const std::string& bytes) {
                     std::optional<Document> doc =
                         parseRes2dInv(fileTextToCp1251(bytes), ColumnTextContext::of(startDocument()));
                     if (!doc)
                         throw FormatError(path, "unsupported Res2dInv array type");
                     return *doc;
                 }});
    return r;
}

} // namespace

const std::vector<ReaderEntry>& readers()
{
    static const std::vector<ReaderEntry> r = makeReaders();
    return r;
}

Document openDocument(const std::string& path, const std::string& reader)
{
    std::string bytes = readFileBytes(path);
    std::string ext = lower1251(std::filesystem::path(path).extension().string());
    for (const ReaderEntry& r : readers()) {
        bool byName = reader != "auto" && r.name == reader;
        bool byExt = reader == "auto" && std::find(r.extensions.begin(), r.extensions.end(), ext) != r.extensions.end();
        if (byName || byExt)
            return r.read(path, bytes);
    }
    if (reader != "auto")
        throw FormatError(path, "unknown reader \"" + reader + "\"");
    throw FormatError(path, "no reader for files of type \"" + ext + "\"");
}

} // namespace tesk

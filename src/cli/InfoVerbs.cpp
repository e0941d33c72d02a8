// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/JsonOutput.h"
#include "cli/Verbs.h"

#include "cli/PictureOutput.h"

#include "core/app/FileDispatch.h"
#include "core/app/Settings.h"
#include "core/app/Workbench.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/DisplayState.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"

#include <iostream>

namespace tesk::cli {

namespace {

struct FileOptions {
    std::string path;
    std::string reader = "auto";
    std::string settings;
    bool json = false;
};

void addFileOptions(CLI::App* verb, FileOptions& o)
{
    verb->add_option("FILE", o.path, "Data or project file")->required();
    addReadOptions(verb, o.reader, o.settings);
    verb->add_flag("--json", o.json, "Print one JSON document");
}

std::string padded(const std::string& text, size_t width)
{
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

} // namespace

void addReadOptions(CLI::App* verb, std::string& reader, std::string& settings)
{
    verb->add_option("--reader", reader, "Reader: auto or a format name (see 'tesk formats')");
    verb->add_option("--settings", settings,
                     "The program's settings file (INI): error criteria and read limit for the load");
}

void addParameterOption(CLI::App* verb, int& parameter)
{
    verb->add_option("--parameter", parameter,
                     "Displayed parameter: 0 synthetic U/I, 1 apparent resistivity, 2 observed U/I, 3 QF, "
                     "4 apparent polarizability, 5 U/I polarizability, 6 MF, 7 voltage, 8 U/MN")
        ->capture_default_str()
        ->check(CLI::Range(0, ParameterCount - 1));
}

namespace {

// The program's settings as a window started with that settings file would hold them.
Workbench workbenchFromSettingsFile(const std::string& path)
{
    Workbench wb;
    if (!path.empty())
        readSettings(wb, readIniSection(readFileBytes(path), SettingsSection));
    return wb;
}

} // namespace

ErrorCriteria criteriaFromSettingsFile(const std::string& path) { return workbenchFromSettingsFile(path).errorCriteria(); }

Document readDocument(const std::string& path, const std::string& reader, const std::string& settingsFile)
{
    const Workbench wb = workbenchFromSettingsFile(settingsFile);
    return openDocument(path, reader, wb.errorCriteria(), readLimitBytes(wb.settings));
}

int readProfileForPicture(const std::string& path, const std::string& reader, const std::string& settingsFile,
                          int profile, const std::string& output, Document& doc)
{
    if (std::string problem = pictureOutputProblem(output); !problem.empty()) {
        std::cerr << "tesk: " << problem << '\n';
        return UsageError;
    }
    doc = readDocument(path, reader, settingsFile);
    if (profile < 1 || profile > static_cast<int>(doc.profiles.size())) {
        std::cerr << "tesk: " << path << ": no profile " << profile << " (the file has " << doc.profiles.size()
                  << ")\n";
        return DataError;
    }
    doc.activeProfile = profile - 1;
    return Ok;
}

void addInfoVerbs(CLI::App& app, VerbAction& action)
{
    auto info = std::make_shared<FileOptions>();
    CLI::App* infoVerb = app.add_subcommand("info", "Summary of a file: types, electrodes, profiles, rows, families");
    addFileOptions(infoVerb, *info);
    infoVerb->callback([info, &action] {
        action = [info] {
            Document doc = readDocument(info->path, info->reader, info->settings);
            nlohmann::json j = infoToJson(doc);
            if (info->json) {
                std::cout << j.dump() << '\n';
            } else {
                std::cout << "survey type:    " << indexOf(doc.surveyType) << " (" << surveyTypeName(doc.surveyType)
                          << ")\n"
                          << "switching type: " << indexOf(doc.switchingType) << '\n'
                          << "electrodes:     " << doc.cableSet.size() << '\n'
                          << "profiles:       " << doc.profiles.size() << '\n'
                          << "rows:           " << doc.measurements.size() << '\n'
                          << "IP windows:     " << doc.ipWindows.size() << '\n';
                for (const char* key : {"rowsWithChargeability", "rowsWithVoltage", "rowsWithCurrent", "rowsWithError",
                                        "rowsWithIpError"})
                    if (j[key].get<long>() > 0)
                        std::cout << key << ": " << j[key].get<long>() << '\n';
                for (auto& [family, count] : j["families"].items())
                    std::cout << "family " << family << ":       " << count << '\n';
            }
            return Ok;
        };
    });

    auto dump = std::make_shared<FileOptions>();
    CLI::App* dumpVerb = app.add_subcommand("dump", "The whole document as JSON (NoValue as 123456789)");
    addFileOptions(dumpVerb, *dump);
    dumpVerb->callback([dump, &action] {
        action = [dump] {
            Document doc = readDocument(dump->path, dump->reader, dump->settings);
            std::cout << documentToJson(doc).dump(dump->json ? -1 : 1) << '\n';
            return Ok;
        };
    });

    struct ConvertOptions {
        std::string in, out, reader = "auto", settings;
        double startX = 0.0;
        bool append = false;
    };
    auto convert = std::make_shared<ConvertOptions>();
    CLI::App* convertVerb = app.add_subcommand(
        "convert", "Read a file and write it in the format of OUT's extension (see 'tesk formats')");
    convertVerb->add_option("IN", convert->in, "Data or project file")->required();
    convertVerb->add_option("OUT", convert->out, "File to write")->required();
    addReadOptions(convertVerb, convert->reader, convert->settings);
    convertVerb->add_option("--start-x", convert->startX, "Column text: start-of-line coordinate added to every electrode x");
    convertVerb->add_flag("--append", convert->append, "Column text: add to an existing file instead of replacing it");
    convertVerb->callback([convert, &action] {
        action = [convert] {
            const std::string ext = extensionOf(convert->out);
            const Format* writer = formatForExtension(ext, true);
            if (!writer)
                throw FormatError(convert->out, "no writer for files of type \"" + ext + "\"");
            Document doc = readDocument(convert->in, convert->reader, convert->settings);
            // Column text takes the extension of the survey type, whatever OUT says.
            std::cout << saveDocument(*writer, doc, convert->out, {convert->startX, convert->append}) << '\n';
            return Ok;
        };
    });

    auto formatsJson = std::make_shared<bool>(false);
    CLI::App* formatsVerb = app.add_subcommand("formats", "Every file format: name, extensions, read and write");
    formatsVerb->add_flag("--json", *formatsJson, "Print one JSON document");
    formatsVerb->callback([formatsJson, &action] {
        action = [formatsJson] {
            nlohmann::json list = nlohmann::json::array();
            for (const Format& f : formats())
                list.push_back({{"name", f.name},
                                {"description", f.longName},
                                {"extensions", f.extensions},
                                {"read", f.canRead()},
                                {"write", f.canWrite()}});
            if (*formatsJson) {
                std::cout << list.dump() << '\n';
                return Ok;
            }
            for (const Format& f : formats()) {
                std::string exts;
                for (const std::string& e : f.extensions)
                    exts += (exts.empty() ? "" : " ") + e;
                const std::string mode = f.canRead() && f.canWrite() ? "read, write"
                                         : f.canRead()               ? "read"
                                         : f.canWrite()              ? "write"
                                                                     : "not available yet";
                std::cout << padded(f.name, 18) << padded(mode, 19) << padded(exts, 21) << f.longName << '\n';
            }
            return Ok;
        };
    });
}

} // namespace tesk::cli

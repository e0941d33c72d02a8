// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/JsonOutput.h"
#include "cli/Verbs.h"

#include "core/app/FileDispatch.h"
#include "core/exports/ColumnTextExport.h"
#include "core/exports/Res2dInvExport.h"
#include "core/numeric/Codepage.h"
#include "core/project/ProjectFile.h"

#include <filesystem>

#include <iostream>

namespace tesk::cli {

namespace {

struct FileOptions {
    std::string path;
    std::string reader = "auto";
    bool json = false;
};

void addFileOptions(CLI::App* verb, FileOptions& o)
{
    verb->add_option("FILE", o.path, "Data or project file")->required();
    verb->add_option("--reader", o.reader, "Reader: auto or a reader name");
    verb->add_flag("--json", o.json, "Print one JSON document");
}

} // namespace

void addInfoVerbs(CLI::App& app, VerbAction& action)
{
    auto info = std::make_shared<FileOptions>();
    CLI::App* infoVerb = app.add_subcommand("info", "Summary of a file: types, electrodes, profiles, rows, families");
    addFileOptions(infoVerb, *info);
    infoVerb->callback([info, &action] {
        action = [info] {
            Document doc = openDocument(info->path, info->reader);
            nlohmann::json j = infoToJson(doc);
            if (info->json) {
                std::cout << j.dump() << '\n';
            } else {
                std::cout << "survey type:    " << doc.surveyType << " (" << surveyTypeName(doc.surveyType) << ")\n"
                          << "switching type: " << doc.switchingType << '\n'
                          << "electrodes:     " << doc.cableSet.size() << '\n'
                          << "profiles:       " << doc.profiles.size() << '\n'
                          << "rows:           " << doc.measurements.size() << '\n';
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
            Document doc = openDocument(dump->path, dump->reader);
            std::cout << documentToJson(doc).dump(dump->json ? -1 : 1) << '\n';
            return Ok;
        };
    });

    struct ConvertOptions {
        std::string in, out, reader = "auto";
        double startX = 0.0;
        bool append = false;
    };
    auto convert = std::make_shared<ConvertOptions>();
    CLI::App* convertVerb = app.add_subcommand("convert", "Read a file and write it in the format of OUT's extension (.qpx, .t2d/.t3d/.cht, .dat)");
    convertVerb->add_option("IN", convert->in, "Data or project file")->required();
    convertVerb->add_option("OUT", convert->out, "File to write")->required();
    convertVerb->add_option("--reader", convert->reader, "Reader: auto or a reader name");
    convertVerb->add_option("--start-x", convert->startX, "Column text: start-of-line coordinate added to every electrode x");
    convertVerb->add_flag("--append", convert->append, "Column text: add to an existing file instead of replacing it");
    convertVerb->callback([convert, &action] {
        action = [convert] {
            std::string ext = lower1251(std::filesystem::path(convert->out).extension().string());
            const bool columnText = ext == ".t2d" || ext == ".t3d" || ext == ".cht";
            if (ext != ".qpx" && ext != ".dat" && !columnText)
                throw FormatError(convert->out, "no writer for files of type \"" + ext + "\"");
            Document doc = openDocument(convert->in, convert->reader);
            // Column text takes the extension of the survey type, whatever OUT says.
            if (columnText)
                std::cout << exportColumnText(doc, convert->out, {convert->startX, convert->append}) << '\n';
            else if (ext == ".dat")
                std::cout << exportRes2dInv(doc, convert->out) << '\n';
            else
                std::cout << saveProject(doc, convert->out) << '\n';
            return Ok;
        };
    });
}

} // namespace tesk::cli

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

#include <algorithm>
#include <iostream>
#include <map>

namespace tesk::cli {

namespace {

// Options shared by the info and dump verbs: the file, how to read it, and the output form.
struct FileOptions {
    std::string path;
    ReadOptions read;
    bool json = false;
};

void addFileOptions(CLI::App* verb, FileOptions& o)
{
    verb->add_option("FILE", o.path, "Data or project file")->required();
    addReadOptions(verb, o.read);
    verb->add_flag("--json", o.json, "Print one JSON document");
}

// Pads text to width and always adds at least one space, so a longer name still stays apart from
// the next column. padded("abc", 5) is "abc  ", and padded("abcdefg", 5) is "abcdefg ".
std::string padded(const std::string& text, size_t width)
{
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

} // namespace

// The validator checks only that an '=' is present and is not the first character: "spacing=5" and
// "spacing=" pass, "=5" and "spacing" fail. TakeAll keeps every repeat in order. Duplicate keys
// are caught later by answerMap.
void addAnswerOption(CLI::App* verb, std::vector<std::string>& answers)
{
    verb->add_option("--answer", answers,
                     "KEY=VALUE: the answer to a question the reader asks (repeatable), e.g. spacing=5; a "
                     "question left without an answer stops the command and names its key")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                const size_t eq = text.find('=');
                if (eq == std::string::npos || eq == 0)
                    return "\"" + text + "\" is not KEY=VALUE";
                return {};
            },
            "KEY=VALUE"));
}

void addReadOptions(CLI::App* verb, ReadOptions& read, const std::string& settingsHelp)
{
    verb->add_option("--reader", read.reader, "Reader: auto or a format name (see 'tesk formats')");
    verb->add_option("--settings", read.settings, settingsHelp);
    addAnswerOption(verb, read.answers);
}

// The range check allows 0 through ParameterCount - 1, the numbers the help text lists.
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
    // An empty path gives a default Workbench. Otherwise the SettingsSection of that file's INI
    // text is read into it.
    Workbench wb;
    if (!path.empty())
        readSettings(wb, readIniSection(readFileBytes(path), SettingsSection));
    return wb;
}

} // namespace

// The error criteria come from the same workbench that readDocument builds.
ErrorCriteria criteriaFromSettingsFile(const std::string& path) { return workbenchFromSettingsFile(path).errorCriteria(); }

namespace {

// The --answer texts as the dispatcher takes them. Throws UsageFailure for a key given twice.
std::map<std::string, std::string> answerMap(const std::vector<std::string>& answers)
{
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". The check repeats the CLI
    // validator because this function throws UsageFailure on its own.
    std::map<std::string, std::string> map;
    for (const std::string& text : answers) {
        const size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0)
            throw UsageFailure("--answer: \"" + text + "\" is not KEY=VALUE");
        // emplace fails when the key is already present, so "spacing=5 spacing=6" is rejected
        // rather than letting one answer silently win.
        if (!map.emplace(text.substr(0, eq), text.substr(eq + 1)).second)
            throw UsageFailure("--answer: the key \"" + text.substr(0, eq) + "\" is given twice");
    }
    return map;
}

// The prepare half of a load as the command line answers it: every question the reader
// asks needs an --answer, and every --answer a question.
void checkAnswers(const std::string& path, const std::map<std::string, std::string>& answers, const Format& format,
                  const std::vector<ReadQuestion>& questions)
{
    // The reader's keys, joined with commas, appear only in the error message for an unknown
    // answer.
    std::string keys;
    for (const ReadQuestion& q : questions)
        keys += (keys.empty() ? "" : ", ") + q.key;
    // Unknown answers are checked before missing ones and fail with UsageFailure. Missing answers
    // are then collected together, joined by "; ", into a single FormatError, so one failing run
    // names every key still needed.
    for (const auto& [key, value] : answers)
        if (std::none_of(questions.begin(), questions.end(), [&](const ReadQuestion& q) { return q.key == key; }))
            throw UsageFailure("--answer " + key + ": the reader " + format.name + " asks no such question of " + path +
                               (keys.empty() ? " (it asks none)" : " (its keys: " + keys + ")"));
    std::string missing;
    for (const ReadQuestion& q : questions)
        if (!answers.contains(q.key))
            missing += (missing.empty() ? "" : "; ") +
                       ("'" + q.text + "' (answer with --answer " + q.key + "=VALUE, default " + q.defaultAnswer + ")");
    if (!missing.empty())
        throw FormatError(path, "the reader " + format.name + " asks " + missing);
}

} // namespace

// Builds the dispatch context from the settings file and the --answer texts, then returns only the
// document of the dispatch result. The checkAnswers lambda holds references to path and
// context.answers, which stay valid only while this call runs.
Document readDocument(const std::string& path, const ReadOptions& read)
{
    const Workbench wb = workbenchFromSettingsFile(read.settings);
    DispatchContext context;
    context.reader = read.reader;
    context.criteria = wb.errorCriteria();
    context.readLimit = readLimitBytes(wb.settings);
    context.answers = answerMap(read.answers);
    context.checkAnswers = [&path, &answers = context.answers](const Format& format,
                                                               const std::vector<ReadQuestion>& questions) {
        checkAnswers(path, answers, format, questions);
    };
    return dispatchFile(path, context).document;
}

// Checks the picture output before reading, so a bad target fails without loading the file. The
// profile number is 1-based and is stored 0-based, so profile 2 sets activeProfile to 1.
int readProfileForPicture(const std::string& path, const ReadOptions& read, int profile, const std::string& output,
                          Document& doc)
{
    if (std::string problem = pictureOutputProblem(output); !problem.empty()) {
        std::cerr << "tesk: " << problem << '\n';
        return UsageError;
    }
    doc = readDocument(path, read);
    // Profile 0, or any number above the file's profile count, gives DataError and leaves doc as
    // read.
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
    // The JSON summary is built in both modes; text mode reads its optional counts and families
    // from that summary.
    infoVerb->callback([info, &action] {
        action = [info] {
            Document doc = readDocument(info->path, info->read);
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
                // These names must match keys that infoToJson writes. A count is printed only when
                // it is above zero.
                for (const char* key : {"rowsWithChargeability", "rowsWithVoltage", "rowsWithCurrent", "rowsWithError",
                                        "rowsWithIpError"})
                    if (j[key].get<long>() > 0)
                        std::cout << key << ": " << j[key].get<long>() << '\n';
                // The families object keeps its keys in string order, so "10" is printed before
                // "2".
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
            Document doc = readDocument(dump->path, dump->read);
            // With --json the output is compact (-1); otherwise it is indented by one space.
            std::cout << documentToJson(doc).dump(dump->json ? -1 : 1) << '\n';
            return Ok;
        };
    });

    // Options of the convert verb. startX and append are used only when the writer is the
    // column-text one.
    struct ConvertOptions {
        std::string in, out;
        ReadOptions read;
        double startX = 0.0;
        bool append = false;
    };
    auto convert = std::make_shared<ConvertOptions>();
    CLI::App* convertVerb = app.add_subcommand(
        "convert", "Read a file and write it in the format of OUT's extension (see 'tesk formats')");
    convertVerb->add_option("IN", convert->in, "Data or project file")->required();
    convertVerb->add_option("OUT", convert->out, "File to write")->required();
    addReadOptions(convertVerb, convert->read);
    convertVerb->add_option("--start-x", convert->startX, "Column text: start-of-line coordinate added to every electrode x");
    convertVerb->add_flag("--append", convert->append, "Column text: add to an existing file instead of replacing it");
    convertVerb->callback([convert, &action] {
        action = [convert] {
            // The writer is looked up from OUT's extension before IN is read, so an unknown
            // extension fails without reading anything.
            const std::string ext = extensionOf(convert->out);
            const Format* writer = formatForExtension(ext, true);
            if (!writer)
                throw FormatError(convert->out, "no writer for files of type \"" + ext + "\"");
            Document doc = readDocument(convert->in, convert->read);
            // Column text takes the extension of the survey type, whatever OUT says.
            WriteOptions options;
            // Only the column writer gets options; every other writer gets a default WriteOptions.
            if (writer->name == "column")
                options = ColumnTextOptions{convert->startX, convert->append};
            // Prints the path that saveDocument returns, which for column text can differ from
            // OUT.
            std::cout << saveDocument(*writer, doc, convert->out, options) << '\n';
            return Ok;
        };
    });

    // Kept in a shared_ptr so the flag outlives this function for the stored action.
    auto formatsJson = std::make_shared<bool>(false);
    CLI::App* formatsVerb = app.add_subcommand("formats", "Every file format: name, extensions, read and write");
    formatsVerb->add_flag("--json", *formatsJson, "Print one JSON document");
    formatsVerb->callback([formatsJson, &action] {
        action = [formatsJson] {
            nlohmann::json list = nlohmann::json::array();
            // The list is built in both modes but printed only with --json.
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
                // Formats that can neither read nor write are listed as "not available yet".
                const std::string mode = f.canRead() && f.canWrite() ? "read, write"
                                         : f.canRead()               ? "read"
                                         : f.canWrite()              ? "write"
                                                                     : "not available yet";
                // Columns are 18, 19 and 21 characters wide, with the long description last.
                std::cout << padded(f.name, 18) << padded(mode, 19) << padded(exts, 21) << f.longName << '\n';
            }
            return Ok;
        };
    });
}

} // namespace tesk::cli

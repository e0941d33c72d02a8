// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/SequenceOutput.h"
#include "cli/Verbs.h"

#include "core/app/Settings.h"
#include "core/app/Workbench.h"
#include "core/formats/AbemSequence.h"
#include "core/numeric/FileIo.h"
#include "core/protocol/ArrayGenerator.h"

#include <iostream>
#include <optional>
#include <utility>

namespace tesk::cli {

namespace {

// Short name → registry name.
const std::vector<std::pair<std::string, std::string>>& sequenceNames()
{
    // Maps the short sequence-format names to registry formats and registers the "sequence"
    // sub-command. The action first parses the ABEM channel count, then reads the file and applies
    // any --shift and --switching override to the document. It takes the array type from
    // --array-type or from the settings file, then writes through writeSequence. writeSequence
    // resolves the short name through this table and prints each save warning on stderr. Each
    // written path is printed to stdout, one per line.
    static const std::vector<std::pair<std::string, std::string>> names{
        {"abem", "abem-sequence"}, {"kelx64", "kelx64"}, {"vyr", "vyr-sequence"}, {"volar", "volar"}};
    return names;
}

// std::optional marks an option left off the command line, so the document's own cable shift and
// switching type are kept unless given, and the array type falls back to the settings.
struct SequenceVerbOptions {
    std::string in, out, format;
    ReadOptions read;
    // Kept as text and parsed in the action by abemChannelCount, so a non-number becomes a
    // UsageError rather than a parse failure.
    std::string channels = std::string(kAbemChannelDefault);
    std::optional<int> shift, arrayType, switching;
};

} // namespace

const std::vector<std::string>& sequenceShortNames()
{
    // Built once from sequenceNames, so the names --format accepts are the same, in the same
    // order, as those writeSequence can look up.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [shortName, registryName] : sequenceNames())
            n.push_back(shortName);
        return n;
    }();
    return names;
}

SequenceFiles writeSequence(const Document& doc, const std::string& shortName, const std::string& chosen,
                            const WriteOptions& options)
{
    const Format* format = nullptr;
    // The loop does not stop at a match; the short names in the table are distinct, so at most one
    // of them sets format.
    for (const auto& [s, registryName] : sequenceNames())
        if (s == shortName)
            format = findFormat(registryName);
    // A short name that is not in the table leaves format null and throws FormatError naming the
    // chosen output path.
    if (!format)
        throw FormatError(chosen, "unknown sequence format \"" + shortName + "\"");
    SequenceFiles files = saveSequence(*format, doc, chosen, options);
    for (const std::string& w : files.warnings)
        std::cerr << "tesk: " << w << '\n';
    return files;
}

void addSequenceVerb(CLI::App& app, VerbAction& action)
{
    auto o = std::make_shared<SequenceVerbOptions>();
    CLI::App* verb = app.add_subcommand("sequence", "Write a file's protocol as an instrument sequence");
    verb->add_option("IN", o->in, "Data or project file")->required();
    verb->add_option("--format", o->format, "Sequence format")->required()->check(CLI::IsMember(sequenceShortNames()));
    verb->add_option("-o,--output", o->out, "Sequence file; its extension becomes the format's own")->required();
    verb->add_option("--channels", o->channels, "ABEM: receiver channels per measure, clamped to 1..20 (default 8)");
    verb->add_option("--shift", o->shift,
                     "Cable shift in electrodes; 1 or more also writes the second position's \"_2_n\" file")
        ->check(CLI::Range(0, 256));
    verb->add_option("--array-type", o->arrayType,
                     "ABEM: generator array type 0..5 naming the protocol (default: the settings file's, else 1)")
        ->check(CLI::Range(0, ArrayTypeCount - 1));
    verb->add_option("--switching", o->switching, "Switching type 0..3 (VYR: 0 and 1 write A B M N, 2 and 3 M N)")
        ->check(CLI::Range(0, SwitchingTypeCount - 1));
    addReadOptions(verb, o->read, "The program's settings file (INI): error criteria and array type");
    verb->callback([o, &action] {
        action = [o] {
            // Parsed before the file is read, so a bad --channels costs no read.
            const std::optional<int> channels = abemChannelCount(o->channels);
            if (!channels) {
                std::cerr << "tesk: --channels: \"" << o->channels << "\" is not a whole number\n";
                // Both returns are cast to int so that they agree with the lambda's deduced return
                // type.
                return static_cast<int>(UsageError);
            }
            Document doc = readDocument(o->in, o->read);
            if (o->shift)
                doc.cableShift = *o->shift;
            if (o->switching)
                doc.switchingType = switchingTypeAt(*o->switching);
            SequenceOptions options;
            options.channels = *channels;
            if (o->arrayType) {
                options.arrayType = *o->arrayType;
            } else {
                // Without --array-type the value comes from a default Workbench, whose settings
                // are overwritten from the settings file's section only when --settings names a
                // file.
                Workbench wb;
                if (!o->read.settings.empty())
                    readSettings(wb, readIniSection(readFileBytes(o->read.settings), SettingsSection));
                options.arrayType = wb.settings.arrayType;
            }
            // Exceptions from writeSequence, such as IoError, are not caught here and leave the
            // action.
            for (const std::string& path : writeSequence(doc, o->format, o->out, options).paths)
                std::cout << path << '\n';
            return static_cast<int>(Ok);
        };
    });
}

} // namespace tesk::cli

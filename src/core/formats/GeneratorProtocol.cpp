// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/GeneratorProtocol.h"

#include "core/formats/AbemSequence.h"
#include "core/protocol/ArrayGenerator.h"

namespace tesk {

namespace {

const ArrayGenerator& generatorOf(const GeneratorProtocolOptions& options)
{
    // The error has an empty path; saveDocument re-throws it with the target path.
    if (!options.generator)
        throw FormatError("", "the generator's protocol needs the generator");
    return *options.generator;
}

Format generatorFormat(std::string name, std::string longName, std::string longNameRu, std::string extension)
{
    // Sets no read or identify, so both formats are write-only. sequence stays false, so
    // saveDocument writes one file.
    Format f;
    f.name = std::move(name);
    f.longName = std::move(longName);
    f.dialogNameRu = std::move(longNameRu);
    f.extensions = {extension};
    f.targetPath = [extension](const Document&, const std::string& chosen) {
        return generatorProtocolFileName(chosen, extension);
    };
    return f;
}

} // namespace

Format generatorProtocolFormat()
{
    Format f = generatorFormat("generator-protocol", "protocol files", "файлы протоколов", ".txt");
    f.write = [](const Document&, const WriteOptions& options, std::string_view) {
        // The document is ignored; saveFile passes an empty one. Only the generator's set is
        // written.
        return generatorProtocolText(generatorOf(optionsOf<GeneratorProtocolOptions>(options)).generatedSet());
    };
    return f;
}

Format generatorAbemFormat()
{
    Format f = generatorFormat("generator-abem", "ABEM protocol", "Протокол ABEM", ".xml");
    f.write = [](const Document&, const WriteOptions& options, std::string_view) {
        const GeneratorProtocolOptions o = optionsOf<GeneratorProtocolOptions>(options);
        // options.warnings may be null, and is passed through as it stands.
        return generatorAbemSequence(generatorOf(o), o.channels, options.warnings);
    };
    return f;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/XyzFormat.h"

#include "core/display/XyzFile.h"

#include <filesystem>

namespace tesk {

Format xyzFormat()
{
    Format f;
    f.name = "xyz";
    f.longName = "XYZ files";
    f.dialogNameRu = "Файлы XYZ";
    f.extensions = {".dat"};
    // The chosen name is kept when its extension is already ".dat"; otherwise the extension is
    // replaced, so "section.txt" becomes "section.dat".
    f.targetPath = [](const Document&, const std::string& chosen) {
        return extensionOf(chosen) == ".dat" ? chosen
                                             : std::filesystem::path(chosen).replace_extension(".dat").string();
    };
    // The document is ignored; monostate options give an empty point span, and another format's
    // options make optionsOf throw FormatError.
    f.write = [](const Document&, const WriteOptions& options, std::string_view) {
        return writeXyzFile(optionsOf<XyzOptions>(options).points);
    };
    return f;
}

} // namespace tesk

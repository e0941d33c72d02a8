// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SoundingExport.h"

namespace tesk {

// Placeholder until the writer lands: the format is named but writes nothing.
Format ip2Format()
{
    Format f;
    f.name = "ip2";
    f.longName = "TeskIP2D files";
    f.extensions = {".ip2"};
    return f;
}

Format soundingFormat()
{
    Format f;
    f.name = "tlf";
    f.longName = "TeskIP1d files";
    f.extensions = {".tlf"};
    return f;
}

} // namespace tesk

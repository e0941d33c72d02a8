// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"

namespace tesk {

/// The registry entry "generator-protocol" ("protocol files", ".txt"): the array
/// generator's set as plain text (generatorProtocolText), written to
/// generatorProtocolFileName of the chosen name. Write only; the writer takes
/// GeneratorProtocolOptions and throws FormatError without a generator.
Format generatorProtocolFormat();

/// The registry entry "generator-abem" ("ABEM protocol", ".xml"): the array
/// generator's set as an ABEM protocol (generatorAbemSequence, with the options'
/// channels), written to generatorProtocolFileName of the chosen name. Write only;
/// the rows it leaves out go to the options' warnings.
Format generatorAbemFormat();

} // namespace tesk

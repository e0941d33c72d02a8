// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"

namespace tesk {

/// The registry entry "xyz" ("XYZ files", ".dat"): the pseudo-section's nodes
/// (XyzOptions) as writeXyzFile writes them, to the chosen name with ".dat" in
/// place of any other extension. Write only; its reader is the contour's
/// readXyzPoints, which takes any three-column text, not a document.
Format xyzFormat();

} // namespace tesk

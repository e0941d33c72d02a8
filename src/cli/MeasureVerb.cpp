// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/Verbs.h"

namespace tesk::cli {

void addMeasureVerb(CLI::App&, VerbAction&) {}

} // namespace tesk::cli

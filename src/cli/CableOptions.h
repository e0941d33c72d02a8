// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace tesk::cli {

/// The cable-set parameters that planning verbs share.
struct CableOptions {
    int electrodes = 24;
    std::string spacing = "5";
    int ext = 0;
    int switching = 2;
};

/// Adds --electrodes, --spacing, --ext and --switching with their ranges.
void addCableOptions(CLI::App* verb, CableOptions& o);

/// Applies the switching type and creates the automatic cable set and its
/// profile. When the cable could not be made, prints why and returns the exit code.
std::optional<int> plannedCable(Workbench& wb, const CableOptions& o);

} // namespace tesk::cli

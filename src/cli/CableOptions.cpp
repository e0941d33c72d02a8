// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/CableOptions.h"

#include "cli/Verbs.h"

#include "core/model/SwitchingTypes.h"
#include "core/cableset/CableSet.h"
#include "core/numeric/NumberText.h"

#include <iostream>

namespace tesk::cli {

namespace {

// The spacing field accepts 0.1 ... 500 m; "," reads as a decimal point.
std::string checkSpacing(const std::string& text)
{
    // ParseNumber is given 500 and 0.1 as bounds and yields NoValue for text that is not a number
    // or lies outside them. The validator treats an empty string as acceptance.
    if (isNoValue(ParseNumber(text, true, 500.0, 0.1)))
        return "spacing must be a number from 0.1 to 500";
    return {};
}

} // namespace

void addCableOptions(CLI::App* verb, CableOptions& o)
{
    verb->add_option("--electrodes", o.electrodes, "Number of cable electrodes")->required()->check(CLI::Range(4, 256));
    // The spacing stays as text after validation and is copied to doc.spacing unchanged.
    verb->add_option("--spacing", o.spacing, "Electrode spacing, m")->required()->check(CLI::Validator(checkSpacing, "0.1..500"));
    verb->add_option("--ext", o.ext, "Non-cable source electrodes on each side")->check(CLI::Range(0, 10));
    verb->add_option("--switching", o.switching, "Switching type 0..3 (its current table)")->check(CLI::Range(0, 3));
}

// Applies the switching type with the Standard edition, then sets electrode count, spacing and
// outside sources, and only then creates the cable set. Returns nullopt on success.
std::optional<int> plannedCable(Workbench& wb, const CableOptions& o)
{
    Document& doc = wb.document;
    applySwitchingType(doc, switchingTypeAt(o.switching), Edition::Standard);
    doc.electrodeCount = o.electrodes;
    doc.spacing = o.spacing;
    doc.nonCableSourcesPerSide = o.ext;
    // The cable set's message, if any, is printed in English and turns into DataError.
    if (std::optional<MsgId> problem = createCableSet(wb.document).message) {
        std::cerr << "tesk: " << message(*problem, Language::English) << '\n';
        return static_cast<int>(DataError);
    }
    return std::nullopt;
}

} // namespace tesk::cli

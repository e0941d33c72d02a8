// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// One settings reader of the display on arbitrary bytes (TESK_FUZZ_SETTINGS names it:
// contour, level, colour or xyz). A crash, undefined behaviour, an exception other than
// the reader's own, or a written text the reader does not take back is a finding.
#include "core/display/ColourTable.h"
#include "core/display/ContourSettings.h"
#include "core/display/LevelFile.h"
#include "core/display/XyzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef TESK_FUZZ_SETTINGS
// With the empty default, every input falls to the last branch of the dispatch and aborts, so each
// build has to name a reader.
#define TESK_FUZZ_SETTINGS ""
#endif

// Undefined behaviour halts the run like a crash, so the input is saved as a finding.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

// The reason goes to stderr before the abort, so the saved input comes with its cause.
[[noreturn]] void finding(const char* why)
{
    std::fprintf(stderr, "fuzz target: %s\n", why);
    std::abort();
}

void contour(std::string_view text)
{
    tesk::ContourSettings s;
    // Text the reader refuses is no finding; only accepted settings must make the round trip.
    if (!tesk::LoadSettings(text, s))
        return;
    const std::string written = tesk::SaveSettings(s);
    tesk::ContourSettings back;
    // The second save is compared with the first save and not with the input, because one set of
    // settings may be written in more than one way.
    if (!tesk::LoadSettings(written, back) || tesk::SaveSettings(back) != written)
        finding("contour settings not read back as written");
}

void level(std::string_view text)
{
    // Colour names in the input can resolve through these two entries; the text written back is
    // read with no table, so the written form must stand alone.
    const tesk::ColourTable table = {{"Black", tesk::colour::Black}, {"Light Red", tesk::colour::Red}};
    try {
        const tesk::LevelFileData data = tesk::parseLevelFile(text, table);
        const tesk::LevelFileData back = tesk::parseLevelFile(tesk::writeLevelFile(data), {});
        // Only the count of levels is compared, not their values.
        if (back.levels.size() != data.levels.size())
            finding("level file not read back as written");
    } catch (const tesk::LevelFileError&) {
    }
}

void colourTable(std::string_view text)
{
    const tesk::ColourTable table = tesk::readAttribIni(text);
    // Every colour the reader produced must be found again by its own name in that same table.
    for (const auto& c : table)
        if (tesk::findColour(table, c.name) == std::nullopt)
            finding("a colour of the table is not found by its name");
}

void xyz(std::string_view text)
{
    const std::vector<tesk::XyzPoint> points = tesk::readXyzPoints(text);
    // Written points must read back to the same count.
    if (tesk::readXyzPoints(tesk::writeXyzFile(points)).size() != points.size())
        finding("xyz points not read back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The reader is chosen once per build by the macro, not by the input bytes.
    const std::string_view which = TESK_FUZZ_SETTINGS;
    if (which == "contour")
        contour(text);
    else if (which == "level")
        level(text);
    else if (which == "colour")
        colourTable(text);
    else if (which == "xyz")
        xyz(text);
    else
        finding("TESK_FUZZ_SETTINGS names no settings reader");
    return 0;
}

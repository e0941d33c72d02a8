// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// One registered reader on arbitrary bytes. Only FormatError and IoError may leave a
// reader; any other exception, crash, leak, undefined behaviour or hang is a finding.
// Built once per format name (TESK_FUZZ_FORMAT="column"), and once with an empty name
// where the first byte picks among every readable format.
#include "core/formats/FormatRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifndef TESK_FUZZ_FORMAT
#define TESK_FUZZ_FORMAT ""
#endif
#ifndef TESK_FUZZ_LISTED
#define TESK_FUZZ_LISTED ""
#endif

// Undefined behaviour stops the run like a crash, so it is saved as a finding.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

std::vector<const tesk::Format*> g_readers;

bool listed(std::string_view name)
{
    std::string_view list = TESK_FUZZ_LISTED;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == name)
            return true;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

[[noreturn]] void refuse(const std::string& why)
{
    std::fprintf(stderr, "fuzz target: %s\n", why.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A reader the fuzz build does not list would go without a target of its own.
    for (const tesk::Format& f : tesk::formats())
        if (f.canRead() && !listed(f.name))
            refuse("reader \"" + f.name + "\" has no target: add it to TESK_FUZZ_FORMATS in fuzz/CMakeLists.txt");
    const std::string_view name = TESK_FUZZ_FORMAT;
    if (name.empty()) {
        for (const tesk::Format& f : tesk::formats())
            if (f.canRead())
                g_readers.push_back(&f);
    } else {
        const tesk::Format* f = tesk::findFormat(name);
        if (!f || !f->canRead())
            refuse("\"" + std::string(name) + "\" is not a readable format of the registry");
        g_readers.push_back(f);
    }
    if (g_readers.empty())
        refuse("the registry reads no format");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tesk::Format* format = g_readers.front();
    if (g_readers.size() > 1) {
        if (bytes.empty())
            return 0;
        format = g_readers[static_cast<std::uint8_t>(bytes.front()) % g_readers.size()];
        bytes.remove_prefix(1);
    }

    const std::string_view head = bytes.substr(0, tesk::identifyBytes);
    for (const tesk::Format& f : tesk::formats())
        if (f.identify)
            (void)f.identify(head);
    try {
        (void)tesk::chooseReader("x.bin", bytes);
    } catch (const tesk::FormatError&) {
    }

    // Extensions can steer a reader (column text takes the survey type from them).
    tesk::ReadContext context;
    context.path = "fuzz";
    if (!format->extensions.empty())
        context.path += format->extensions[size % format->extensions.size()];
    // A VYR-ORBIVANE sequence holds A and B only under its own switching types;
    // under the others it is written as M N lines, which no protocol is read from.
    if (format->name == "vyr-sequence")
        context.live.switchingType = tesk::SwitchingType::VyrABMN;
    try {
        if (format->prepare)
            for (const tesk::ReadQuestion& q : format->prepare(bytes, context))
                context.answers[q.key] = q.defaultAnswer;
        tesk::ReadResult result = tesk::readWith(*format, bytes, context);
        if (!format->canWrite())
            return 0;
        // Whatever a reader accepts its writer must write, and the reader take back.
        const std::string written = format->write(result.document, {}, {});
        try {
            (void)tesk::readWith(*format, written, context);
        } catch (const tesk::FormatError& e) {
            refuse(std::string("written file not read back: ") + e.what());
        }
    } catch (const tesk::FormatError&) {
    } catch (const tesk::IoError&) {
    }
    return 0;
}

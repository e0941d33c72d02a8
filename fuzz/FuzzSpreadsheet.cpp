// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// readXlsx on arbitrary bytes: only FormatError may leave it; any other exception,
// crash, leak, undefined behaviour or hang is a finding.
//
// An input starting with "PK" or the OLE signature is taken as the workbook file.
// Mutating a zip mostly breaks its checksums, so any other input is split at NUL
// bytes into the workbook, its relationships, the shared strings and the first
// sheet, which are packed into a valid zip here; that way the mutations reach the
// XML and cell reading.
#include "core/formats/Spreadsheet.h"
#include "core/numeric/Errors.h"

#include <zip.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Undefined behaviour stops the run like a crash, so it is saved as a finding.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

constexpr std::string_view kPackageRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

constexpr std::array<const char*, 4> kParts = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                               "xl/worksheets/sheet1.xml"};

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz target: packing the zip failed at %s\n", what);
        std::abort();
    }
}

// The parts as a zip of stored members.
std::string packParts(std::string_view input)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archiveSource = zip_source_buffer_create(nullptr, 0, 0, &error);
    check(archiveSource != nullptr, "buffer");
    zip_source_keep(archiveSource);
    zip_t* zip = zip_open_from_source(archiveSource, ZIP_TRUNCATE, &error);
    check(zip != nullptr, "open");
    auto add = [zip](const char* name, std::string_view bytes) {
        zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        check(s != nullptr, "member");
        const zip_int64_t index = zip_file_add(zip, name, s, ZIP_FL_OVERWRITE);
        check(index >= 0, "add");
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    };
    add("_rels/.rels", kPackageRels);
    for (const char* name : kParts) {
        const size_t nul = input.find('\0');
        add(name, input.substr(0, nul));
        input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    }
    check(zip_close(zip) == 0, "close");
    std::string out;
    zip_stat_t st;
    check(zip_source_stat(archiveSource, &st) == 0 && zip_source_open(archiveSource) == 0, "reopen");
    out.resize(static_cast<size_t>(st.size));
    check(zip_source_read(archiveSource, out.data(), out.size()) == static_cast<zip_int64_t>(out.size()), "read");
    zip_source_close(archiveSource);
    zip_source_free(archiveSource);
    zip_error_fini(&error);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool file = input.substr(0, 2) == "PK" || input.substr(0, 4) == "\xD0\xCF\x11\xE0";
    const std::string bytes = file ? std::string(input) : packParts(input);
    // Limits a fuzzer input can reach, so a large claimed sheet is refused, not allocated.
    tesk::SpreadsheetLimits limits;
    limits.maxUnpackedBytes = std::size_t{16} << 20;
    limits.maxCells = 1'000'000;
    try {
        (void)tesk::readXlsx(bytes, {}, limits);
    } catch (const tesk::FormatError&) {
    }
    return 0;
}

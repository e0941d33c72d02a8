// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Spreadsheet.h"
#include "core/numeric/FileIo.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace tesk;

namespace {

constexpr int kRows = 100000;
// Matches the six header names and the six values written per row.
constexpr int kColumns = 6;

// A 100 000-row field table written once by a real spreadsheet writer: the row number,
// four measured values and a shared-string comment column, under a header row.
const std::string& workbookBytes()
{
    // The static lambda builds the workbook once per process, on first call. Every iteration
    // reuses the same bytes.
    static const std::string bytes = [] {
        // The process id in the name keeps concurrent bench runs from sharing one file.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("tesk_bench_spreadsheet_" + std::to_string(::getpid()) + ".xlsx"))
                                     .string();
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Data");
        const char* header[kColumns] = {"Ind", "A1-V", "I", "IP", "err", "note"};
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
        for (int r = 1; r <= kRows; ++r) {
            const auto row = static_cast<lxw_row_t>(r);
            worksheet_write_number(sheet, row, 0, r, nullptr);
            worksheet_write_number(sheet, row, 1, 0.5 + (r % 97) * 1.125, nullptr);
            worksheet_write_number(sheet, row, 2, 500 + (r % 13) * 0.1, nullptr);
            worksheet_write_number(sheet, row, 3, (r % 30) / 7.0, nullptr);
            worksheet_write_number(sheet, row, 4, 3, nullptr);
            // Every 50th row says "repeat" and all others say "ok", so the shared-string table
            // holds only two entries.
            worksheet_write_string(sheet, row, 5, r % 50 == 0 ? "repeat" : "ok", nullptr);
        }
        // libxlsxwriter writes the file when the workbook is closed. A failure throws rather than
        // benchmarking an empty buffer.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            throw std::runtime_error("libxlsxwriter could not write " + path);
        // The bytes are read back and the file is removed, so only parsing from memory is timed.
        std::string out = readFileBytes(path);
        std::filesystem::remove(path);
        return out;
    }();
    return bytes;
}

void BM_ReadXlsx(benchmark::State& state)
{
    const std::string& bytes = workbookBytes();
    for (auto _ : state) {
        SheetCells cells = readXlsx(bytes);
        benchmark::DoNotOptimize(cells.rows.data());
    }
    // Counts cells including the header row: (100 000 + 1) × 6 = 600 006 per iteration.
    state.SetItemsProcessed(state.iterations() * (kRows + 1) * kColumns);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

} // namespace

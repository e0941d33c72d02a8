// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The instrument-file readers in process, each on a generated 100 000-row file
// in the layout the whole-process timings use (bench_readers_process): the time
// of the read function alone, without the program's start or the file's load.
// Each time holds the reader's own parse and the shared finishing of its rows.
#include "core/formats/AbemSequence.h"
#include "core/formats/AbemText.h"
#include "core/formats/CommaTable.h"
#include "core/formats/FormatRegistry.h"
#include "core/formats/OhmPiCsv.h"
#include "core/formats/ResultTable.h"
#include "core/formats/TqipFile.h"
#include "core/formats/Tx0File.h"
#include "support/ReaderFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

using namespace tesk;

namespace {

using test::fixedText;

using namespace test::readerfiles;

using Reader = ReadResult (*)(std::string_view, const ColumnTextContext&, const std::string&);

template <std::string (*Make)(), Reader Read> void BM_Read(benchmark::State& state)
{
    const std::string text = Make();
    for (auto _ : state) {
        ReadResult r = Read(text, ColumnTextContext{}, "bench");
        if (r.document.measurements.size() != static_cast<size_t>(kRows)) {
            state.SkipWithError(("read " + std::to_string(r.document.measurements.size()) + " rows").c_str());
            return;
        }
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = kRows;
}

ReadResult readOhmPi(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    ReadContext context;
    context.path = path;
    context.live = live;
    return readOhmPiCsv(text, context);
}

ReadResult readAbemProtocol(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    ReadContext context;
    context.path = path;
    context.live = live;
    context.answers[kAbemSpacingKey] = fixedText(kSpacing, 1);
    return readAbemSequence(text, context);
}

ReadResult readAbem(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    return ReadAbemTextExport(text, live, path);
}

} // namespace

BENCHMARK(BM_Read<abemText, readAbem>)->Name("BM_Read/abem-text")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<resultTable, ReadResultTable>)->Name("BM_Read/result-table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<tqip, ReadTqipFile>)->Name("BM_Read/tqip")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<commaTable, ReadCommaTable>)->Name("BM_Read/comma-table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<tx0, Opentx0>)->Name("BM_Read/tx0")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ohmPi, readOhmPi>)->Name("BM_Read/ohmpi")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<abemProtocol, readAbemProtocol>)->Name("BM_Read/abem-sequence")->Unit(benchmark::kMillisecond);

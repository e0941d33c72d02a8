// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Sequence writers on dipole-dipole protocols of 25 000 to 100 000 rows over 256
// electrodes: the text of each format, the second-position rows of a shifted
// cable, and each format saved with its "_2_n" file.
#include "core/formats/ExportRows.h"
#include "core/formats/FormatRegistry.h"
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace tesk;

namespace {

// The first benchmark argument indexes this array. ArgsProduct {0, 1, 2, 3} and DenseRange(0, 3)
// below must cover its length.
const char* const kFormats[] = {"vyr-sequence", "kelx64", "abem-sequence", "volar"};

// Builds a protocol of the given number of dipole-dipole rows. It has test::kSyntheticElectrodes
// electrodes at equal spacing, numbered from 1.
Document protocol(int rows)
{
    Document doc;
    for (int i = 0; i < test::kSyntheticElectrodes; ++i) {
        elecrec e;
        e.x = i * test::kSyntheticSpacing;
        e.ind = i + 1;
        e.onProfile = 1;
        doc.cableSet.push_back(e);
    }
    doc.switchingType = SwitchingType::VyrABMN;
    // Reserving up front keeps reallocation out of protocol building.
    doc.measurements.reserve(static_cast<size_t>(rows));
    // The callback receives each generated quadruple. Every row is marked selected with family 3.
    test::dipoleDipole(rows, [&](int a, int b, int m, int n) {
        MeasurementRow r;
        r[col::A] = a;
        r[col::B] = b;
        r[col::M] = m;
        r[col::N] = n;
        r[col::Selected] = 1;
        r[col::Family] = 3;
        doc.measurements.push_back(r);
    });
    return doc;
}

void BM_SequenceText(benchmark::State& state)
{
    // Looks up the writer by name, choosing it from kFormats by the first argument.
    const Format& format = *findFormat(kFormats[state.range(0)]);
    const Document doc = protocol(static_cast<int>(state.range(1)));
    WriteOptions options;
    size_t bytes = 0;
    for (auto _ : state) {
        // Default options and an empty third argument; only the text production is timed.
        const std::string text = format.write(doc, options, {});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The label reports the size of the last iteration's text, truncated to whole KiB.
    state.SetLabel(format.name + ", " + std::to_string(bytes / 1024) + " KiB");
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_SequenceText)
    ->ArgsProduct({{0, 1, 2, 3}, {25000, 100000}})
    ->ArgNames({"format", "rows"})
    ->Unit(benchmark::kMillisecond);

void BM_SecondPositionRows(benchmark::State& state)
{
    Document doc = protocol(static_cast<int>(state.range(0)));
    // A cable shift of 1 makes BuildExportRows produce the second-position rows. The label shows
    // how many rows it took out of the protocol.
    doc.cableShift = 1;
    size_t taken = 0;
    for (auto _ : state) {
        taken = BuildExportRows(doc, col::A, false).size();
        benchmark::DoNotOptimize(taken);
    }
    state.SetLabel(std::to_string(taken) + " rows taken");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SecondPositionRows)->Arg(25000)->Arg(50000)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond);

// What the export command does: both files of a shifted cable written to disk.
void BM_SaveShiftedSequence(benchmark::State& state)
{
    const Format& format = *findFormat(kFormats[state.range(0)]);
    Document doc = protocol(100000);
    doc.cableShift = 1;
    // The folder is created once before timing and removed after. Every iteration writes to the
    // same "line" base path, overwriting the previous files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesk_bench_sequences";
    std::filesystem::create_directories(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(saveSequence(format, doc, (dir / "line").string()).paths.size());
    std::filesystem::remove_all(dir);
    state.SetLabel(format.name);
}
// Runs all four formats, each on 100 000 rows.
BENCHMARK(BM_SaveShiftedSequence)->DenseRange(0, 3)->ArgName("format")->Unit(benchmark::kMillisecond);

} // namespace

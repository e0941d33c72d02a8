// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/TableImport.h"
#include "core/model/Placement.h"

#include "support/DocumentFixtures.h"
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

constexpr int kRows = 100000;

// A protocol of 100 000 dipole-dipole rows and a table naming each with voltage, current and IP.
struct ImportCase {
    Document doc;
    std::string text;
};

const ImportCase& importCase()
{
    // The case is built once, on the first call, and every benchmark then shares the same document
    // and text.
    static const ImportCase c = [] {
        ImportCase out;
        out.doc = test::lineDocument(test::kSyntheticElectrodes, test::kSyntheticSpacing);
        test::dipoleDipole(kRows, [&](int a, int b, int m, int n) {
            MeasurementRow r = test::row(a, b, m, n);
            r[col::Current] = 1;
            out.doc.measurements.push_back(r);
        });
        for (int i = 0; i < static_cast<int>(out.doc.measurements.size()); ++i)
            PlaceMeasurement(out.doc, i);
        out.text = "nr voltage current ip err\r\n";
        for (int i = 1; i <= kRows; ++i)
            out.text += std::to_string(i) + ' ' + test::fixedText(0.5 + i % 97, 3) + " 500 " +
                        test::fixedText(i % 30, 2) + " 3\r\n";
        return out;
    }();
    return c;
}

ImportGrid typedGrid()
{
    ImportGrid grid;
    LoadTextIntoGrid(grid, importCase().text);
    // Columns are typed in the order of the header, counted from 1: nr, voltage, current, ip, err.
    grid.setType(1, ImportColumnType::Ind);
    grid.setType(2, ImportColumnType::Voltage);
    grid.setType(3, ImportColumnType::Current);
    grid.setUnit(3, "uA");
    grid.setType(4, ImportColumnType::IP);
    grid.setUnit(4, "%");
    grid.setType(5, ImportColumnType::Err);
    grid.startLine = 3;
    return grid;
}

// Each pass fills a fresh grid, so only text-to-grid loading is timed.
void BM_LoadTextIntoGrid(benchmark::State& state)
{
    for (auto _ : state) {
        ImportGrid grid;
        benchmark::DoNotOptimize(LoadTextIntoGrid(grid, importCase().text));
    }
}
BENCHMARK(BM_LoadTextIntoGrid)->Unit(benchmark::kMillisecond);

void BM_MergeImportedColumns(benchmark::State& state)
{
    // The grid is typed once, outside the loop, so its loading and typing are not part of the
    // measured merge.
    const ImportGrid grid = typedGrid();
    for (auto _ : state) {
        // The merge changes the document, so each pass needs an untouched copy, and that copy is
        // kept out of the timing.
        state.PauseTiming();
        Document doc = importCase().doc;
        state.ResumeTiming();
        benchmark::DoNotOptimize(MergeImportedColumns(doc, grid, ErrorCriteria{}));
    }
}
BENCHMARK(BM_MergeImportedColumns)->Unit(benchmark::kMillisecond);

} // namespace

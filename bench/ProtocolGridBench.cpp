// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// What the measurement grid asks of the document with 100 000 rows: listing the
// rows and headers (done on every refresh and edit), one screen of cell texts
// far down the list, and an accepted electrode edit.
#include "core/app/Workbench.h"
#include "core/protocol/ProtocolAssembly.h"
#include "core/protocol/ProtocolGrid.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

using namespace tesk;

namespace
{

constexpr int Electrodes = 256;
constexpr int Rows = 100000;

Document bigProtocol()
{
    Document doc = test::lineDocument(Electrodes, 5.0);
    doc.electrodeCount = Electrodes;
    std::vector<Quadruple> q;
    for (int size = 1; static_cast<int>(q.size()) < Rows; ++size)
        for (int a = 0; static_cast<int>(q.size()) < Rows && a + 3 * size < Electrodes; ++a)
            for (int n = 1; static_cast<int>(q.size()) < Rows && a + (n + 2) * size < Electrodes; ++n) {
                const double m = a + size + n * size;
                q.push_back({double(a), double(a + size), m, m + size, 0, 0});
            }
    doc.measurements = rowsFromQuadruples(doc, q);
    return doc;
}

const Document& protocol()
{
    static const Document doc = bigProtocol();
    return doc;
}

void BM_GridRowsAndHeaders(benchmark::State& state)
{
    const Document& doc = protocol();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gridRows(doc));
        benchmark::DoNotOptimize(measurementGridHeaders(doc, Language::English));
    }
    state.counters["rows"] = static_cast<double>(doc.measurements.size());
}
BENCHMARK(BM_GridRowsAndHeaders)->Unit(benchmark::kMillisecond);

void BM_GridScreenOfCells(benchmark::State& state)
{
    const Document& doc = protocol();
    const int first = static_cast<int>(doc.measurements.size()) - 40;
    for (auto _ : state)
        for (int row = first; row < first + 40; ++row)
            for (int c = 0; c < gridcol::Count; ++c)
                benchmark::DoNotOptimize(gridCellText(doc, row, c));
}
BENCHMARK(BM_GridScreenOfCells)->Unit(benchmark::kMicrosecond);

void BM_GridElectrodeEdit(benchmark::State& state)
{
    Document doc = protocol();
    const int row = static_cast<int>(doc.measurements.size()) / 2;
    const std::string text = gridCellText(doc, row, gridcol::N); // re-entering N: looked up, placed, classified
    if (!ValidateCellEdit(doc, row, gridcol::N, text)) {
        state.SkipWithError("edit rejected");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidateCellEdit(doc, row, gridcol::N, text));
}
BENCHMARK(BM_GridElectrodeEdit)->Unit(benchmark::kMicrosecond);

} // namespace

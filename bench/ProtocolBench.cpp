// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Protocol assembly on a 256-electrode line: sorting 50 000 rows (shuffled, and
// already in protocol order), turning 50 000 quadruples into placed rows, and
// "Add array to protocol" of the generator's full default dipole-dipole set.
#include "core/app/Workbench.h"
#include "core/model/Placement.h"
#include "core/protocol/ArrayFamily.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ProtocolAssembly.h"
#include "core/protocol/ProtocolSort.h"

#include "support/DocumentFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace tesk;

namespace
{

constexpr int Electrodes = 256;

// Dipole-dipole and pole-dipole quadruples of every size and spacing until count is reached.
std::vector<Quadruple> quadruples(std::size_t count)
{
    // Walks size 1 to 15, then n 1 to 39, then a while the last electrode a + 2·size + n·size
    // stays below 256; size 1, n 1, a 0 gives m = 2 and the pair {0,1,2,3} and {0,-1,2,3}. Fewer
    // than count come back if these loops run out first.
    std::vector<Quadruple> q;
    for (int size = 1; q.size() < count && size < 16; ++size)
        for (int n = 1; q.size() < count && n < 40; ++n)
            for (int a = 0; q.size() < count && a + 2 * size + n * size < Electrodes; ++a) {
                const double m = a + size + n * size;
                q.push_back({double(a), double(a + size), m, m + size, 0, 0});
                // Checked again so that an odd count stops after the dipole-dipole row.
                if (q.size() < count)
                    q.push_back({double(a), -1, m, m + size, 0, 0});
            }
    return q;
}

Workbench line()
{
    Workbench wb;
    wb.document = test::lineDocument(Electrodes, 5.0);
    wb.document.electrodeCount = Electrodes;
    return wb;
}

std::vector<MeasurementRow> shuffledRows(const Document& doc, std::size_t count)
{
    std::vector<MeasurementRow> rows = rowsFromQuadruples(doc, quadruples(count));
    std::mt19937 rng(7);
    std::shuffle(rows.begin(), rows.end(), rng);
    for (MeasurementRow& r : rows) {
        // K becomes 1 to 1000 and Family 1 to 4, drawn from the same seeded generator that
        // shuffled the rows, so every run sorts the same input.
        r[col::K] = 1.0 + rng() % 1000;
        r[col::Family] = 1.0 + rng() % 4;
    }
    return rows;
}

void BM_SortShuffled(benchmark::State& state)
{
    const Workbench wb = line();
    const std::vector<MeasurementRow> rows = shuffledRows(wb.document, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // SortProtocol sorts in place, so each iteration sorts a fresh shuffled copy; the copy is
        // made with timing paused.
        std::vector<MeasurementRow> work = rows;
        state.ResumeTiming();
        SortProtocol(work, wb.document.cableSet);
        benchmark::DoNotOptimize(work.data());
    }
    // Items are iterations times the row-count argument.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortShuffled)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortSorted(benchmark::State& state)
{
    const Workbench wb = line();
    std::vector<MeasurementRow> rows = shuffledRows(wb.document, static_cast<std::size_t>(state.range(0)));
    // Sorted once before the loop, so every timed call receives rows already in protocol order.
    SortProtocol(rows, wb.document.cableSet);
    for (auto _ : state) {
        SortProtocol(rows, wb.document.cableSet);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortSorted)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_AssembleRows(benchmark::State& state)
{
    const std::vector<Quadruple> set = quadruples(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh workbench is needed each round because the loop below replaces its measurements;
        // making it is not timed.
        Workbench wb = line();
        state.ResumeTiming();
        // What AddArrays does after generation: rows, sort, placement, family codes.
        std::vector<MeasurementRow> rows = rowsFromQuadruples(wb.document, set);
        SortProtocol(rows, wb.document.cableSet);
        Document& doc = wb.document;
        doc.measurements = std::move(rows);
        // Indices follow the sorted order: each row is placed first, then its family code is
        // stored in col::Family.
        for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i) {
            PlaceMeasurement(doc, i);
            doc.measurements[static_cast<std::size_t>(i)][col::Family] =
                ClassifyArrayFamily(doc, doc.measurements[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(wb.document.measurements.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssembleRows)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_AddArraysDipoleDipole(benchmark::State& state)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        // All of the setup is paused: a new line, the generator set to dipole-dipole, its inputs
        // filled and its page shown, so only AddArrays is timed.
        state.PauseTiming();
        Workbench wb = line();
        ArrayGenerator g;
        g.restoreSelection(static_cast<int>(ArrayType::DipoleDipole), 0);
        GeneratorInputs in = generatorInputs(wb.document, "500", "1", "2000");
        g.pageShown(in, false);
        state.ResumeTiming();
        rows = static_cast<std::size_t>(AddArrays(wb.document, wb.settings, g, true).added);
    }
    // Rows added by the last iteration.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AddArraysDipoleDipole)->Unit(benchmark::kMillisecond);

} // namespace

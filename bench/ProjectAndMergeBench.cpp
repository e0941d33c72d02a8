// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The project file and the receiver files that merge into a loaded protocol,
// in process, on 100 000 rows: a project written and read, each receiver file
// (VYR-ORBIVANE listing, MERY-24, Medusa) parsed and merged into the protocol,
// and a VYR-ORBIVANE sequence read. The files are those of
// bench_readers_process: dipole-dipole rows over 250 electrodes that the
// receiver numbers 1 ... 250.
#include "core/formats/ColumnText.h"
#include "core/formats/Mery24.h"
#include "core/formats/ProjectFile.h"
#include "core/formats/ReceiverData.h"
#include "core/formats/SibgeofData.h"
#include "core/formats/VyrListing.h"
#include "core/formats/VyrSequence.h"
#include "support/ReaderFiles.h"
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace tesk;

namespace {

using test::fixedText;

using namespace test::readerfiles;

// The protocol as a merge finds it: the column text converted to a project and read back.
const std::string& protocolProject()
{
    static const std::string text = projectText(parseColumnText(receiverProtocolText(), ColumnTextContext{}));
    return text;
}

const Document& protocol()
{
    static const Document doc = parseProject(protocolProject());
    return doc;
}

void setRows(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
    state.counters["us_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProjectWrite(benchmark::State& state)
{
    const Document& doc = protocol();
    for (auto _ : state)
        benchmark::DoNotOptimize(projectText(doc));
    setRows(state);
}

void BM_ProjectRead(benchmark::State& state)
{
    const std::string& text = protocolProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseProject(text));
    setRows(state);
}

// Parse and merge of one receiver file: the protocol copy made for each run is not timed.
template <ReceiverData (*parse)(std::string_view, const std::string&)>
void receiverParse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text, "bench.txt"));
    setRows(state);
}

void receiverMerge(benchmark::State& state, const ReceiverData& data)
{
    const MeasurementSetWindow window = measurementSetWindow(protocol(), data, "bench.txt", Language::English);
    const MeasurementSetAnswers answers = MeasurementSetAnswers::defaults(window);
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = protocol();
        state.ResumeTiming();
        const ReceiverMerge m = mergeReceiverData(doc, data, answers, ErrorCriteria{});
        if (m.rowsFilled != kRows)
            state.SkipWithError(("merged " + std::to_string(m.rowsFilled) + " rows").c_str());
        benchmark::DoNotOptimize(doc);
    }
    setRows(state);
}

void BM_VyrListingParse(benchmark::State& state)
{
    receiverParse<parseVyrListing>(state, vyrListing());
}
void BM_VyrListingMerge(benchmark::State& state)
{
    receiverMerge(state, parseVyrListing(vyrListing(), "bench.txt"));
}
void BM_Mery24Parse(benchmark::State& state)
{
    receiverParse<parseMery24>(state, mery24());
}
void BM_Mery24Merge(benchmark::State& state)
{
    receiverMerge(state, parseMery24(mery24(), "bench.txt"));
}

// The Medusa reader parses and merges in one pass.
void BM_MedusaMerge(benchmark::State& state)
{
    const std::string text = medusa();
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = protocol();
        state.ResumeTiming();
        if (ReadSibgeofData(doc, text, ErrorCriteria{}, "bench.txt") != kRows)
            state.SkipWithError("not every row was merged");
        benchmark::DoNotOptimize(doc);
    }
    setRows(state);
}

void BM_VyrSequenceRead(benchmark::State& state)
{
    const std::string text = vyrSequence();
    ColumnTextContext context;
    context.spacing = fixedText(kSpacing, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseVyrOrbivaneSequence(text, context, "bench.txt"));
    setRows(state);
}

BENCHMARK(BM_ProjectWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VyrListingParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VyrListingMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mery24Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mery24Merge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedusaMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VyrSequenceRead)->Unit(benchmark::kMillisecond);

} // namespace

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
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace tesk;

namespace {

using test::fixedText;

constexpr int kRows = 100000;
constexpr int kElectrodes = 250;
constexpr double kSpacing = test::kSyntheticSpacing;

// Dipole-dipole quadruples as 0-based electrode indices, every n for a dipole
// size before the next size.
template <typename F> void quadruples(F&& f)
{
    int done = 0;
    for (int size = 1; done < kRows && 3 * size < kElectrodes; ++size)
        for (int n = 1; done < kRows && n < kElectrodes; ++n)
            for (int a = 0; done < kRows && a + (2 + n) * size < kElectrodes; ++a, ++done)
                f(done, a, a + size, a + size + n * size, a + (2 + n) * size);
}

std::string protocolColumnText()
{
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> res(1, 500);
    std::string s = "c1 c2 p1 p2 res\r\n";
    quadruples([&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ' ';
        s += fixedText(res(rng), 5) + "\r\n";
    });
    return s;
}

std::string vyrListing()
{
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> u(0.5, 900);
    std::string s = "VYR-ORBIVANE 4.2\r\n\r\n2026-05-14 10:31:07\r\n"
                    "File  Line   Station   U[mV]     I      Metka     Frequency[Hz]  A  B  M  N\r\n \r\n";
    quadruples([&](int i, int a, int b, int m, int n) {
        s += "1 1 " + std::to_string(i + 1) + ' ' + fixedText(u(rng), 1) + " 20.0 Method 3 4.88";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += "\r\n";
    });
    return s;
}

std::string mery24()
{
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> u(0.5, 900), drift(0.97, 1.03);
    std::string s = "\xD1\xF2\xE0\xED\xF6\xE8\xFF \xCC\xDD\xD0\xC8-24 v2\r\n"
                    "N;\xC8\xE7\xEC;\xD1\xE5\xF2;X;Y;Z;U1;U2;\xD0\xE5\xE6\xE8\xEC\r\n";
    for (int i = 0; i < kRows; ++i) {
        const double u1 = u(rng);
        s += std::to_string(i + 1) + ';' + std::to_string(i) + ";1;0;0;0;" + fixedText(u1, 2) + ';' +
             fixedText(u1 * drift(rng), 2) + ";\xC2\xCA\xCB\r\n";
    }
    return s;
}

std::string medusa()
{
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> u(0.0005, 0.9), current(10, 200), rho(20, 500), eta(-5, 0), sd(0, 2);
    std::string s = "SIBGEOF Medusa receiver 3.1\r\nLine 1, dipole-dipole\r\n"
                    "N A B M N U(V) I(mA) Rho eta SD Row Time\r\n\r\n";
    quadruples([&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1);
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += ' ' + fixedText(u(rng), 6) + ' ' + fixedText(current(rng), 2) + ' ' + fixedText(rho(rng), 2) + ' ' +
             fixedText(eta(rng), 3) + ' ' + fixedText(sd(rng), 2) + ' ' + std::to_string(i + 1) +
             " 10:" + fixedText(i / 60 % 60 + 100, 0).substr(1) + ':' + fixedText(i % 60 + 100, 0).substr(1) + "\r\n";
    });
    return s;
}

std::string vyrSequence()
{
    std::string s;
    quadruples([&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += std::to_string(e + 1) + ' ';
        s += "\r\n";
    });
    return s;
}

// The protocol as a merge finds it: the column text converted to a project and read back.
const std::string& protocolProject()
{
    static const std::string text = projectText(parseColumnText(protocolColumnText(), ColumnTextContext{}));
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Data-file readers on generated files: a 100 000-row dipole-dipole column text
// (256 electrodes, res, eta and weight), a 100 000-line general-array Res2dInv
// file, 20 000 column-text rows each on its own profile, and 50 000 general-array
// lines whose electrodes vary in z, a 100 000-row BERT file. TESK_FORMATS_BENCH_DIR=/tmp/dir also writes
// the files there, for whole-process timings of 'tesk info'.
#include "core/formats/BertData.h"
#include "core/formats/ColumnText.h"
#include "core/formats/ProjectFile.h"
#include "core/formats/Res2dInv.h"
#include "core/formats/SyscalText.h"
#include "support/ReaderFiles.h"
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

using namespace tesk;

namespace {

using test::dipoleDipole;
constexpr double kSpacing = test::kSyntheticSpacing;

// These short aliases keep the generators below readable.
std::string fixed(double v, int decimals) { return test::fixedText(v, decimals); }
std::string columnText(int rows) { return test::dipoleDipoleColumnText(rows); }

std::string res2dInvHeader(int lines)
{
    // Fields are separated by CRLF; only the spacing and the line count vary.
    return "Generated general array\r\n" + fixed(kSpacing, 1) + "\r\n11\r\n0\r\nType of measurement (0=app. "
           "resistivity,1=resistance)\r\n1\r\n" + std::to_string(lines) + "\r\n1\r\n0\r\n";
}

std::string res2dInvGeneral(int lines)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ui(0.001, 20);
    std::string s = res2dInvHeader(lines);
    dipoleDipole(lines, [&](int a, int b, int m, int n) {
        // Each line is a leading "4", then four electrodes as x (index × spacing, two decimals)
        // and z = 0, then a resistance in [0.001, 20) with six decimals.
        s += "4";
        for (int e : {a, b, m, n})
            s += ' ' + fixed(e * kSpacing, 2) + " 0";
        s += ' ' + fixed(ui(rng), 6) + "\r\n";
    });
    // Five "0" lines close the file after the data lines.
    return s + "0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// Every row on its own profile with its own four electrodes.
std::string columnTextProfiles(int rows)
{
    std::string s = "c1 c2 p1 p2 res pr\r\n";
    for (int i = 0; i < rows; ++i) {
        // Each row's electrodes sit at x0, x0+3, x0+1 and x0+2, 100 apart from the next row's: row
        // 2 gives 200.0 203.0 201.0 202.0, res 3.000 and pr 3.
        double x0 = i * 100.0;
        s += fixed(x0, 1) + ' ' + fixed(x0 + 3, 1) + ' ' + fixed(x0 + 1, 1) + ' ' + fixed(x0 + 2, 1) + ' ' +
             fixed(1 + i % 97, 3) + ' ' + std::to_string(i + 1) + "\r\n";
    }
    return s;
}

// Wenner quadruples along 24 000 electrodes half a metre apart on a hill.
std::string res2dInvRelief(int lines)
{
    constexpr int kStarts = 24000;
    std::string s = res2dInvHeader(lines);
    for (int i = 0; i < lines; ++i) {
        const int k = i % kStarts, a = 1 + i / kStarts;
        s += "4";
        for (int e : {k, k + 3 * a, k + a, k + 2 * a})
            s += ' ' + fixed(e * 0.5, 2) + ' ' + fixed(10 * std::sin(e * 0.5 / 50), 3);
        // Resistances cycle from 0.50 to 1.38 in steps of 0.01.
        s += ' ' + fixed(0.5 + (i % 89) * 0.01, 4) + "\r\n";
    }
    return s + "0\r\n0\r\n0\r\n0\r\n0\r\n";
}

const std::string& text(int which)
{
    // All four texts are built together on first use: 0 is the dipole-dipole column text, 1 the
    // general array, 2 the own-profile rows and 3 the relief.
    static const std::string texts[] = {columnText(100000), res2dInvGeneral(100000), columnTextProfiles(20000),
                                        res2dInvRelief(50000)};
    return texts[which];
}

// Writes the generated files once when TESK_FORMATS_BENCH_DIR names a folder.
const bool kWritten = [] {
    // This runs during static initialisation, before any benchmark; without the variable nothing
    // is built or written here, and with it all four texts are built and written in binary so the
    // CRLF line ends stay intact.
    const char* dir = std::getenv("TESK_FORMATS_BENCH_DIR");
    if (!dir)
        return false;
    const char* names[] = {"dd100k.t2d", "general100k.dat", "profiles20k.t2d", "relief50k.dat"};
    for (int i = 0; i < 4; ++i)
        std::ofstream(std::string(dir) + "/" + names[i], std::ios::binary) << text(i);
    return true;
}();

void setRows(benchmark::State& state, size_t rows)
{
    // Items processed are the iteration count times the row count of the last parse.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_ColumnTextDipoleDipole(benchmark::State& state)
{
    const std::string& t = text(0);
    size_t rows = 0;
    for (auto _ : state) {
        Document doc = parseColumnText(t, ColumnTextContext{});
        rows = doc.measurements.size();
        benchmark::DoNotOptimize(doc);
    }
    setRows(state, rows);
}
BENCHMARK(BM_ColumnTextDipoleDipole)->Unit(benchmark::kMillisecond);

// The phases of the column-text read, each on the previous one's result.
void BM_ColumnTextPhases(benchmark::State& state)
{
    const std::string& t = text(0);
    const int phase = static_cast<int>(state.range(0));
    // Raw rows and electrodes are read once, before the loop, so phases 1 to 3 start from ready
    // input; phases 2 and 3 build a fresh Document each iteration.
    const RawColumnText raw = readRawColumnText(t);
    const RawElectrodes electrodes = electrodesFromRawRows(raw.rows);
    for (auto _ : state) {
        if (phase == 0) {
            benchmark::DoNotOptimize(readRawColumnText(t));
        } else if (phase == 1) {
            benchmark::DoNotOptimize(electrodesFromRawRows(raw.rows));
        } else {
            Document doc;
            cableSetFromElectrodes(doc, electrodes, false);
            numberElectrodes(doc, raw, electrodes, false);
            rowsAndProfiles(doc, raw, electrodes);
            if (phase == 3)
                finishColumnTextRows(doc, ErrorCriteria{});
            benchmark::DoNotOptimize(doc);
        }
    }
    setRows(state, raw.rows.size());
    state.SetLabel(phase == 0 ? "raw rows" : phase == 1 ? "electrodes" : phase == 2 ? "cable set, numbers, rows and profiles"
                                                                             : "the same and placement, classification, sort");
}
// Each phase 0 to 3 runs as its own benchmark.
BENCHMARK(BM_ColumnTextPhases)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Res2dInvTranslate(benchmark::State& state)
{
    const std::string& t = text(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(translateRes2dInv(t));
    // The count is fixed because text(1) was generated with 100 000 lines.
    setRows(state, 100000);
}
BENCHMARK(BM_Res2dInvTranslate)->Unit(benchmark::kMillisecond);

// Res2dInv lines into raw rows, without the document.
void BM_Res2dInvRead(benchmark::State& state)
{
    const std::string& t = text(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(readRes2dInv(t));
    setRows(state, 100000);
}
BENCHMARK(BM_Res2dInvRead)->Unit(benchmark::kMillisecond);

void BM_Res2dInvGeneral(benchmark::State& state)
{
    const std::string& t = text(1);
    size_t rows = 0;
    for (auto _ : state) {
        std::optional<Document> doc = parseRes2dInv(t, ColumnTextContext{});
        // When parseRes2dInv returns no document, zero rows are reported.
        rows = doc ? doc->measurements.size() : 0;
        benchmark::DoNotOptimize(doc);
    }
    setRows(state, rows);
}
BENCHMARK(BM_Res2dInvGeneral)->Unit(benchmark::kMillisecond);

void BM_ColumnTextOwnProfiles(benchmark::State& state)
{
    const std::string& t = text(2);
    size_t profiles = 0;
    for (auto _ : state) {
        Document doc = parseColumnText(t, ColumnTextContext{});
        profiles = doc.profiles.size();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["profiles"] = static_cast<double>(profiles);
}
// A single timed run is made.
BENCHMARK(BM_ColumnTextOwnProfiles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Res2dInvRelief(benchmark::State& state)
{
    const std::string& t = text(3);
    size_t electrodes = 0;
    for (auto _ : state) {
        std::optional<Document> doc = parseRes2dInv(t, ColumnTextContext{});
        electrodes = doc ? doc->cableSet.size() : 0;
        benchmark::DoNotOptimize(doc);
    }
    state.counters["electrodes"] = static_cast<double>(electrodes);
}
BENCHMARK(BM_Res2dInvRelief)->Unit(benchmark::kMillisecond)->Iterations(1);

// A Prosys II CSV export as the instrument writes it (leading empty column, a
// label with blanks, 81 fields, 20 IP windows) of 100 000 dipole-dipole rows.
// TESK_FORMATS_BENCH_DIR also receives it as prosys100k.csv.
const std::string& prosysText()
{
    // The text is built on first use and also written as a file when TESK_FORMATS_BENCH_DIR is
    // set.
    static const std::string t = [] {
        std::string text = test::readerfiles::prosysCsv();
        if (const char* dir = std::getenv("TESK_FORMATS_BENCH_DIR"))
            std::ofstream(std::string(dir) + "/prosys100k.csv", std::ios::binary) << text;
        return text;
    }();
    return t;
}
// The && short-circuits, so the text is built at startup only when the folder variable is set;
// otherwise it is built when the benchmark first needs it.
const bool kProsysWritten = std::getenv("TESK_FORMATS_BENCH_DIR") && !prosysText().empty();

void BM_SyscalProsysCsv(benchmark::State& state)
{
    const std::string& t = prosysText();
    size_t rows = 0;
    for (auto _ : state) {
        std::optional<Document> doc = ReadSyscalTextExport(t, ColumnTextContext{});
        rows = doc ? doc->measurements.size() : 0;
        benchmark::DoNotOptimize(doc);
    }
    setRows(state, rows);
}
BENCHMARK(BM_SyscalProsysCsv)->Unit(benchmark::kMillisecond);

// A 100 000-row BERT file: 256 sensors on a gentle relief, dipole-dipole rows
// "a b m n r err ip", as many as 60 spacings x 60 levels give up to 100 000
// (written as bert100k.ohm with TESK_FORMATS_BENCH_DIR).
const std::string& bertText()
{
    static const std::string t = [] {
        constexpr int kSensors = 256;
        // The header gives the sensor count, then each sensor's x (index × spacing) and z = 100 +
        // sin(k/20).
        std::string text = std::to_string(kSensors) + "# Number of electrodes\n# x z\n";
        for (int k = 0; k < kSensors; ++k)
            text += fixed(k * kSpacing, 2) + "\t" + fixed(100 + std::sin(k / 20.0), 3) + "\n";
        std::string data;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> value(-5, 50);
        size_t rows = 0;
        // For spacing a and level n, rows start at each 1-based first electrode while first +
        // a(n+2) ≤ 256, which keeps N on a sensor: a=2, n=3, first=1 gives 1, 3, 9, 11; all three
        // loops stop at 100 000 rows.
        for (int a = 1; a <= 60 && rows < 100000; ++a)
            for (int n = 1; n <= 60 && rows < 100000; ++n)
                for (int first = 1; first + a * (n + 2) <= kSensors && rows < 100000; ++first, ++rows) {
                    const int b = first + a, m = b + n * a, nn = m + a;
                    data += std::to_string(first) + "\t" + std::to_string(b) + "\t" + std::to_string(m) + "\t" +
                            std::to_string(nn) + "\t" + fixed(value(random), 6) + "\t0.03\t" + fixed(value(random), 3) +
                            "\n";
                }
        // The data count is only known after the loops, so the data is gathered separately and
        // appended after the count line; a final "0" line closes the file.
        text += std::to_string(rows) + "# Number of data\n# a b m n r err ip\n" + data + "0\n";
        if (const char* dir = std::getenv("TESK_FORMATS_BENCH_DIR"))
            std::ofstream(std::string(dir) + "/bert100k.ohm", std::ios::binary) << text;
        return text;
    }();
    return t;
}
// As with kProsysWritten, the file is built and written at startup only when the folder variable
// is set.
const bool kBertWritten = std::getenv("TESK_FORMATS_BENCH_DIR") && !bertText().empty();

void BM_BertData(benchmark::State& state)
{
    const std::string& t = bertText();
    ReadContext context;
    // Only the path is set; the other context fields keep their defaults.
    context.path = "bert100k.ohm";
    size_t rows = 0;
    for (auto _ : state) {
        ReadResult r = readBertData(t, context);
        rows = r.document.measurements.size();
        benchmark::DoNotOptimize(r);
    }
    setRows(state, rows);
}
BENCHMARK(BM_BertData)->Unit(benchmark::kMillisecond);

// Saving and opening again the project of the 100 000-row column text.
void BM_ProjectRoundTrip(benchmark::State& state)
{
    // The column text is parsed once, outside the timed region, so each iteration times writing
    // the project text and parsing it back together.
    const Document doc = parseColumnText(text(0), ColumnTextContext{});
    for (auto _ : state) {
        Document again = parseProject(projectText(doc));
        benchmark::DoNotOptimize(again);
    }
    // Rows are counted from the source document, whose measurements are what the round trip
    // carries.
    setRows(state, doc.measurements.size());
}
BENCHMARK(BM_ProjectRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

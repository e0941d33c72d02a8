// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The instrument-file readers in process, each on a generated 100 000-row file
// in the layout the whole-process timings use (bench_readers_process): the time
// of the read function alone, without the program's start or the file's load.
// Each time holds the reader's own parse and the shared finishing of its rows.
#include "core/formats/AbemText.h"
#include "core/formats/CommaTable.h"
#include "core/formats/FormatRegistry.h"
#include "core/formats/OhmPiCsv.h"
#include "core/formats/ResultTable.h"
#include "core/formats/TqipFile.h"
#include "core/formats/Tx0File.h"
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

using namespace tesk;

namespace {

using test::fixedText;

constexpr int kRows = 100000;
constexpr double kSpacing = test::kSyntheticSpacing;
constexpr int kElectrodes = test::kSyntheticElectrodes;

// Dipole-dipole quadruples as 0-based electrode indices over `electrodes`,
// kRows of them: every n for a dipole size before the next size.
template <typename F> void quadruples(int electrodes, F&& f)
{
    int done = 0;
    for (int size = 1; done < kRows && 3 * size < electrodes; ++size)
        for (int n = 1; done < kRows && n < electrodes; ++n)
            for (int a = 0; done < kRows && a + (2 + n) * size < electrodes; ++a, ++done)
                f(done, a, a + size, a + size + n * size, a + (2 + n) * size);
}

double geometricFactor(double a, double b, double m, double n)
{
    const double pi = 3.14159265358979323846;
    auto inverse = [](double p, double q) { return 1 / std::fabs(p - q); };
    return 2 * pi / (inverse(a, m) - inverse(b, m) - inverse(a, n) + inverse(b, n));
}

// A Terrameter LS export in IP mode: settings, the full 80-column table with
// 20 IP windows, and the event log after the dashed line.
std::string abemText()
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> current(20, 200), resistance(-20, 20), variance(0, 2), ip(0, 30);
    std::string s = "Filename: C:\\Survey\\Line1_DD.txt\r\nProject name: Survey\r\nTask name: Line1_DD\r\n"
                    "ArrayCode: 3\r\nTime: 2021-12-03 11:38:10\r\nSmallest electrode spacing: 2.5\r\n"
                    "SpreadFile: /home/root/protocols/S256.xml\r\nMeasurement mode: IP\r\n"
                    "InstrumentSerial: LS24392001\r\nHas IP Measures: Yes\r\n\r\n"
                    "Acquirement settings in use from time 2021-12-03 11:38:10\r\n\t- Acq_DelaySec: 0.3\r\n"
                    "\t- Acq_TimeSec: 0.5\r\n\t- IP_WindowSecList: 0.01";
    for (int k = 0; k < 20; ++k)
        s += k < 3 ? " 0.02" : k < 10 ? " 0.04" : " 0.08";
    s += "\r\n\r\nTime\tMeasID\tDPID\tChannel";
    for (const char* e : {"A", "B", "M", "N", "F"})
        for (const char* c : {"(x)", "(y)", "(z)", "(adr)"})
            if (std::string(e) != "F" || std::string(c) != "(adr)")
                s += std::string("\t") + e + c;
    s += "\tNote\tI(mA)\tUout(V)\tU(V)\tSP(V)\tR(Ohm)\tVar(%)\tRho-a(Ohm-m)\tCycles\tIP Delay Window(mV/V)";
    for (int k = 1; k <= 20; ++k)
        s += "\tIP #" + std::to_string(k) + "(mV/V)";
    for (int k = 1; k <= 20; ++k)
        s += "\tIP dV #" + std::to_string(k) + "(mV)";
    s += "\tPint(V)\tPext(V)\tT int(deg C)\tT log(deg C)\tLatitude\tLongitude\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        const int second = 10 + i * 2;
        char time[32];
        std::snprintf(time, sizeof time, "2021-12-03 %02d:%02d:%02d", 11 + second / 3600 % 12, second / 60 % 60,
                      second % 60);
        s += std::string(time) + '\t' + std::to_string(i / 4 + 1) + '\t' + std::to_string(i + 1) + '\t' +
             std::to_string(i % 4 + 1);
        for (int e : {a, b, m, n})
            s += '\t' + fixedText(e * kSpacing, 1) + "\t0\t0\t" + std::to_string(e + 1);
        const double in = current(rng), r = resistance(rng), chargeability = ip(rng);
        s += '\t' + fixedText(a * kSpacing, 1) + "\t0\t0\t\t" + fixedText(in, 2) + "\t184.834\t" +
             fixedText(r * in / 1000, 7) + "\t0\t" + fixedText(r, 6) + '\t' + fixedText(variance(rng), 4) + '\t' +
             fixedText(std::fabs(r * geometricFactor(a, b, m, n) * kSpacing), 3) + "\t3\t0";
        for (int k = 1; k <= 20; ++k)
            s += '\t' + fixedText(chargeability / k, 6);
        for (int k = 1; k <= 20; ++k)
            s += '\t' + fixedText(-chargeability * r / (50 * k), 6);
        s += "\t13.3909\t11.8312\t21.9246\t0\t50.147\t5.0214\r\n";
    });
    return s + "-------------------------------------------\r\nMeasurement log:\r\n"
               "2021-12-03 11:38:10\tTask started\r\n2021-12-03 15:12:44\tTask finished\r\n";
}

// Electrode numbers scaled by L and ED, the apparent resistivity in Result,
// its geometric factor in K, and the grounding resistances at the end.
std::string resultTable()
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> rho(20, 500), deviation(0, 0.05), current(10, 200);
    std::string s = "Survey of line 1, dipole-dipole\r\nTyp C1 C2 P1 P2 L ED K Iab Result St-dev\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        s += "ws";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += " 1 " + fixedText(kSpacing, 1) + ' ' + fixedText(geometricFactor(a, b, m, n) * kSpacing, 3) + ' ' +
             fixedText(current(rng), 1) + ' ' + fixedText(rho(rng), 2) + ' ' + fixedText(deviation(rng), 4) + "\r\n";
    });
    for (int e = 1; e <= kElectrodes; ++e)
        s += "Re" + std::to_string(e) + " = " + fixedText(0.5 + (e % 17) * 0.1, 2) + "\r\n";
    return s;
}

std::string tqip()
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> rho(20, 500), vp(1, 900), current(0.01, 0.5), ip(0, 30);
    std::string s = "TQIP export, line 1\r\nt= 20, 20, 40, 40, 80, 80, 160, 160, 320, 320, 640\r\n"
                    "c1 c2 p1 p2 vp res i sd sp mx ip1 ip2 ip3 ip4 ip5 ip6 ip7 ip8 ip9 ip10\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ' ';
        const double v = vp(rng), chargeability = ip(rng);
        s += fixedText(v, 3) + ' ' + fixedText(rho(rng), 2) + ' ' + fixedText(current(rng), 4) + ' ' +
             fixedText(v * 0.01, 3) + " -12.4 " + fixedText(chargeability, 2);
        for (int k = 1; k <= 10; ++k)
            s += ' ' + fixedText(chargeability * 2 / (k + 1), 2);
        s += "\r\n";
    });
    return s;
}

std::string commaTable()
{
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> resistance(-20, 20), current(0.01, 0.5), q(0, 0.05);
    std::string s = "a,b,m,n,name,i,u,q\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ',';
        const double in = current(rng);
        s += "line 1 st " + std::to_string(i + 1) + ',' + fixedText(in, 4) + ',' + fixedText(resistance(rng) * in, 5) +
             ',' + fixedText(q(rng), 4) + "\r\n";
    });
    return s;
}

// A flat line: z here is a model coordinate, not the elevation, and buried
// electrodes would give every row its own geometric factor and level.
std::string tx0()
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> resistance(-20, 20), current(0.01, 0.5), phi(0, 20), du(0, 3);
    std::string s;
    for (int e = 0; e < kElectrodes; ++e)
        s += "Electrode " + std::to_string(e + 1) + " x y z " + fixedText(e * kSpacing, 2) + " 0.00 0.00\r\n";
    s += "num profile a b m n i u phi du rho\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1) + " 1";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        const double in = current(rng), r = resistance(rng);
        s += ' ' + fixedText(in, 4) + ' ' + fixedText(r * in, 5) + ' ' + fixedText(phi(rng), 2) + ' ' +
             fixedText(du(rng), 2) + ' ' + fixedText(std::fabs(r * geometricFactor(a, b, m, n) * kSpacing), 2) + "\r\n";
    });
    return s;
}

std::string ohmPi()
{
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> resistance(1, 2000), current(1, 50), spread(0.1, 6), sp(-300, 300);
    std::string s = "time,a,b,m,n,injection_duration_[ms],vmn_[mV],vmn_std_[%],iab_[mA],iab_std_[%],r_[Ohm],"
                    "r_std_[%],rab_[kOhm],sp_[mV],nb_stack,vab_[V],channel_mn,injection_id,battery_voltage_tx_[V],"
                    "s_samples,strategy,cmd_id\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        const int second = i * 6;
        char time[48];
        std::snprintf(time, sizeof time, "2025-08-%02dT%02d:%02d:%02d.%06d", 25 + second / 86400, second / 3600 % 24,
                      second / 60 % 60, second % 60, (i * 7919) % 1000000);
        s += time;
        for (int e : {a, b, m, n})
            s += ',' + std::to_string(e + 1);
        const double r = resistance(rng), in = current(rng);
        s += ",500.0," + fixedText(r * in, 12) + ',' + fixedText(spread(rng), 13) + ',' + fixedText(in, 13) + ',' +
             fixedText(spread(rng), 13) + ',' + fixedText(r, 12) + ',' + fixedText(spread(rng), 13) + ',' +
             fixedText(40.0 / in, 12) + ',' + fixedText(sp(rng), 12) + ",2,40.0,0," + std::to_string(i + 1) +
             ",11.95,133,safe,\n";
    });
    return s;
}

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

} // namespace

BENCHMARK(BM_Read<abemText, ReadAbemTextExport>)->Name("BM_Read/abem-text")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<resultTable, ReadResultTable>)->Name("BM_Read/result-table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<tqip, ReadTqipFile>)->Name("BM_Read/tqip")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<commaTable, ReadCommaTable>)->Name("BM_Read/comma-table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<tx0, Opentx0>)->Name("BM_Read/tx0")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ohmPi, readOhmPi>)->Name("BM_Read/ohmpi")->Unit(benchmark::kMillisecond);

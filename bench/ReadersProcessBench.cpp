// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Every reader as a whole process: 'tesk info FILE --reader NAME' on a
// generated 100 000-row file in the layout that reader takes, dipole-dipole
// rows over 256 electrodes (250 where the file numbers electrodes for the
// VYR-ORBIVANE receiver, which has no number above 254). The receiver files that
// only merge into a loaded protocol (vyr-listing, mery24, medusa) are timed as
// 'tesk merge PROTOCOL.qpx DATA -o OUT.qpx', next to 'tesk convert PROTOCOL.qpx
// OUT.qpx' (the same project read and write without the merge).
//
// BM_StartOnly times 'tesk --version', the program's start. Each benchmark
// reports rows, median_ms over its runs and us_per_row_above_start, the
// median less the start's median per row; merges also give
// us_per_row_above_round_trip. Before timing, one run checks that the file
// opens with every row: a reader that refuses a file or reads it short skips
// the benchmark with the reason.
//
// Run: build/bench/bench_readers_process (a release build; files are written
// to a temporary folder and removed at exit; about a minute on two cores).
// TESK_READERS_BENCH_DIR=/tmp/dir writes them there instead and keeps them,
// for profiling one run with perf.
#include "support/SyntheticSurvey.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tesk::test::fixedText;

constexpr int kRows = 100000;
constexpr int kRuns = 5;
constexpr double kSpacing = tesk::test::kSyntheticSpacing;
constexpr int kElectrodes = tesk::test::kSyntheticElectrodes;
constexpr int kReceiverElectrodes = 250; // receiver numbers 1 ... 250, below the absent code 255

// ---------------------------------------------------------------- processes

class WorkDir {
public:
    WorkDir()
    {
        const char* kept = std::getenv("TESK_READERS_BENCH_DIR");
        keep_ = kept && *kept;
        path_ = keep_ ? fs::path(kept) : fs::temp_directory_path() / ("tesk-readers-bench-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~WorkDir()
    {
        std::error_code ec;
        if (!keep_)
            fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
    bool keep_ = false;
};

const WorkDir& workDir()
{
    static const WorkDir dir;
    return dir;
}

// Runs tesk with args, stdout and stderr into the files given; the exit code,
// or -1 when it did not start or did not exit.
int runTesk(const std::vector<std::string>& args, const char* out = "/dev/null", const char* err = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(TESK_CLI_PATH)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TESK_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Captured {
    int code = -1;
    std::string out, err;
};

Captured capture(const std::vector<std::string>& args)
{
    const std::string out = workDir().file("stdout.txt"), err = workDir().file("stderr.txt");
    Captured c;
    c.code = runTesk(args, out.c_str(), err.c_str());
    c.out = slurp(out);
    c.err = slurp(err);
    return c;
}

std::string firstLine(const std::string& s)
{
    const std::string line = s.substr(0, s.find('\n'));
    return line.empty() ? "(no message)" : line;
}

double millisecondsOf(const std::vector<std::string>& args, int& code)
{
    const auto start = std::chrono::steady_clock::now();
    code = runTesk(args);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Medians of baselines, from their benchmarks or, when filtered out, measured here.
std::optional<double> gStartMs, gRoundTripMs;

double startMs()
{
    if (!gStartMs) {
        std::vector<double> t;
        int code = 0;
        for (int i = 0; i < 11; ++i)
            t.push_back(millisecondsOf({"--version"}, code));
        gStartMs = median(t);
    }
    return *gStartMs;
}

// ---------------------------------------------------------------- layouts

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

std::string res2dInvGeneral()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> resistance(0.001, 20);
    std::string s = "Generated general array\r\n" + fixedText(kSpacing, 1) +
                    "\r\n11\r\n0\r\nType of measurement (0=app. resistivity,1=resistance)\r\n1\r\n" +
                    std::to_string(kRows) + "\r\n1\r\n0\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        s += "4";
        for (int e : {a, b, m, n})
            s += ' ' + fixedText(e * kSpacing, 2) + " 0";
        s += ' ' + fixedText(resistance(rng), 6) + "\r\n";
    });
    return s + "0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// Receiver numbers one line each, as the sequence writer puts them.
std::string vyrSequence()
{
    std::string s;
    quadruples(kReceiverElectrodes, [&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += std::to_string(e + 1) + ' ';
        s += "\r\n";
    });
    return s;
}

std::string kelx64()
{
    std::string s = "# X Y Z\r\n";
    for (int e = 0; e < kElectrodes; ++e)
        s += std::to_string(e + 1) + ' ' + fixedText(e * kSpacing, 2) + " 0.00 0.00\r\n";
    s += "# A B M N\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1);
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += "\r\n";
    });
    return s;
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

// A Prosys II CSV export as the instrument writes it (leading empty column, a
// label with blanks, 81 fields, 20 IP windows).
std::string prosysCsv()
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> vp(-2000, 2000), in(10, 500), m(0, 30);
    std::string s = ",El-array,Spa.1,Spa.2,Spa.3,Spa.4,Rho ,Dev., M  ,Sp  ,Vp  ,In  ,Time,Spa.5,Spa.6,Spa.7,Spa.8,Spa.9,"
                    "Spa.10,Spa.11,Spa.12";
    for (int k = 1; k <= 20; ++k)
        s += ",M" + std::to_string(k);
    s += ",Mdly";
    for (int k = 1; k <= 20; ++k)
        s += ",TM" + std::to_string(k);
    s += ",Stack,Rs-Check,Vab ,Pab ,Rab ,Latitude,Longitude,Name,Channel,Overload,Tx-Bat,Rx-Bat,Temp.,Date,Cole Tau,"
         "Cole M,Cole rms\r\n";
    quadruples(kElectrodes, [&](int, int a, int b, int mm, int n) {
        s += ",Mixed / non conventional";
        for (int e : {a, b, mm, n})
            s += ',' + fixedText(e * kSpacing, 2);
        const double chargeability = m(rng);
        s += ",123.45,0.1," + fixedText(chargeability, 2) + ",-12.5," + fixedText(vp(rng), 3) + ',' + fixedText(in(rng), 3) +
             ",4000,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00";
        for (int k = 1; k <= 20; ++k)
            s += ',' + fixedText(chargeability * 2 / k, 2);
        s += ",480";
        for (int k = 1; k <= 20; ++k)
            s += ",160";
        s += ",1,0.00,49,1,3.8,00.000000,00.000000,18102305,1,0,12.78,12.23,18.7,23/10/2018 16:02:04,0.0,0.00,0.0\r\n";
    });
    return s;
}

// The Prosys TAB export: a leading tab, 20 windows, Mdly and a US date.
std::string prosysTabText()
{
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> vp(-2000, 2000), in(10, 500), m(0, 30), rho(20, 500);
    std::string s = "\tSpa.1\tSpa.2\tSpa.3\tSpa.4\tRho \tDev.\t M  \tSp  \tVp  \tIn  ";
    for (int k = 1; k <= 20; ++k)
        s += "\tM" + std::to_string(k) + (k < 10 ? "  " : " ");
    s += "\tMdly\tDate\r\n";
    quadruples(kElectrodes, [&](int i, int a, int b, int mm, int n) {
        for (int e : {a, b, mm, n})
            s += '\t' + fixedText(e * kSpacing, 2);
        const double chargeability = m(rng);
        s += '\t' + fixedText(rho(rng), 2) + "\t0.0\t" + fixedText(chargeability, 2) + "\t-59.4\t" +
             fixedText(vp(rng), 3) + '\t' + fixedText(in(rng), 3);
        for (int k = 1; k <= 20; ++k)
            s += '\t' + fixedText(chargeability * 2 / (k + 1), 2);
        s += "\t240\t8/16/2011 " + std::to_string(9 + i / 3600 % 3) + ':' + fixedText(i / 60 % 60 + 100, 0).substr(1) +
             ':' + fixedText(i % 60 + 100, 0).substr(1) + " AM\r\n";
    });
    return s;
}

// 256 sensors on a gentle relief, "a b m n r err ip".
std::string bert()
{
    std::string s = std::to_string(kElectrodes) + "# Number of electrodes\n# x z\n";
    for (int k = 0; k < kElectrodes; ++k)
        s += fixedText(k * kSpacing, 2) + "\t" + fixedText(100 + std::sin(k / 20.0), 3) + "\n";
    s += std::to_string(kRows) + "# Number of data\n# a b m n r err ip\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-5, 50);
    quadruples(kElectrodes, [&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += std::to_string(e + 1) + '\t';
        s += fixedText(value(rng), 6) + "\t0.03\t" + fixedText(value(rng), 3) + "\n";
    });
    return s + "0\n";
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

// The protocol the receiver files merge into: positions whose electrode
// numbers are the receiver's 1 ... 250.
std::string receiverProtocolText()
{
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> res(1, 500);
    std::string s = "c1 c2 p1 p2 res\r\n";
    quadruples(kReceiverElectrodes, [&](int, int a, int b, int m, int n) {
        for (int e : {a, b, m, n})
            s += fixedText(e * kSpacing, 2) + ' ';
        s += fixedText(res(rng), 5) + "\r\n";
    });
    return s;
}

// One measurement set (file 1, line 1) of method 3 records, as a download writes it.
std::string vyrListing()
{
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> u(0.5, 900);
    std::string s = "VYR-ORBIVANE 4.2\r\n\r\n2026-05-14 10:31:07\r\n"
                    "File  Line   Station   U[mV]     I      Metka     Frequency[Hz]  A  B  M  N\r\n \r\n";
    quadruples(kReceiverElectrodes, [&](int i, int a, int b, int m, int n) {
        s += "1 1 " + std::to_string(i + 1) + ' ' + fixedText(u(rng), 1) + " 20.0 Method 3 4.88";
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += "\r\n";
    });
    return s;
}

// Code page 1251 as the station writes it: "Станция МЭРИ-24", then
// "N;Изм;Сет;X;Y;Z;U1;U2;Режим" and measurement lines ending in "ВКЛ".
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

// SIBGEOF receiver lines: the voltage in field 6, the chargeability in 9 and
// the protocol row in 11.
std::string medusa()
{
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> u(0.0005, 0.9), current(10, 200), rho(20, 500), eta(-5, 0), sd(0, 2);
    std::string s = "SIBGEOF Medusa receiver 3.1\r\nLine 1, dipole-dipole\r\n"
                    "N A B M N U(V) I(mA) Rho eta SD Row Time\r\n\r\n";
    quadruples(kReceiverElectrodes, [&](int i, int a, int b, int m, int n) {
        s += std::to_string(i + 1);
        for (int e : {a, b, m, n})
            s += ' ' + std::to_string(e + 1);
        s += ' ' + fixedText(u(rng), 6) + ' ' + fixedText(current(rng), 2) + ' ' + fixedText(rho(rng), 2) + ' ' +
             fixedText(eta(rng), 3) + ' ' + fixedText(sd(rng), 2) + ' ' + std::to_string(i + 1) + " 10:" +
             fixedText(i / 60 % 60 + 100, 0).substr(1) + ':' + fixedText(i % 60 + 100, 0).substr(1) + "\r\n";
    });
    return s;
}

// ---------------------------------------------------------------- files

using Text = std::string (*)();

// A file under the temporary folder, written on first use.
std::string generated(const std::string& name, Text text)
{
    static std::map<std::string, std::string> written;
    if (const auto it = written.find(name); it != written.end())
        return it->second;
    const std::string path = workDir().file(name);
    std::ofstream(path, std::ios::binary) << text();
    // Written back now, not while the next runs are timed.
    ::sync();
    return written[name] = path;
}

// A project converted by tesk from a generated file; empty with the reason when it fails.
std::string converted(const std::string& name, const std::string& from, Text text, std::string& why)
{
    static std::map<std::string, std::string> done;
    if (const auto it = done.find(name); it != done.end())
        return it->second;
    const std::string out = workDir().file(name);
    const Captured c = capture({"convert", generated(from, text), out});
    if (c.code != 0) {
        why = "tesk convert " + from + " failed: " + firstLine(c.err);
        return {};
    }
    ::sync();
    return done[name] = out;
}

std::string columnText() { return tesk::test::dipoleDipoleColumnText(kRows); }

std::string receiverProtocol(std::string& why)
{
    return converted("protocol250.qpx", "protocol250.t2d", receiverProtocolText, why);
}

// ---------------------------------------------------------------- benchmarks

long jsonCount(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::strtol(json.c_str() + at + key.size() + 3, nullptr, 10);
}

// Times args kRuns times; sets the counters from the median.
void timeRuns(benchmark::State& state, const std::vector<std::string>& args, long rows,
              std::optional<double>* keepMedian = nullptr)
{
    std::vector<double> t;
    for (auto _ : state) {
        int code = 0;
        t.push_back(millisecondsOf(args, code));
        if (code != 0) {
            state.SkipWithError(("exit code " + std::to_string(code) + " in a timed run").c_str());
            return;
        }
    }
    const double ms = median(t);
    if (keepMedian)
        *keepMedian = ms;
    state.counters["median_ms"] = ms;
    if (rows > 0) {
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["us_per_row_above_start"] = (ms - startMs()) * 1000 / static_cast<double>(rows);
    }
}

void BM_StartOnly(benchmark::State& state) { timeRuns(state, {"--version"}, 0, &gStartMs); }

struct InfoCase {
    const char* reader;
    const char* file;
    Text text;
    const char* convertedFrom = nullptr; ///< the project is tesk's conversion of this file
};

const InfoCase kInfoCases[] = {
    {"project", "dd100k.qpx", columnText, "dd100k.t2d"},
    {"column", "dd100k.t2d", columnText},
    {"res2dinv", "general100k.dat", res2dInvGeneral},
    {"vyr-sequence", "sequence100k.txt", vyrSequence},
    {"kelx64", "sequence100k.swi", kelx64},
    {"abem-text", "terrameter100k.txt", abemText},
    {"result-table", "result100k.2dm", resultTable},
    {"tqip", "tqip100k.dat", tqip},
    {"comma-table", "table100k.csv", commaTable},
    {"tx0", "electrodes100k.tx0", tx0},
    {"syscal", "prosys100k.csv", prosysCsv},
    {"syscal", "prosys100k.txt", prosysTabText},
    {"bert", "bert100k.ohm", bert},
    {"ohmpi", "ohmpi100k.csv", ohmPi},
};

void BM_Info(benchmark::State& state, const InfoCase& c)
{
    std::string why, path;
    if (c.convertedFrom)
        path = converted(c.file, c.convertedFrom, c.text, why);
    else
        path = generated(c.file, c.text);
    if (path.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const Captured named = capture({"info", path, "--reader", c.reader, "--json"});
    if (named.code != 0) {
        state.SkipWithError(("tesk info refused the file: " + firstLine(named.err)).c_str());
        return;
    }
    const long rows = jsonCount(named.out, "rows");
    if (rows != kRows) {
        state.SkipWithError(("read " + std::to_string(rows) + " of " + std::to_string(kRows) + " rows").c_str());
        return;
    }
    // Opening the file without naming the reader must come to the same document.
    const Captured detected = capture({"info", path, "--json"});
    std::string label = "electrodes " + std::to_string(jsonCount(named.out, "electrodes"));
    if (detected.code != 0 || detected.out != named.out)
        label += "; another reader takes it unnamed: " +
                 (detected.code != 0 ? firstLine(detected.err) : firstLine(detected.out));
    if (!named.err.empty())
        label += "; " + firstLine(named.err);
    state.SetLabel(label);
    timeRuns(state, {"info", path, "--reader", c.reader}, rows);
}

// Reading and writing the receivers' protocol, the part of a merge that is not the merge.
void BM_ProtocolRoundTrip(benchmark::State& state)
{
    std::string why;
    const std::string protocol = receiverProtocol(why);
    if (protocol.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string out = workDir().file("roundtrip.qpx");
    const Captured check = capture({"convert", protocol, out});
    const long rows = check.code == 0 ? jsonCount(capture({"info", out, "--json"}).out, "rows") : -1;
    if (rows != kRows) {
        state.SkipWithError(("the project came back with " + std::to_string(rows) + " rows: " + firstLine(check.err)).c_str());
        return;
    }
    timeRuns(state, {"convert", protocol, out}, rows, &gRoundTripMs);
}

struct MergeCase {
    const char* reader;
    const char* file;
    Text text;
};

const MergeCase kMergeCases[] = {
    {"vyr-listing", "listing100k.txt", vyrListing},
    {"mery24", "mery100k.txt", mery24},
    {"medusa", "medusa100k.txt", medusa},
};

void BM_Merge(benchmark::State& state, const MergeCase& c)
{
    std::string why;
    const std::string protocol = receiverProtocol(why);
    if (protocol.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string data = generated(c.file, c.text), out = workDir().file(std::string(c.reader) + "-merged.qpx");
    const std::vector<std::string> args{"merge", protocol, data, "--reader", c.reader, "-o", out};
    const Captured check = capture(args);
    if (check.code != 0) {
        state.SkipWithError(("tesk merge refused the file: " + firstLine(check.err)).c_str());
        return;
    }
    // "rows merged: N of M measurements"
    const size_t at = check.out.find("rows merged: ");
    const long rows = at == std::string::npos ? -1 : std::strtol(check.out.c_str() + at + 13, nullptr, 10);
    if (rows != kRows) {
        state.SkipWithError(("merged " + std::to_string(rows) + " of " + std::to_string(kRows) +
                             " rows: " + firstLine(check.out) + " " + firstLine(check.err))
                                .c_str());
        return;
    }
    if (!check.err.empty())
        state.SetLabel(firstLine(check.err));
    timeRuns(state, args, rows);
    if (gRoundTripMs && !state.error_occurred())
        state.counters["us_per_row_above_round_trip"] =
            (state.counters["median_ms"] - *gRoundTripMs) * 1000 / static_cast<double>(rows);
}

benchmark::internal::Benchmark* process(benchmark::internal::Benchmark* b)
{
    return b->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);
}

const bool kRegistered = [] {
    process(benchmark::RegisterBenchmark("BM_StartOnly", BM_StartOnly));
    for (const InfoCase& c : kInfoCases)
        process(benchmark::RegisterBenchmark(("BM_Info/" + std::string(c.reader) + "/" + c.file).c_str(), BM_Info, c));
    process(benchmark::RegisterBenchmark("BM_ProtocolRoundTrip", BM_ProtocolRoundTrip));
    for (const MergeCase& c : kMergeCases)
        process(benchmark::RegisterBenchmark(("BM_Merge/" + std::string(c.reader)).c_str(), BM_Merge, c));
    return true;
}();

} // namespace

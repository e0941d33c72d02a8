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
// BM_InfoReal reads the real files of the field that are slow for their size:
// monitoring data repeat their quadruples on both sides of the current
// electrode, where the protocol order is no sort and its exchanges are replayed.
//
// BM_StartOnly times 'tesk --version', the program's start. Each benchmark
// reports rows, median_ms and min_ms over its seven runs,
// us_per_row_above_start, the median less the start's median per row, and
// us_per_row_fastest, the fastest run less the fastest start per row (a
// virtual machine whose neighbours are busy only ever adds time); merges also
// give us_per_row_above_round_trip. Before timing, one run checks that the file
// opens with every row: a reader that refuses a file or reads it short skips
// the benchmark with the reason.
//
// Run: build/bench/bench_readers_process (a release build; files are written
// to a temporary folder and removed at exit; about a minute on two cores).
// TESK_READERS_BENCH_DIR=/tmp/dir writes them there instead and keeps them,
// for profiling one run with perf.
#include "support/ReaderFiles.h"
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
using namespace tesk::test::readerfiles;
using tesk::test::fixedText;

constexpr int kRuns = 7;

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

// Medians of baselines, from their benchmarks or, when filtered out, measured
// here; and the start's fastest run.
std::optional<double> gStartMs, gRoundTripMs, gStartMinMs;

double startMs()
{
    if (!gStartMs || !gStartMinMs) {
        std::vector<double> t;
        int code = 0;
        for (int i = 0; i < 11; ++i)
            t.push_back(millisecondsOf({"--version"}, code));
        gStartMs = median(t);
        gStartMinMs = *std::min_element(t.begin(), t.end());
    }
    return *gStartMs;
}

double startMinMs()
{
    startMs();
    return *gStartMinMs;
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

// Times args kRuns times; sets the counters from the median and, because a shared
// machine only ever adds time, from the fastest run too.
void timeRuns(benchmark::State& state, const std::vector<std::string>& args, long rows,
              std::optional<double>* keepMedian = nullptr, std::optional<double>* keepMin = nullptr)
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
    const double ms = median(t), fastest = *std::min_element(t.begin(), t.end());
    if (keepMedian)
        *keepMedian = ms;
    if (keepMin)
        *keepMin = fastest;
    state.counters["median_ms"] = ms;
    state.counters["min_ms"] = fastest;
    if (rows > 0) {
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["us_per_row_above_start"] = (ms - startMs()) * 1000 / static_cast<double>(rows);
        state.counters["us_per_row_fastest"] = (fastest - startMinMs()) * 1000 / static_cast<double>(rows);
    }
}

void BM_StartOnly(benchmark::State& state) { timeRuns(state, {"--version"}, 0, &gStartMs, &gStartMinMs); }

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
    {"abem-sequence", "protocol100k.xml", abemProtocol},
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

struct RealCase {
    const char* reader;
    const char* file; ///< under the real-data folder
    long rows;        ///< the count its source states
};

const RealCase kRealCases[] = {
    {"bert", "bert/NCHC_24100806_m_E1.ohm", 68362},
};

void BM_InfoReal(benchmark::State& state, const RealCase& c)
{
    const std::string path = std::string(TESK_REALDATA_DIR) + "/" + c.file;
    const Captured named = capture({"info", path, "--reader", c.reader, "--json"});
    if (named.code != 0 || jsonCount(named.out, "rows") != c.rows) {
        state.SkipWithError(("tesk info did not read the file's " + std::to_string(c.rows) +
                             " rows: " + firstLine(named.code != 0 ? named.err : named.out))
                                .c_str());
        return;
    }
    timeRuns(state, {"info", path, "--reader", c.reader}, c.rows);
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
    for (const RealCase& c : kRealCases)
        process(benchmark::RegisterBenchmark(("BM_InfoReal/" + std::string(c.file)).c_str(), BM_InfoReal, c));
    process(benchmark::RegisterBenchmark("BM_ProtocolRoundTrip", BM_ProtocolRoundTrip));
    for (const MergeCase& c : kMergeCases)
        process(benchmark::RegisterBenchmark(("BM_Merge/" + std::string(c.reader)).c_str(), BM_Merge, c));
    return true;
}();

} // namespace

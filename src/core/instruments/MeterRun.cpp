// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/instruments/MeterRun.h"

#include "core/model/ChangeStep.h"
#include "core/model/Geometry.h"
#include "core/model/Placement.h"
#include "core/numeric/SvdSolve.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>

namespace tesk {

namespace {

// Upper bound for acquisitionSamples: 60000 samples at 20000 per second is three seconds of
// signal.
constexpr int MaxSamples = 60000;
constexpr double SamplesPerSecond = 20000.0;

// Indexed by the frequency item, in the same order as meterFrequencyItems.
const std::vector<double> kFrequencies{1.22, 2.44, 4.88, 9.76, 19.52, 625.0};
// Indexed by the stack item, in the same order as meterStackItems.
const std::vector<int> kStacks{1, 2, 3, 4, 5, 10, 15, 20, 25};

// Maps any item into 0 ... count - 1: with count 6, -3 gives 0 and 9 gives 5.
int clampItem(int item, std::size_t count) { return std::clamp(item, 0, static_cast<int>(count) - 1); }

// Nearest whole switch number of an electrode's ind; a non-finite value or one beyond 2e9, which
// would not fit an int, gives 0, the code for no electrode.
int switchNumber(double ind)
{
    if (!std::isfinite(ind) || std::fabs(ind) > 2.0e9)
        return 0;
    return static_cast<int>(std::lround(ind));
}

// Null when the row's electrode index for column c is negative or past the cable set.
const elecrec* electrodeOf(const Document& doc, const MeasurementRow& row, int c)
{
    const int e = row.electrode(c);
    return e >= 0 && e < static_cast<int>(doc.cableSet.size()) ? &doc.cableSet[static_cast<std::size_t>(e)] : nullptr;
}

// Switch number of a current electrode, 0 when it has none; unlike receiverNumber it checks
// neither ext nor the switch size.
int sourceNumber(const Document& doc, const MeasurementRow& row, int c)
{
    const elecrec* e = electrodeOf(doc, row, c);
    return e ? switchNumber(e->ind) : 0;
}

// The current electrodes of a row as an unordered pair.
std::pair<int, int> sourcePair(const MeasurementRow& row)
{
    // Sorted, so A = 3, B = 7 and A = 7, B = 3 compare equal when channelGrouping looks for rows
    // sharing a source.
    const int A = row.electrode(col::A), B = row.electrode(col::B);
    return {std::min(A, B), std::max(A, B)};
}

// Only electrodes with ext 0 and a switch number 1 ... switchSize can be receivers; anything else
// gives 0.
int receiverNumber(const Document& doc, const MeasurementRow& row, int c, int switchSize)
{
    const elecrec* e = electrodeOf(doc, row, c);
    if (!e || e->ext != 0)
        return 0;
    const int n = switchNumber(e->ind);
    return n >= 1 && n <= switchSize ? n : 0;
}

// Low byte first on any host: 0x01020304 is written as 04 03 02 01.
void putU32(std::string& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xffu));
}

// The cast keeps the two's-complement bits, so -1 is written as ff ff ff ff.
void putI32(std::string& out, int v) { putU32(out, static_cast<std::uint32_t>(v)); }

// The IEEE 754 bits of v, low byte first.
void putF64(std::string& out, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k)
        out.push_back(static_cast<char>((bits >> (8 * k)) & 0xffu));
}

// Exactly `count` samples, zero-padded, so a short buffer never shifts the blocks that follow.
void putSamples(std::string& out, const std::vector<float>& samples, std::size_t count)
{
    // Samples beyond count are dropped.
    const std::size_t have = std::min(count, samples.size());
    // On a little-endian host the floats are already in file order and are copied as one block;
    // otherwise each float's bits go through putU32.
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(samples.data()), have * sizeof(float));
    } else {
        for (std::size_t i = 0; i < have; ++i)
            putU32(out, std::bit_cast<std::uint32_t>(samples[i]));
    }
    // Missing samples are written as zero bytes, which read as 0.0f.
    out.append((count - have) * sizeof(float), '\0');
}

// A square wave of `frequency` at 20 000 samples per second: +, +, -, - quarters, or +, 0, -, 0 with pauses.
void fillSquareWave(std::vector<float>& buffer, double frequency, bool withPause, float amplitude)
{
    // Row 0 is the wave without pause, row 1 the one with pauses.
    static constexpr float shapes[2][4] = {{1, 1, -1, -1}, {1, 0, -1, 0}};
    const float* shape = shapes[withPause ? 1 : 0];
    const std::size_t n = buffer.size();
    // A zero, negative or NaN frequency gives a silent buffer.
    if (!(frequency > 0)) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        return;
    }
    // Samples per quarter period: 20000 / 1.22 / 4 is about 4098.4, and 625 Hz gives exactly 8.
    const double quarter = SamplesPerSecond / frequency / 4;
    std::size_t start = 0;
    for (long long q = 0; start < n; ++q) {
        // Each boundary is rounded from the cumulative position (q + 1) * quarter, so rounding
        // never drifts over many periods; start + 1 keeps at least one sample per quarter so the
        // loop always advances.
        auto end = static_cast<std::size_t>(std::llround(static_cast<double>(q + 1) * quarter));
        end = std::min(n, std::max(end, start + 1));
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(start), buffer.begin() + static_cast<std::ptrdiff_t>(end),
                  amplitude * shape[q % 4]);
        start = end;
    }
}

} // namespace

// Labels of the current item; index k matches meterCurrentAmperes()[k].
const std::vector<std::string>& meterCurrentItems()
{
    static const std::vector<std::string> items{"2 mА",  "5 mА",  "10 mА", "20 mА", "50 mА", "0.1 А",
                                                "0.2 А", "0.3 A", "0.4 A", "0.5 А", "0.6 A", "0.7 A",
                                                "0.8 A", "0.9 A", "1 А",   "1.5 A", "2 А"};
    return items;
}

// Amperes of the current items, the same 17 entries in the same order as meterCurrentItems.
const std::vector<double>& meterCurrentAmperes()
{
    static const std::vector<double> amperes{0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.4,
                                             0.5,   0.6,   0.7,  0.8,  0.9,  1.0, 1.5, 2.0};
    return amperes;
}

const std::vector<std::string>& meterFrequencyItems()
{
    static const std::vector<std::string> items{"1.22", "2.44", "4.88", "9.76", "19.52", "625"};
    return items;
}

const std::vector<std::string>& meterStackItems()
{
    static const std::vector<std::string> items{"1", "2", "3", "4", "5", "10", "15", "20", "25"};
    return items;
}

// Item 0 is the pulse with pause: PrepareAcquisition sets withPause when pulseItem is 0.
const std::vector<std::string>& meterPulseItems()
{
    static const std::vector<std::string> items{"С паузой", "Без паузы"};
    return items;
}

// Out-of-range items are clamped to the first or last frequency.
double meterFrequency(int frequencyItem)
{
    return kFrequencies[static_cast<std::size_t>(clampItem(frequencyItem, kFrequencies.size()))];
}

int meterStacks(int stackItem) { return kStacks[static_cast<std::size_t>(clampItem(stackItem, kStacks.size()))]; }

// Samples for the given number of periods at 20000 per second: 5 stacks at 2.44 Hz give
// round(40983.6) = 40984, while 25 stacks at 1.22 Hz would need about 409836 and are capped at
// 60000.
int acquisitionSamples(int stacks, double frequency)
{
    if (stacks <= 0 || !(frequency > 0))
        return 0;
    const double n = std::round(stacks / frequency * SamplesPerSecond);
    return n >= MaxSamples ? MaxSamples : static_cast<int>(n);
}

// ---- Simulated device ----

struct SimulatedMeter::Impl {
    // A Document holding only the cable set, because geometricFactor takes a Document.
    Document cable; // the cable set only: what geometricFactor reads
    std::vector<double> currents;
    SimulatedEarth earth;
    // Built once in the constructor from ext 0 electrodes; for a repeated switch number emplace
    // keeps the first electrode.
    std::unordered_map<int, int> bySwitch; // switch number -> cable-set index
    std::mt19937 random;
    std::normal_distribution<double> normal;
    // Set by startGenerator, cleared by stopGenerator.
    bool running = false;
    // heldCurrent and heldIndex are set by hold and reported in every ChannelResult.
    double heldCurrent = 0.0;
    int heldIndex = 0;
    // Cable-set indices of the current electrodes from the last assign; -1 when absent.
    int sourceA = -1, sourceB = -1;
    std::array<ChannelResult, 2> results{};
    // Saved by acquire so lineResistance reports the value of the last acquisition.
    double lineResistance = 0.0;

    // Switch number 0 means no electrode; an unknown number also gives -1.
    int electrodeAt(int number) const
    {
        if (number == 0)
            return -1;
        auto it = bySwitch.find(number);
        return it == bySwitch.end() ? -1 : it->second;
    }

    // An electrode's own grounding when its entry exists and is positive, otherwise
    // groundingDefault; an absent electrode adds nothing.
    double grounding(int e) const
    {
        if (e < 0)
            return 0.0;
        const auto i = static_cast<std::size_t>(e);
        return i < earth.grounding.size() && earth.grounding[i] > 0 ? earth.grounding[i] : earth.groundingDefault;
    }

    // Resistance of the current line: the sum of the A and B groundings of the assigned source.
    double line() const { return grounding(sourceA) + grounding(sourceB); }

    // With a currents table the held current is the table entry nearest to the item's amperes (the
    // first on a tie) and heldIndex is its table index: item 3 (0.02 A) against {0.01, 0.05} gives
    // index 0 and 0.01 A.
    void hold(int item)
    {
        item = clampItem(item, meterCurrentAmperes().size());
        const double amperes = meterCurrentAmperes()[static_cast<std::size_t>(item)];
        if (currents.empty()) {
            heldCurrent = amperes;
            heldIndex = item;
            return;
        }
        std::size_t best = 0;
        for (std::size_t i = 1; i < currents.size(); ++i)
            if (std::fabs(currents[i] - amperes) < std::fabs(currents[best] - amperes))
                best = i;
        heldIndex = static_cast<int>(best);
        heldCurrent = currents[best];
    }

    // Potential of a unit current at horizontal distance r over two layers, times 2 pi / rho1.
    double twoLayerKernel(double r) const
    {
        // Reflection coefficient of the interface: rho1 = 100, rho2 = 300 give k = 0.5; equal sums
        // of zero give k = 0.
        const double sum = earth.rho1 + earth.rho2;
        const double k = sum != 0 ? (earth.rho2 - earth.rho1) / sum : 0.0;
        const double direct = 1.0 / r;
        double v = direct;
        double kn = 1.0;
        const double depth = 2.0 * earth.thickness;
        // Image series at depths 2nh, stopped after 1000 terms or once a term falls below 1e-12 of
        // the direct term.
        for (int n = 1; n <= 1000; ++n) {
            kn *= k;
            const double d = n * depth;
            const double term = 2.0 * kn / std::sqrt(r * r + d * d);
            v += term;
            if (std::fabs(term) < 1e-12 * direct)
                break;
        }
        return v;
    }

    double transfer(int A, int B, int M, int N) const
    {
        // Zero or negative thickness is treated as a homogeneous earth: U/I = rho1 / K, and 0 when
        // K has no value or is huge.
        if (earth.thickness <= 0) {
            const double K = geometricFactor(cable, A, B, M, N);
            return hasValue(K) && std::fabs(K) < 1e18 ? earth.rho1 / K : 0.0;
        }
        bool touching = false;
        auto kernel = [&](int s, int r) {
            // An absent electrode (-1) adds nothing, which gives pole arrays.
            if (s < 0 || r < 0)
                return 0.0;
            const elecrec& a = cable.cableSet[static_cast<std::size_t>(s)];
            const elecrec& b = cable.cableSet[static_cast<std::size_t>(r)];
            const double d = std::hypot(a.x - b.x, a.y - b.y);
            // Coincident source and receiver would make 1/r infinite; the whole transfer is then
            // reported as 0.
            if (d == 0) {
                touching = true;
                return 0.0;
            }
            return twoLayerKernel(d);
        };
        const double v = kernel(A, M) - kernel(A, N) - kernel(B, M) + kernel(B, N);
        // Undoes the 2 pi / rho1 scaling of the kernel to give U/I in ohms.
        return touching ? 0.0 : earth.rho1 / TwoPi * v;
    }
};

// Copies the cable set and currents table, so later changes to doc do not reach the device.
SimulatedMeter::SimulatedMeter(const Document& doc, SimulatedEarth earth) : m(std::make_shared<Impl>())
{
    m->cable.cableSet = doc.cableSet;
    m->currents = doc.currentsTable;
    m->earth = std::move(earth);
    // Seeding from earth.seed makes the noise of a run repeatable.
    m->random.seed(m->earth.seed);
    // The distribution is only replaced when noise is positive; acquire draws from it only in that
    // case.
    if (m->earth.noise > 0)
        m->normal = std::normal_distribution<double>(0.0, m->earth.noise);
    for (std::size_t i = 0; i < doc.cableSet.size(); ++i)
        if (doc.cableSet[i].ext == 0)
            if (const int n = switchNumber(doc.cableSet[i].ind); n != 0)
                m->bySwitch.emplace(n, static_cast<int>(i));
    // Starts out holding current item 3, or the table current nearest to it.
    m->hold(3);
}

// The simulated switch reports the size set in the earth model.
int SimulatedMeter::connect() { return m->earth.switchSize; }

void SimulatedMeter::startGenerator(int currentItem)
{
    m->hold(currentItem);
    m->running = true;
}

void SimulatedMeter::stopGenerator() { m->running = false; }

bool SimulatedMeter::generatorRunning() const { return m->running; }

// Stable when no limit is set or the line voltage (line resistance times held current) is within
// maxLineVolts; line uses the source set by the last assign.
bool SimulatedMeter::currentStable()
{
    return m->earth.maxLineVolts <= 0 || m->line() * m->heldCurrent <= m->earth.maxLineVolts;
}

// Maps switch numbers to cable-set indices; 0 or an unknown number leaves that electrode absent.
void SimulatedMeter::assign(const AcquisitionSetup& setup)
{
    m->sourceA = m->electrodeAt(setup.sourceA);
    m->sourceB = m->electrodeAt(setup.sourceB);
}

// The device reassigns from the setup itself, so acquire works even when assign was not called
// first.
void SimulatedMeter::acquire(vdata& acquisition)
{
    const AcquisitionSetup& s = acquisition.setup;
    assign(s);
    m->lineResistance = m->line();
    // At most two channels; a channel beyond the count keeps a default ChannelResult.
    const int channels = std::clamp(s.channelCount, 1, 2);
    for (int c = 0; c < 2; ++c) {
        ChannelResult& r = m->results[static_cast<std::size_t>(c)];
        r = ChannelResult{};
        if (c >= channels)
            continue;
        const double ui = m->transfer(m->sourceA, m->sourceB, m->electrodeAt(s.receiverM[static_cast<std::size_t>(c)]),
                                      m->electrodeAt(s.receiverN[static_cast<std::size_t>(c)]));
        // Relative noise e: U/I is scaled by 1 + e and quality falls to 1 - |e|, clamped to 0 ...
        // 1.
        const double e = m->earth.noise > 0 ? m->normal(m->random) : 0.0;
        r.ui = ui * (1 + e);
        // U/I in ohms times the current in amperes gives volts; times 1000 gives millivolts.
        r.voltage = r.ui * m->heldCurrent * 1000;
        r.chargeability = s.withPause ? m->earth.chargeability : 0.0;
        r.quality = std::clamp(1 - std::fabs(e), 0.0, 1.0);
        r.currentIndex = m->heldIndex;
    }
    // Trace 0 carries the current waveform in mA, trace 1 a unit reference and each channel its
    // voltage, all over buffers sized by PrepareAcquisition.
    fillSquareWave(acquisition.traces[0], s.frequency, s.withPause, static_cast<float>(m->heldCurrent * 1000));
    fillSquareWave(acquisition.traces[1], s.frequency, s.withPause, 1.0f);
    for (int c = 0; c < 2; ++c)
        fillSquareWave(acquisition.channels[static_cast<std::size_t>(c)], s.frequency, s.withPause,
                       static_cast<float>(m->results[static_cast<std::size_t>(c)].voltage));
    // Optional delay that stands in for the time a real acquisition takes.
    if (m->earth.latencyMicroseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(m->earth.latencyMicroseconds));
}

std::array<ChannelResult, 2> SimulatedMeter::results() { return m->results; }

double SimulatedMeter::lineResistance() { return m->lineResistance; }

// ---- Acquisition and recording ----

void PrepareAcquisition(vdata& acquisition, const MeterSettings& settings, std::string* recordingOut)
{
    // Clamps the channel count and items, derives frequency, stacks and sample count, then sizes
    // every buffer; an unused second channel gets length 0.
    AcquisitionSetup& a = acquisition.setup;
    a.channelCount = std::clamp(a.channelCount, 1, 2);
    a.currentItem = clampItem(settings.currentItem, meterCurrentItems().size());
    a.frequencyItem = clampItem(settings.frequencyItem, kFrequencies.size());
    a.frequency = meterFrequency(a.frequencyItem);
    a.stacks = meterStacks(settings.stackItem);
    a.samples = acquisitionSamples(a.stacks, a.frequency);
    // Pulse item 0 is the wave with pause.
    a.withPause = settings.pulseItem == 0;
    a.removeTrend = settings.removeTrend;
    const auto n = static_cast<std::size_t>(a.samples);
    for (std::vector<float>& t : acquisition.traces)
        t.resize(n);
    for (int c = 0; c < 2; ++c)
        acquisition.channels[static_cast<std::size_t>(c)].resize(c < a.channelCount ? n : 0);
    // The rest writes a recording header; without a recording the setup is still prepared.
    if (!recordingOut)
        return;
    std::string& out = *recordingOut;
    // Header layout: "TSKR", version, pulse item, stack item, flags (1 stop without stabilisation,
    // 2 remove trend, 4 with pause), boundary, channel count, A, B, M0, M1, N0, N1, current item,
    // samples, frequency item, frequency as a double, all little-endian; appendAcquisitionSamples
    // must follow with the samples.
    out.append("TSKR", 4);
    putU32(out, RecordingVersion);
    putI32(out, clampItem(settings.pulseItem, meterPulseItems().size()));
    putI32(out, clampItem(settings.stackItem, kStacks.size()));
    putU32(out, (settings.stopWithoutStabilisation ? 1u : 0u) | (settings.removeTrend ? 2u : 0u) |
                    (a.withPause ? 4u : 0u));
    putI32(out, settings.channelBoundary);
    putI32(out, a.channelCount);
    putI32(out, a.sourceA);
    putI32(out, a.sourceB);
    putI32(out, a.receiverM[0]);
    putI32(out, a.receiverM[1]);
    putI32(out, a.receiverN[0]);
    putI32(out, a.receiverN[1]);
    putI32(out, a.currentItem);
    putI32(out, a.samples);
    putI32(out, a.frequencyItem);
    putF64(out, a.frequency);
}

void appendAcquisitionSamples(const vdata& acquisition, std::string& recordingOut)
{
    const AcquisitionSetup& a = acquisition.setup;
    // A negative sample count is treated as 0.
    const auto n = static_cast<std::size_t>(std::max(a.samples, 0));
    recordingOut.reserve(recordingOut.size() + n * sizeof(float) * static_cast<std::size_t>(2 + a.channelCount));
    // Block order after the header: trace 0, trace 1, then one block per channel, each exactly
    // samples long.
    putSamples(recordingOut, acquisition.traces[0], n);
    putSamples(recordingOut, acquisition.traces[1], n);
    for (int c = 0; c < std::clamp(a.channelCount, 1, 2); ++c)
        putSamples(recordingOut, acquisition.channels[static_cast<std::size_t>(c)], n);
}

// folder/name when free, otherwise name_1 ... name_50 with the same extension; empty when all 51
// names exist, and the run then records nothing.
std::string recordingFileName(const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path first = fs::path(folder) / name;
    std::error_code ec;
    // exists with an error_code returns false on an error, so a name that cannot be checked is
    // taken as free.
    if (!fs::exists(first, ec))
        return first.string();
    const std::string stem = first.stem().string(), extension = first.extension().string();
    for (int k = 1; k <= 50; ++k) {
        const fs::path candidate = first.parent_path() / (stem + "_" + std::to_string(k) + extension);
        if (!fs::exists(candidate, ec))
            return candidate.string();
    }
    return {};
}

// ---- The run ----

AcquisitionSetup channelGrouping(const Document& doc, int row, int switchSize, const MeterSettings& settings)
{
    // Default: one channel measuring only the given row.
    AcquisitionSetup a;
    a.channelCount = 1;
    a.channelRows = {row, -1};
    // An out-of-range row keeps switch numbers 0 for every electrode.
    if (row < 0 || row >= static_cast<int>(doc.measurements.size()))
        return a;
    const MeasurementRow& r = doc.measurements[static_cast<std::size_t>(row)];
    a.sourceA = sourceNumber(doc, r, col::A);
    a.sourceB = sourceNumber(doc, r, col::B);
    a.receiverM[0] = receiverNumber(doc, r, col::M, switchSize);
    a.receiverN[0] = receiverNumber(doc, r, col::N, switchSize);
    const int boundary = settings.channelBoundary;
    // Receivers on the switch are numbered from 1: below that boundary no row lies on its other side.
    if (a.receiverM[0] == 0 || a.receiverN[0] == 0 || boundary < 1)
        return a;
    // Sign of the side of the boundary where the higher receiver lies; a receiver exactly on the
    // boundary gives 0 and one channel.
    const int side = std::max(a.receiverM[0], a.receiverN[0]) - boundary;
    if (side == 0)
        return a;
    const std::pair<int, int> sources = sourcePair(r);
    // Boundary 24, this row M = 10, N = 11 gives side -13; a selected row with the same source
    // pair and M = 30, N = 31 gives other 7, opposite in sign, and becomes channel 2. The first
    // such row in protocol order is taken.
    for (int j = 0; j < static_cast<int>(doc.measurements.size()); ++j) {
        const MeasurementRow& q = doc.measurements[static_cast<std::size_t>(j)];
        if (j == row || q[col::Selected] != 1 || sourcePair(q) != sources)
            continue;
        const int M = receiverNumber(doc, q, col::M, switchSize), N = receiverNumber(doc, q, col::N, switchSize);
        const int other = std::max(M, N) - boundary;
        if (M == 0 || N == 0 || other == 0 || (other > 0) == (side > 0))
            continue;
        a.channelCount = 2;
        a.channelRows[1] = j;
        a.receiverM[1] = M;
        a.receiverN[1] = N;
        break;
    }
    return a;
}

namespace {

// True only for a valid index whose Selected column is exactly 1.
bool isSelected(const Document& doc, int row)
{
    return row >= 0 && row < static_cast<int>(doc.measurements.size()) &&
           doc.measurements[static_cast<std::size_t>(row)][col::Selected] == 1;
}

// One acquisition from row; the number of rows written (0 when skipped or cancelled).
int measureRow(Document& doc, int row, MeterDevice& device, MeterSettings& settings, int switchSize,
               const MeterRunHooks& hooks, std::string* recordingOut, bool& stop, vdata& acquisition)
{
    if (!isSelected(doc, row))
        return 0;
    // Sources are assigned before the stability check, because the line resistance depends on
    // them.
    acquisition.setup = channelGrouping(doc, row, switchSize, settings);
    device.assign(acquisition.setup);
    settings.currentItem = clampItem(settings.currentItem, meterCurrentItems().size());
    // A running generator is kept on from row to row.
    if (!device.generatorRunning())
        device.startGenerator(settings.currentItem);
    // Yes lowers the current one item and restarts the generator; No measures at the present
    // current; Cancel stops the generator and the run. With no hook the answer is No.
    while (settings.stopWithoutStabilisation && !device.currentStable()) {
        const StabilisationAnswer answer = hooks.askStabilisation ? hooks.askStabilisation() : StabilisationAnswer::No;
        if (answer == StabilisationAnswer::Cancel) {
            device.stopGenerator();
            stop = true;
            return 0;
        }
        if (answer == StabilisationAnswer::No)
            break;
        // At the lowest item nothing lower exists: the row is skipped with the generator still
        // running.
        if (settings.currentItem == 0)
            return 0;
        --settings.currentItem;
        device.stopGenerator();
        device.startGenerator(settings.currentItem);
    }
    // Prepared after the loop so the header records the current item finally used, and before
    // acquire because it sizes the buffers and sets the frequency.
    PrepareAcquisition(acquisition, settings, recordingOut);
    device.acquire(acquisition);
    if (recordingOut)
        appendAcquisitionSamples(acquisition, *recordingOut);
    if (hooks.acquired)
        hooks.acquired(acquisition);
    const std::array<ChannelResult, 2> results = device.results();
    const double line = device.lineResistance();
    const bool withPause = acquisition.setup.withPause;
    std::array<int, 2> written{-1, -1};
    // Each channel writes into its own row; Selected set to 0 keeps runProtocol from measuring a
    // second-channel row again.
    for (int c = 0; c < acquisition.setup.channelCount && c < 2; ++c) {
        const int r = acquisition.setup.channelRows[static_cast<std::size_t>(c)];
        if (r < 0 || r >= static_cast<int>(doc.measurements.size()))
            continue;
        const ChannelResult& result = results[static_cast<std::size_t>(c)];
        MeasurementRow& m = doc.measurements[static_cast<std::size_t>(r)];
        m[col::Voltage] = result.voltage;
        m[col::ObservedUI] = result.ui;
        // Without pause the row's chargeability is left as it was.
        if (withPause)
            m[col::Chargeability] = result.chargeability;
        // The held current index goes into Current and the line resistance into MeterValue, which
        // electrodeGroundingResistances reads.
        m[col::Current] = result.currentIndex;
        m[col::MeterValue] = line;
        m[col::Weight] = result.quality;
        m[col::Selected] = 0;
        PlaceMeasurement(doc, r);
        written[static_cast<std::size_t>(c)] = r;
    }
    int count = 0;
    // rowMeasured is called only after every channel's row has been written and placed.
    for (int r : written) {
        if (r < 0)
            continue;
        ++count;
        if (hooks.rowMeasured)
            hooks.rowMeasured(r, doc.measurements[static_cast<std::size_t>(r)]);
    }
    return count;
}

} // namespace

// One row with fresh buffers; true when at least one row was written.
bool RunProtocolRow(Document& doc, int row, MeterDevice& device, MeterSettings& settings, int switchSize,
                    const MeterRunHooks& hooks, std::string* recordingOut, bool& stop)
{
    vdata acquisition;
    return measureRow(doc, row, device, settings, switchSize, hooks, recordingOut, stop, acquisition) > 0;
}

MeterRunResult runProtocol(Document& doc, const std::vector<int>& gridOrder, MeterDevice& device,
                           MeterSettings& settings, int switchSize, const std::string& recordingFolder,
                           const MeterRunHooks& hooks)
{
    MeterRunResult result;
    // An empty protocol or no switch returns zero rows without touching the generator or opening a
    // file.
    if (doc.measurements.empty() || switchSize <= 0)
        return result;
    const auto started = std::chrono::steady_clock::now();
    std::ofstream file;
    std::string buffer;
    std::string* recording = nullptr;
    // When no free name is found or the file cannot be opened the run goes on unrecorded and
    // recordingPath stays empty.
    if (settings.record) {
        const std::string path = recordingFileName(recordingFolder, settings.recordName);
        if (!path.empty()) {
            file.open(path, std::ios::binary | std::ios::trunc);
            if (file) {
                result.recordingPath = path;
                recording = &buffer;
            }
        }
    }
    auto stopRequested = [&hooks] { return hooks.stopRequested && hooks.stopRequested(); };
    vdata acquisition; // kept across rows: the buffers keep their size from one acquisition to the next
    bool stop = false;
    // gridOrder gives the order of measuring; rows no longer selected, such as those measured as
    // another row's second channel, are passed over.
    for (const int row : gridOrder) {
        if (!isSelected(doc, row))
            continue;
        // rowStarted fires before the stop check, so the last row announced may not be measured.
        if (hooks.rowStarted)
            hooks.rowStarted(row);
        if (stopRequested()) {
            stop = true;
            break;
        }
        result.rowsMeasured += measureRow(doc, row, device, settings, switchSize, hooks, recording, stop, acquisition);
        // The buffer is flushed after each row, so each acquisition's header and samples reach the
        // file before the next one.
        if (recording && !buffer.empty()) {
            file.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
        // Cancel in the stabilisation dialog or a stop request ends the run after the current row.
        if (stop || stopRequested()) {
            stop = true;
            break;
        }
        // Keyed on the row index being a multiple of 5, not on the count measured; the hook
        // receives the total measured so far.
        if (row % 5 == 0 && hooks.everyFifthRow)
            hooks.everyFifthRow(result.rowsMeasured);
    }
    // No current is left on the line once the run is over.
    if (device.generatorRunning())
        device.stopGenerator();
    if (file.is_open())
        file.close();
    result.stopped = stop;
    // Wall time of the run from a steady clock, so clock changes do not affect it.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

// ---- Grounding resistances ----

std::vector<double> electrodeGroundingResistances(const Document& doc)
{
    // Log-linear least squares: a two-electrode row says the mean of log Ra and log Rb equals log
    // R, a pole row says log Ra = log R; electrodes in no equation stay NoValue.
    const int electrodes = static_cast<int>(doc.cableSet.size());
    std::vector<double> resistance(static_cast<std::size_t>(electrodes), NoValue);
    struct Equation {
        int a, b; // unknown numbers; b = -1 for a pole row
        double logR;
    };
    std::vector<Equation> equations;
    std::vector<int> unknown(static_cast<std::size_t>(electrodes), -1);
    int unknowns = 0;
    // Unknowns are numbered in the order electrodes first appear in a usable row.
    auto unknownOf = [&](int e) {
        if (e < 0 || e >= electrodes)
            return -1;
        int& u = unknown[static_cast<std::size_t>(e)];
        if (u < 0)
            u = unknowns++;
        return u;
    };
    for (const MeasurementRow& row : doc.measurements) {
        const double R = row[col::MeterValue];
        // Only finite line resistances above 10 are used.
        if (isNoValue(R) || !std::isfinite(R) || !(R > 10))
            continue;
        const int A = row.electrode(col::A), B = row.electrode(col::B);
        const bool hasA = A >= 0 && A < electrodes, hasB = B >= 0 && B < electrodes;
        if (!hasA && !hasB)
            continue;
        if (hasA && hasB)
            equations.push_back({unknownOf(A), unknownOf(B), std::log(R)});
        else
            equations.push_back({unknownOf(hasA ? A : B), -1, std::log(R)});
    }
    if (unknowns == 0)
        return resistance;
    const auto n = static_cast<std::size_t>(unknowns);
    std::vector<double> normal(n * n, 0.0), rhs(n, 0.0);
    for (const Equation& q : equations) {
        // Coefficients of the row: 1 for a pole row, 1/2 and 1/2 for a line (A = B adds up to 1).
        std::array<std::pair<int, double>, 2> terms{std::pair{q.a, q.b < 0 ? 1.0 : 0.5}, std::pair{q.b, 0.5}};
        for (const auto& [i, ci] : terms) {
            if (i < 0)
                continue;
            // Accumulates the normal equations AᵀA x = Aᵀb row by row.
            rhs[static_cast<std::size_t>(i)] += ci * q.logR;
            for (const auto& [j, cj] : terms)
                if (j >= 0)
                    normal[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)] += ci * cj;
        }
    }
    // Rows A = 0, B = 1 with R = 100 and pole A = 0 with R = 50 give x0 = ln 50 and x1 = 2 ln 100
    // - ln 50, so R1 = 10000 / 50 = 200.
    const std::vector<double> x = svdSolve(normal, unknowns, unknowns, rhs, 1e-7);
    for (int e = 0; e < electrodes; ++e)
        if (const int u = unknown[static_cast<std::size_t>(e)]; u >= 0)
            resistance[static_cast<std::size_t>(e)] = std::exp(x[static_cast<std::size_t>(u)]);
    return resistance;
}

} // namespace tesk

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/instruments/MeterRun.h"

#include "core/model/Geometry.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"

#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tesk;
namespace fs = std::filesystem;

namespace {

// Index of 20 mA (the default item) in the KELx64 current table.
constexpr int Kel20mA = 4;

// Dipole-dipole rows of dipole length a (in electrodes) and n = 1 ... 6 on a line, all selected,
// with the KELx64 current table.
Document dipoleLine(int electrodes, double spacing, std::vector<int> dipoles = {1})
{
    Document doc = test::lineDocument(electrodes, spacing);
    // With this table a measured row's Current column holds a table index, so the 20 mA default is
    // written as Kel20mA.
    doc.currentsTable = switchingCurrentTable(SwitchingType::Kelx64);
    // Rows are A, A+a, A+a(n+1), A+a(n+2) whenever the last electrode fits, ordered by a, then n,
    // then A. Ten electrodes with a = 1 give 7+6+5+4+3+2 = 27 rows; five electrodes give 2+1 = 3.
    for (int a : dipoles)
        for (int n = 1; n <= 6; ++n)
            for (int A = 0; A + a * (n + 2) < electrodes; ++A) {
                MeasurementRow r = test::row(A, A + a, A + a * (n + 1), A + a * (n + 2));
                r[col::Selected] = 1;
                doc.measurements.push_back(r);
            }
    return doc;
}

std::vector<int> allRows(const Document& doc)
{
    // The identity order: every row in document order.
    std::vector<int> order(doc.measurements.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    return order;
}

MeterRunResult simulate(Document& doc, SimulatedEarth earth = {}, MeterSettings settings = {},
                        const MeterRunHooks& hooks = {})
{
    // The device is built over the same document that runProtocol writes into. 64 is the switch
    // count, which the no-switch test sets to 0, and the empty folder means nothing is recorded.
    SimulatedMeter device(doc, earth);
    return runProtocol(doc, allRows(doc), device, settings, 64, "", hooks);
}

// Relative deviation from expected, so expected must be nonzero.
double relative(double value, double expected) { return std::fabs(value / expected - 1); }

std::string tempFolder(const std::string& name)
{
    // The folder is wiped first, so free-name numbering starts from the same state on every run.
    const fs::path dir = fs::path(::testing::TempDir()) / ("meter_run_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Little-endian read: bytes are taken from the highest offset down, so the byte at offset ends in
// the low 8 bits.
std::int32_t int32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(v);
}

// The same little-endian assembly over eight bytes. The bits are then moved into a double with
// memcpy rather than through a pointer cast.
double float64At(const std::string& bytes, std::size_t offset)
{
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(k)]);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Reuses the 32-bit read and reinterprets the bits as a float.
float float32At(const std::string& bytes, std::size_t offset)
{
    const std::uint32_t v = static_cast<std::uint32_t>(int32At(bytes, offset));
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

} // namespace

TEST(MeterLists, ItemsAgreeWithTheValuesTheRunUses)
{
    // Each item list and its value list must have the same length, since one setting indexes both.
    ASSERT_EQ(meterCurrentItems().size(), 17u);
    ASSERT_EQ(meterCurrentAmperes().size(), 17u);
    const MeterSettings defaults;
    EXPECT_EQ(meterCurrentItems()[static_cast<std::size_t>(defaults.currentItem)], "20 mА");
    EXPECT_EQ(meterCurrentAmperes()[static_cast<std::size_t>(defaults.currentItem)], 0.02);
    EXPECT_EQ(meterCurrentItems()[5], "0.1 А");
    EXPECT_EQ(meterCurrentItems()[7], "0.3 A");
    // Amperes strictly ascend, so a lower item index means a smaller current.
    for (std::size_t i = 1; i < meterCurrentAmperes().size(); ++i)
        EXPECT_LT(meterCurrentAmperes()[i - 1], meterCurrentAmperes()[i]) << i;

    ASSERT_EQ(meterFrequencyItems().size(), 6u);
    EXPECT_EQ(meterFrequencyItems()[static_cast<std::size_t>(defaults.frequencyItem)], "4.88");
    // Each frequency item's text parses to exactly the value meterFrequency returns for it, and
    // the same holds for stacks below.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(meterFrequency(i), std::stod(meterFrequencyItems()[static_cast<std::size_t>(i)])) << i;
    ASSERT_EQ(meterStackItems().size(), 9u);
    EXPECT_EQ(meterStackItems()[static_cast<std::size_t>(defaults.stackItem)], "5");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(meterStacks(i), std::stoi(meterStackItems()[static_cast<std::size_t>(i)])) << i;
    // Out-of-range indices clamp to the ends: −1 gives the first frequency, 1.22, and 99 gives the
    // last stack count, 25.
    EXPECT_EQ(meterFrequency(-1), 1.22);
    EXPECT_EQ(meterStacks(99), 25);
    EXPECT_EQ(meterPulseItems(), (std::vector<std::string>{"С паузой", "Без паузы"}));
}

TEST(Acquisition, SampleCountIsCappedAndBuffersFollowIt)
{
    struct Case {
        int stacks;
        double frequency;
        int samples;
    };
    // The cases fit round(stacks × 20000 / frequency) capped at 60000. 5 stacks at 4.88 Hz is
    // 20491.8, giving 20492; 1 at 625 Hz is 32; 25 at 1.25 Hz is 400000, capped to 60000; 3 at 1
    // Hz lands exactly on the cap. Zero stacks or a zero frequency give 0.
    const Case cases[] = {{5, 5.0, 20000}, {25, 1.25, 60000}, {5, 4.88, 20492}, {1, 625.0, 32},
                          {3, 1.0, 60000}, {0, 5.0, 0},        {5, 0.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(acquisitionSamples(c.stacks, c.frequency), c.samples) << c.stacks << " at " << c.frequency;

    vdata acquisition;
    // Stale data in the second channel, to show that preparing the acquisition empties it.
    acquisition.channels[1].assign(5, 1.0f);
    MeterSettings settings;
    settings.stackItem = 8;     // 25 stacks
    settings.frequencyItem = 0; // 1.22 Hz: 409 836 samples before the cap
    settings.pulseItem = 0;
    // Without a document, both traces and channel 0 are sized to the sample count, channel 1 is
    // emptied, and the settings are copied into setup.
    PrepareAcquisition(acquisition, settings, nullptr);
    EXPECT_EQ(acquisition.setup.samples, 60000);
    EXPECT_EQ(acquisition.setup.frequency, 1.22);
    EXPECT_EQ(acquisition.setup.stacks, 25);
    EXPECT_TRUE(acquisition.setup.withPause);
    EXPECT_EQ(acquisition.traces[0].size(), 60000u);
    EXPECT_EQ(acquisition.traces[1].size(), 60000u);
    EXPECT_EQ(acquisition.channels[0].size(), 60000u);
    EXPECT_TRUE(acquisition.channels[1].empty());

    // The frequency is the number the item shows, not a table entry at that position.
    PrepareAcquisition(acquisition, MeterSettings{}, nullptr);
    // The default settings are 5 stacks at 4.88 Hz, hence the 20492 samples from the case table.
    EXPECT_EQ(acquisition.setup.frequency, 4.88);
    EXPECT_EQ(acquisition.setup.samples, 20492);
}

TEST(Recording, FileNameTakesTheFirstFreeNumber)
{
    const std::string dir = tempFolder("names");
    // A free name is returned as it is, inside the folder. Once it is taken, _1, _2 and so on are
    // inserted before the extension.
    EXPECT_EQ(recordingFileName(dir, "Out.bin"), (fs::path(dir) / "Out.bin").string());
    std::ofstream(fs::path(dir) / "Out.bin") << "x";
    EXPECT_EQ(recordingFileName(dir, "Out.bin"), (fs::path(dir) / "Out_1.bin").string());
    std::ofstream(fs::path(dir) / "Out_1.bin") << "x";
    EXPECT_EQ(recordingFileName(dir, "Out.bin"), (fs::path(dir) / "Out_2.bin").string());

    std::ofstream(fs::path(dir) / "raw") << "x";
    // A name without an extension gets the suffix at its end.
    EXPECT_EQ(recordingFileName(dir, "raw"), (fs::path(dir) / "raw_1").string());
    for (int k = 2; k <= 50; ++k)
        std::ofstream(fs::path(dir) / ("Out_" + std::to_string(k) + ".bin")) << "x";
    // With Out.bin and Out_1 to Out_50 all taken, the search gives up and returns an empty string.
    EXPECT_EQ(recordingFileName(dir, "Out.bin"), "");
}

TEST(ChannelGrouping, SwitchNumbersAndTheSecondChannel)
{
    Document doc = test::lineDocument(8);
    doc.cableSet[5].ext = 1; // a non-cable electrode, though it has a number
    // Switch numbers are index + 1. Row 1 has no B and a non-cable M. Rows 2 and 3 use row 0's two
    // current electrodes and receivers 6 and 7. Row 4 has B = 2.
    const std::vector<MeasurementRow> rows = {test::row(0, 1, 2, 3), test::row(0, -1, 5, 3), test::row(1, 0, 6, 7),
                                              test::row(0, 1, 7, 6), test::row(0, 2, 6, 7)};
    for (const MeasurementRow& r : rows) {
        doc.measurements.push_back(r);
        doc.measurements.back()[col::Selected] = 1;
    }
    MeterSettings settings;

    // With the default boundary only one receiver pair is taken, and the unused second slot is −1.
    // Sources 1 and 2 are switch numbers.
    AcquisitionSetup a = channelGrouping(doc, 0, 8, settings);
    EXPECT_EQ(a.channelCount, 1);
    EXPECT_EQ(a.channelRows, (std::array<int, 2>{0, -1}));
    EXPECT_EQ(a.sourceA, 1);
    EXPECT_EQ(a.sourceB, 2);
    EXPECT_EQ(a.receiverM[0], 3);
    EXPECT_EQ(a.receiverN[0], 4);

    a = channelGrouping(doc, 1, 8, settings);
    // An absent B and a non-cable M both come out as switch number 0.
    EXPECT_EQ(a.sourceB, 0);
    EXPECT_EQ(a.receiverM[0], 0) << "non-cable M";
    EXPECT_EQ(a.receiverN[0], 4);
    // A 3-position switch cannot reach N = 4, so N is sent as 0 while M = 3 still fits.
    a = channelGrouping(doc, 0, 3, settings);
    EXPECT_EQ(a.receiverM[0], 3);
    EXPECT_EQ(a.receiverN[0], 0) << "beyond the switch";

    // Boundary 5: rows 2 and 3 (the same pair, reversed in row 2) lie beyond it; the first is taken.
    settings.channelBoundary = 5;
    a = channelGrouping(doc, 0, 8, settings);
    EXPECT_EQ(a.channelCount, 2);
    EXPECT_EQ(a.channelRows, (std::array<int, 2>{0, 2}));
    EXPECT_EQ(a.receiverM[1], 7);
    EXPECT_EQ(a.receiverN[1], 8);
    // Deselecting row 2 makes row 3 the partner. Deselecting row 3 as well leaves only row 4,
    // whose B differs from row 0's, so there is no second channel.
    doc.measurements[2][col::Selected] = 0;
    EXPECT_EQ(channelGrouping(doc, 0, 8, settings).channelRows[1], 3);
    doc.measurements[3][col::Selected] = 0;
    EXPECT_EQ(channelGrouping(doc, 0, 8, settings).channelCount, 1) << "row 4 has other sources";
    // A first row without both receivers measures alone.
    EXPECT_EQ(channelGrouping(doc, 1, 8, settings).channelCount, 1);
}

TEST(MeterRun, MeasuresTheSelectedRowsInGridOrder)
{
    Document doc = dipoleLine(10, 5.0);
    ASSERT_EQ(doc.measurements.size(), 27u);
    doc.measurements[2][col::Selected] = 0;
    doc.measurements[7][col::Selected] = 0;
    const MeasurementRow unselected = doc.measurements[7];
    // Reversed order with an index past the end: rows run in the order given, unselected rows are
    // skipped and out-of-range entries are ignored.
    std::vector<int> order = allRows(doc);
    std::reverse(order.begin(), order.end());
    order.push_back(99); // beyond the protocol: ignored

    std::vector<int> started, measured, fifth;
    MeterRunHooks hooks;
    hooks.rowStarted = [&](int row) { started.push_back(row); };
    hooks.rowMeasured = [&](int row, const MeasurementRow& values) {
        measured.push_back(row);
        // The hook sees the values already written into the document row.
        EXPECT_EQ(values, doc.measurements[static_cast<std::size_t>(row)]);
    };
    hooks.everyFifthRow = [&](int done) { fifth.push_back(done); };
    SimulatedEarth earth;
    // Only electrode 0 gets 2000 ohm. The others keep the simulator's default, which the 1000-ohm
    // line readings below show to be 500.
    earth.grounding = {2000.0};
    earth.chargeability = 3;
    SimulatedMeter device(doc, earth);
    MeterSettings settings;
    const MeterRunResult result = runProtocol(doc, order, device, settings, 64, "", hooks);

    std::vector<int> expected;
    // Expected order: 26 down to 0, without the unselected rows 7 and 2.
    for (int r = 26; r >= 0; --r)
        if (r != 2 && r != 7)
            expected.push_back(r);
    EXPECT_EQ(measured, expected);
    EXPECT_EQ(started, expected);
    EXPECT_EQ(result.rowsMeasured, 25);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.recordingPath.empty());
    // The generator is switched off at the end of a normal run.
    EXPECT_FALSE(device.generatorRunning());
    // Rows 25, 20, 15, 10, 5 and 0 are multiples of 5, done after 2, 7, 12, 17, 21 and 25 rows.
    EXPECT_EQ(fifth, (std::vector<int>{2, 7, 12, 17, 21, 25}));

    // Unselected rows are left untouched, including row 2, which never got a voltage.
    EXPECT_EQ(doc.measurements[7], unselected);
    EXPECT_EQ(doc.measurements[2][col::Voltage], NoValue);
    for (int r : expected) {
        const MeasurementRow& m = doc.measurements[static_cast<std::size_t>(r)];
        // Each measured row is deselected, so a second run over the same document skips it.
        EXPECT_EQ(m[col::Selected], 0) << r;
        EXPECT_EQ(m[col::Current], Kel20mA) << r;
        EXPECT_EQ(m[col::Weight], 1.0) << r;
        EXPECT_EQ(m[col::Chargeability], NoValue) << "no pause: " << r;
        // The line reading sums the two groundings: 2000 + 500 = 2500 for rows with A = 0, and 500
        // + 500 = 1000 otherwise.
        EXPECT_EQ(m[col::MeterValue], m[col::A] == 0 ? 2500.0 : 1000.0) << r;
        // The row's voltage is U/I in ohm times the 20 mA current.
        EXPECT_NEAR(m[col::Voltage], m[col::ObservedUI] * 20.0, 1e-12 * std::fabs(m[col::Voltage])) << r;
        // The default simulated earth reads 100 ohm·m, in magnitude, in every row.
        EXPECT_LT(relative(std::fabs(m[col::AppRes]), 100.0), 1e-9) << r;
    }

    // With pauses the chargeability is written too.
    Document paused = dipoleLine(10, 5.0);
    // pulseItem 0 selects pauses, and then every row's chargeability equals the earth's 3.
    settings.pulseItem = 0;
    SimulatedMeter pausedDevice(paused, earth);
    runProtocol(paused, allRows(paused), pausedDevice, settings, 64, "", {});
    for (const MeasurementRow& m : paused.measurements)
        EXPECT_EQ(m[col::Chargeability], 3.0);
}

TEST(MeterRun, NothingHappensWithoutRowsOrSwitch)
{
    Document doc = dipoleLine(10, 5.0);
    const std::vector<MeasurementRow> before = doc.measurements;
    SimulatedMeter device(doc, {});
    MeterSettings settings;
    // A switch count of 0: nothing is measured, the rows stay as they were and the generator is
    // not left running.
    MeterRunResult result = runProtocol(doc, allRows(doc), device, settings, 0, "", {});
    EXPECT_EQ(result.rowsMeasured, 0);
    EXPECT_EQ(doc.measurements, before);
    EXPECT_FALSE(device.generatorRunning());

    Document empty = test::lineDocument(10);
    // An empty order is likewise a no-op.
    result = runProtocol(empty, {}, device, settings, 64, "", {});
    EXPECT_EQ(result.rowsMeasured, 0);
}

TEST(MeterRun, NonCableReceiverIsMeasuredAsAbsent)
{
    Document doc = test::lineDocument(6, 2.0);
    doc.currentsTable = switchingCurrentTable(SwitchingType::Kelx64);
    // Electrode 4, the M of the only row, is marked non-cable.
    doc.cableSet[4].ext = 1;
    doc.measurements.push_back(test::row(0, 1, 4, 3));
    doc.measurements.back()[col::Selected] = 1;
    std::vector<AcquisitionSetup> setups;
    MeterRunHooks hooks;
    hooks.acquired = [&](const vdata& a) { setups.push_back(a.setup); };
    simulate(doc, {}, {}, hooks);
    ASSERT_EQ(setups.size(), 1u);
    // M goes out as 0, and N as switch number 4 (index 3 + 1).
    EXPECT_EQ(setups[0].receiverM[0], 0);
    EXPECT_EQ(setups[0].receiverN[0], 4);
    // The device sees a pole receiver: U/I of A, B and N alone.
    const double poleUI = 100.0 / geometricFactor(doc, 0, 1, -1, 3);
    EXPECT_NEAR(doc.measurements[0][col::ObservedUI], poleUI, 1e-12 * std::fabs(poleUI));
}

TEST(MeterRun, StabilisationAnswers)
{
    // Grounding 500 + 500 ohm: 20 mA needs 20 V, 10 mA 10 V, 5 mA 5 V, 2 mA 2 V.
    struct Case {
        const char* name;
        std::vector<StabilisationAnswer> answers; ///< the last one repeats
        double maxVolts;
        int startItem;
        bool stopWithout;
        int asks, measured;
        bool stopped;
        int finalItem, currentIndex;
    };
    using A = StabilisationAnswer;
    // Item 3 drives 20 mA and writes Kel20mA into Current. Each lower item writes one less here,
    // so item 2 (10 mA) gives 3 and item 1 (5 mA) gives 2.
    const Case cases[] = {
        {"yes lowers once", {A::Yes}, 12, 3, true, 1, 3, false, 2, 3},
        {"yes lowers twice", {A::Yes}, 6, 3, true, 2, 3, false, 1, 2},
        {"no measures as it is", {A::No}, 12, 3, true, 3, 3, false, 3, Kel20mA},
        {"cancel stops", {A::Cancel}, 12, 3, true, 1, 0, true, 3, -1},
        {"no question when unchecked", {A::Cancel}, 12, 3, false, 0, 3, false, 3, Kel20mA},
        {"yes at the first item skips", {A::Yes}, 1, 0, true, 3, 0, false, 0, -1},
        {"yes then no", {A::Yes, A::No}, 6, 3, true, 4, 3, false, 2, 3},
    };
    // At 12 V, one Yes reaches 10 mA, and that item holds for the two later rows. At 6 V, two Yes
    // answers reach 5 mA. No asks on every row and measures at 20 mA. Cancel stops before any row.
    // With the check off, nothing is asked. At item 0 nothing can be lowered, so each row is asked
    // about and skipped without stopping. Yes then No asks twice on the first row and once on each
    // later row, measuring at 10 mA.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = dipoleLine(5, 5.0);
        ASSERT_EQ(doc.measurements.size(), 3u);
        SimulatedEarth earth;
        earth.maxLineVolts = c.maxVolts;
        SimulatedMeter device(doc, earth);
        MeterSettings settings;
        settings.currentItem = c.startItem;
        settings.stopWithoutStabilisation = c.stopWithout;
        int asks = 0;
        MeterRunHooks hooks;
        hooks.askStabilisation = [&] {
            ++asks;
            // Returns the answer for this ask, repeating the last one once the list runs out.
            return c.answers[std::min(static_cast<std::size_t>(asks), c.answers.size()) - 1];
        };
        const MeterRunResult result = runProtocol(doc, allRows(doc), device, settings, 64, "", hooks);
        EXPECT_EQ(asks, c.asks);
        EXPECT_EQ(result.rowsMeasured, c.measured);
        EXPECT_EQ(result.stopped, c.stopped);
        // settings is passed by reference, and a lowered item stays in it after the run.
        EXPECT_EQ(settings.currentItem, c.finalItem);
        EXPECT_FALSE(device.generatorRunning());
        for (const MeasurementRow& m : doc.measurements) {
            // When no row is measured, every row keeps its selection and has no voltage.
            if (c.measured == 0) {
                EXPECT_EQ(m[col::Selected], 1);
                EXPECT_EQ(m[col::Voltage], NoValue);
            } else {
                EXPECT_EQ(m[col::Current], c.currentIndex);
                EXPECT_LT(relative(std::fabs(m[col::AppRes]), 100.0), 1e-9);
            }
        }
    }
}

TEST(MeterRun, StopLeavesExactlyTheRowsMeasuredSoFar)
{
    // k = 0 stops before the first row. Rows run in document order, so exactly rows 0 to k − 1 are
    // measured.
    for (int k : {0, 1, 4}) {
        SCOPED_TRACE(k);
        Document doc = dipoleLine(10, 5.0);
        const std::vector<MeasurementRow> before = doc.measurements;
        int done = 0;
        MeterRunHooks hooks;
        hooks.rowMeasured = [&](int, const MeasurementRow&) { ++done; };
        // The stop request answers true once k rows have been reported.
        hooks.stopRequested = [&] { return done >= k; };
        const MeterRunResult result = simulate(doc, {}, {}, hooks);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.rowsMeasured, k);
        for (std::size_t r = 0; r < doc.measurements.size(); ++r) {
            if (static_cast<int>(r) < k) {
                EXPECT_EQ(doc.measurements[r][col::Selected], 0) << r;
                EXPECT_NE(doc.measurements[r][col::Voltage], NoValue) << r;
            } else {
                EXPECT_EQ(doc.measurements[r], before[r]) << r;
            }
        }
    }
}

TEST(MeterRun, RecordingHeadersAndSamplesReadBack)
{
    const std::string dir = tempFolder("recording");
    // Out.bin and Out_1.bin are already taken, so the recording goes to Out_2.bin.
    std::ofstream(fs::path(dir) / "Out.bin") << "taken";
    std::ofstream(fs::path(dir) / "Out_1.bin") << "taken";
    Document doc = dipoleLine(5, 5.0);
    MeterSettings settings;
    settings.record = true;
    settings.pulseItem = 0;
    settings.stackItem = 0;     // 1 stack
    settings.frequencyItem = 5; // 625 Hz: 32 samples
    settings.removeTrend = false;
    SimulatedMeter device(doc, {});
    MeterRunResult result = runProtocol(doc, allRows(doc), device, settings, 64, dir, {});
    EXPECT_EQ(result.recordingPath, (fs::path(dir) / "Out_2.bin").string());

    const std::string bytes = readFileBytes(result.recordingPath);
    // Each row writes one block: the header, then 32 samples × 4 bytes for each of three traces.
    const std::size_t block = RecordingHeaderSize + 32 * 4 * 3;
    ASSERT_EQ(bytes.size(), 3 * block);
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const std::size_t at = r * block;
        // Each block starts with the tag TSKR, followed by 15 little-endian int32 fields at
        // offsets 4 to 60. The row's switch numbers are among them, and the sample count 32 is the
        // fourteenth.
        EXPECT_EQ(bytes.substr(at, 4), "TSKR");
        // Switch numbers are cable-set indices + 1 on this line.
        const MeasurementRow& m = doc.measurements[r];
        const auto ind = [&](int c) { return static_cast<std::int32_t>(m[c]) + 1; };
        const std::int32_t expected[] = {1, 0, 0, 1 | 4, 0, 1, ind(col::A), ind(col::B), ind(col::M), 0, ind(col::N), 0,
                                         3, 32, 5};
        for (std::size_t f = 0; f < std::size(expected); ++f)
            EXPECT_EQ(int32At(bytes, at + 4 + 4 * f), expected[f]) << "field at " << 4 + 4 * f;
        // After the int32 fields, the frequency is stored as a double at offset 64.
        EXPECT_EQ(float64At(bytes, at + 64), 625.0);
        // Trace 0 starts at the held current in mA, channel 1 at the row's voltage.
        EXPECT_EQ(float32At(bytes, at + RecordingHeaderSize), 20.0f);
        // Channel 1 is the third trace, starting 2 × 32 floats after the header.
        EXPECT_EQ(float32At(bytes, at + RecordingHeaderSize + 2 * 32 * 4),
                  static_cast<float>(doc.measurements[r][col::Voltage]));
    }

    // A stop closes the file with the rows written so far.
    Document again = dipoleLine(5, 5.0);
    MeterRunHooks hooks;
    // The run stops once row 0 is deselected, that is, after its measurement, so one block is
    // written. Out_2.bin now exists, so the name moves on to Out_3.bin.
    hooks.stopRequested = [&] { return again.measurements[0][col::Selected] == 0; };
    result = runProtocol(again, allRows(again), device, settings, 64, dir, hooks);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.recordingPath, (fs::path(dir) / "Out_3.bin").string());
    EXPECT_EQ(readFileBytes(result.recordingPath).size(), block);
}

TEST(GroundingResistances, LeastSquaresInLogarithms)
{
    Document doc = test::lineDocument(6);
    // add stores a line reading R in a row with the given A and B.
    auto add = [&](int A, int B, double R) {
        doc.measurements.push_back(test::row(A, B, 2, 3));
        doc.measurements.back()[col::MeterValue] = R;
    };
    // Electrodes 0, 1, 2 of 100, 400 and 900 ohm: a line reads sqrt(rA rB) in this model.
    add(0, 1, 200);
    add(1, 2, 600);
    add(0, 2, 300);
    add(0, 1, 10); // R <= 10 takes no part
    add(2, 0, 7);
    add(3, 4, 10); // nor the electrodes it reaches
    // A pole row counts R wholly toward its one current electrode, whether it sits in A or in B.
    add(4, -1, 800); // pole rows on electrode 4 that agree
    add(-1, 4, 800);
    add(4, -1, 800);
    // Electrode 5 appears only in a row without a meter value, so it gets no estimate.
    doc.measurements.push_back(test::row(5, -1, 2, 3)); // no line resistance

    const std::vector<double> r = electrodeGroundingResistances(doc);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_LT(relative(r[0], 100), 1e-9);
    EXPECT_LT(relative(r[1], 400), 1e-9);
    EXPECT_LT(relative(r[2], 900), 1e-9);
    EXPECT_EQ(r[3], NoValue);
    EXPECT_LT(relative(r[4], 800), 1e-9);
    EXPECT_EQ(r[5], NoValue);

    // A document without rows gives NoValue for every electrode.
    EXPECT_EQ(electrodeGroundingResistances(test::lineDocument(3)), std::vector<double>(3, NoValue));
}

TEST(GroundingResistances, RecoverTheSimulatedPoleGroundings)
{
    Document doc = test::lineDocument(8, 5.0);
    doc.currentsTable = switchingCurrentTable(SwitchingType::Kelx64);
    for (int A = 0; A < 4; ++A)
        for (int M = 4; M < 7; ++M) {
            doc.measurements.push_back(test::row(A, -1, M, M + 1));
            doc.measurements.back()[col::Selected] = 1;
        }
    SimulatedEarth earth;
    // The pole rows use A = 0 to 3 only. The 0 entry comes back as 500 ohm, the simulator's
    // default.
    earth.grounding = {1500, 0, 3200, 12000};
    simulate(doc, earth);
    const std::vector<double> r = electrodeGroundingResistances(doc);
    const double expected[] = {1500, 500, 3200, 12000};
    for (std::size_t e = 0; e < 4; ++e)
        EXPECT_LT(relative(r[e], expected[e]), 1e-9) << e;
    EXPECT_EQ(r[4], NoValue) << "receivers are no part of the line";
}

TEST(SimulatedMeter, HomogeneousEarthGivesItsResistivity)
{
    Document doc = dipoleLine(24, 5.0, {1, 2, 3});
    // Every third electrode is buried 2 m with its image at −2, and the apparent resistivity must
    // still be 100.
    for (std::size_t e = 0; e < doc.cableSet.size(); e += 3) {
        doc.cableSet[e].z = 2.0; // buried: the same K formula holds
        doc.cableSet[e].zImage = -2.0;
    }
    Document exact = doc;
    simulate(exact);
    for (const MeasurementRow& m : exact.measurements)
        EXPECT_LT(relative(std::fabs(m[col::AppRes]), 100.0), 1e-9);

    SimulatedEarth noisy;
    noisy.noise = 0.02;
    noisy.seed = 5;
    Document first = doc, second = doc, other = doc;
    // The same seed twice, then another seed, to check that runs repeat and that the draw depends
    // on the seed.
    simulate(first, noisy);
    simulate(second, noisy);
    noisy.seed = 6;
    simulate(other, noisy);
    int differing = 0;
    for (std::size_t r = 0; r < first.measurements.size(); ++r) {
        const MeasurementRow& m = first.measurements[r];
        const double error = std::fabs(m[col::AppRes]) / 100.0 - 1;
        // With noise 0.02, each relative error stays under four times that.
        EXPECT_LT(std::fabs(error), 4 * 0.02) << r;
        // The quality factor is 1 - |noise draw|.
        EXPECT_NEAR(m[col::Weight], 1 - std::fabs(error), 1e-9) << r;
        EXPECT_EQ(m, second.measurements[r]) << "same seed, same data";
        differing += m[col::ObservedUI] != other.measurements[r][col::ObservedUI];
    }
    // A different seed changes U/I in every row.
    EXPECT_EQ(differing, static_cast<int>(first.measurements.size()));
}

TEST(SimulatedMeter, TwoLayerEarthFallsWithDepth)
{
    Document doc = dipoleLine(24, 5.0, {1});
    SimulatedEarth earth;
    earth.rho1 = 100;
    earth.thickness = 5;
    earth.rho2 = 10;
    Document layered = doc;
    simulate(layered, earth);
    // Rows from A = 0 have n = 1 ... 6 at growing pseudo-depth.
    std::vector<const MeasurementRow*> fromFirst;
    for (const MeasurementRow& m : layered.measurements)
        if (m[col::A] == 0)
            fromFirst.push_back(&m);
    ASSERT_EQ(fromFirst.size(), 6u);
    for (std::size_t n = 1; n < fromFirst.size(); ++n) {
        // Over 100 ohm·m above 10 ohm·m with a 5 m top layer, deeper rows see more of the lower
        // layer. So the apparent resistivity falls as pseudo-depth grows.
        EXPECT_GT((*fromFirst[n])[col::PseudoDepth], (*fromFirst[n - 1])[col::PseudoDepth]);
        EXPECT_LT(std::fabs((*fromFirst[n])[col::AppRes]), std::fabs((*fromFirst[n - 1])[col::AppRes])) << n;
    }
    // Reference values summed independently over 3000 image terms.
    EXPECT_NEAR(std::fabs((*fromFirst[0])[col::AppRes]), 90.187534617080, 1e-6);
    EXPECT_NEAR(std::fabs((*fromFirst[5])[col::AppRes]), 12.493800467436, 1e-6);

    // Equal layers: the series collapses to the homogeneous earth.
    earth.rho2 = 100;
    // With rho2 equal to rho1 the boundary has no effect, and every row reads 100.
    Document equal = doc;
    simulate(equal, earth);
    for (const MeasurementRow& m : equal.measurements)
        EXPECT_LT(relative(std::fabs(m[col::AppRes]), 100.0), 1e-9);
}

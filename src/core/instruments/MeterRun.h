// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The run of a protocol on the generator and two-channel meter, its recording file, the
// simulated device and the electrode grounding resistances. The item lists below are only
// shown by the window, so unlike the core's other texts they are UTF-8.
#pragma once

#include "core/model/Document.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesk {

/// Items of the "Сила тока, mA" list (17, default index 3, "20 mА").
const std::vector<std::string>& meterCurrentItems();
/// The current of each item, amperes.
const std::vector<double>& meterCurrentAmperes();
/// Items of the "Частота, гц" list ("1.22" … "625", default index 2).
const std::vector<std::string>& meterFrequencyItems();
/// Items of the "Количество накоплений" list ("1" … "25", default index 4, "5").
const std::vector<std::string>& meterStackItems();
/// Items of "Тип импульса": "С паузой", "Без паузы" (default 1).
const std::vector<std::string>& meterPulseItems();

/// The controls of the "PLW-NIX" page that the run reads.
struct MeterSettings {
    int currentItem = 3;
    int frequencyItem = 2;
    int pulseItem = 1;      ///< 0 "С паузой" (chargeability measured), 1 "Без паузы"
    int stackItem = 4;
    bool stopWithoutStabilisation = true; ///< "Остановить при отсутствии  стабилизации"
    bool removeTrend = true;              ///< "Удалить тренд"
    bool record = false;                  ///< "Записывать в файл"
    std::string recordName = "Out.bin";
    int channelBoundary = 0; ///< switch number that splits the two channels; 0: one channel per acquisition
};

/// What the device is asked to acquire.
struct AcquisitionSetup {
    int channelCount = 1;                ///< 1 or 2
    std::array<int, 2> channelRows{-1, -1};
    int sourceA = 0, sourceB = 0;         ///< switch numbers, 0 absent
    std::array<int, 2> receiverM{0, 0};   ///< per channel, 0 when not on the switch
    std::array<int, 2> receiverN{0, 0};
    int currentItem = 3;
    int frequencyItem = 2;
    double frequency = 4.88;             ///< Hz
    int stacks = 5;
    int samples = 0;
    bool withPause = false;
    bool removeTrend = true;
};

/// `vdata`: the samples of one acquisition.
struct vdata {
    AcquisitionSetup setup;
    std::array<std::vector<float>, 2> traces;   ///< current and reference traces
    std::array<std::vector<float>, 2> channels; ///< one buffer per channel, mV
};

/// One channel's processed result.
struct ChannelResult {
    double voltage = 0.0;       ///< mV
    double ui = 0.0;            ///< ohm
    double chargeability = 0.0; ///< %
    double quality = 0.0;       ///< quality factor
    int currentIndex = 0;       ///< current-table index the generator held
};

/// The generator and two-channel meter: what the run needs of a device.
class MeterDevice {
public:
    virtual ~MeterDevice() = default;
    /// Connects; the number of electrodes the switch serves, 0 when there is no device.
    virtual int connect() = 0;
    virtual void startGenerator(int currentItem) = 0;
    virtual void stopGenerator() = 0;
    virtual bool generatorRunning() const = 0;
    /// True when the generator holds its current steady.
    virtual bool currentStable() = 0;
    /// "Назначить": the electrodes of the coming acquisition, before the generator is
    /// started or tested, so the current line is the one of the row. Does nothing by default.
    virtual void assign(const AcquisitionSetup& setup) { (void)setup; }
    /// Switches the electrodes of setup and fills the samples of acquisition.
    virtual void acquire(vdata& acquisition) = 0;
    /// Per channel: voltage, U/I, chargeability, quality and current index of the last acquisition.
    virtual std::array<ChannelResult, 2> results() = 0;
    /// Resistance of the current line A-B of the last acquisition, ohm.
    virtual double lineResistance() = 0;
};

/// The earth and device behaviour of the simulated device.
struct SimulatedEarth {
    double rho1 = 100.0;       ///< resistivity of the top (or only) layer, ohm m
    double thickness = 0.0;    ///< top layer thickness, m; 0 for a homogeneous earth
    double rho2 = 100.0;       ///< resistivity below, ohm m
    double chargeability = 0.0; ///< %, returned with pauses
    double noise = 0.0;        ///< relative noise of U/I (0.01: 1 %), repeatable per seed
    std::uint32_t seed = 1;
    double groundingDefault = 500.0;     ///< grounding resistance of every electrode, ohm
    std::vector<double> grounding;       ///< per cable-set index, overrides the default where > 0
    double maxLineVolts = 0.0;           ///< the current is unstable when line resistance × current exceeds this; 0: always stable
    int switchSize = 64;
    int latencyMicroseconds = 0;         ///< time each acquisition takes
};

/// A device that answers from a homogeneous or two-layer earth for the cable set it was made for.
/// Switch numbers are looked up as the `ind` of the cable electrodes (ext clear); 0 or an unknown
/// number is an absent electrode.
/// - Homogeneous (thickness 0): U/I = rho1 / K with K = `geometricFactor` of the cable set, so
///   U/I x K gives rho1 exactly without noise.
/// - Two layers: surface point sources at the horizontal (x, y) distances, image series
///   V(r) = I rho1 / (2 pi) [1/r + 2 sum k^n / sqrt(r^2 + (2 n h)^2)], k = (rho2 - rho1) / (rho2 + rho1),
///   summed until a term is below 1e-12 of 1/r or 1000 terms.
/// - U/I is multiplied by 1 + e, e drawn from N(0, noise) by a std::mt19937 seeded with `seed`
///   (one draw per channel and acquisition, none when noise is 0); the quality factor is
///   1 - |e| clamped to [0, 1].
/// - The generator holds the entry of the document's current table nearest to the item's
///   amperes and reports its index (the item's own amperes and index without a table); the
///   voltage is U/I x that current, in mV.
/// - Line resistance: grounding(A) + grounding(B); an absent source counts 0 (a remote electrode
///   of negligible grounding), so a pole row reports its one electrode's grounding.
/// - Chargeability: `chargeability` with pauses, 0 without.
/// - The samples are a square wave of the frequency (quarters +, 0, -, 0 with pauses): trace 0 the
///   current in mA, trace 1 the unit reference, each channel its voltage.
class SimulatedMeter : public MeterDevice {
public:
    SimulatedMeter(const Document& doc, SimulatedEarth earth);
    int connect() override;
    void startGenerator(int currentItem) override;
    void stopGenerator() override;
    bool generatorRunning() const override;
    bool currentStable() override;
    void assign(const AcquisitionSetup& setup) override;
    void acquire(vdata& acquisition) override;
    std::array<ChannelResult, 2> results() override;
    double lineResistance() override;

private:
    struct Impl;
    std::shared_ptr<Impl> m;
};

/// Samples of one acquisition: round(stacks / frequency × 20000), at most 60 000; 0 for
/// no stacks or a frequency that is not positive.
int acquisitionSamples(int stacks, double frequency);
/// The frequency an item of the frequency list shows, Hz (the item clamped into the list).
double meterFrequency(int frequencyItem);
/// The stack count an item of the stack list shows (the item clamped into the list).
int meterStacks(int stackItem);

/// Size of the header of one acquisition in the recording file, bytes.
inline constexpr int RecordingHeaderSize = 72;
/// Version in the recording headers.
inline constexpr std::uint32_t RecordingVersion = 1;

/// `PrepareAcquisition`: frequency (the number the item shows), stack count, pulse and trend
/// options from the settings, the sample count, the two traces and the channelCount channel
/// buffers sized (the other channel emptied); the header appended to recordingOut when it
/// is non-null. acquisition.setup must already hold the channels and electrodes.
///
/// Recording file: one block per acquisition, little-endian, int32 unless noted:
///   0  "TSKR"            4  uint32 version (1)   8  pulse item      12 stack item
///   16 uint32 flags: 1 stop without stabilisation, 2 remove trend, 4 with pause
///   20 channel boundary  24 channelCount         28 sourceA         32 sourceB
///   36 receiverM[0]      40 receiverM[1]         44 receiverN[0]    48 receiverN[1]
///   52 current item      56 sample count         60 frequency item  64 float64 frequency, Hz
/// then float32 samples: trace 0, trace 1, then channel 1 (and channel 2), each sample-count
/// long. The run appends the samples after the acquisition.
void PrepareAcquisition(vdata& acquisition, const MeterSettings& settings, std::string* recordingOut);
/// Appends the samples of an acquisition to a recording in the layout above.
void appendAcquisitionSamples(const vdata& acquisition, std::string& recordingOut);
/// The recording file: folder/name when free, else the first free name_1 … name_50
/// (extension kept); empty when all are taken.
std::string recordingFileName(const std::string& folder, const std::string& name);

/// The channels of an acquisition starting at row: the row is channel 1; the first selected row
/// in matrix order with the same current pair (unordered), both receivers on the switch, and its
/// higher receiver number on the other side of settings.channelBoundary than the row's, is
/// channel 2 (never with the boundary 0). Sources are the `ind` of A and B (0 absent); a receiver
/// is its `ind` when it is a cable electrode with 1 <= ind <= switchSize, otherwise 0.
AcquisitionSetup channelGrouping(const Document& doc, int row, int switchSize, const MeterSettings& settings);

/// Answer to "Плохая стабилизация тока, Уменьшить ток?": Yes lowers the current item by one
/// and restarts the generator (at the first item the row is left unmeasured); No measures at
/// the current as it is; Cancel stops the generator and the run.
enum class StabilisationAnswer : int { Yes, No, Cancel };

/// What the run asks of its caller.
struct MeterRunHooks {
    std::function<StabilisationAnswer()> askStabilisation; ///< unset: No
    std::function<bool()> stopRequested;                   ///< checked before and after each row
    std::function<void(int row)> rowStarted;               ///< the grid selects the row
    /// A measured row with its new values (columns 5, 9, 18, 20, 23, 24, 25, placed again).
    std::function<void(int row, const MeasurementRow& values)> rowMeasured;
    std::function<void(int rowsDone)> everyFifthRow;       ///< the display refreshes
    std::function<void(const vdata& acquisition)> acquired; ///< the channel charts
};

/// What a run did.
struct MeterRunResult {
    int rowsMeasured = 0;
    bool stopped = false;
    double seconds = 0.0;
    std::string recordingPath; ///< empty when not recording (or the file could not be created)
};

/// `RunProtocolRow`: one selected row (and its channel-2 partner); false when it was
/// skipped or the run must stop (Cancel, which also sets stop). Writes the results into
/// doc's rows: columns 9, 23, 25 (with pause only), 5, 24, 20 and 18 := 0, then placed.
/// A current that is not stable asks hooks.askStabilisation (see StabilisationAnswer). The
/// acquisition's block (header and samples) is appended to recordingOut when it is non-null.
bool RunProtocolRow(Document& doc, int row, MeterDevice& device, MeterSettings& settings, int switchSize,
                    const MeterRunHooks& hooks, std::string* recordingOut, bool& stop);

/// The run of `SpeedButton8Click`: the selected rows in grid order, each measured row
/// deselected; stops between rows when asked. The recording goes to
/// recordingFileName(folder, settings.recordName). Nothing happens for an empty protocol
/// or a switch size of 0. The recording is appended after each row and closed at the end,
/// also after a stop; the generator is stopped at the end.
MeterRunResult runProtocol(Document& doc, const std::vector<int>& gridOrder, MeterDevice& device,
                           MeterSettings& settings, int switchSize, const std::string& recordingFolder,
                           const MeterRunHooks& hooks);

/// `N98Click`: the grounding resistance of every electrode from the line resistances
/// (column 24) of the rows, by least squares in logarithms; NoValue for an electrode
/// no row (with R > 10 ohm) reaches.
std::vector<double> electrodeGroundingResistances(const Document& doc);

} // namespace tesk

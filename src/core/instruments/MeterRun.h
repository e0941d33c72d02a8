// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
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
class SimulatedMeter : public MeterDevice {
public:
    SimulatedMeter(const Document& doc, SimulatedEarth earth);
    int connect() override;
    void startGenerator(int currentItem) override;
    void stopGenerator() override;
    bool generatorRunning() const override;
    bool currentStable() override;
    void acquire(vdata& acquisition) override;
    std::array<ChannelResult, 2> results() override;
    double lineResistance() override;

private:
    struct Impl;
    std::shared_ptr<Impl> m;
};

/// Samples of one acquisition: round(stacks / frequency × 20000), at most 60 000.
int acquisitionSamples(int stacks, double frequency);
/// `PrepareAcquisition`: frequency and stack count from the settings, the sample
/// count, the buffers sized; the header written when recording (out non-null).
void PrepareAcquisition(vdata& acquisition, const MeterSettings& settings, std::string* recordingOut);
/// The recording file: folder/name when free, else the first free name_1 … name_50
/// (extension kept); empty when all are taken.
std::string recordingFileName(const std::string& folder, const std::string& name);

/// The channels of an acquisition starting at row (see the channel boundary).
AcquisitionSetup channelGrouping(const Document& doc, int row, int switchSize, const MeterSettings& settings);

/// Answer to "Плохая стабилизация тока, Уменьшить ток?".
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
    std::string recordingPath; ///< empty when not recording
};

/// `RunProtocolRow`: one selected row (and its channel-2 partner); false when it was
/// skipped or the run must stop (Cancel). Writes the results into doc's rows.
bool RunProtocolRow(Document& doc, int row, MeterDevice& device, MeterSettings& settings, int switchSize,
                    const MeterRunHooks& hooks, std::string* recordingOut, bool& stop);

/// The run of `SpeedButton8Click`: the selected rows in grid order, each measured row
/// deselected; stops between rows when asked. The recording goes to
/// recordingFileName(folder, settings.recordName). Nothing happens for an empty protocol
/// or a switch size of 0.
MeterRunResult runProtocol(Document& doc, const std::vector<int>& gridOrder, MeterDevice& device,
                           MeterSettings& settings, int switchSize, const std::string& recordingFolder,
                           const MeterRunHooks& hooks);

/// `N98Click`: the grounding resistance of every electrode from the line resistances
/// (column 24) of the rows, by least squares in logarithms; NoValue for an electrode
/// no row (with R > 10 ohm) reaches.
std::vector<double> electrodeGroundingResistances(const Document& doc);

} // namespace tesk

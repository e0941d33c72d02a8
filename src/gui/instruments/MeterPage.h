// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/instruments/MeterRun.h"

#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QTabWidget;
class QThread;

namespace tesk::gui {

class DocumentController;

/// The "PLW-NIX" page: the generator and meter controls, the two channel charts
/// and the run options. "Запуск" (`SpeedButton8`) runs the selected rows on the
/// device off the interface thread; "Стоп" stops it between rows.
class MeterPage : public QWidget {
    Q_OBJECT
public:
    explicit MeterPage(DocumentController& controller, QWidget* parent = nullptr);
    ~MeterPage() override;

    /// The device to run on; a simulated generator and meter unless a test puts another.
    void setDeviceFactory(std::function<std::unique_ptr<MeterDevice>(const Document&)> factory);
    /// The earth the simulated device answers from.
    SimulatedEarth& simulatedEarth() { return m_earth; }
    /// "Подключение": connects and takes the switch size (0 without a device).
    int connectDevice();
    int switchSize() const { return m_switchSize; }
    /// "Запуск" / "Стоп". True when a run started.
    bool startOrStop();
    bool running() const { return m_thread != nullptr; }
    /// Grid order of the rows: from the window's measurement grid.
    void setGridOrder(std::function<std::vector<int>()> order) { m_gridOrder = std::move(order); }
    /// The stabilisation question: "Yes", "No", "Cancel" as 0, 1, 2 (-1 closed).
    void setQuestion(std::function<int(const QString&)> ask) { m_ask = std::move(ask); }
    /// Where recordings go.
    void setRecordingFolder(const QString& folder) { m_folder = folder; }
    /// The controls as the run reads them.
    MeterSettings settings() const;
    /// The last run.
    const MeterRunResult& lastRun() const { return m_lastRun; }
    QPushButton* runButton() const { return m_run; }

signals:
    /// Rows took measured values (queued from the run).
    void rowsMeasured();
    /// The grid moves to the row being measured.
    void currentRowRequested(int row);
    /// The run ended; the status text ("Время …").
    void runFinished(const QString& status);

private:
    void buildControlTab(QWidget* tab);
    void buildChartsTab(QWidget* tab);
    void buildOptionsTab(QWidget* tab);
    void showAcquisition(const vdata& acquisition);
    void finishRun();

    DocumentController& m_controller;

    const Workbench& m_wb;
    SimulatedEarth m_earth;
    std::function<std::unique_ptr<MeterDevice>(const Document&)> m_factory;
    std::unique_ptr<MeterDevice> m_device;
    int m_switchSize = 0;
    std::function<std::vector<int>()> m_gridOrder;
    std::function<int(const QString&)> m_ask;
    QString m_folder;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    Document m_work;
    MeterSettings m_runSettings;
    MeterRunResult m_lastRun;
    QElapsedTimer m_clock;

    QTabWidget* m_tabs = nullptr;
    QComboBox* m_current = nullptr;
    QComboBox* m_frequency = nullptr;
    QComboBox* m_pulse = nullptr;
    QComboBox* m_stacks = nullptr;
    QComboBox* m_gain = nullptr;
    QPushButton* m_run = nullptr;
    QLabel* m_lineResistance = nullptr;
    QLabel* m_loadVoltage = nullptr;
    std::array<QLabel*, 4> m_electrodes{};
    QCheckBox* m_stopUnstable = nullptr;
    QCheckBox* m_removeTrend = nullptr;
    QCheckBox* m_record = nullptr;
    QLineEdit* m_recordName = nullptr;
    std::array<QChartView*, 2> m_charts{};
    std::array<QLineSeries*, 4> m_series{};
};

} // namespace tesk::gui

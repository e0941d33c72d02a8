// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/instruments/MeterPage.h"

#include "gui/DocumentController.h"
#include "gui/QtText.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTime>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::gui {

namespace {

// Combo box with the given objectName, items and starting index, where the index counts into items
// in the order given.
QComboBox* list(QWidget* parent, const char* name, const std::vector<std::string>& items, int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(toQt(items));
    box->setCurrentIndex(current);
    return box;
}

// At most this many points of a trace go to a chart: enough for the eye, cheap to draw.
constexpr int ChartPoints = 2000;

} // namespace

MeterPage::MeterPage(DocumentController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_wb(controller.workbench())
{
    setObjectName("MeterPage");
    // The built-in simulated meter reads m_earth, so its noise level is set before any connect.
    m_earth.noise = 0.01;
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("MeterTabs");
    auto* control = new QWidget;
    auto* charts = new QWidget;
    auto* options = new QWidget;
    buildControlTab(control);
    buildChartsTab(charts);
    buildOptionsTab(options);
    // The page's own texts, the same in both languages.
    m_tabs->addTab(control, QStringLiteral("Управление"));
    m_tabs->addTab(charts, QStringLiteral("Измерение"));
    m_tabs->addTab(options, QStringLiteral("Параметры"));
    layout->addWidget(m_tabs);
}

// A running protocol polls m_stop through stopRequested. The destructor waits for the worker to
// return so that it never outlives the page members it uses.
MeterPage::~MeterPage()
{
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
    }
}

void MeterPage::buildControlTab(QWidget* tab)
{
    auto* row = new QHBoxLayout(tab);
    auto* generator = new QGroupBox(QStringLiteral("Генератор"), tab);
    auto* g = new QFormLayout(generator);
    auto* on = new QPushButton(QStringLiteral("ВКЛ"), generator);
    on->setObjectName("GeneratorOnButton");
    on->hide();
    auto* start = new QPushButton(QStringLiteral("Старт"), generator);
    start->setObjectName("GeneratorStartButton");
    // Start connects on demand, and if that still yields no device the click does nothing. The
    // generator receives the index of the current-strength item, not a value.
    connect(start, &QPushButton::clicked, this, [this] {
        if (!m_device)
            connectDevice();
        if (m_device)
            m_device->startGenerator(m_current->currentIndex());
    });
    g->addRow(start);
    // Starting indices are 3 for current, 2 for frequency and 1 for pulse type, each counted into
    // its own item list.
    m_current = list(generator, "CurrentBox", meterCurrentItems(), 3);
    g->addRow(QStringLiteral("Сила тока, mA"), m_current);
    m_frequency = list(generator, "FrequencyBox", meterFrequencyItems(), 2);
    m_frequency->setToolTip(QStringLiteral("Рабочая частота генератора"));
    g->addRow(QStringLiteral("Частота, гц"), m_frequency);
    m_pulse = list(generator, "PulseBox", meterPulseItems(), 1);
    g->addRow(QStringLiteral("Тип импульса"), m_pulse);
    auto* parameters = new QGroupBox(QStringLiteral("Параметры"), generator);
    auto* p = new QVBoxLayout(parameters);
    const char* labels[] = {"Напряжение аккумуляторов...", "Сопротивление...", "Напряжение на нагрузке...", "Ток...",
                            "Питание..."};
    // Only the second and third labels are visible; they are kept as m_lineResistance and
    // m_loadVoltage, and the others stay hidden.
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), parameters);
        l->setObjectName(QString("ParameterLabel%1").arg(i + 1));
        l->setVisible(i == 1 || i == 2);
        p->addWidget(l);
        if (i == 1)
            m_lineResistance = l;
        if (i == 2)
            m_loadVoltage = l;
    }
    g->addRow(parameters);
    row->addWidget(generator);

    auto* meter = new QGroupBox(QStringLiteral("Измеритель"), tab);
    auto* m = new QFormLayout(meter);
    m_stacks = list(meter, "StacksBox", meterStackItems(), 4);
    m->addRow(QStringLiteral("Количество накоплений"), m_stacks);
    // The gain list and the two extra buttons below are created hidden; gain still starts at index
    // 3, the item "1".
    m_gain = list(meter, "GainBox", {"0.1", "0.2", "0.5", "1", "2", "4", "8"}, 3);
    m_gain->hide();
    auto* connectButton = new QPushButton(QStringLiteral("Подключение"), meter);
    connectButton->setObjectName("ConnectButton");
    connect(connectButton, &QPushButton::clicked, this, [this] { connectDevice(); });
    m->addRow(connectButton);
    for (const char* hidden : {"Назначить", "Регистрация"}) {
        auto* b = new QPushButton(QString::fromUtf8(hidden), meter);
        b->hide();
    }
    m_run = new QPushButton(QStringLiteral("Запуск"), meter);
    m_run->setObjectName("SpeedButton8");
    m_run->setToolTip(tr("Load protocol"));
    connect(m_run, &QPushButton::clicked, this, [this] { startOrStop(); });
    m->addRow(m_run);
    auto* electrodes = new QHBoxLayout;
    const char* names[] = {"А", "B", "M", "N"};
    // The first two letters (sources) are red and the last two (receivers) blue. Each value label
    // starts as "-" until showAcquisition fills it.
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(names[i]), meter);
        l->setStyleSheet(i < 2 ? "color: red; font-weight: bold" : "color: blue; font-weight: bold");
        electrodes->addWidget(l);
        m_electrodes[static_cast<size_t>(i)] = new QLabel(QStringLiteral("-"), meter);
        m_electrodes[static_cast<size_t>(i)]->setObjectName(QString("ElectrodeLabel%1").arg(i + 1));
        electrodes->addWidget(m_electrodes[static_cast<size_t>(i)]);
    }
    m->addRow(electrodes);
    row->addWidget(meter);
    // The groups keep their height at the top of the tab.
    row->setAlignment(generator, Qt::AlignTop);
    row->setAlignment(meter, Qt::AlignTop);
}

void MeterPage::buildChartsTab(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    // Builds one chart per channel. Series 2c holds the channel's signal on the left mV axis and
    // series 2c+1 its trace on the right axis, both sharing the bottom axis. Channel 1 therefore
    // uses series 0 and 1, and channel 2 uses series 2 and 3.
    for (int c = 0; c < 2; ++c) {
        auto* chart = new QChart;
        chart->setTitle(QString("Channel%1").arg(c + 1));
        chart->legend()->hide();
        auto* left = new QValueAxis;
        left->setTitleText("mV");
        auto* right = new QValueAxis;
        auto* x = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(left, Qt::AlignLeft);
        chart->addAxis(right, Qt::AlignRight);
        for (int s = 0; s < 2; ++s) {
            auto* series = new QLineSeries;
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(s == 0 ? left : right);
            m_series[static_cast<size_t>(2 * c + s)] = series;
        }
        auto* view = new QChartView(chart, tab);
        view->setObjectName(QString("Channel%1Chart").arg(c + 1));
        m_charts[static_cast<size_t>(c)] = view;
        layout->addWidget(view);
    }
}

void MeterPage::buildOptionsTab(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    m_stopUnstable = new QCheckBox(QStringLiteral("Остановить при отсутствии  стабилизации"), tab);
    m_stopUnstable->setObjectName("StopUnstableBox");
    // Stopping without stabilisation and trend removal start checked; recording starts unchecked,
    // with the name "Out.bin".
    m_stopUnstable->setChecked(true);
    m_removeTrend = new QCheckBox(QStringLiteral("Удалить тренд"), tab);
    m_removeTrend->setObjectName("RemoveTrendBox");
    m_removeTrend->setChecked(true);
    m_record = new QCheckBox(QStringLiteral("Записывать в файл"), tab);
    m_record->setObjectName("RecordBox");
    m_recordName = new QLineEdit(QStringLiteral("Out.bin"), tab);
    m_recordName->setObjectName("RecordNameEdit");
    layout->addWidget(m_stopUnstable);
    layout->addWidget(m_removeTrend);
    auto* record = new QHBoxLayout;
    record->addWidget(m_record);
    record->addWidget(m_recordName);
    layout->addLayout(record);
    layout->addStretch();
}

void MeterPage::setDeviceFactory(std::function<std::unique_ptr<MeterDevice>(const Document&)> factory)
{
    // Changing the factory drops the current device and its switch size, so the next connectDevice
    // builds a device from the new factory.
    m_factory = std::move(factory);
    m_device.reset();
    m_switchSize = 0;
}

int MeterPage::connectDevice()
{
    // During a run, the device the worker is using is kept, and its switch size is returned
    // unchanged.
    if (running())
        return m_switchSize;
    // Without a factory, a SimulatedMeter over the current document and m_earth is made. The
    // switch size from connect() is both stored and returned, and 0 makes startOrStop give up.
    m_device = m_factory ? m_factory(m_wb.document) : std::make_unique<SimulatedMeter>(m_wb.document, m_earth);
    m_switchSize = m_device ? m_device->connect() : 0;
    return m_switchSize;
}

MeterSettings MeterPage::settings() const
{
    // A snapshot of the controls. startOrStop takes it once per run, so edits made during a run do
    // not reach that run.
    MeterSettings s;
    s.currentItem = m_current->currentIndex();
    s.frequencyItem = m_frequency->currentIndex();
    s.pulseItem = m_pulse->currentIndex();
    s.stackItem = m_stacks->currentIndex();
    s.stopWithoutStabilisation = m_stopUnstable->isChecked();
    s.removeTrend = m_removeTrend->isChecked();
    s.record = m_record->isChecked();
    s.recordName = m_recordName->text().toStdString();
    return s;
}

bool MeterPage::startOrStop()
{
    // A press while running only raises the stop flag; the worker sees it through stopRequested,
    // and finishRun restores the button text.
    if (running()) {
        m_stop = true;
        return false;
    }
    if (m_wb.document.measurements.empty())
        return false;
    // The device answers for the cable set as it is now.
    if (!connectDevice())
        return false;
    m_stop = false;
    // The worker measures a copy of the document. The live document changes only through the
    // queued rowMeasured updates, which run on the GUI thread.
    m_work = m_wb.document;
    m_runSettings = settings();
    // Rows follow the grid's order when m_gridOrder gives a non-empty one; otherwise every row is
    // taken in index order, e.g. 0, 1, 2 for three rows.
    const std::vector<int> order = m_gridOrder ? m_gridOrder() : std::vector<int>{};
    std::vector<int> rows = order;
    if (rows.empty())
        for (int r = 0; r < static_cast<int>(m_work.measurements.size()); ++r)
            rows.push_back(r);
    MeterRunHooks hooks;
    // These hooks run on the worker thread. Each one that touches widgets or the document posts a
    // call to the GUI thread instead of acting directly.
    hooks.stopRequested = [this] { return m_stop.load(); };
    hooks.rowStarted = [this](int row) {
        QMetaObject::invokeMethod(this, [this, row] { emit currentRowRequested(row); }, Qt::QueuedConnection);
    };
    // values is captured by copy because the posted call runs later, on the GUI thread.
    hooks.rowMeasured = [this](int row, const MeasurementRow& values) {
        QMetaObject::invokeMethod(
            this,
            [this, row, values] {
                m_controller.runChecked(
                    [&](Document& d) {
                        auto& rows = d.measurements;
                        // Rows edited away during the run keep what they are.
                        if (row < 0 || row >= static_cast<int>(rows.size()))
                            return Change::None;
                        MeasurementRow& live = rows[static_cast<size_t>(row)];
                        // If any of a row's A, B, M or N columns changed during the run, it is now
                        // a different measurement and keeps its own data.
                        for (int c : {col::A, col::B, col::M, col::N})
                            if (live[c] != values[c])
                                return Change::None;
                        live = values;
                        // Views are told every fifth row (rowsMeasured), not for each one.
                        return Change::None;
                    },
                    this);
            },
            Qt::QueuedConnection);
    };
    hooks.everyFifthRow = [this](int) {
        QMetaObject::invokeMethod(this, [this] { emit rowsMeasured(); }, Qt::QueuedConnection);
    };
    // Each channel and trace is thinned with a stride of size/ChartPoints, but at least 1, before
    // crossing threads. For example, 5000 samples give stride 2 and 2500 points, while 1500
    // samples stay whole.
    hooks.acquired = [this](const vdata& a) {
        vdata copy;
        copy.setup = a.setup;
        for (size_t k = 0; k < 2; ++k) {
            const auto& src = a.channels[k];
            const size_t step = std::max<size_t>(1, src.size() / ChartPoints);
            for (size_t i = 0; i < src.size(); i += step)
                copy.channels[k].push_back(src[i]);
            const auto& trace = a.traces[k];
            const size_t tstep = std::max<size_t>(1, trace.size() / ChartPoints);
            for (size_t i = 0; i < trace.size(); i += tstep)
                copy.traces[k].push_back(trace[i]);
        }
        QMetaObject::invokeMethod(this, [this, copy] { showAcquisition(copy); }, Qt::QueuedConnection);
    };
    hooks.askStabilisation = [this]() {
        // BlockingQueuedConnection makes the worker wait until the GUI thread has asked the
        // question, so the reference to answer is still valid when it is written. Answer 0 maps to
        // Yes, 1 to No and anything else to Cancel; without m_ask the answer is 1, meaning No.
        int answer = 1;
        QMetaObject::invokeMethod(
            this,
            [this, &answer] {
                answer = m_ask ? m_ask(QStringLiteral("Плохая стабилизация тока, Уменьшить ток?")) : 1;
            },
            Qt::BlockingQueuedConnection);
        return answer == 0 ? StabilisationAnswer::Yes : answer == 1 ? StabilisationAnswer::No : StabilisationAnswer::Cancel;
    };
    // These values are copied into the thread lambda, while m_work, m_device and m_runSettings are
    // reached through this and must stay in place until finishRun.
    const int size = m_switchSize;
    const std::string folder = m_folder.toStdString();
    m_clock.start();
    // m_lastRun is written by the worker and read only in finishRun's posted call, after the
    // thread has finished.
    m_thread = QThread::create([this, rows, hooks, size, folder] {
        m_lastRun = runProtocol(m_work, rows, *m_device, m_runSettings, size, folder, hooks);
    });
    // Because the page lives on the GUI thread, finishRun runs there once the worker's function
    // has returned.
    connect(m_thread, &QThread::finished, this, &MeterPage::finishRun);
    m_run->setText(QStringLiteral("Стоп"));
    m_thread->start();
    return true;
}

void MeterPage::finishRun()
{
    // Waiting makes sure the thread has fully stopped before deleteLater schedules its deletion
    // and the pointer is cleared, which makes running() false again.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    // The queued row updates of the run come first, then the views refresh once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit rowsMeasured();
            // Example: a run of 83.5 s becomes 83500 ms and is shown as "00:01:23.500".
            const QString time = QTime(0, 0).addMSecs(static_cast<int>(m_lastRun.seconds * 1000)).toString("hh:mm:ss.zzz");
            emit runFinished(QStringLiteral("Время ") + time);
        },
        Qt::QueuedConnection);
    m_run->setText(QStringLiteral("Запуск"));
    // The stop flag is cleared so that a stop pressed during this run cannot carry over;
    // startOrStop also clears it before a run.
    m_stop = false;
}

void MeterPage::showAcquisition(const vdata& a)
{
    // channelCount is clamped to 1..2. A signal is drawn only for channels below that count, while
    // the trace series is filled for both channels.
    const int channels = std::clamp(a.setup.channelCount, 1, 2);
    for (int c = 0; c < 2; ++c) {
        QList<QPointF> signal, trace;
        if (c < channels) {
            const auto& s = a.channels[static_cast<size_t>(c)];
            for (size_t i = 0; i < s.size(); ++i)
                signal.append(QPointF(static_cast<double>(i), s[i]));
        }
        const auto& t = a.traces[static_cast<size_t>(c)];
        for (size_t i = 0; i < t.size(); ++i)
            trace.append(QPointF(static_cast<double>(i), t[i]));
        m_series[static_cast<size_t>(2 * c)]->replace(signal);
        m_series[static_cast<size_t>(2 * c + 1)]->replace(trace);
        QChart* chart = m_charts[static_cast<size_t>(c)]->chart();
        // An empty list gives the range 0..1, and a flat one gives lo..lo+1, so an axis never gets
        // a zero span; e.g. all y = 3 gives 3..4.
        auto range = [](const QList<QPointF>& p, Qt::Orientation o) {
            double lo = 0, hi = 1;
            if (!p.isEmpty()) {
                lo = hi = o == Qt::Horizontal ? p.front().x() : p.front().y();
                for (const QPointF& q : p) {
                    const double v = o == Qt::Horizontal ? q.x() : q.y();
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            return std::pair{lo, hi == lo ? lo + 1 : hi};
        };
        // Indices 0, 1 and 2 follow the order in which buildChartsTab added the bottom, left and
        // right axes. The x range comes from the trace, or from the signal when there is no trace.
        const auto axes = chart->axes();
        const auto [x0, x1] = range(trace.isEmpty() ? signal : trace, Qt::Horizontal);
        const auto [y0, y1] = range(signal, Qt::Vertical);
        const auto [t0, t1] = range(trace, Qt::Vertical);
        axes[0]->setRange(x0, x1);
        axes[1]->setRange(y0, y1);
        axes[2]->setRange(t0, t1);
    }
    // Only the first M and N receivers are shown, and a number that is not positive shows as "-".
    const std::array<int, 4> e{a.setup.sourceA, a.setup.sourceB, a.setup.receiverM[0], a.setup.receiverN[0]};
    for (size_t i = 0; i < 4; ++i)
        m_electrodes[i]->setText(e[i] > 0 ? QString::number(e[i]) : QStringLiteral("-"));
}

} // namespace tesk::gui

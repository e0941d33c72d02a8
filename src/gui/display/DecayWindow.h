// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/IpDecay.h"
#include "core/model/Document.h"

#include <QWidget>

#include <functional>

class QChartView;
class QLabel;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QToolButton;
class QValueAxis;

namespace tesk::gui {

class DocumentController;

/// The "IP decay" tool window (objectName "IpDecayWindow"): the decay of one
/// measurement in "%" or "В", deleting windows (Ctrl + right click, Ctrl +
/// rectangle), "N" offset removal (Alt + Ctrl press: every row), the wheel
/// steps through the measurements and a double click toggles the selection.
class DecayWindow : public QWidget {
    Q_OBJECT
public:
    DecayWindow(DocumentController& controller, Language lang, QWidget* parent = nullptr);

    /// ShowDecay: the decay of row; the window is shown (centred the first time).
    void showDecay(int row);
    /// The row shown, -1 before the first.
    int decayRow() const { return m_row; }
    /// The plot shown.
    const DecayPlot& plot() const { return m_plot; }
    /// "%" (false) or "В" (true).
    void setVolts(bool volts);
    bool volts() const { return m_volts; }
    /// "N" for the row shown.
    void removeOffset();
    /// Alt + Ctrl: "N" for every row, behind a progress window the caller supplies.
    void setAllRowsRunner(std::function<void(const std::function<void(Progress&)>&)> runner)
    {
        m_runAll = std::move(runner);
    }
    /// Ctrl + right click on the point with this index (0-based among the plotted ones).
    void deletePoint(int index);
    /// Ctrl + rectangle in chart values (time, value).
    void deleteInRectangle(double t0, double t1, double v0, double v1);
    /// The pixel of a plotted point in the chart view's viewport.
    QPoint pointPixel(int index) const;
    QChartView* chartView() const { return m_view; }

signals:
    /// The wheel asks the grid to move one line (+1 down, -1 up).
    void stepRequested(int delta);
    /// A double click asks to toggle the selection of the grid's current row.
    void toggleSelectionRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    int pointAt(QPoint pixel) const;

    DocumentController& m_controller;
    const Document& m_doc;
    Language m_lang;
    int m_row = -1;
    bool m_volts = false;
    bool m_shownOnce = false;
    DecayPlot m_plot;
    QChartView* m_view = nullptr;
    QLineSeries* m_line = nullptr;
    QScatterSeries* m_points = nullptr;
    QLogValueAxis* m_axisT = nullptr;
    QValueAxis* m_axisV = nullptr;
    QToolButton* m_percent = nullptr;
    QToolButton* m_voltsButton = nullptr;
    QLabel* m_label = nullptr;
    QPoint m_pressPos;
    bool m_ctrlDrag = false;
    std::function<void(const std::function<void(Progress&)>&)> m_runAll;
};

} // namespace tesk::gui

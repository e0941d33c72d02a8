// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/quality/DataEditing.h"

#include <QDialog>

class QAbstractAxis;
class QAreaSeries;
class QChartView;

namespace tesk::gui {

/// "Гистограмма параметра" (`Tdistrfrm`): one bar series of the displayed
/// parameter's 40 bins, on a logarithmic horizontal axis unless the parameter
/// is "QF" or the apparent polarizability; no legend, title or grid lines.
class HistogramWindow : public QDialog {
    Q_OBJECT
public:
    explicit HistogramWindow(QWidget* parent = nullptr);
    /// Shows the bins (replacing the previous ones).
    void showHistogram(const ParameterHistogramData& data);
    /// The bars as one area: four points per bar (tests read it).
    QAreaSeries* bars() const { return m_bars; }
    QChartView* chartView() const { return m_view; }

private:
    QChartView* m_view = nullptr;
    QAreaSeries* m_bars = nullptr;
};

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/quality/DataEditing.h"

#include <QWidget>

class QChartView;
class QLineSeries;
class QScatterSeries;

namespace tesk::gui {

/// "График ЕП" (`TForm7`): the self-potential readings along the line as points
/// and, in red, the line of their trimmed means at each position.
class SpWindow : public QWidget {
    Q_OBJECT
public:
    explicit SpWindow(QWidget* parent = nullptr);
    /// Clears both series and shows the graph.
    void showGraph(const SpGraph& graph);
    QScatterSeries* points() const { return m_points; }
    QLineSeries* meanLine() const { return m_mean; }

private:
    QChartView* m_view = nullptr;
    QScatterSeries* m_points = nullptr;
    QLineSeries* m_mean = nullptr;
    QScatterSeries* m_meanMarks = nullptr; ///< white markers with a red outline on the line
};

} // namespace tesk::gui

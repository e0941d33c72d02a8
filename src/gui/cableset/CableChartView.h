// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/cableset/CableSet.h"

#include <QChartView>
#include <QList>

#include <vector>

class QGraphicsSimpleTextItem;
class QScatterSeries;
class QValueAxis;

namespace tesk::gui {

/// The cable chart (`Chart1`): one point per electrode, labelled with its number.
/// Shows a chart model made by core; reports clicks on points and the cursor.
class CableChartView : public QChartView {
    Q_OBJECT
public:
    explicit CableChartView(QWidget* parent = nullptr);

    /// Replaces the points, labels and axes.
    void showModel(const CableChart& model);
    /// The model on show.
    const CableChart& model() const { return m_model; }
    /// Rings around the electrodes of the current measurement: red for the
    /// sources (A, B), blue for the receivers (M, N); by cable-set index.
    void setMeasurementMarks(const std::vector<int>& sources, const std::vector<int>& receivers);
    /// The rings of a row of the document (none for a row out of range).
    void markMeasurement(const Document& doc, int row);
    /// The series of those rings (tests).
    QScatterSeries* markSeries(bool sources) const { return sources ? m_sourceMarks : m_receiverMarks; }
    /// Clicks are ignored while disabled (the "Protocol" page shows the chart).
    void setClicksEnabled(bool enabled) { m_clicksEnabled = enabled; }
    /// The electrode whose point lies within a few pixels of a widget position, or -1.
    int electrodeAt(const QPoint& pos) const;
    /// Widget position of an electrode's point (for tests and tool-tips); (-1, -1) when absent.
    QPoint pointPosition(int electrode) const;

signals:
    /// A point was clicked with the left or the right button.
    void electrodeClicked(int electrode, Qt::MouseButton button);
    /// The cursor moved over the plot area; data coordinates.
    void cursorMoved(double x, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void placeLabels();

    CableChart m_model;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QList<QGraphicsSimpleTextItem*> m_labels;
    QScatterSeries* m_sourceMarks = nullptr;
    QScatterSeries* m_receiverMarks = nullptr;
    std::vector<int> m_marked[2];
    bool m_clicksEnabled = true;
};

} // namespace tesk::gui

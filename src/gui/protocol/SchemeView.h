// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/protocol/ArrayGenerator.h"

#include <QChartView>

class QValueAxis;

namespace tesk::gui {

class SchemePointsItem;
struct Mapping;

/// The generator's scheme chart ("Data survey"): one circle per quadruple at its
/// plot position, grey for the first cable position and black for the shifted
/// one, outlined red for the selected cell and blue otherwise. The points are
/// painted in one pass (a long cable gives hundreds of thousands of them).
class SchemeView : public QChartView {
    Q_OBJECT
public:
    explicit SchemeView(QWidget* parent = nullptr);
    ~SchemeView() override;

    /// Shows a scheme; the axes span its points.
    void setScheme(Scheme scheme);
    /// The scheme shown.
    const Scheme& scheme() const { return m_scheme; }
    /// Horizontal ("X,m") and vertical ("psZ,m", downwards) axes.
    QValueAxis* axisX() const { return m_axisX; }
    QValueAxis* axisZ() const { return m_axisZ; }
    /// Index into scheme().points of the point drawn under a widget position
    /// (within a few pixels), or -1.
    int pointAt(const QPoint& widgetPos) const;
    /// Chart coordinates (metres) of a widget position.
    QPointF valueAt(const QPoint& widgetPos) const;

signals:
    /// "X= x, PsZ= z" while the mouse moves over the chart.
    void cursorMoved(const QString& text);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class SchemePointsItem;
    Mapping mapping() const;

    Scheme m_scheme;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisZ = nullptr;
    SchemePointsItem* m_points = nullptr;
};

} // namespace tesk::gui

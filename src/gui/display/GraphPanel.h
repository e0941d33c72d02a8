// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/GraphView.h"
#include "core/display/MultiGraph.h"
#include "core/display/PanelRedraw.h"
#include "core/model/Document.h"

#include <QChartView>
#include <QWidget>

#include <QImage>

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

class QAbstractAxis;
class QListWidget;
class QListWidgetItem;
class QScatterSeries;

namespace tesk::gui {

class DocumentController;

/// The chart of the graph view: axes and title from Qt Charts, the curves
/// painted over the plot area (thousands of curves stay fast this way).
class GraphChart : public QChartView {
    Q_OBJECT
public:
    explicit GraphChart(QWidget* parent = nullptr);

    /// Pixel of a data point in widget coordinates (x without the label offset).
    QPointF toPixel(double x, double y) const;
    /// Data point of a widget pixel (x without the label offset).
    QPointF toValue(QPointF pixel) const;
    /// The plot area in widget pixels.
    QRectF plotRect() const;

    /// Drawing state set by the panel.
    const GraphPlan* plan = nullptr;
    const std::vector<CurveStyle>* styles = nullptr;
    const std::vector<bool>* visible = nullptr;
    const std::vector<ElectrodeMark>* marks = nullptr;
    int soloCurve = -1;      ///< while a curve is pressed only it (and its twin) is drawn
    int brushRadius = 0;     ///< > 0: the selection brush is drawn around brushAt
    QPointF brushAt;
    QPoint rubberFrom, rubberTo; ///< an Alt rectangle being drawn when they differ
    double xMin = 0, xMax = 1, yMin = 1, yMax = 10, labelOffset = 0;
    bool logY = true;
    const Document* doc = nullptr; ///< selected rows get a thicker marker outline
    const std::vector<int>* triangleRows = nullptr; ///< sorted rows drawn with triangle markers
    /// Raised whenever what the curves look like changes (drawing, styles, visibility, selection).
    std::uint64_t layerVersion = 0;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void renderCurves(QImage& layer) const;
    QImage m_layer;
    std::tuple<std::uint64_t, int, int, double, double, double, double, int, double, double, double, double> m_layerKey{};
};

/// View 2 of the display panel (objectName "GraphView"): the curves of one
/// graph type with their legend ("GraphLegend", check boxes, wheel scrolling
/// moves the run of visible curves), tool-tips, selection by pressing a curve,
/// Alt rectangle and Alt brush, and the electrode marks of the current row.
class GraphPanel : public QWidget {
    Q_OBJECT
public:
    explicit GraphPanel(DocumentController& controller, QWidget* parent = nullptr);

    /// Shows a drawing of the graph view with the curve styles of the main graph.
    void show(GraphPlan plan, std::vector<CurveStyle> styles);
    /// Repaints with new curve styles (graph setup changed).
    void setStyles(std::vector<CurveStyle> styles);
    /// The drawing shown.
    const GraphPlan& plan() const { return m_plan; }
    /// Visibility of the main curves, by curve index.
    const std::vector<bool>& curveVisible() const { return m_visible; }
    /// Keeps (true) or frees the value axis range.
    void setValueAxisFixed(bool fixed);
    bool valueAxisFixed() const { return m_fixedY; }
    /// The electrode marks of a row (the level, transmitter and receiver graphs only).
    void setMarks(const std::vector<ElectrodeMark>& marks);
    /// Wheel over the legend: moves the run of visible curves one step.
    void legendWheel(bool down);
    /// Rows whose markers are drawn as right-pointing triangles (the source pair whose
    /// current is being set); empty for none.
    void setTriangleRows(std::vector<int> rows);
    const std::vector<int>& triangleRows() const { return m_triangleRows; }
    /// Radius of the Alt brush, pixels (3 ... 30).
    int brushRadius() const { return m_brushRadius; }
    void setBrushRadius(int r);
    /// The chart and the legend.
    GraphChart* chart() const { return m_chart; }
    QListWidget* legend() const { return m_legend; }
    /// The tool-tip text of the point nearest to a widget pixel of the chart, empty when none is near.
    QString tipAt(QPoint pixel) const;

signals:
    /// The grid must move to this row.
    void currentRowRequested(int row);
    /// Cursor position for the status bar.
    void cursorMoved(double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GraphHit hitTest(QPointF pixel, double radius) const;
    GraphToPixel pixelMapping() const;
    void fitAxes();
    void applyAxes();
    void refillLegend();
    void syncLegendChecks();
    void brushSelect(QPointF pixel, bool select);

    DocumentController& m_controller;
    const Document& m_doc;
    GraphChart* m_chart = nullptr;
    QListWidget* m_legend = nullptr;
    QAbstractAxis* m_axisX = nullptr;
    QAbstractAxis* m_axisY = nullptr;
    QScatterSeries* m_anchor = nullptr; ///< empty series that keeps the axes attached
    GraphPlan m_plan;
    std::vector<CurveStyle> m_styles;
    std::vector<bool> m_visible;
    std::vector<bool> m_beforeSolo;
    std::vector<ElectrodeMark> m_marks;
    std::vector<int> m_triangleRows;
    bool m_fixedY = false;
    bool m_logY = true;
    int m_brushRadius = 7;
    QPoint m_pressPos;
    bool m_rubber = false;
    bool m_updatingLegend = false;
};

} // namespace tesk::gui

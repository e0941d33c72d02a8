// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/quality/ErrorStatistics.h"

#include <QChartView>
#include <QWidget>

class QLogValueAxis;
class QToolButton;
class QValueAxis;

namespace tesk::gui {

class DocumentController;

/// The bar chart of the error window: bars painted over a Qt chart with a log value
/// axis, and the draggable threshold line.
class ErrorChart : public QChartView {
    Q_OBJECT
public:
    explicit ErrorChart(QWidget* parent = nullptr);
    /// Shows the bars of a computation.
    void setBars(const std::vector<ErrorBar>& bars, double line);
    /// Height of the threshold line.
    double line() const { return m_line; }
    void setLine(double value);
    /// Widget pixel of a bar's top centre.
    QPointF barTop(int index) const;
    /// The bar under a widget pixel, -1 for none.
    int barAt(QPointF pixel) const;
    /// Axis captions (the error window's are "N" and "ε").
    void setCaptions(const QString& x, const QString& y);
    /// Points drawn on bars (partner highlights): bar index and colour.
    void setHighlights(std::vector<std::pair<int, QColor>> marks);

signals:
    /// The line was dragged to a new height.
    void lineMoved(double value);
    /// A bar was clicked (index), with the keys held.
    void barClicked(int index, Qt::KeyboardModifiers keys);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF plotRect() const;
    double toPixelX(double x) const;
    double toPixelY(double v) const;
    double fromPixelY(double py) const;

    std::vector<ErrorBar> m_bars;
    std::vector<std::pair<int, QColor>> m_highlights;
    QValueAxis* m_axisX = nullptr;
    QLogValueAxis* m_axisY = nullptr;
    double m_line = 1.0;
    double m_xMin = 0, m_xMax = 1, m_yMin = 1e-3, m_yMax = 1;
    double m_barWidth = 0.5;
    bool m_dragging = false;
};

/// "Распределение ошибок" (objectName "TForm6"): one error statistic as bars, the
/// threshold line, "select above" (`SpeedButton1`) and bar clicks that find the
/// measurements of a reciprocal set. Stays on top, not modal.
class ErrorWindow : public QWidget {
    Q_OBJECT
public:
    ErrorWindow(DocumentController& controller, Language lang, QWidget* parent = nullptr);

    /// ReciprocalErrors (mode) or, for weights, WeightVariance; false when no set was
    /// found (the message is returned in text and the window is left as it was).
    bool compute(ErrorStatisticMode mode, bool weights, std::string* text = nullptr);
    /// Reruns the statistic shown (after measurements were removed).
    void recompute();
    /// The computation shown.
    const ErrorStatistics& statistics() const { return m_stats; }
    ErrorChart* chart() const { return m_chart; }
    /// The title as the window shows it.
    QString title() const;
    /// `SpeedButton1`: selects the measurements behind the bars above the line.
    int selectAbove();
    /// A click on a bar (mode 2): the grid moves to its measurement and its set's rows are marked.
    void clickBar(int index, Qt::KeyboardModifiers keys);

signals:
    void currentRowRequested(int row);
    /// The rows of a clicked bar's sets with their colours, for the display panel's marks.
    void partnersMarked(const std::vector<std::pair<int, QColor>>& rows);
    /// The window was closed: the display redraws.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshTitle();

    DocumentController& m_controller;
    const Document& m_doc;
    Language m_lang;
    ErrorStatistics m_stats;
    ErrorChart* m_chart = nullptr;
    QToolButton* m_select = nullptr;
};

} // namespace tesk::gui

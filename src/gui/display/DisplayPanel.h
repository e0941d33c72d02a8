// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/display/PanelRedraw.h"

#include <QWidget>

#include <vector>

class QAbstractSeries;
class QAction;
class QChart;
class QActionGroup;
class QChartView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace tesk::gui {

class PseudoSectionView;

/// The display panel of the "Protocol" page (objectName "PseudoSection2d1"): the array-scheme
/// view and the pseudo-section view of the active profile, with their tool buttons. A widget
/// added below it in the same container (the measurement grid) drives the current row.
class DisplayPanel : public QWidget {
    Q_OBJECT
public:
    /// Caption of a displayed parameter (0 ... 8) as the menus list it, translated.
    static QString parameterCaption(int parameter);
    explicit DisplayPanel(Workbench& workbench, QWidget* parent = nullptr);

    /// The pseudo-section chart of view 1.
    PseudoSectionView* pseudoSection() const { return m_pseudo; }
    /// The chart of the array-scheme view (view 0).
    QChartView* schemeChart() const { return m_scheme; }
    /// The points of the last scheme drawing.
    const std::vector<ArraySchemePoint>& schemePoints() const { return m_schemePoints; }

    /// Adds the view items and the "Parameter" submenu to the "Display" menu.
    void fillDisplayMenu(QMenu* menu);

    /// The array-family filter of the pseudo-section view.
    void setFamilyFilter(const FamilyFilter& filter) { m_filter = filter; }
    const FamilyFilter& familyFilter() const { return m_filter; }

    /// The grid's current row, where click searches start.
    int currentRow() const { return m_currentRow; }

public slots:
    /// Redraws the active view with the current parameter.
    void redraw();
    /// Stores the displayed parameter and redraws.
    void setDisplayedParameter(int parameter);
    /// Sets the view (0 scheme, 1 pseudo-section), marks the display dirty and redraws.
    void setViewMode(int view);
    /// The measurement grid moved to row: its electrodes are marked on the views.
    void setCurrentRow(int row);

signals:
    /// A click on a point asks the grid to move to this row.
    void currentRowRequested(int row);
    /// A selection flag changed.
    void documentChanged();
    /// Cursor position text for status panel 1.
    void cursorPositionChanged(const QString& text);
    /// A menu item changed the displayed parameter (the settings page's box follows).
    void displayedParameterChanged(int parameter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawScheme();
    void drawPseudoSection();
    void syncControls();
    void pointClicked(QWidget* viewport, QPoint pos, Qt::MouseButton button);
    void schemeRectangle(QPoint from, QPoint to);
    void showMarks(QChart* chart, std::vector<QAbstractSeries*>& marks, double offset);
    void refreshMarks();

    Workbench& m_wb;
    FamilyFilter m_filter;
    int m_currentRow = -1;
    QToolButton* m_schemeButton = nullptr;
    QToolButton* m_pseudoButton = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QChartView* m_scheme = nullptr;
    PseudoSectionView* m_pseudo = nullptr;
    std::vector<ArraySchemePoint> m_schemePoints;
    double m_schemeOffset = 0.0;
    QActionGroup* m_viewActions = nullptr;
    QActionGroup* m_parameterActions = nullptr;
    QPoint m_pressPos;
    std::vector<QAbstractSeries*> m_schemeMarks; ///< owned by the scheme chart
    std::vector<QAbstractSeries*> m_pseudoMarks; ///< owned by the pseudo-section chart
};

} // namespace tesk::gui

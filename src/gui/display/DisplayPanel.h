// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/display/MultiGraph.h"
#include "core/display/PanelRedraw.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QAbstractSeries;
class QAction;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSettings;
class QChart;
class QActionGroup;
class QChartView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace tesk::gui {

class DocumentController;

class GraphPanel;
class PseudoSectionView;

/// The display panel of the "Protocol" page (objectName "PseudoSection2d1"): the array-scheme,
/// pseudo-section and graph views of the active profile, with their tool buttons, and the
/// graph and family controls it places on the "Graphics" settings sheet. A widget added below
/// it in the same container (the measurement grid) drives the current row.
class DisplayPanel : public QWidget {
    Q_OBJECT
public:
    /// Caption of a displayed parameter (0 ... 8) as the menus list it, translated.
    static QString parameterCaption(int parameter);
    explicit DisplayPanel(DocumentController& controller, QWidget* parent = nullptr);

    /// The pseudo-section chart of view 1.
    PseudoSectionView* pseudoSection() const { return m_pseudo; }
    /// The chart of the array-scheme view (view 0).
    QChartView* schemeChart() const { return m_scheme; }
    /// The graph view (view 2).
    GraphPanel* graphs() const { return m_graphs; }
    /// The curve settings of the data curves ("obsgr").
    MultiGraph& mainGraph() { return m_mainGraph; }

    /// Places the "Graphics" group (graph types, "Norm", "Graph settings"), the "Show" family
    /// boxes and the IP selector on a settings sheet (a widget with a box layout).
    void buildGraphicsSettings(QWidget* sheet);
    /// Reads "obsgr" (curve settings) and "ps1" (colour scale and margins) from the program's settings.
    void loadSettings(QSettings& store);
    /// Writes them back.
    void saveSettings(QSettings& store) const;
    /// Refills the IP selector from the document (after a file was opened).
    void refreshIpSelector();
    /// The current of row's source pair is being set (-1: no more): the graph view
    /// draws that pair's measurements as triangles meanwhile.
    void setEditedSourcePair(int row);
    /// Marks the electrodes of these rows, each in its colour, instead of the current row's
    /// (a clicked bar of the error window); empty: back to the current row.
    void setPartnerMarks(std::vector<std::pair<int, QColor>> rows);
    /// The rows marked that way.
    const std::vector<std::pair<int, QColor>>& partnerMarks() const { return m_partnerMarks; }
    /// True when the IP selector offers a choice (the data carry IP windows).
    bool ipSelectorEnabled() const;
    /// Sets the graph family type (0 ... 4) as the radio buttons do; redraws when the graph view is shown.
    void setGraphType(int type);
    /// "Graph settings": the "Graphics setup" window of the data curves (modal; tests may pass false).
    void openGraphSetup(bool modal = true);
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
    /// Sets the view (0 scheme, 1 pseudo-section, 2 graphics), marks the display dirty and redraws.
    void setViewMode(int view);
    /// The measurement grid moved to row: its electrodes are marked on the views.
    void setCurrentRow(int row);

signals:
    /// A click on a point asks the grid to move to this row.
    void currentRowRequested(int row);
    /// Cursor position text for status panel 1.
    void cursorPositionChanged(const QString& text);
    /// A menu item changed the displayed parameter (the settings page's box follows).
    void displayedParameterChanged(int parameter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawScheme();
    void drawPseudoSection();
    void drawGraphs(bool rebuild);
    void restyleGraphs();
    void syncControls();
    void pointClicked(QWidget* viewport, QPoint pos, Qt::MouseButton button);
    void schemeRectangle(QPoint from, QPoint to);
    void showMarks(QChart* chart, std::vector<QAbstractSeries*>& marks, double offset);
    void refreshMarks();

    DocumentController& m_controller;

    const Workbench& m_wb;
    FamilyFilter m_filter;
    int m_currentRow = -1;
    std::vector<std::pair<int, QColor>> m_partnerMarks;
    QToolButton* m_schemeButton = nullptr;
    QToolButton* m_pseudoButton = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_graphButton = nullptr;
    GraphPanel* m_graphs = nullptr;
    MultiGraph m_mainGraph;
    bool m_norm = true;
    QActionGroup* m_graphTypeActions = nullptr;
    QAction* m_fixAxisAction = nullptr;
    QRadioButton* m_typeButtons[5] = {};
    QCheckBox* m_normBox = nullptr;
    std::vector<std::pair<QCheckBox*, int>> m_familyBoxes; ///< box and family code
    QComboBox* m_ipSelector = nullptr;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <QWidget>

class QScatterSeries;
class QSplitter;

namespace tesk::gui {

class DocumentController;

class PseudoSectionView;

/// "Встречные псевдоразрезы" (objectName "TForm4"): three pseudo-section panels
/// stacked top to bottom for the paired comparisons, which fill them and mark
/// each plotted row with its panel and node (columns 36 and 34). A click on a
/// node of the top or middle panel finds its measurements.
class OppositeSectionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit OppositeSectionsWindow(DocumentController& controller, QWidget* parent = nullptr);

    /// Panel 0 (top, "PseudoSection2d1"), 1 (middle) or 2 (bottom).
    PseudoSectionView* panel(int index) const { return m_panels[index]; }
    /// The splitter holding the panels.
    QSplitter* splitter() const { return m_splitter; }
    /// The grid's current row, where stepping through a node's rows starts.
    void setCurrentRow(int row) { m_currentRow = row; }
    /// A click on node (0-based) of panel 0 or 1, as a mouse click does.
    void clickNode(int panel, int node, bool rightButton);

signals:
    /// The grid must move to this row.
    void currentRowRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void highlight(int panel, int node);

    DocumentController& m_controller;
    const Document& m_doc;
    QSplitter* m_splitter = nullptr;
    PseudoSectionView* m_panels[3] = {};
    QScatterSeries* m_highlights[2] = {};
    int m_currentRow = -1;
    QPoint m_pressPos;
};

} // namespace tesk::gui

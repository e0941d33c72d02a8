// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/display/PseudoSectionEngine.h"
#include "core/display/SectionPicture.h"

#include <QChartView>
#include <QPixmap>
#include <QPointer>
#include <QRubberBand>
#include <QString>

#include <functional>
#include <optional>

class QCategoryAxis;
class QMenu;
class QAction;
class QPrintPreviewDialog;
class QScatterSeries;
class QSettings;

namespace tesk::gui {

class PseudoSetupDialog;

/// The pseudo-section chart (objectName "TPseudoSection2d"): bands and isolines painted into
/// the plot area, the colour bar in the right margin, the grid-point overlay, axes with label
/// offset and scale, rectangle zoom with an owner hook, the pop-up menu and the setup window.
/// The owner clears it, adds nodes, then calls Rebuild, ComputeLevels and Draw.
class PseudoSectionView : public QChartView {
    Q_OBJECT
public:
    explicit PseudoSectionView(QWidget* parent = nullptr);
    ~PseudoSectionView() override;

    /// The engine: settings, nodes, levels (read it; change settings before ComputeLevels).
    PseudoSectionEngine& engine() { return m_engine; }
    const PseudoSectionEngine& engine() const { return m_engine; }

    /// Removes every node.
    void ClearNodes();
    /// Adds a node; shows "The number of nodes is exceed maximal value" when the limit is reached.
    AddNodeResult AddNode(double x, double y, double value, bool masked = false);
    /// Value range, and with retriangulate the triangles; refreshes the grid-point overlay.
    void Rebuild(bool retriangulate);
    /// Levels and colours.
    void ComputeLevels();
    /// Renders the contour picture and repaints.
    void Draw();

    /// Loads the settings kept in the program's settings under key (the main window uses "ps1").
    void LoadSettings(QSettings& store, const QString& key);
    /// Saves the settings in the program's settings under key.
    void SaveSettings(QSettings& store, const QString& key) const;

    /// Language of the message boxes.
    void setLanguage(Language lang) { m_language = lang; }
    /// Replaces the message box (tests, batch use).
    void setMessageHandler(std::function<void(const QString&)> handler) { m_messageHandler = std::move(handler); }
    /// The settings text applied by "Default"; empty makes the item do nothing.
    void setDefaultSettingsText(const QString& text) { m_defaultSettings = text; }

    /// Chart title and axis captions.
    void setTitles(const QString& title, const QString& xCaption, const QString& yCaption);
    /// Caption of the displayed parameter (translated), named by the message a section drawn
    /// without nodes shows in place of the chart: "No values of <caption> to show".
    void setParameterCaption(const QString& caption);
    /// The message shown in place of the chart; empty while there are nodes or nothing was drawn.
    QString emptyMessage() const;
    /// Label offset and scale of an axis: value v is labelled (v + offset) * |scale|, negated
    /// when scale < 0. The cursor position reported uses the horizontal ones.
    void setAxisLabelTransform(Qt::Orientation axis, double offset, double scale);
    /// Fixes the horizontal range (min < max), or follows the nodes when min >= max.
    void setHorizontalRange(double min, double max);

    /// Called after a zoom rectangle was drawn, with its corners in axis values and the keys
    /// held; returning true stops the zoom (the owner used the rectangle for a selection).
    void setZoomHook(std::function<bool(const QRectF&, Qt::KeyboardModifiers)> hook) { m_zoomHook = std::move(hook); }

    /// The pop-up menu of a double click in a margin.
    QMenu* popupMenu() const { return m_menu; }
    /// Writes the chart as SVG, PNG or PDF by the extension of path; false when it cannot.
    bool savePicture(const QString& path);
    /// Replaces the save-file dialog of "Save picture" (tests): caption and filters in, the path
    /// typed and the filter chosen out; an empty path cancels.
    void
    setSaveFileDialog(std::function<QString(const QString& caption, const QString& filters, QString* filter)> dialog)
    {
        m_saveFileName = std::move(dialog);
    }
    /// Replaces running the print preview modally (tests inspect and close it).
    void setPrintPreviewHook(std::function<void(QPrintPreviewDialog&)> hook) { m_previewHook = std::move(hook); }
    /// Writes the XYZ file (".dat" forced); false when it cannot.
    bool saveXyz(const QString& path);
    /// Opens the setup window (modeless in tests, modal from the menu).
    PseudoSetupDialog* setupDialog();
    /// The colour bar as laid out in the current plot area.
    ColourBarModel colourBar() const;
    /// The plot area in widget pixels.
    QRectF plotRect() const;

    /// Toggles log data scale as the menu does; forced off when the minimum is <= 0.
    void toggleLogScale();
    /// After the settings changed (setup window, settings loaded): margins and overlay follow,
    /// then Rebuild(false), ComputeLevels and Draw.
    void applySettings();

signals:
    /// The cursor's position in axis values (horizontal with the label offset applied).
    void cursorMoved(double x, double y);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void buildMenu();
    void updateMenuChecks();
    void updateAxes();
    /// Node x, y to scene pixels through the current axes.
    PlotMapping sceneMapping() const;
    /// The label of the grid point under the cursor as a tool tip.
    void showGridPointLabel(QPoint pos);
    void invalidatePicture();
    void applyMargins();
    void showMessage(MsgId id);
    void printPreview();
    void savePictureDialog();
    void saveXyzDialog();
    void applyDefault();

    PseudoSectionEngine m_engine;
    QChart* m_chart = nullptr;
    QCategoryAxis* m_axisX = nullptr;
    QCategoryAxis* m_axisY = nullptr;
    QScatterSeries* m_axesSeries = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_logAction = nullptr;
    QAction* m_gridAction = nullptr;
    QAction* m_barAction = nullptr;
    QPointer<PseudoSetupDialog> m_setup;
    Language m_language = Language::English;
    std::function<void(const QString&)> m_messageHandler;
    std::function<bool(const QRectF&, Qt::KeyboardModifiers)> m_zoomHook;
    std::function<QString(const QString&, const QString&, QString*)> m_saveFileName;
    std::function<void(QPrintPreviewDialog&)> m_previewHook;
    QString m_defaultSettings;
    QString m_parameterCaption;
    double m_xOffset = 0.0, m_xScale = 1.0, m_yOffset = 0.0, m_yScale = 1.0;
    double m_fixedXMin = 0.0, m_fixedXMax = 0.0;
    double m_viewXMin = 0.0, m_viewXMax = 1.0, m_viewYMin = 0.0, m_viewYMax = 1.0;
    bool m_zoomed = false;
    std::vector<PictureItem> m_picture; ///< isolines and grid points for m_pictureRect
    std::optional<PlotMapping> m_contourMapping; ///< where the bands go, when there are any
    bool m_pictureBuilt = false;
    QRectF m_pictureRect;
    QPixmap m_raster; ///< m_picture filled on screen, reused by hover and rubber-band repaints
    bool m_drawn = false;
    QRubberBand* m_rubber = nullptr;
    QPoint m_pressPos;
    bool m_dragging = false;
};

} // namespace tesk::gui

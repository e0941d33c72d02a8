// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/PseudoSectionView.h"

#include "gui/display/PseudoSetupDialog.h"
#include "picture/PicturePainter.h"

#include "core/app/FileDispatch.h"
#include "core/display/ColourTable.h"
#include "core/formats/FormatRegistry.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <QAction>
#include <QCategoryAxis>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QToolTip>

#include <cmath>

namespace tesk::gui {

namespace {

// One store for the whole program: the key names the component, "_colorbar" what it keeps.
QString settingsGroup(const QString& key) { return key + QStringLiteral("_colorbar"); }

// The picture types "Save picture" offers, in the order of its filters.
const QStringList kPictureTypes = {QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("pdf")};

} // namespace

// Legend and chart backgrounds are hidden, so the bands and isolines painted in drawBackground
// stay visible under the axes.
PseudoSectionView::PseudoSectionView(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("TPseudoSection2d"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setBackgroundBrush(Qt::white);
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false); // the contours are painted under the chart items
    m_chart->setPlotAreaBackgroundVisible(false);
    setChart(m_chart);
    m_axisX = new QCategoryAxis;
    m_axisY = new QCategoryAxis;
    for (QCategoryAxis* axis : {m_axisX, m_axisY}) {
        // Labels sit on the boundary values that updateAxes appends, rather than between them.
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setGridLineVisible(false);
    }
    m_axisY->setReverse(true); // depth grows downwards
    m_axisX->setTitleText(QStringLiteral("X,m"));
    m_axisY->setTitleText(QStringLiteral("sp,m"));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    // An empty series the axes map through; the grid points are painted with the contours, since
    // a chart marker per node makes every repaint of a large section slow.
    m_axesSeries = new QScatterSeries;
    m_chart->addSeries(m_axesSeries);
    m_axesSeries->attachAxis(m_axisX);
    m_axesSeries->attachAxis(m_axisY);
    // A relative path, looked up in the process's current directory; a read error falls back to an
    // empty table.
    if (QFileInfo::exists(QStringLiteral("attrib.ini"))) {
        try {
            m_engine.setColourTable(readAttribIni(readFileBytes("attrib.ini")), true);
        } catch (const IoError&) {
            m_engine.setColourTable({}, false);
        }
    }
    m_rubber = new QRubberBand(QRubberBand::Rectangle, this);
    // Default file dialog; setSaveFileDialog replaces it.
    m_saveFileName = [this](const QString& caption, const QString& filters, QString* filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filters, filter);
    };
    // The axes start at 0 … 1 until nodes are added and Rebuild runs.
    buildMenu();
    applyMargins();
    updateAxes();
}

PseudoSectionView::~PseudoSectionView() = default;

void PseudoSectionView::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pseudoSectionMenu"));
    // Each action gets an object name so it can be found by name. A checkable action's own toggle
    // is overwritten by updateMenuChecks, so the check follows the engine settings.
    auto add = [this](const QString& text, const char* name, auto slot, bool checkable = false) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_logAction = add(tr("Log data scale"), "logDataScale", [this] { toggleLogScale(); }, true);
    // Grid points are part of the cached picture, so it is invalidated; the colour bar is painted
    // afresh in each drawForeground, so a repaint is enough.
    m_gridAction = add(tr("Display grid point"), "displayGridPoint", [this] {
        m_engine.settings().gridPointsVisible = !m_engine.settings().gridPointsVisible;
        invalidatePicture();
        updateMenuChecks();
    }, true);
    m_barAction = add(tr("Display ColorBar"), "displayColorBar", [this] {
        m_engine.settings().colourBarVisible = !m_engine.settings().colourBarVisible;
        updateMenuChecks();
        viewport()->update();
    }, true);
    add(tr("Setup"), "setup", [this] { setupDialog()->exec(); });
    add(tr("Print preview"), "printPreview", [this] { printPreview(); });
    add(tr("Save picture"), "savePicture", [this] { savePictureDialog(); });
    add(tr("Save XYZ file"), "saveXyz", [this] { saveXyzDialog(); });
    add(tr("Default"), "default", [this] { applyDefault(); });
    updateMenuChecks();
}

// Called after every settings change, including the setup window and LoadSettings, so the menu
// never keeps its own state.
void PseudoSectionView::updateMenuChecks()
{
    const ContourSettings& s = m_engine.settings();
    m_logAction->setChecked(s.logScale);
    m_gridAction->setChecked(s.gridPointsVisible);
    m_barAction->setChecked(s.colourBarVisible);
}

void PseudoSectionView::showMessage(MsgId id)
{
    // When a handler is set, it replaces the warning box.
    const QString text = QString::fromUtf8(message(id, m_language).data(), static_cast<int>(message(id, m_language).size()));
    if (m_messageHandler)
        m_messageHandler(text);
    else
        QMessageBox::warning(this, QStringLiteral("TeskProtocol"), text);
}

// Resetting m_drawn keeps emptyMessage empty while the section is being refilled, until the next
// Draw.
void PseudoSectionView::ClearNodes()
{
    m_engine.ClearNodes();
    m_drawn = false;
    invalidatePicture();
}

AddNodeResult PseudoSectionView::AddNode(double x, double y, double value, bool masked)
{
    const AddNodeResult r = m_engine.AddNode(x, y, value, masked);
    // Only LimitReached is reported to the user; every result still goes back to the caller.
    if (r == AddNodeResult::LimitReached)
        showMessage(MsgId::NodesExceeded);
    return r;
}

void PseudoSectionView::Rebuild(bool retriangulate)
{
    m_engine.Rebuild(retriangulate);
    // New triangles drop any zoom, so the new data is shown in full.
    if (retriangulate)
        m_zoomed = false;
    updateAxes();
    invalidatePicture();
}

void PseudoSectionView::ComputeLevels()
{
    m_engine.ComputeLevels();
    invalidatePicture();
}

void PseudoSectionView::Draw()
{
    // The axis transform is applied before the picture is invalidated and rebuilt.
    m_engine.applyAxisTransform();
    m_drawn = true;
    // Axes of a section without nodes would only show 0 ... 1; the message stands there instead.
    const bool empty = m_engine.nodes().empty();
    m_axisX->setVisible(!empty);
    m_axisY->setVisible(!empty);
    updateMenuChecks();
    invalidatePicture();
    viewport()->update();
}

// Rebuild(false) keeps the triangles and the zoom; levels are computed before Draw repaints.
void PseudoSectionView::applySettings()
{
    applyMargins();
    updateMenuChecks();
    Rebuild(false);
    ComputeLevels();
    Draw();
}

void PseudoSectionView::applyMargins()
{
    const ContourSettings& s = m_engine.settings();
    m_chart->setMargins(QMargins(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom));
    invalidatePicture();
}

void PseudoSectionView::setTitles(const QString& title, const QString& xCaption, const QString& yCaption)
{
    m_chart->setTitle(title);
    m_axisX->setTitleText(xCaption);
    m_axisY->setTitleText(yCaption);
}

void PseudoSectionView::setParameterCaption(const QString& caption)
{
    m_parameterCaption = caption;
    viewport()->update();
}

QString PseudoSectionView::emptyMessage() const
{
    // Empty before the first Draw and while there are nodes; after a Draw with no nodes and
    // caption "Rho", it gives "No values of Rho to show".
    if (!m_drawn || !m_engine.nodes().empty())
        return {};
    return m_parameterCaption.isEmpty() ? tr("No values to show") : tr("No values of %1 to show").arg(m_parameterCaption);
}

void PseudoSectionView::setAxisLabelTransform(Qt::Orientation axis, double offset, double scale)
{
    if (axis == Qt::Horizontal) {
        m_xOffset = offset;
        m_xScale = scale;
    } else {
        m_yOffset = offset;
        m_yScale = scale;
    }
    // Only the labels use offset and scale; the axis ranges stay in raw node values.
    updateAxes();
}

void PseudoSectionView::setHorizontalRange(double min, double max)
{
    m_fixedXMin = min;
    m_fixedXMax = max;
    // min >= max is caught in updateAxes, where the node extent is used instead.
    m_zoomed = false;
    updateAxes();
    invalidatePicture();
}

void PseudoSectionView::updateAxes()
{
    // While zoomed, the range set by mouseReleaseEvent is kept and only the labels are rebuilt.
    if (!m_zoomed) {
        const auto& nodes = m_engine.nodes();
        double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
        if (!nodes.empty()) {
            xmin = xmax = nodes[0].xOrig;
            ymin = ymax = nodes[0].yOrig;
            for (const dVertex3d& n : nodes) {
                xmin = std::min(xmin, n.xOrig);
                xmax = std::max(xmax, n.xOrig);
                ymin = std::min(ymin, n.yOrig);
                ymax = std::max(ymax, n.yOrig);
            }
        }
        // A fixed horizontal range replaces the node extent only when max > min.
        if (m_fixedXMax > m_fixedXMin) {
            xmin = m_fixedXMin;
            xmax = m_fixedXMax;
        }
        // A flat range is widened by one: nodes all at y = 5 give 5 … 6. No nodes at all give 0 …
        // 1.
        if (!(xmax > xmin))
            xmax = xmin + 1;
        if (!(ymax > ymin))
            ymax = ymin + 1;
        m_viewXMin = xmin;
        m_viewXMax = xmax;
        m_viewYMin = ymin;
        m_viewYMax = ymax;
    }
    // Old categories are removed first. A tick at lo is skipped because lo is already the start
    // value, and each appended category must end above it. The range is set again after the
    // appends so it ends as lo … hi.
    auto fill = [](QCategoryAxis* axis, double lo, double hi, int target, double offset, double scale) {
        for (const QString& label : axis->categoriesLabels())
            axis->remove(label);
        axis->setStartValue(lo);
        axis->setRange(lo, hi);
        for (const AxisTick& t : axisTicks(lo, hi, target, offset, scale))
            if (t.value > lo)
                axis->append(QString::fromStdString(t.text), t.value);
        axis->setRange(lo, hi);
    };
    // Target tick counts passed to axisTicks: 8 horizontal, 5 vertical.
    fill(m_axisX, m_viewXMin, m_viewXMax, 8, m_xOffset, m_xScale);
    fill(m_axisY, m_viewYMin, m_viewYMax, 5, m_yOffset, m_yScale);
}

// Drops both caches (vector items and screen raster), so the next drawBackground rebuilds them.
void PseudoSectionView::invalidatePicture()
{
    m_picture.clear();
    m_pictureBuilt = false;
    m_pictureRect = QRectF();
    m_raster = QPixmap();
    viewport()->update();
}

QRectF PseudoSectionView::plotRect() const
{
    // Plot area in chart coordinates, then scene, then widget pixels.
    const QRectF scene = m_chart->mapToScene(m_chart->plotArea()).boundingRect();
    return QRectF(mapFromScene(scene.topLeft()), mapFromScene(scene.bottomRight()));
}

ColourBarModel PseudoSectionView::colourBar() const
{
    const QRectF plot = plotRect();
    // The same 7-point font drawForeground paints with, so the label spacing matches the drawn
    // labels.
    QFont font(QStringLiteral("Small fonts"));
    font.setPointSizeF(7);
    const double h = QFontMetricsF(font).height();
    return colourBarModel(m_engine.levels(), m_engine.fillColours(), m_engine.isolineColours(), plot.right(),
                          plot.top(), plot.bottom(), h);
}

PlotMapping PseudoSectionView::sceneMapping() const
{
    PlotMapping m;
    m.xmin = m_axisX->min();
    m.xmax = m_axisX->max();
    m.ymin = m_axisY->min();
    m.ymax = m_axisY->max();
    // Because the vertical axis is reversed, the minimum y lands at the top of the plot.
    const QPointF a = m_chart->mapToScene(m_chart->mapToPosition(QPointF(m.xmin, m.ymin), m_axesSeries));
    const QPointF b = m_chart->mapToScene(m_chart->mapToPosition(QPointF(m.xmax, m.ymax), m_axesSeries));
    m.left = a.x();
    m.top = a.y();
    m.right = b.x();
    m.bottom = b.y();
    return m;
}

void PseudoSectionView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawBackground(painter, rect);
    const bool contours = m_engine.canDraw();
    // Grid points need at least three nodes, the same condition showGridPointLabel uses for its
    // tool tip.
    const bool gridPoints = m_engine.settings().gridPointsVisible && m_engine.nodes().size() >= 3;
    // Nothing is drawn before the first Draw, or when there are neither contours nor grid points.
    if (!m_drawn || (!contours && !gridPoints))
        return;
    const QRectF plot = m_chart->mapToScene(m_chart->plotArea()).boundingRect();
    // Items are rebuilt after invalidatePicture or whenever the plot area has moved or changed
    // size.
    if (!m_pictureBuilt || m_pictureRect != plot) {
        m_picture.clear();
        m_contourMapping.reset();
        if (contours) {
            // The contours cover the node extent, stretched into its place under the axes.
            const NodeExtent& e = m_engine.extent();
            const QPointF a = m_chart->mapToScene(m_chart->mapToPosition(QPointF(e.xmin, e.ymin), m_axesSeries));
            const QPointF b = m_chart->mapToScene(m_chart->mapToPosition(QPointF(e.xmax, e.ymax), m_axesSeries));
            // Maps the node extent, not the axis range, onto its scene rectangle, so a zoom shifts
            // and stretches the bands with the axes.
            m_contourMapping = extentMapping(e, a.x(), a.y(), b.x(), b.y());
            // Half a device pixel: finer steps of the smoothed lines never show on screen.
            appendIsolines(m_engine, *m_contourMapping, m_picture, 0.5 / devicePixelRatioF(), true);
        }
        if (gridPoints)
            appendGridPoints(m_engine, sceneMapping(), m_picture);
        m_pictureRect = plot;
        m_pictureBuilt = true;
        // The raster is dropped with every rebuild, so it never shows an older picture.
        m_raster = QPixmap();
    }
    painter->save();
    painter->setClipRect(plot);
    // Pictures, PDF and print previews get the vector drawing; the screen a raster of the bands
    // with the isolines and points drawn over it.
    const QPaintEngine* engine = painter->paintEngine();
    // Raster is the on-screen engine; SVG, PDF and printer painters take the other branch.
    if (engine && engine->type() == QPaintEngine::Raster) {
        const QRect area = plot.toAlignedRect();
        const qreal ratio = devicePixelRatioF();
        // Also rebuilt when the device pixel ratio changes, for example on another screen.
        if (m_raster.isNull() || m_raster.devicePixelRatio() != ratio) {
            QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            if (m_contourMapping && !image.isNull()) {
                // Moves the mapping from scene to image pixels: left 120 with area left 100 and
                // ratio 2 becomes 40.
                PlotMapping pixels = *m_contourMapping;
                pixels.left = (pixels.left - area.left()) * ratio;
                pixels.right = (pixels.right - area.left()) * ratio;
                pixels.top = (pixels.top - area.top()) * ratio;
                pixels.bottom = (pixels.bottom - area.top()) * ratio;
                // A 32-bit format has four bytes per pixel with rows of exactly the width, so
                // sizeInBytes / 4 is width × height pixels for rasterBands to fill.
                auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
                rasterBands(m_engine, pixels, image.width(), image.height(),
                            std::span<std::uint32_t>(bits, static_cast<size_t>(image.sizeInBytes()) / 4));
            }
            image.setDevicePixelRatio(ratio);
            {
                // Isolines and grid points are drawn over the bands, shifted so the area's
                // top-left lands at the image origin; the painter ends before the image becomes a
                // pixmap.
                QPainter fill(&image);
                fill.setRenderHints(painter->renderHints());
                fill.translate(-area.topLeft());
                paintPictureItems(fill, m_picture);
            }
            m_raster = QPixmap::fromImage(std::move(image));
        }
        painter->drawPixmap(area.topLeft(), m_raster);
    } else {
        // At full resolution: a printer or a PDF shows what the screen cannot.
        std::vector<PictureItem> full;
        if (m_contourMapping) {
            appendBands(m_engine, *m_contourMapping, full);
            appendIsolines(m_engine, *m_contourMapping, full);
        }
        if (gridPoints)
            appendGridPoints(m_engine, sceneMapping(), full);
        paintPictureItems(*painter, full);
    }
    painter->restore();
}

void PseudoSectionView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    // The empty message replaces both the contours and the colour bar.
    if (const QString text = emptyMessage(); !text.isEmpty()) {
        painter->save();
        painter->setPen(Qt::darkGray);
        painter->drawText(m_chart->mapToScene(m_chart->plotArea()).boundingRect(), Qt::AlignCenter | Qt::TextWordWrap,
                          text);
        painter->restore();
        return;
    }
    // The bar needs a Draw, its setting on, at least two nodes and drawable contours.
    if (!m_drawn || !m_engine.settings().colourBarVisible || m_engine.nodes().size() < 2 || !m_engine.canDraw())
        return;
    // drawForeground paints in scene coordinates; the bar is laid out in widget pixels.
    ColourBarModel bar = colourBar();
    // The scene position of widget (0,0) is added to every bar coordinate: with that origin at
    // scene (10,20), a cell top of 50 px is drawn at 70.
    const QPointF shift = mapToScene(QPoint(0, 0));
    bar.left += shift.x();
    bar.right += shift.x();
    bar.labelX += shift.x();
    bar.top += shift.y();
    bar.bottom += shift.y();
    for (auto& c : bar.cells) {
        c.top += shift.y();
        c.bottom += shift.y();
    }
    for (auto& t : bar.ticks)
        t.y += shift.y();
    std::vector<PictureItem> items;
    appendColourBar(bar, items);
    painter->save();
    QFont font(QStringLiteral("Small fonts"));
    font.setPointSizeF(7);
    painter->setFont(font);
    paintPictureItems(*painter, items);
    painter->restore();
}

void PseudoSectionView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // A new size moves the plot area and makes the raster the wrong size.
    invalidatePicture();
}

void PseudoSectionView::mousePressEvent(QMouseEvent* event)
{
    // A left press inside the plot starts the rubber band and is accepted without the base class;
    // other presses go to QChartView.
    if (event->button() == Qt::LeftButton && plotRect().contains(event->position())) {
        m_pressPos = event->position().toPoint();
        m_dragging = true;
        m_rubber->setGeometry(QRect(m_pressPos, QSize()));
        m_rubber->show();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void PseudoSectionView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF v = m_chart->mapToValue(m_chart->mapFromScene(mapToScene(event->position().toPoint())), m_axesSeries);
    // x goes through the horizontal label transform, while y is reported raw.
    emit cursorMoved(axisLabelValue(v.x(), m_xOffset, m_xScale), v.y());
    if (m_dragging)
        m_rubber->setGeometry(QRect(m_pressPos, event->position().toPoint()).normalized());
    else
        showGridPointLabel(event->position().toPoint());
    QChartView::mouseMoveEvent(event);
}

void PseudoSectionView::showGridPointLabel(QPoint pos)
{
    if (!m_engine.settings().gridPointsVisible || m_engine.nodes().size() < 3)
        return;
    const QPointF scene = mapToScene(pos);
    // Hits within 3 pixels of a node in scene coordinates.
    const int node = nodeAtPixel(m_engine, sceneMapping(), scene.x(), scene.y(), 3.0);
    if (node >= 0)
        QToolTip::showText(mapToGlobal(pos), QString::fromStdString(m_engine.nodes()[node].label), this);
    else
        QToolTip::hideText();
}

void PseudoSectionView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release ending a rubber band is handled here.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_rubber->hide();
    const QPoint end = event->position().toPoint();
    // Under 5 pixels of Manhattan length, the release is a click, not a zoom.
    if ((end - m_pressPos).manhattanLength() < 5)
        return;
    auto value = [this](QPoint p) { return m_chart->mapToValue(m_chart->mapFromScene(mapToScene(p)), m_axesSeries); };
    const QRectF rect = QRectF(value(m_pressPos), value(end)).normalized();
    // The hook sees the rectangle in axis values, normalised, before any zoom; returning true
    // leaves the view unchanged.
    if (m_zoomHook && m_zoomHook(rect, event->modifiers()))
        return;
    // Dragged leftwards, the zoom is dropped and the full range returns; dragged rightwards, the
    // rectangle becomes the view range.
    if (end.x() < m_pressPos.x()) {
        m_zoomed = false; // a rectangle drawn leftwards undoes the zoom
    } else {
        m_zoomed = true;
        m_viewXMin = rect.left();
        m_viewXMax = rect.right();
        m_viewYMin = rect.top();
        m_viewYMax = rect.bottom();
    }
    updateAxes();
    invalidatePicture();
}

void PseudoSectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A margin double click opens the menu only while the colour bar setting is on; otherwise it
    // goes to QChartView.
    if (!plotRect().contains(event->position()) && m_engine.settings().colourBarVisible) {
        updateMenuChecks();
        m_menu->exec(event->globalPosition().toPoint());
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void PseudoSectionView::toggleLogScale()
{
    const bool before = m_engine.settings().logScale;
    // The engine is rebuilt before the change, so setLogScale judges the current values. If the
    // setting stayed the same (the request was refused), only the menu check is restored.
    m_engine.Rebuild(false);
    m_engine.setLogScale(!before);
    updateMenuChecks();
    if (m_engine.settings().logScale != before) {
        Rebuild(false);
        ComputeLevels();
        Draw();
    }
}

PseudoSetupDialog* PseudoSectionView::setupDialog()
{
    // Created once and held by a QPointer, so it is created again if it was deleted; refilled from
    // the view on each open.
    if (!m_setup)
        m_setup = new PseudoSetupDialog(this);
    m_setup->fillFromView();
    return m_setup;
}

bool PseudoSectionView::savePicture(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    // PNG grabs the widget as it looks on screen.
    if (ext == QLatin1String("png"))
        return grab().save(path, "PNG");
    // SVG and PDF render through non-raster engines, so drawBackground paints full vector bands.
    if (ext == QLatin1String("svg")) {
        QSvgGenerator gen;
        gen.setFileName(path);
        gen.setSize(size());
        gen.setViewBox(rect());
        gen.setTitle(m_chart->title());
        QPainter painter;
        if (!painter.begin(&gen))
            return false;
        QWidget::render(&painter);
        return painter.end();
    }
    if (ext == QLatin1String("pdf")) {
        QPdfWriter writer(path);
        // A page of width × height points at 72 dpi makes one widget pixel one point. An unknown
        // suffix returns false.
        writer.setPageSize(QPageSize(QSizeF(width(), height()), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        QWidget::render(&painter);
        return painter.end();
    }
    return false;
}

bool PseudoSectionView::saveXyz(const QString& path)
{
    try {
        const std::vector<XyzPoint> nodes = m_engine.xyzPoints();
        saveFile(*findFormat("xyz"), path.toStdString(), XyzOptions{nodes});
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("TeskProtocol"), QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void PseudoSectionView::printPreview()
{
    QPrintPreviewDialog dialog(this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
        // Uniform scale to fit the page: a 4000 × 6000 page for an 800 × 600 widget gives min(5,
        // 10) = 5.
        const double f = std::min(page.width() / width(), page.height() / height());
        painter.scale(f, f);
        QWidget::render(&painter);
    });
    // The dialog's own size is a strip a few lines high, where "fit page" shrinks the page to a
    // few per cent: open it large, with the page fitted to the width.
    if (const QScreen* s = screen())
        dialog.resize(s->availableGeometry().size() * 0.8);
    // Looked up by object name; if it is not found, the preview keeps its own zoom.
    if (auto* fitWidth = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    if (m_previewHook)
        m_previewHook(dialog);
    else
        dialog.exec();
}

void PseudoSectionView::savePictureDialog()
{
    QString filter;
    const QString path =
        m_saveFileName(tr("Save picture"), tr("SVG files (*.svg);;PNG files (*.png);;PDF files (*.pdf)"), &filter);
    if (path.isEmpty())
        return;
    // A typed extension of an offered type decides; otherwise the chosen filter's is added.
    QString target = path;
    // "cut.png" is kept as typed; "cut" with the PDF filter becomes "cut.pdf"; with no filter
    // matched, svg is used, so "cut.jpg" becomes "cut.jpg.svg".
    if (!kPictureTypes.contains(QFileInfo(path).suffix().toLower())) {
        QString ext = kPictureTypes.front();
        for (const QString& type : kPictureTypes)
            if (filter.contains("*." + type))
                ext = type;
        target += "." + ext;
    }
    // On failure, the target path itself is the message.
    if (!savePicture(target))
        QMessageBox::critical(this, QStringLiteral("TeskProtocol"), target);
}

void PseudoSectionView::saveXyzDialog()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save XYZ file"), QString(), QString::fromUtf8(filterText(saveFilterOf("xyz", m_language)).c_str()));
    if (!path.isEmpty())
        saveXyz(path);
}

void PseudoSectionView::applyDefault()
{
    if (m_defaultSettings.isEmpty())
        return;
    // Settings are applied only when the text parses.
    if (tesk::LoadSettings(m_defaultSettings.toStdString(), m_engine.settings()))
        applySettings();
}

void PseudoSectionView::LoadSettings(QSettings& store, const QString& key)
{
    store.beginGroup(settingsGroup(key));
    const QString text = store.value(QStringLiteral("params")).toString();
    // The node limit defaults to the current one and is raised to at least 3 (a stored 0 gives 3).
    // It is set even when params does not parse.
    const int limit = store.value(QStringLiteral("nodeLimit"), m_engine.settings().nodeLimit).toInt();
    store.endGroup();
    m_engine.settings().nodeLimit = std::max(3, limit);
    if (tesk::LoadSettings(text.toStdString(), m_engine.settings())) {
        // Levels are recomputed but not redrawn here.
        applyMargins();
        updateMenuChecks();
        ComputeLevels();
    }
}

// Writes the same two keys that LoadSettings reads, under key + "_colorbar".
void PseudoSectionView::SaveSettings(QSettings& store, const QString& key) const
{
    store.beginGroup(settingsGroup(key));
    store.setValue(QStringLiteral("params"), QString::fromStdString(tesk::SaveSettings(m_engine.settings())));
    store.setValue(QStringLiteral("nodeLimit"), m_engine.settings().nodeLimit);
    store.endGroup();
}

} // namespace tesk::gui

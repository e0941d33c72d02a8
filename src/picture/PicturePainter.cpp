// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "picture/PicturePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPolygonF>
#include <QString>

#include <cmath>

namespace tesk {

// Red, green and blue are taken apart by redOf, greenOf and blueOf. No alpha is passed, so the
// colour is opaque.
QColor toQColor(ColourRef c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

// Each item sets its own pen and brush before drawing. A Text item's font stays on the painter,
// and the next Text item changes only its point size.
void paintPictureItems(QPainter& p, const std::vector<PictureItem>& items)
{
    for (const PictureItem& item : items) {
        // An unstroked item draws no outline and an unfilled one no interior. strokeWidth is in
        // the painter's current units.
        QPen pen = item.stroked ? QPen(toQColor(item.stroke), item.strokeWidth) : QPen(Qt::NoPen);
        QBrush brush = item.filled ? QBrush(toQColor(item.fill)) : QBrush(Qt::NoBrush);
        p.setPen(pen);
        p.setBrush(brush);
        switch (item.kind) {
        case PictureItem::Kind::Polygons: {
            // One call per piece: a single path of many thousand pieces is filled and stroked
            // ten times slower by the raster engine. The pieces of one band never overlap.
            QPolygonF poly;
            // starts holds piece boundaries: piece i runs from points[starts[i]] up to, but not
            // including, points[starts[i+1]]. So starts = {0, 4, 7} gives pieces of 4 and 3
            // points, and fewer than two entries draw nothing.
            for (size_t i = 0; i + 1 < item.starts.size(); ++i) {
                poly.clear();
                for (std::uint32_t k = item.starts[i]; k < item.starts[i + 1]; ++k)
                    poly << QPointF(item.points[k].x, item.points[k].y);
                p.drawPolygon(poly);
            }
            break;
        }
        case PictureItem::Kind::Polyline: {
            QPolygonF poly;
            for (const PicturePoint& pt : item.points)
                poly << QPointF(pt.x, pt.y);
            // Polylines are never filled, whatever the item's filled flag says.
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly);
            break;
        }
        case PictureItem::Kind::Polylines: {
            p.setBrush(Qt::NoBrush);
            QPolygonF poly;
            for (size_t i = 0; i + 1 < item.starts.size(); ++i) {
                poly.clear();
                for (std::uint32_t k = item.starts[i]; k < item.starts[i + 1]; ++k)
                    poly << QPointF(item.points[k].x, item.points[k].y);
                p.drawPolyline(poly);
            }
            break;
        }
        // Rect and Line read exactly points[0] and points[1], the opposite corners or the two
        // ends.
        case PictureItem::Kind::Rect:
            p.drawRect(
                QRectF(QPointF(item.points[0].x, item.points[0].y), QPointF(item.points[1].x, item.points[1].y)));
            break;
        case PictureItem::Kind::Line:
            p.drawLine(QPointF(item.points[0].x, item.points[0].y), QPointF(item.points[1].x, item.points[1].y));
            break;
        case PictureItem::Kind::Text: {
            QFont font = p.font();
            font.setPointSizeF(item.fontSize);
            p.setFont(font);
            // Text uses the stroke colour as its pen, whether or not stroked is set.
            p.setPen(toQColor(item.stroke));
            const QString text = QString::fromUtf8(item.text.c_str());
            const QFontMetricsF fm(font);
            const double w = fm.horizontalAdvance(text);
            // Anchor 0 puts the start of the text at the point, 1 its middle, and any other value
            // its end. For example, a 60-wide label with anchor 1 starts at −30.
            const double dx = item.anchor == 0 ? 0.0 : item.anchor == 1 ? -w / 2 : -w;
            p.save();
            p.translate(item.points[0].x, item.points[0].y);
            // The rotation is about the anchor point, so vertical text reads upward, with the
            // anchor rule applied along its length.
            if (item.vertical)
                p.rotate(-90);
            // Half of ascent minus descent centres the glyphs vertically on the point. For
            // example, ascent 10 and descent 3 put the baseline 3.5 below it.
            p.drawText(QPointF(dx, (fm.ascent() - fm.descent()) / 2), text);
            p.restore();
            break;
        }
        case PictureItem::Kind::Circles:
            // The shortcut needs the raster engine and one colour for both fill and outline,
            // because the copied dot is a single filled disc.
            if (item.filled && item.stroked && item.fill == item.stroke && p.paintEngine() &&
                p.paintEngine()->type() == QPaintEngine::Raster) {
                // On a raster one dot drawn once and copied to every node: an ellipse per node
                // costs a path each.
                const double diameter = 2 * item.radius + item.strokeWidth;
                const int side = static_cast<int>(std::ceil(diameter)) + 2;
                QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
                dot.fill(Qt::transparent);
                {
                    QPainter d(&dot);
                    d.setRenderHints(p.renderHints());
                    d.setPen(Qt::NoPen);
                    d.setBrush(toQColor(item.fill));
                    d.drawEllipse(QPointF(side / 2.0, side / 2.0), diameter / 2, diameter / 2);
                }
                for (const PicturePoint& pt : item.points)
                    p.drawImage(QPointF(pt.x - side / 2.0, pt.y - side / 2.0), dot);
                break;
            }
            // Otherwise each node gets its own ellipse, drawn with the item's pen and brush.
            for (const PicturePoint& pt : item.points)
                p.drawEllipse(QPointF(pt.x, pt.y), item.radius, item.radius);
            break;
        }
    }
}

void paintPicture(QPainter& p, const SectionPicture& picture)
{
    // The background covers (0, 0) to (width, height) in the painter's current coordinates, before
    // any item is drawn.
    p.fillRect(QRectF(0, 0, picture.width, picture.height), toQColor(picture.background));
    paintPictureItems(p, picture.items);
}

} // namespace tesk

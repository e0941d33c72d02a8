// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/protocol/ArrayPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <optional>

namespace tesk::gui {

namespace {

// Canvas size and drawing band in pixels: the ground line runs at y = 120 and electrode fractions
// map between x = 30 and x = 390, with the electrode spikes and names hanging below the ground
// line.
constexpr int Width = 440, Height = 170, GroundY = 120, Left = 30, Right = 390;

// Electrode places of each picture along the line, in parts of its length;
// nullopt for an electrode at infinity.
struct Layout {
    std::optional<double> A, B, M, N;
};

// Gives each electrode's place as a fraction of the line; type 2 puts A at 0.1, which xOf turns
// into x = 30 + 0.1 × 360 = 66. Unknown types give all four as nullopt.
Layout layoutOf(int type)
{
    switch (type) {
    case 0: return {0.2, std::nullopt, 0.55, std::nullopt};
    case 1: return {0.15, std::nullopt, 0.5, 0.7};
    case 2: return {0.1, 0.3, 0.6, 0.8};
    case 3: return {0.1, 0.85, 0.35, 0.6};
    case 4: return {0.05, 0.95, 0.43, 0.57};
    case 5: return {0.05, 0.95, 0.3, 0.38};
    default: return {};
    }
}

// Maps a fraction to pixels linearly: t = 0.5 gives 30 + 0.5 × 360 = 210.
double xOf(double t) { return Left + t * (Right - Left); }

void electrode(QPainter& p, double x, const QString& name, const QColor& colour)
{
    p.setPen(QPen(colour, 2));
    p.setBrush(colour);
    QPolygonF spike;
    spike << QPointF(x - 5, GroundY) << QPointF(x + 5, GroundY) << QPointF(x, GroundY + 14);
    p.drawPolygon(spike);
    p.setPen(colour);
    p.drawText(QRectF(x - 12, GroundY + 14, 24, 20), Qt::AlignCenter, name);
}

// A wire from two electrodes (or one and the remote end) up to an instrument box.
void circuit(QPainter& p, std::optional<double> a, std::optional<double> b, int top, const QString& label,
             const QColor& colour)
{
    // A remote end has no place of its own, so the wire goes just past the right end. The current
    // circuit (top 30, under 50) ends at x = 412 and the potential circuit (top 75) at x = 398, so
    // the two remote wires never overlap.
    const double remote = Right + (top < 50 ? 22 : 8);
    const double xa = a ? xOf(*a) : remote;
    const double xb = b ? xOf(*b) : remote;
    // The instrument circle, radius 12, sits midway between the two wire ends. The horizontal
    // wires stop 12 px either side so they meet its rim, and the white fill hides anything behind
    // it.
    const double mid = (xa + xb) / 2;
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(xa, GroundY), QPointF(xa, top));
    p.drawLine(QPointF(xb, GroundY), QPointF(xb, top));
    p.drawLine(QPointF(xa, top), QPointF(mid - 12, top));
    p.drawLine(QPointF(mid + 12, top), QPointF(xb, top));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(mid, top), 12, 12);
    p.drawText(QRectF(mid - 12, top - 12, 24, 24), Qt::AlignCenter, label);
}

} // namespace

QPixmap arrayPicture(int type)
{
    // The range is checked here because layoutOf's default would otherwise produce a picture with
    // no electrodes.
    if (type < 0 || type > 5)
        return {};
    const Layout l = layoutOf(type);
    QPixmap pm(Width, Height);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    // Ground with hatching.
    p.setPen(QPen(QColor(120, 90, 40), 2));
    p.drawLine(QPointF(Left - 20, GroundY), QPointF(Right + 30, GroundY));
    p.setPen(QPen(QColor(170, 140, 90), 1));
    for (int x = Left - 20; x < Right + 30; x += 10)
        p.drawLine(QPointF(x, GroundY), QPointF(x - 8, GroundY + 8));

    const QColor current(200, 30, 30), potential(30, 60, 200);
    // The source is drawn higher (y 30) than the meter (y 75), so the two instrument circles and
    // their wires stack without crossing.
    circuit(p, l.A, l.B, 30, "I", current);
    circuit(p, l.M, l.N, 75, "U", potential);
    // Electrodes are placed after the circuits so their spikes sit over the wire ends. A remote
    // electrode gets an "→∞" label at the right edge instead; row 0 (A, B) and row 1 (M, N) are 18
    // px apart so the two labels don't collide.
    auto place = [&](std::optional<double> t, const QString& name, const QColor& colour, int row) {
        if (t) {
            electrode(p, xOf(*t), name, colour);
        } else {
            p.setPen(colour);
            p.drawText(QRectF(Right - 4, GroundY + 8 + 18 * row, 40, 18), Qt::AlignCenter, name + QString::fromUtf8("→∞"));
        }
    };
    place(l.A, "A", current, 0);
    place(l.B, "B", current, 0);
    place(l.M, "M", potential, 1);
    place(l.N, "N", potential, 1);
    return pm;
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

// Replays a section picture's primitives on a QPainter. QtGui only, so that the window and the
// command-line tool (PNG offscreen, no widgets) paint the same pictures.

#include "core/display/SectionPicture.h"

#include <QColor>
#include <QPainter>

#include <vector>

namespace tesk {

/// The Qt colour of a colour value (red in the low byte).
QColor toQColor(ColourRef c);

/// Paints the items in order; the caller sets the painter's transform and clipping.
void paintPictureItems(QPainter& p, const std::vector<PictureItem>& items);

/// Paints a whole picture (background first).
void paintPicture(QPainter& p, const SectionPicture& picture);

} // namespace tesk

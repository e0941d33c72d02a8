// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <QPixmap>

namespace tesk::gui {

/// The electrode diagram of an array type (0 ... 5): the ground line, the
/// electrodes A, B (current, red) and M, N (potential, blue) where the type puts
/// them, the source and the meter wired to them; a remote pole is drawn at the
/// end of the line with "∞". A null pixmap outside 0 ... 5.
QPixmap arrayPicture(int type);

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

namespace tesk::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowTitle("TeskProtocol");
    resize(1200, 800);
}

MainWindow::~MainWindow() = default;

} // namespace tesk::gui

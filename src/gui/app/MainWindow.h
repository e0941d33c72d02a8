// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"

#include <QMainWindow>

namespace tesk::gui {

/// The single main window; owns the workbench for the program's lifetime.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The document, display state and language the window works on.
    Workbench& workbench() { return m_workbench; }

private:
    Workbench m_workbench;
};

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
int argc = 1;
char arg0[] = "MainWindowTest";
char* argv[] = {arg0, nullptr};
} // namespace

TEST(MainWindow, OpensWithTitle)
{
    QApplication app(argc, argv);
    tesk::gui::MainWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "TeskProtocol");
    EXPECT_TRUE(w.workbench().document.cableSet.empty());
}

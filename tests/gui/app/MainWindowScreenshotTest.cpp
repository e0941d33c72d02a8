// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Starts the real program under a virtual X server and keeps a picture of its
// main window as a test artefact.
#include "../../support/RunProcess.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MainWindowScreenshot, RealProgramUnderXvfb)
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString shot = QDir(TESK_ARTEFACT_DIR).filePath("main-window.png");
    QFile::remove(shot);

    // A clean user: no settings, no desktop registration, no offscreen platform.
    const QString command = QString("cd '%1' && env -u QT_QPA_PLATFORM TESK_SETTINGS_DIR='%1/settings' "
                                    "XDG_DATA_HOME='%1/data' XDG_DATA_DIRS='%1/system' XDG_CONFIG_HOME='%1/config' "
                                    "XDG_RUNTIME_DIR='%1' HOME='%1' timeout 60 xvfb-run -a '%2' --screenshot '%3'")
                                .arg(home.path(), TESK_APP_PATH, shot);
    tesk::test::ProcessResult r = tesk::test::runProcess(command.toStdString(), true);
    ASSERT_EQ(r.code, 0) << r.out;

    QImage image(shot);
    ASSERT_FALSE(image.isNull()) << shot.toStdString();
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 500);
    // A drawn window, not an empty frame: text, frames and the tab bar give many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
    // The settings of the run were written at close, beside the override.
    EXPECT_TRUE(QFile::exists(home.filePath("settings/teskprotocol.in")));
}

TEST(Program, EditionByLinkNameAndByArgument)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString env = QString("TESK_SETTINGS_DIR='%1' XDG_DATA_HOME='%1/data' XDG_DATA_DIRS='%1/system' "
                                "QT_QPA_PLATFORM=offscreen ")
                            .arg(home.path());
    const QString plw = QFileInfo(TESK_APP_PATH).dir().filePath("teskprotocol-plw");

    // Started by the link: the PLW edition keeps its own settings file.
    tesk::test::ProcessResult r = tesk::test::runProcess(
        (env + QString("'%1' --screenshot '%2/plw.png'").arg(plw, home.path())).toStdString(), true);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(QFile::exists(home.filePath("teskprotocol-plw.in")));

    // A wrong edition is a usage error, told before any window opens.
    r = tesk::test::runProcess((env + QString("'%1' --edition pro").arg(TESK_APP_PATH)).toStdString(), true);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("unknown edition \"pro\""), std::string::npos) << r.out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "ShellTestSupport.h" // core headers ahead of Qt
#include "gui/app/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tesk::gui;

namespace {

// Reads a whole file for substring checks. A file that cannot be opened gives an empty array, so
// the contains() checks fail rather than the test crashing.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DesktopIntegrationTest : public ::testing::Test {
protected:
    // guiApp() runs first so Qt classes have an application object. Both XDG data variables are
    // then pointed into the temporary folder, so registration writes under "home" and looks for
    // installed copies under "system", never in the real desktop folders.
    void SetUp() override
    {
        tesk::test::guiApp();
        ASSERT_TRUE(m_dir.isValid());
        // Saved before overriding. qgetenv returns a null array when the variable was unset, and
        // TearDown uses that to tell an unset variable from an empty one.
        m_home = qgetenv("XDG_DATA_HOME");
        m_dirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", m_dir.filePath("home").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_dir.filePath("system").toLocal8Bit());
    }
    void TearDown() override
    {
        // Restores each variable to its earlier value, or removes it if it had none, so later
        // tests in the same process see the real environment.
        m_home.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", m_home);
        m_dirs.isNull() ? qunsetenv("XDG_DATA_DIRS") : qputenv("XDG_DATA_DIRS", m_dirs);
    }
    QTemporaryDir m_dir;
    QByteArray m_home, m_dirs;
};

} // namespace

TEST_F(DesktopIntegrationTest, WritesTheRegistrationOnceWhenMissing)
{
    // The expected paths lie under the overridden XDG_DATA_HOME: one desktop entry and one MIME
    // package. The call must return exactly these two, in this order.
    const QString entry = m_dir.filePath("home/applications/teskprotocol.desktop");
    const QString package = m_dir.filePath("home/mime/packages/teskprotocol.xml");
    QStringList written = registerFileTypeForUser("/opt/tesk tools/teskprotocol", "TeskProtocol");
    EXPECT_EQ(written, QStringList({entry, package}));
    // The program path contains a space, so the Exec line must quote it; %f passes on the file
    // that is opened.
    EXPECT_TRUE(contents(entry).contains("Exec=\"/opt/tesk tools/teskprotocol\" %f\n"));
    EXPECT_TRUE(contents(entry).contains("MimeType=application/x-teskprotocol-project;"));
    EXPECT_TRUE(contents(package).contains("<glob pattern=\"*.qpx\"/>"));

    // Present: left alone, even when another copy of the program starts.
    EXPECT_TRUE(registerFileTypeForUser("/elsewhere/teskprotocol", "TeskProtocol").isEmpty());
    // The first program path is still in the entry, which proves the second call rewrote nothing.
    EXPECT_TRUE(contents(entry).contains("/opt/tesk tools/teskprotocol"));

    // A removed entry is written again.
    QFile::remove(entry);
    // Only the removed entry is rewritten; the package still exists, so the list holds just the
    // entry.
    EXPECT_EQ(registerFileTypeForUser("/elsewhere/teskprotocol", "TeskProtocol"), QStringList({entry}));
}

TEST_F(DesktopIntegrationTest, SystemWideInstallationIsEnough)
{
    // Installed by "cmake --install" into a system data folder.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("system/applications")));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("system/mime/packages")));
    // Copies of the packaged files in the system folder make registration find an installation and
    // write nothing for the user.
    QFile(SOURCE_PACKAGING "/teskprotocol.desktop").copy(m_dir.filePath("system/applications/teskprotocol.desktop"));
    QFile(SOURCE_PACKAGING "/teskprotocol.xml").copy(m_dir.filePath("system/mime/packages/teskprotocol.xml"));
    EXPECT_TRUE(registerFileTypeForUser("/usr/bin/teskprotocol", "TeskProtocol").isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("home/applications/teskprotocol.desktop")));
}

TEST_F(DesktopIntegrationTest, UnwritableDataFolderIsPassedOverSilently)
{
    // A plain file named "home" stops the data folder from being created. Registration must then
    // return an empty list and not fail the test.
    QFile blocker(m_dir.filePath("home"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_TRUE(registerFileTypeForUser("/opt/teskprotocol", "TeskProtocol").isEmpty());
}

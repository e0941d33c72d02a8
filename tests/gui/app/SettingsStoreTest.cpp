// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "ShellTestSupport.h" // core headers ahead of Qt
#include "gui/app/SettingsStore.h"

#include "core/model/SwitchingTypes.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tesk;
using namespace tesk::gui;

namespace {

// Each test runs in a fresh temporary folder with the override variable cleared and
// XDG_CONFIG_HOME pointed at m_dir/config, so the "user's configuration folder" that
// settingsFilePath falls back to lies inside the test folder and not in the real home.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::guiApp();
        ASSERT_TRUE(m_dir.isValid());
        // Both values are saved before they are changed; qgetenv gives a null QByteArray for an
        // unset variable, and restore uses that to tell "was unset" from "was set to empty".
        m_savedOverride = qgetenv(SettingsDirVariable);
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        // The override starts cleared so the location test sees the executable-based choice first;
        // that test sets the variable itself at the end.
        qunsetenv(SettingsDirVariable);
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    }
    void TearDown() override
    {
        restore(SettingsDirVariable, m_savedOverride);
        restore("XDG_CONFIG_HOME", m_savedConfig);
    }
    static void restore(const char* name, const QByteArray& value)
    {
        // A null saved value means the variable did not exist, so it is removed again; putting
        // back an empty string would leave it defined.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // QTemporaryDir removes its folder when the fixture is destroyed, so files written by one test
    // never reach the next.
    QTemporaryDir m_dir;
    QByteArray m_savedOverride, m_savedConfig;
};

} // namespace

TEST_F(SettingsStoreTest, LocationFollowsTheExecutable)
{
    // A writable folder of its own: portable use beside the program.
    QDir(m_dir.path()).mkpath("portable");
    // Expected name is the executable path with ".in" appended: ".../portable/teskprotocol-plw"
    // gives ".../portable/teskprotocol-plw.in".
    const QString portable = m_dir.filePath("portable/teskprotocol-plw");
    EXPECT_EQ(settingsFilePath(portable), m_dir.filePath("portable/teskprotocol-plw.in"));

    // A system folder (even when writable for root) or a missing one: the user's configuration folder.
    EXPECT_EQ(settingsFilePath("/usr/bin/teskprotocol"), m_dir.filePath("config/teskprotocol/teskprotocol.in"));
    // A folder that does not exist falls back as well, to XDG_CONFIG_HOME +
    // "/teskprotocol/teskprotocol.in".
    EXPECT_EQ(settingsFilePath(m_dir.filePath("missing/teskprotocol")),
              m_dir.filePath("config/teskprotocol/teskprotocol.in"));

    // The variable wins over both.
    qputenv(SettingsDirVariable, m_dir.filePath("override").toLocal8Bit());
    // The folder comes from the variable while the file name still comes from the executable,
    // giving "override/teskprotocol-plw.in"; the test does not create that folder.
    EXPECT_EQ(settingsFilePath(portable), m_dir.filePath("override/teskprotocol-plw.in"));
}

TEST_F(SettingsStoreTest, RoundTripThroughTheIniFile)
{
    const QString path = m_dir.filePath("t.in");
    Workbench wb;
    // Both workbenches start from the same switching type, so the values read back are compared
    // against documents prepared the same way.
    applySwitchingType(wb.document, StartSwitchingType, Edition::Standard);
    wb.language = Language::Russian;
    // A decimal comma and an address with a space and a colon are values an INI writer must not
    // split or mangle.
    wb.settings.resistivity = "1,5";
    wb.settings.updateAddress = "http://127.0.0.1:1/a b.tar.gz";
    wb.document.defaultCurrentIndex = 4;
    {
        // The inner block ends the QSettings object, which writes its changes to disk before
        // storedLanguage and readSettingsFile open the same file.
        QSettings store(path, QSettings::IniFormat);
        writeSettings(store, wb);
    }
    EXPECT_EQ(storedLanguage(path), Language::Russian);

    Workbench next;
    applySwitchingType(next.document, StartSwitchingType, Edition::Standard);
    readSettingsFile(path, next);
    EXPECT_EQ(next.settings.resistivity, "1,5");
    EXPECT_EQ(next.settings.updateAddress, "http://127.0.0.1:1/a b.tar.gz");
    EXPECT_EQ(next.document.defaultCurrentIndex, 4);
}

TEST_F(SettingsStoreTest, HandWrittenFileOfTheOldProgram)
{
    // Unquoted decimal commas and CR LF line ends, as an old settings file has them.
    const QString path = m_dir.filePath("old.in");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Raw bytes, not QSettings, so the file looks exactly as an old program wrote it; the checks
    // below show lang=0 read as Russian and common5, common13 and common37 read into resistivity,
    // weightMin and spacing, each comma value as one string.
    f.write("[params]\r\nlang=0\r\ncommon5=1200\r\ncommon13=0,8\r\ncommon37=2,5\r\n[FileOpen]\r\nfile1=a.qpx\r\n");
    f.close();
    Workbench wb;
    applySwitchingType(wb.document, StartSwitchingType, Edition::Standard);
    readSettingsFile(path, wb);
    EXPECT_EQ(wb.language, Language::Russian);
    EXPECT_EQ(wb.settings.resistivity, "1200");
    EXPECT_EQ(wb.settings.weightMin, "0,8");
    EXPECT_EQ(wb.document.spacing, "2,5");
    // A file that does not exist yields English.
    EXPECT_EQ(storedLanguage(m_dir.filePath("none.in")), Language::English);
}

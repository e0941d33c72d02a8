// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "ShellTestSupport.h" // core headers ahead of Qt
#include "gui/app/ShellStartup.h"

#include "gui/app/SettingsStore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gui;

namespace {

// Saves the override and both XDG data variables, then points settings at m_dir/settings, user
// data at m_dir/data (where the .desktop file is expected) and system data at m_dir/system, so
// startup writes nothing outside the test folder.
class ShellStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::guiApp();
        ASSERT_TRUE(m_dir.isValid());
        for (const char* v : {SettingsDirVariable, "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            m_saved.emplace_back(v, qgetenv(v));
        qputenv(SettingsDirVariable, m_dir.filePath("settings").toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_dir.filePath("system").toLocal8Bit());
    }
    void TearDown() override
    {
        // Translators are children of the application; deleting one uninstalls it.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
        // A null saved value marks a variable that was unset before the test, so it is removed
        // instead of set to empty.
        for (const auto& [name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    // Writes a minimal INI holding only [params] lang; the name teskprotocol.in matches what the
    // shell derives from an executable named teskprotocol. ASSERT_TRUE here returns only from this
    // helper, and QFile closes and flushes when it leaves scope, before startShell reads it.
    void writeLanguage(int lang)
    {
        QDir().mkpath(m_dir.filePath("settings"));
        QFile f(m_dir.filePath("settings/teskprotocol.in"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[params]\nlang=") + QByteArray::number(lang) + "\n");
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

} // namespace

TEST_F(ShellStartupTest, RussianInterfaceFromTheStoredLanguage)
{
    // lang 0 is the stored value for Russian.
    writeLanguage(0);
    auto w = startShell(Edition::Standard, m_dir.filePath("bin/teskprotocol"));
    EXPECT_EQ(w->workbench().language, Language::Russian);
    EXPECT_EQ(w->settingsFile(), m_dir.filePath("settings/teskprotocol.in"));
    EXPECT_EQ(w->pages()->tabText(3), "Настройки");
    EXPECT_EQ(w->findChild<QAction*>("N25")->text(), "Выход");
    // The switching-type names and message texts are not translated captions.
    EXPECT_EQ(w->windowTitle(), "KELx64");
    // Startup is expected to write a desktop entry under XDG_DATA_HOME/applications.
    EXPECT_TRUE(QFile::exists(m_dir.filePath("data/applications/teskprotocol.desktop")));
}

TEST_F(ShellStartupTest, EnglishInterfaceByDefault)
{
    // No settings file is written here, so the language falls back to English and the Plw edition
    // picks its own file name.
    auto w = startShell(Edition::Plw, m_dir.filePath("bin/teskprotocol-plw"));
    EXPECT_EQ(w->workbench().language, Language::English);
    EXPECT_EQ(w->pages()->tabText(3), "Settings");
    EXPECT_EQ(w->edition(), Edition::Plw);
    EXPECT_EQ(w->settingsFile(), m_dir.filePath("settings/teskprotocol-plw.in"));
    // English needs no translator, so none may be left as a child of the application.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
}

TEST_F(ShellStartupTest, AfterFirstPaintRunsOnce)
{
    MainWindow w;
    int calls = 0;
    afterFirstPaint(&w, [&] { ++calls; });
    w.show();
    EXPECT_TRUE(test::waitFor([&] { return calls > 0; }, 5000));
    // update asks for another paint; the 50-unit wait with a never-true predicate only lets events
    // run, after which the callback must still have fired just once.
    w.update();
    test::waitFor([] { return false; }, 50);
    EXPECT_EQ(calls, 1);
}

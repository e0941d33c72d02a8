// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/ShellStartup.h"

#include "gui/app/MainWindow.h"
#include "gui/app/DesktopIntegration.h"
#include "gui/app/SettingsStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

// The translation is embedded in a static library: the explicit call links it in.
// Q_INIT_RESOURCE must stand outside any namespace.
static void initTranslationResource() { Q_INIT_RESOURCE(teskprotocol_i18n); }

namespace tesk::gui {

namespace {

// Event filter that runs a callback once, after the first Paint event of the widget it is
// installed on, and then deletes itself.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, std::function<void()> done) : QObject(w), m_done(std::move(done)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_done) {
            // Run after the paint has finished, outside the paint event.
            QTimer::singleShot(0, parent(), std::exchange(m_done, nullptr));
            deleteLater();
        }
        // The paint always reaches the widget.
        return false;
    }

private:
    std::function<void()> m_done;
};

} // namespace

// Qt's own translation is optional and is skipped silently; only a failed load of the program's
// own file returns false. Both translators are children of the application object.
bool installTranslators(Language lang)
{
    if (lang != Language::Russian)
        return true;
    initTranslationResource();
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(":/i18n/teskprotocol_ru.qm")) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    return true;
}

std::unique_ptr<MainWindow> startShell(Edition edition, const QString& executablePath)
{
    const QString settings = settingsFilePath(executablePath);
    // Installed before the window exists so its tr() captions come out translated; the result is
    // ignored, so on failure the captions stay in their English source text.
    installTranslators(storedLanguage(settings));
    auto window = std::make_unique<MainWindow>(ShellOptions{edition, settings});
    registerFileTypeForUser(executablePath, QStringLiteral("TeskProtocol"));
    return window;
}

void afterFirstPaint(QWidget* widget, std::function<void()> done)
{
    widget->installEventFilter(new FirstPaint(widget, std::move(done)));
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The shell's own commands: interface language, "Exit" and "Check for updates".
#include "gui/app/MainWindow.h"

#include "gui/app/UpdateChecker.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tesk::gui {

// Adds the shell's block to the end of the File menu (the two language items, a separator and
// Exit) and "Check for updates" to the Help menu. It also creates the update checker, whose result
// comes back through onUpdateFinished. m_fileMenuTail keeps the separator put before the language
// items.
void MainWindow::buildShellActions()
{
    QMenu* file = menu(MainMenu::File);
    m_fileMenuTail = file->addSeparator();
    // An exclusive group: checking one language item unchecks the other.
    auto* languages = new QActionGroup(this);
    QAction* russian = file->addAction(tr("Russian"));
    russian->setObjectName("Russian1");
    QAction* english = file->addAction(tr("English"));
    english->setObjectName("English1");
    for (QAction* a : {russian, english}) {
        a->setCheckable(true);
        languages->addAction(a);
    }
    connect(russian, &QAction::triggered, this, [this] { setInterfaceLanguage(Language::Russian); });
    connect(english, &QAction::triggered, this, [this] { setInterfaceLanguage(Language::English); });
    // The marks are set from m_workbench.language each time the menu opens, so they also show a
    // language that was set without these items.
    connect(file, &QMenu::aboutToShow, this, [this, russian, english] {
        russian->setChecked(m_workbench.language == Language::Russian);
        english->setChecked(m_workbench.language == Language::English);
    });
    file->addSeparator();
    QAction* exit = file->addAction(tr("Exit"));
    exit->setObjectName("N25");
    exit->setShortcut(QKeySequence::Quit);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // One checker serves the window's whole lifetime; a second check while one is running drops
    // the first.
    m_updateChecker = new UpdateChecker(this);
    connect(m_updateChecker, &UpdateChecker::finished, this, &MainWindow::onUpdateFinished);
    QAction* updates = menu(MainMenu::Help)->addAction(tr("Check for updates"));
    updates->setObjectName("N72");
    connect(updates, &QAction::triggered, this, &MainWindow::checkForUpdates);
}

void MainWindow::setInterfaceLanguage(Language lang)
{
    // Captions change at the next start; messages follow the new language at once.
    m_workbench.language = lang;
    showMessage(messageText(MsgId::RestartApplication));
}

void MainWindow::checkForUpdates()
{
    // fromUserInput also takes an address without a scheme, such as a bare host name, and gives it
    // one.
    const QString address = QString::fromStdString(m_workbench.settings.updateAddress).trimmed();
    QUrl url = QUrl::fromUserInput(address);
    if (address.isEmpty() || !url.isValid()) {
        showMessage(messageText(MsgId::UpdateAddressMissing));
        return;
    }
    m_updateChecker->check(url, m_workbench.language);
}

void MainWindow::onUpdateFinished(bool ok, const QString& text, const QUrl& newer)
{
    // A newer package is opened by its address. Otherwise the text is shown, which is either the
    // failure reason or the "Last version" line.
    if (ok && newer.isValid())
        m_dialogs.openUrl(newer);
    else
        showMessage(text);
}

} // namespace tesk::gui

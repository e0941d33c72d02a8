// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Field values from any table or spreadsheet, and the IP exports for 2-D and 1-D inversion.
#include "gui/app/MainWindow.h"

#include "gui/DocumentController.h"
#include "gui/QtText.h"
#include "gui/app/SoundingExportDialog.h"
#include "gui/app/TableImportWindow.h"

#include "core/app/FileDispatch.h"
#include "core/formats/FormatRegistry.h"
#include "core/formats/SoundingExport.h"
#include "core/formats/Spreadsheet.h"
#include "core/formats/TableImport.h"
#include "core/numeric/FileIo.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>

#include <filesystem>

namespace tesk::gui {

// Adds the table import command to the File menu just before m_fileMenuTail, and the two IP
// exports at the end of the Options menu after a separator. It also creates the one
// TableImportWindow that every import reuses; accepting that window merges its table into the
// document.
void MainWindow::buildImportExportActions()
{
    auto* import = new QAction(tr("Import from text/excel"), this);
    import->setObjectName("ImportTableAction");
    menu(MainMenu::File)->insertAction(m_fileMenuTail, import);
    connect(import, &QAction::triggered, this, [this] {
        // The dialog hooks count filters from 1, so 1 picks the only filter offered; the hook may
        // change the value, but nothing reads it back here.
        int filter = 1;
        const QString path = m_dialogs.openFileName({tr("All files") + " (*)"}, filter, m_dialogDirectory);
        if (!path.isEmpty())
            importTableFile(path);
    });

    QMenu* options = menu(MainMenu::Options);
    options->addSeparator();
    QAction* ip2 = options->addAction(tr("Export to TeskIP2d"));
    ip2->setObjectName("TeskIP2d1");
    connect(ip2, &QAction::triggered, this, [this] {
        int filter = 1;
        QString path = m_dialogs.saveFileName({toQt(filterText(saveFilterOf("ip2", m_workbench.language)))}, filter,
                                              m_dialogDirectory);
        if (!path.isEmpty())
            exportIp2To(path);
    });
    QAction* soundings = options->addAction(tr("Export to TeskIP1D"));
    soundings->setObjectName("N1d1");
    connect(soundings, &QAction::triggered, this, &MainWindow::showSoundingExport);

    // Built once here and kept, so the column layout the user set up stays in the window between
    // imports.
    m_tableImport = new TableImportWindow(this);
    connect(m_tableImport, &QDialog::accepted, this, &MainWindow::mergeImportedTable);
}

// The column settings sit beside the settings file when one was given, and otherwise in the
// per-user application config folder. For example, a settings file /x/y.ini gives /x/settab.in.
QString MainWindow::columnSettingsPath() const
{
    const QString folder = m_settingsFile.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : QFileInfo(m_settingsFile).absolutePath();
    return QDir(folder).filePath("settab.in");
}

// Returns false when a text file has no line with a number or when any read throws. Only on
// success is the window's grid replaced, and the window is then shown modal to the main window and
// brought to the front.
bool MainWindow::importTableFile(const QString& path)
{
    ImportGrid& grid = m_tableImport->grid();
    // Read into a copy: a file that cannot be read leaves the window as it was.
    ImportGrid loaded = grid;
    try {
        const std::string file = path.toStdString();
        // Paths the spreadsheet check accepts go to the spreadsheet reader; every other file is
        // read as text.
        if (isSpreadsheetPath(file)) {
            LoadSpreadsheetIntoGrid(loaded, readSpreadsheet(file));
        } else if (!LoadTextIntoGrid(loaded, readFileBytes(file))) {
            statusBar()->showMessage(tr("No line with a number in %1").arg(path), 5000);
            return false;
        }
        // Saved column settings, when the file exists, are applied to the freshly loaded grid,
        // still inside the try, so a bad settings file also leaves the window unchanged.
        const std::string settings = columnSettingsPath().toStdString();
        if (std::filesystem::exists(settings))
            LoadColumnSettings(loaded, readFileBytes(settings));
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    grid = std::move(loaded);
    m_tableImport->reload();
    m_tableImport->setWindowModality(Qt::WindowModal);
    m_tableImport->show();
    m_tableImport->raise();
    return true;
}

// Runs when the import window is accepted. The merge works on a copy of the document, so when
// r.merged is false the document, the undo history and the saved column settings are all left
// alone.
void MainWindow::mergeImportedTable()
{
    const ImportGrid& grid = m_tableImport->grid();
    const int current = m_tableImport->currentLine();
    Document changed = m_workbench.document;
    const ImportResult r = MergeImportedColumns(changed, grid, m_workbench.errorCriteria(), current);
    if (!r.merged)
        return;
    // The merged copy goes in through the controller as one Rows change, so the views listening to
    // it are told.
    m_controller->run(Change::Rows, [&](Document& d) { d = std::move(changed); });
    refreshStatusSummary();
    try {
        const QString settings = columnSettingsPath();
        // The folder is created first because the config folder may not exist yet. A failure to
        // write the settings is shown, but the merge already made stays in place.
        QDir().mkpath(QFileInfo(settings).absolutePath());
        writeFileAtomically(settings.toStdString(), SaveColumnSettings(grid));
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
    statusBar()->showMessage(tr("%1 rows took values").arg(r.rowsFilled), 5000);
}

// Writes the whole document in the "ip2" format. Any exception is shown to the user, and the
// result is false.
bool MainWindow::exportIp2To(const QString& path)
{
    try {
        saveDocument(*findFormat("ip2"), m_workbench.document, path.toStdString());
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// The dialog is built on first use and kept; every later call only prepares it again. Its file
// name callback asks with the "tlf" save filter in the current language.
void MainWindow::showSoundingExport()
{
    if (!m_soundings) {
        m_soundings = new SoundingExportDialog(
            m_workbench.document,
            [this] {
                int filter = 1;
                return m_dialogs.saveFileName({toQt(filterText(saveFilterOf("tlf", m_workbench.language)))}, filter,
                                              m_dialogDirectory);
            },
            this);
        connect(m_soundings, &SoundingExportDialog::failed, this, &MainWindow::showMessage);
        connect(m_soundings, &SoundingExportDialog::written, this, [this](const QString& path, int count) {
            statusBar()->showMessage(tr("%1 soundings collected into %2").arg(count).arg(path), 5000);
        });
    }
    m_soundings->prepare();
    m_soundings->setWindowModality(Qt::WindowModal);
    // Centred over the main window each time it opens.
    m_soundings->move(geometry().center() - m_soundings->rect().center());
    m_soundings->show();
    m_soundings->raise();
}

} // namespace tesk::gui

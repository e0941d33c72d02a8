// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The document's life in the window: open, save, add, recent files, undo, export.
#include "gui/app/MainWindow.h"
#include "gui/QtText.h"

#include "core/formats/ColumnText.h"
#include "core/formats/FormatRegistry.h"
#include "core/formats/ProjectFile.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "gui/DocumentController.h"
#include "gui/app/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <exception>

namespace tesk::gui {

namespace {

// Filter strings of a file dialog from the registry's filter list.
QStringList dialogFilters(const std::vector<OpenFilter>& filters)
{
    // Each registry text is UTF-8 and becomes one dialog filter entry.
    QStringList out;
    for (const std::string& text : filterTexts(filters))
        out << QString::fromUtf8(text.c_str());
    return out;
}

// A core progress the window's progress dialog reads from another thread.
class ThreadProgress : public Progress {
public:
    // The message text is dropped; only the fraction is kept. Both fields are atomics because the
    // worker writes the fraction and reads the cancel flag while the interface thread does the
    // opposite.
    void report(double fraction, std::string_view) override { m_fraction = fraction; }
    bool cancelled() const override { return m_cancel; }
    std::atomic<double> m_fraction{0.0};
    std::atomic<bool> m_cancel{false};
};

} // namespace

void MainWindow::buildFileActions()
{
    QMenu* file = menu(MainMenu::File);
    // Every action is inserted ahead of the File menu's tail action, keeping the tail last.
    auto add = [&](const QString& caption, const char* name, auto slot) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        file->insertAction(m_fileMenuTail, a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* open = add(tr("Open"), "N2", [this] { openFile(); });
    open->setShortcut(QKeySequence::Open);
    add(tr("Save"), "N13", [this] { saveFile(); })->setShortcut(QKeySequence::Save);
    add(tr("Add to project"), "N55", [this] {
        int f = 1;
        // The dialog offers only the project filter; f is its 1-based in/out index, not read after
        // the dialog.
        QString path = m_dialogs.openFileName(dialogFilters({openFilterOf("project", m_workbench.language)}), f,
                                              m_dialogDirectory);
        if (!path.isEmpty())
            addToProjectFile(path);
    });
    add(tr("Load second data set"), "N53", [this] {
        int f = 1;
        QString path = m_dialogs.openFileName(dialogFilters({openFilterOf("project", m_workbench.language)}), f,
                                              m_dialogDirectory);
        if (!path.isEmpty())
            loadSecondDataSetFile(path);
    });
    m_recentMenu = new QMenu(tr("Recent files..."), this);
    m_recentMenu->setObjectName("N50");
    file->insertMenu(m_fileMenuTail, m_recentMenu);
    add(tr("Edit"), "N14", [this] { editLastFile(); });
    QAction* undoAction = add(tr("UnDo"), "N49", [this] { undo(); });
    undoAction->setShortcut(QKeySequence::Undo);
    add(tr("Open in TeskRes"), "Tesk1", [this] { openInInversion(); });

    // Tool buttons: open, save, undo and the inversion program.
    auto button = [&](const QString& text, const char* name, const QString& hint, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        // Each button goes in front of the current first action, so the four end up on the bar in
        // the reverse of the order they are added here.
        m_toolBar->insertAction(m_toolBar->actions().isEmpty() ? nullptr : m_toolBar->actions().first(), a);
        return a;
    };
    button(tr("TeskRes"), "SpeedButton9", tr("Open in Tesk software"), [this] { openInInversion(); });
    button(tr("UnDo"), "abcToolbarButton5", tr("Refresh image"), [this] { undo(); });
    button(tr("Save"), "SpeedButton2", tr("Save file"), [this] { saveFile(); });
    button(tr("Open"), "SpeedButton1", tr("Open file"), [this] { openFile(); });

    // The recent list comes from the settings file and builds the submenu once here; later opens
    // rebuild it.
    m_recent = readRecentFiles(m_settingsFile);
    rebuildRecentMenu();

    auto* snapshots = new QTimer(this);
    snapshots->setObjectName("Timer2");
    // Every 2000 ms the controller takes a snapshot for undo.
    snapshots->setInterval(2000);
    connect(snapshots, &QTimer::timeout, this, &MainWindow::takeSnapshot);
    snapshots->start();
    // Cleared after building so the undo ring starts empty.
    m_workbench.undoRing.clearUndo();
}

void MainWindow::rebuildRecentMenu()
{
    m_recentMenu->clear();
    for (const std::string& path : m_recent) {
        QAction* a = m_recentMenu->addAction(toQt(path));
        const QString p = toQt(path);
        // Each action holds its own copy of the path; unsaved changes are offered first, and the
        // dialog folder follows only a successful open.
        connect(a, &QAction::triggered, this, [this, p] {
            if (!confirmDiscard())
                return;
            if (openPath(p, 1))
                m_dialogDirectory = QFileInfo(p).absolutePath();
        });
    }
    // An empty list leaves the submenu disabled.
    m_recentMenu->setEnabled(!m_recent.empty());
}

bool MainWindow::runBusy(const QString& text, const std::function<void(Progress&)>& work)
{
    ThreadProgress progress;
    std::exception_ptr failure;
    // Worker exceptions are caught on the worker thread and kept, to be rethrown on this thread
    // once the worker has been joined.
    QThread* thread = QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QProgressDialog dialog(text, tr("Cancel"), 0, 100, this);
    dialog.setObjectName("ProgressDialog");
    dialog.setWindowModality(Qt::WindowModal);
    // The dialog appears only after 400 ms of work; the 50 ms poll turns the fraction into
    // percent, 0.374 giving 37.
    dialog.setMinimumDuration(400);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dialog, [&] { dialog.setValue(static_cast<int>(progress.m_fraction * 100)); });
    connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { progress.m_cancel = true; });
    QEventLoop loop;
    // The local loop quits when the worker ends, so the window keeps handling events without
    // returning to the caller.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    poll.start(50);
    // The window keeps painting and answering while the work runs.
    if (!thread->isFinished())
        loop.exec();
    // Joined before returning, so the worker's references to these locals never outlive them.
    thread->wait();
    delete thread;
    dialog.reset();
    // A worker failure wins over the cancel result.
    if (failure)
        std::rethrow_exception(failure);
    // Cancel gives false even if the work itself ran to the end.
    return !progress.m_cancel;
}

bool MainWindow::openPath(const QString& path, int filterIndex)
{
    // The open filters depend on the switching type and language; the dialog's 1-based index
    // chooses one of them, and an index out of range leaves the reader unset.
    const std::vector<OpenFilter> filters = openFilters(m_workbench.document.switchingType, m_workbench.language);
    DispatchContext context;
    context.live = ColumnTextContext::of(m_workbench.document);
    context.criteria = m_workbench.errorCriteria();
    context.readLimit = readLimitBytes(m_workbench.settings);
    context.edition = m_edition;
    context.parameter = m_workbench.display.parameter;
    if (filterIndex >= 1 && filterIndex <= static_cast<int>(filters.size())) {
        const OpenFilter& f = filters[static_cast<size_t>(filterIndex - 1)];
        context.reader = f.reader;
        if (f.newDataSet)
            context.answers["new-data-set"] = "1";
    }
    context.readerFromFilter = true;
    // A receiver file merges into the open protocol.
    context.protocol = &m_workbench.document;
    std::optional<OpenedFile> opened;
    try {
        // A receiver file first asks which of its sets to take.
        if (std::optional<ReceiverQuestion> q = receiverQuestion(path.toStdString(), context, m_workbench.language)) {
            std::optional<MeasurementSetAnswers> answers = m_dialogs.measurementSet(q->window);
            if (!answers)
                return false;
            // The mismatch question is asked only when the counts call for it, and its answer
            // replaces the dialog's; otherwise the dialog's own value decides.
            if (countQuestionNeeded(m_workbench.document, q->data, *answers))
                answers->continueOnMismatch = askYesNo(toQt(std::string(countQuestion(m_workbench.language))));
            if (!answers->continueOnMismatch)
                return false;
            putReceiverAnswers(*answers, context.answers);
        }
        // Whatever else the reader asks (an electrode spacing), each in a box of its own.
        for (const ReadQuestion& q : readerQuestions(path.toStdString(), context)) {
            const std::optional<QString> answer =
                m_dialogs.askTitledText(QFileInfo(path).fileName(), toQt(q.text), toQt(q.defaultAnswer));
            if (!answer)
                return false;
            // Answers are trimmed before they reach the reader.
            context.answers[q.key] = answer->trimmed().toStdString();
        }
        // The file is read on the worker thread through runBusy; context.progress points at
        // runBusy's progress, which lives until the read returns.
        const bool finished = runBusy(tr("Opening %1").arg(QFileInfo(path).fileName()), [&](Progress& progress) {
            context.progress = &progress;
            opened = dispatchFile(path.toStdString(), context);
        });
        if (!finished)
            return false;
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    // The reader stopped (an answer refused or the read given up): nothing changes.
    if (opened->stopped())
        return false;
    if (opened->merged) {
        // The file's values went into the open protocol: a change of its rows, not a new document.
        m_controller->changeDisplay([p = opened->parameter](DisplayState& d) { d.parameter = p; });
        m_controller->run(Change::Rows, [&](Document& d) { d = std::move(opened->document); });
        m_lastChosenFile = path;
        statusBar()->showMessage(
            tr("%1 of %2 measurements merged").arg(opened->merge.rowsFilled).arg(opened->merge.records), 5000);
        if (!opened->warnings.empty()) {
            QStringList lines;
            for (const std::string& w : opened->warnings)
                lines << toQt(w);
            showMessage(lines.join('\n'));
        }
        refreshStatusSummary();
        return true;
    }
    applyOpened(*opened, path);
    return true;
}

void MainWindow::applyOpened(OpenedFile& opened, const QString& path)
{
    m_dialogDirectory = QFileInfo(path).absolutePath();
    if (opened.project) {
        // A receiver project offers only the receiver's switching types, any other all four.
        QSignalBlocker block(m_switchingBox);
        const std::vector<std::string> items = switchingTypeItems(m_edition);
        if (switchingTraits(opened.document.switchingType).receiver) {
            while (m_switchingBox->count() > 2)
                m_switchingBox->removeItem(m_switchingBox->count() - 1);
        } else {
            // Only missing items are appended: a box holding 2 of 4 items gains items 2 and 3.
            for (int i = m_switchingBox->count(); i < static_cast<int>(items.size()); ++i)
                m_switchingBox->addItem(toQt(items[static_cast<size_t>(i)]));
        }
        m_switchingBox->setEnabled(true);
    }
    // The document is replaced first, clearing undo and signalling the views; parameter and
    // protocol name are set afterwards, and an empty name keeps the current one.
    m_controller->replaceDocument(std::move(opened.document));
    m_workbench.display.parameter = opened.parameter;
    if (!opened.protocolName.empty())
        m_workbench.settings.protocolName = opened.protocolName;
    refreshSwitchingType();
    setWindowTitle(toQt(opened.caption));
    QApplication::setApplicationDisplayName(toQt(opened.applicationTitle));
    m_fileLoaded = true;
    // Only project files enter the recent list, and the settings file is written only when
    // addRecentFile reports a change.
    if (opened.project && addRecentFile(m_recent, path.toStdString())) {
        writeRecentFiles(m_settingsFile, m_recent);
        rebuildRecentMenu();
    }
    for (const std::string& w : opened.warnings)
        statusBar()->showMessage(toQt(w), 5000);
    // The loaded state becomes the saved one, so it is not offered for saving.
    m_workbench.markSaved();
    refreshSettingsPage();
    refreshStatusSummary();
}

void MainWindow::openFile()
{
    if (!confirmDiscard())
        return;
    const QStringList filters =
        dialogFilters(openFilters(m_workbench.document.switchingType, m_workbench.language));
    int filterIndex = 1;
    // The index the user leaves chosen goes to openPath, which picks the reader from it.
    const QString path = m_dialogs.openFileName(filters, filterIndex, m_dialogDirectory);
    if (path.isEmpty())
        return;
    m_lastChosenFile = path;
    // Undo history goes before the open starts, even if the open then fails.
    m_workbench.undoRing.clearUndo();
    openPath(path, filterIndex);
}

bool MainWindow::hasUnsavedChanges() const
{
    const Document& doc = m_workbench.document;
    // A document with neither measurements nor electrodes never counts as unsaved.
    return m_workbench.hasUnsavedChanges() && !(doc.measurements.empty() && doc.cableSet.empty());
}

bool MainWindow::confirmDiscard()
{
    if (!hasUnsavedChanges())
        return true;
    const int answer =
        m_dialogs.choose(windowTitle(), messageText(MsgId::SaveChangesQuestion), {tr("Save"), tr("Discard"), tr("Cancel")});
    // 0 saves, and a save dialog cancelled keeps the document open; 1 discards; Cancel or a closed
    // box gives false.
    if (answer == 0)
        return saveFile();
    return answer == 1;
}

bool MainWindow::saveFile()
{
    const QStringList filters = dialogFilters(saveFilters());
    // A receiver protocol not yet saved is proposed under the receiver's name.
    QString proposed;
    // The receiver's protocol name is proposed only before any file was loaded or saved; a known
    // dialog folder is put in front of it.
    if (switchingTraits(m_workbench.document.switchingType).receiver && !m_fileLoaded)
        proposed = toQt(m_workbench.settings.protocolName);
    if (!m_dialogDirectory.isEmpty())
        proposed = QDir(m_dialogDirectory).filePath(proposed);
    int filterIndex = 1;
    const QString path = m_dialogs.saveFileName(filters, filterIndex, proposed);
    if (path.isEmpty())
        return false;
    return saveTo(path, filterIndex);
}

QString MainWindow::askStartCoordinate(bool& ok)
{
    std::optional<QString> answer = m_dialogs.askText(messageText(MsgId::StartCoordinatePrompt), "0");
    // ok is false only when the prompt was cancelled; the default answer is "0".
    ok = answer.has_value();
    return answer.value_or(QString());
}

bool MainWindow::exportColumnText(const QString& path)
{
    const Document& doc = m_workbench.document;
    const ColumnTextExportPlan plan = prepareColumnTextExport(path.toStdString(), doc.surveyType);
    ColumnTextOptions options;
    if (plan.askOverwrite) {
        const int answer = m_dialogs.choose(tr("Warning"), messageText(MsgId::FileExistAddOrReplace),
                                            {tr("Add to"), tr("Replace")});
        // A closed box aborts the export; 0 appends to the existing file, 1 replaces it.
        if (answer < 0)
            return false;
        options.append = answer == 0;
    }
    bool ok = false;
    const QString start = askStartCoordinate(ok);
    if (!ok)
        return false;
    // Text that does not parse to a number starts the coordinates at 0.
    const double x0 = ParseNumber(start.toStdString());
    options.startX = hasValue(x0) ? x0 : 0.0;
    std::string written;
    runBusy(tr("Saving %1").arg(QFileInfo(path).fileName()), [&](Progress&) {
        written = saveDocument(*findFormat("column"), doc, plan.path, options);
    });
    statusBar()->showMessage(toQt(written), 5000);
    return true;
}

bool MainWindow::saveTo(const QString& path, int filterIndex)
{
    const std::vector<OpenFilter> filters = saveFilters();
    // The index is clamped into the list: with 3 filters, 0 gives entry 0 and 99 gives entry 2.
    const size_t i = static_cast<size_t>(std::clamp(filterIndex, 1, static_cast<int>(filters.size())) - 1);
    const Format* format = findFormat(filters[i].reader);
    try {
        // The column format takes its own path with the append and start-coordinate questions.
        if (format->name == "column")
            return exportColumnText(path);
        std::string written;
        const Document& doc = m_workbench.document;
        runBusy(tr("Saving %1").arg(QFileInfo(path).fileName()),
                [&](Progress&) { written = saveDocument(*format, doc, path.toStdString()); });
        // Only a project save renames the window and marks the document saved; other formats leave
        // the unsaved state as it was.
        if (format->name == "project") {
            setWindowTitle(toQt(captionPrefix(doc.switchingType, m_edition) + " - " +
                                QFileInfo(toQt(written)).fileName().toStdString()));
            m_workbench.markSaved();
            m_fileLoaded = true;
        }
        // The folder follows the path saveDocument returns, which may differ from the one asked
        // for.
        m_dialogDirectory = QFileInfo(toQt(written)).absolutePath();
        statusBar()->showMessage(toQt(written), 5000);
        return true;
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

bool MainWindow::addToProjectFile(const QString& path)
{
    // A cancelled prompt adds nothing; text that does not parse shifts by 0.
    std::optional<QString> answer = m_dialogs.askText(messageText(MsgId::ShiftDataSetPrompt), "0");
    if (!answer)
        return false;
    const double shift = ParseNumber(answer->toStdString());
    try {
        // Merged into a copy, so a damaged file leaves the open document as it was.
        Document merged = m_workbench.document;
        // The file's bytes are turned into cp1251 text before the merge reads them.
        const std::string text = fileTextToCp1251(readFileBytes(path.toStdString()));
        tesk::addToProject(merged, text, hasValue(shift) ? shift : 0.0, path.toStdString(), m_workbench.errorCriteria());
        m_controller->run(Change::Cable, [&](Document& d) { d = std::move(merged); });
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    refreshStatusSummary();
    return true;
}

bool MainWindow::loadSecondDataSetFile(const QString& path)
{
    try {
        // Read and filled on a copy, so a failing read or fill leaves the open document unchanged.
        const std::string text = fileTextToCp1251(readFileBytes(path.toStdString()));
        Document filled = m_workbench.document;
        tesk::loadSecondDataSet(filled, text, path.toStdString());
        m_controller->run(Change::Values, [&](Document& d) { d = std::move(filled); });
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void MainWindow::takeSnapshot()
{
    // Called by the 2-second timer; the controller decides what the snapshot holds.
    m_controller->takeSnapshot();
}

void MainWindow::undo()
{
    // The status summary refreshes only when the controller reports that an undo happened.
    if (m_controller->undo())
        refreshStatusSummary();
}

void MainWindow::openStartFile(const QStringList& arguments)
{
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    // startFile picks the path from the arguments; an empty path means there is nothing to open.
    const StartFile start = startFile(args);
    if (start.path.empty())
        return;
    const QString path = toQt(start.path);
    if (!start.opens) {
        statusBar()->showMessage(messageText(MsgId::StartFileNotProject) + path);
        return;
    }
    // The open runs one second later from the event loop, with the window as context so it never
    // runs after the window is gone.
    QTimer::singleShot(1000, this, [this, path] {
        if (openPath(path, 1)) {
            m_dialogDirectory = QFileInfo(path).absolutePath();
            m_lastChosenFile = path;
        }
    });
}

void MainWindow::editLastFile()
{
    if (m_lastChosenFile.isEmpty())
        return;
    // With no editor set, the desktop's default program for the file opens it.
    const QString editor = toQt(m_workbench.settings.editor).trimmed();
    const bool started = editor.isEmpty() ? m_dialogs.openWithDesktop(m_lastChosenFile)
                                          : m_dialogs.startProgram(editor, {m_lastChosenFile}, {});
    if (!started)
        showMessage(messageText(MsgId::FileNotFound) + "NotePad.exe");
}

void MainWindow::openInInversion()
{
    // Nothing is exported when there are no measurements.
    if (m_workbench.document.measurements.empty())
        return;
    // The export goes beside the settings, never into the program's folder.
    const QString folder = m_settingsFile.isEmpty() ? QDir::tempPath() : QFileInfo(m_settingsFile).absolutePath();
    // The same file name is used every time, so each export replaces the last.
    const QString out = QDir(folder).filePath("out.t2d");
    bool ok = false;
    const QString start = askStartCoordinate(ok);
    if (!ok)
        return;
    const double x0 = ParseNumber(start.toStdString());
    std::string written;
    try {
        written = saveDocument(*findFormat("column"), m_workbench.document, out.toStdString(),
                               ColumnTextOptions{hasValue(x0) ? x0 : 0.0, false});
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return;
    }
    const QString program = toQt(m_workbench.settings.inversionProgram).trimmed();
    const bool started = program.isEmpty() ? m_dialogs.openWithDesktop(toQt(written))
                                           : m_dialogs.startProgram(program, {toQt(written)}, {});
    if (!started)
        showMessage(messageText(MsgId::FileNotFound) + "TeskRes2D.exe");
}

QString MainWindow::statusText(int panel) const
{
    // Panels 0 to 2 return their label text; any other number returns the status bar's transient
    // message.
    if (panel < 0 || panel > 2)
        return statusBar()->currentMessage();
    return m_statusPanels[panel]->text();
}

} // namespace tesk::gui

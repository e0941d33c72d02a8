// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MainWindow.h"

#include "gui/app/MeasurementSetDialog.h"

#include "gui/DocumentController.h"
#include "gui/app/SettingsPage.h"
#include "gui/app/SettingsStore.h"
#include "gui/app/UpdateChecker.h"
#include "gui/cableset/CablePage.h"
#include "gui/cableset/ProfileSelector.h"
#include "gui/display/DecayWindow.h"
#include "gui/display/DisplayPanel.h"
#include "gui/protocol/ArraysPage.h"
#include "gui/protocol/ProtocolGridView.h"

#include "core/model/MeasurementRow.h"
#include "core/protocol/ProtocolGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QPushButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

// Shows a menu in the menu bar only while it holds items, so that no empty
// menu is offered before its commands exist.
class MenuVisibility : public QObject {
public:
    using QObject::QObject;
    // Returns false in every case, so the menu still handles its own action events after the
    // visibility has been set.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
            auto* menu = static_cast<QMenu*>(watched);
            // ActionRemoved arrives before the action leaves the list.
            qsizetype left = menu->actions().size() - (event->type() == QEvent::ActionRemoved ? 1 : 0);
            menu->menuAction()->setVisible(left > 0);
        }
        return false;
    }
};

} // namespace

// The order of steps matters. The dialog hooks come first, then the controller that every page
// takes by reference, then the bare menus, tool bar, tabs and status bar. Then the start switching
// type is applied, the settings are read, and only then are the pages that read settings
// installed.
MainWindow::MainWindow(const ShellOptions& options, QWidget* parent)
    : QMainWindow(parent), m_edition(options.edition), m_settingsFile(options.settingsFile)
{
    setObjectName("Form1");
    setWindowTitle("TeskProtocol");
    resize(1200, 800);
    m_dialogs.message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    m_dialogs.question = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    m_dialogs.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Converts between the callers' 1-based filter index and the filter string Qt preselects. If
    // the filter that comes back is not in the list, indexOf gives -1, and the index becomes 0.
    m_dialogs.openFileName = [this](const QStringList& filters, int& index, const QString& directory) {
        QString selected = filters.value(index - 1);
        QString path = QFileDialog::getOpenFileName(this, tr("Open file"), directory, filters.join(";;"), &selected);
        index = static_cast<int>(filters.indexOf(selected)) + 1;
        return path;
    };
    m_dialogs.saveFileName = [this](const QStringList& filters, int& index, const QString& proposed) {
        QString selected = filters.value(index - 1);
        QString path = QFileDialog::getSaveFileName(this, tr("Save file"), proposed, filters.join(";;"), &selected);
        index = static_cast<int>(filters.indexOf(selected)) + 1;
        return path;
    };
    // An empty std::optional means the user cancelled; an accepted empty answer is an empty
    // string.
    m_dialogs.askText = [this](const QString& question, const QString& answer) -> std::optional<QString> {
        bool ok = false;
        QString text = QInputDialog::getText(this, windowTitle(), question, QLineEdit::Normal, answer, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    m_dialogs.askTitledText = [this](const QString& caption, const QString& question,
                                     const QString& answer) -> std::optional<QString> {
        bool ok = false;
        QString text = QInputDialog::getText(this, caption, question, QLineEdit::Normal, answer, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    // The dialog lives only for this call. A rejected dialog gives std::nullopt instead of
    // answers.
    m_dialogs.measurementSet = [this](const MeasurementSetWindow& window) -> std::optional<MeasurementSetAnswers> {
        MeasurementSetDialog dialog(window, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.answers();
    };
    // Returns the 0-based position of the pressed button in `buttons`. The hidden Close button is
    // the escape button, and since it is not in `added`, pressing Escape or closing the box gives
    // -1.
    m_dialogs.choose = [this](const QString& title, const QString& text, const QStringList& buttons) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
        QList<QAbstractButton*> added;
        for (const QString& b : buttons)
            added << box.addButton(b, QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Close)->hide();
        box.setEscapeButton(QMessageBox::Close);
        box.exec();
        return static_cast<int>(added.indexOf(box.clickedButton()));
    };
    m_dialogs.startProgram = [](const QString& program, const QStringList& arguments, const QString& folder) {
        return QProcess::startDetached(program, arguments, folder);
    };
    m_dialogs.openWithDesktop = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    // Must exist before buildPages, because the Settings and Arrays pages are built on it.
    m_controller = new DocumentController(m_workbench, this);

    buildMenus();
    buildToolBar();
    buildPages();
    buildStatusBar();
    buildShellActions();

    // The document gets the start switching type before the settings file is read.
    applySwitchingType(indexOf(StartSwitchingType));
    loadSettings();
    installPages();
    buildFileActions();
    connect(m_controller, &DocumentController::rowsChanged, this, &MainWindow::refreshStatusSummary);
    connect(m_controller, &DocumentController::documentReplaced, this, &MainWindow::refreshStatusSummary);
    refreshStatusSummary();
    // Marks the result of the setup above as saved, so closing right away asks nothing.
    m_workbench.markSaved();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    struct MenuSpec {
        MainMenu id;
        const char* objectName;
        QString title;
    };
    // Every menu starts hidden, and the MenuVisibility filter shows it once it gets its first
    // action. m_menus is indexed by the MainMenu value, so each id here must be unique.
    const MenuSpec specs[] = {
        {MainMenu::File, "FileMenu", tr("File")},          {MainMenu::CableSet, "CableSetMenu", tr("Cable set")},
        {MainMenu::Protocol, "ProtocolMenu", tr("Protocol")}, {MainMenu::Options, "OptionsMenu", tr("Options")},
        {MainMenu::Display, "N74", tr("Display")},         {MainMenu::Help, "HelpMenu", tr("Help")},
    };
    auto* visibility = new MenuVisibility(this);
    for (const MenuSpec& spec : specs) {
        QMenu* m = menuBar()->addMenu(spec.title);
        m->setObjectName(spec.objectName);
        m->menuAction()->setVisible(false);
        m->installEventFilter(visibility);
        m_menus[static_cast<int>(spec.id)] = m;
    }
}

QMenu* MainWindow::menu(MainMenu which) const { return m_menus[static_cast<int>(which)]; }

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(tr("Tools"));
    m_toolBar->setObjectName("MainToolBar");
    m_toolBar->setMovable(false);
    m_switchingBox = new QComboBox(m_toolBar);
    m_switchingBox->setObjectName("ComboBox21");
    m_switchingBox->setToolTip(tr("Switching type"));
    // The switching types listed, and whether the box shows at all, depend on the edition.
    for (const std::string& item : switchingTypeItems(m_edition))
        m_switchingBox->addItem(QString::fromStdString(item));
    m_switchingBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QAction* boxAction = m_toolBar->addWidget(m_switchingBox);
    boxAction->setVisible(switchingTypeBoxVisible(m_edition));
    connect(m_switchingBox, &QComboBox::currentIndexChanged, this, &MainWindow::onSwitchingTypeChosen);
}

void MainWindow::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl1");
    // Tabs are added in the order of the MainPage values, because pageContainer and the PLW tab
    // visibility look pages up by position.
    const std::pair<const char*, QString> pages[] = {
        {"CableSetPage", tr("Cable set")}, {"ArraysPage", tr("Arrays")},    {"ProtocolPage", tr("Protocol")},
        {"SettingsPage", tr("Settings")},  {"PlwPage", QStringLiteral("PLW-NIX")},
    };
    for (const auto& [name, caption] : pages) {
        auto* container = new QWidget;
        container->setObjectName(name);
        auto* layout = new QVBoxLayout(container);
        layout->setContentsMargins(2, 2, 2, 2);
        m_pages->addTab(container, caption);
    }
    // Only the Settings and Arrays pages are filled here; the other pages are filled in
    // installPages.
    m_settingsPage = new SettingsPage(*m_controller, this);
    pageContainer(MainPage::Settings)->layout()->addWidget(m_settingsPage);
    pageContainer(MainPage::Arrays)->layout()->addWidget(new ArraysPage(*m_controller, this));
    setCentralWidget(m_pages);
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
}

// Gives null for an index outside the tabs.
QWidget* MainWindow::pageContainer(int index) const
{
    return (index >= 0 && index < m_pages->count()) ? m_pages->widget(index) : nullptr;
}

// The pages of the other subsystems are added here, once the settings are read.
// Every page talks to the controller only; the controller tells the others.
void MainWindow::installPages()
{
    DocumentController* c = m_controller;
    auto* cablePage = new CablePage(*c, this);
    m_cablePage = cablePage;
    pageContainer(MainPage::CableSet)->layout()->addWidget(cablePage);
    auto* profiles = new ProfileSelector(*c, m_toolBar);
    m_toolBar->addWidget(profiles);
    cablePage->setProfileSelector(profiles);
    // The second hook is left empty.
    cablePage->setDialogs({[this](const QString& text) { showMessage(text); }, {},
                           [this](const QString& text) { return askYesNo(text); }});
    menu(MainMenu::CableSet)->addAction(cablePage->createAutomaticAction());
    menu(MainMenu::CableSet)->addAction(cablePage->setProfileAction());
    connect(cablePage, &CablePage::cursorPositionChanged, this, &MainWindow::showCursorPosition);
    connect(cablePage, &CablePage::protocolNameChanged, c, &DocumentController::settingsChanged);
    connect(this, &MainWindow::switchingTypeApplied, cablePage, &CablePage::refresh);
    connect(c, &DocumentController::settingsChanged, this, &MainWindow::refreshSettingsPage);
    connect(c, &DocumentController::currentRowChanged, cablePage, [cablePage](int row, QObject*) { cablePage->showMeasurement(row); });
    // Clicks on the cable set chart are turned off while the Protocol page is in front.
    connect(m_pages, &QTabWidget::currentChanged, cablePage,
            [cablePage](int page) { cablePage->setChartClicksEnabled(page != static_cast<int>(MainPage::Protocol)); });

    // The display panel sits on top of the "Protocol" page; the grid goes below it.
    auto* display = new DisplayPanel(*c, this);
    m_display = display;
    pageContainer(MainPage::Protocol)->layout()->addWidget(display);
    display->fillDisplayMenu(menu(MainMenu::Display));
    display->buildGraphicsSettings(m_settingsPage->graphicsColumn());
    // Display settings are read only when a settings file was given. saveSettings writes them back
    // through the savingSettings signal.
    if (!m_settingsFile.isEmpty()) {
        QSettings store(m_settingsFile, QSettings::IniFormat);
        display->loadSettings(store);
    }
    connect(this, &MainWindow::savingSettings, display, [display](QSettings& store) { display->saveSettings(store); });
    connect(c, &DocumentController::documentReplaced, display, &DisplayPanel::refreshIpSelector);
    // The decay window follows the grid's current line while it is shown.
    connect(c, &DocumentController::currentRowChanged, this, [this](int row, QObject*) {
        // The current row is kept even while the decay window is hidden, so its step buttons start
        // from the grid's line.
        m_currentRow = row;
        if (m_decay && m_decay->isVisible() && row >= 0)
            m_decay->showDecay(row);
    });
    connect(c, &DocumentController::documentReplaced, this, [this] {
        if (m_decay)
            m_decay->hide();
    });
    connect(display, &DisplayPanel::cursorPositionChanged, this, &MainWindow::showCursorPosition);
    connect(display, &DisplayPanel::displayedParameterChanged, c, &DocumentController::settingsChanged);
    // Passing the display as origin lets the display skip its own request when currentRowChanged
    // comes back, as the handler below shows.
    connect(display, &DisplayPanel::currentRowRequested, c, [c, display](int row) { c->setCurrentRow(row, display); });
    // A hidden panel draws when its page comes to the front, not for every change.
    connect(c, &DocumentController::displayChanged, display, [display](QObject* origin) {
        if (origin != display && display->isVisible())
            display->redraw();
    });
    connect(c, &DocumentController::currentRowChanged, display, [display](int row, QObject* origin) {
        if (origin != display)
            display->setCurrentRow(row);
    });
    connect(m_pages, &QTabWidget::currentChanged, display, [display](int page) {
        if (page == static_cast<int>(MainPage::Protocol))
            display->redraw();
    });
    // Called last, so the display panel is already in the Protocol layout and the grid ends up
    // below it in the splitter.
    installProtocolGrid();
}

void MainWindow::installProtocolGrid()
{
    DocumentController* c = m_controller;
    // The grid gets the generator through a callback to the controller instead of a stored
    // pointer.
    auto* grid = new ProtocolGridView(*c, this, [c]() -> ArrayGenerator* { return &c->generator(); });
    m_grid = grid;
    grid->setMessageHook([this](const QString& text) { showMessage(text); });
    // The grid goes below whatever the page already holds, in a vertical splitter.
    QLayout* layout = pageContainer(MainPage::Protocol)->layout();
    // With an empty page, the grid fills it alone and no splitter is made.
    if (layout->count() == 0) {
        layout->addWidget(grid);
    } else {
        auto* splitter = new QSplitter(Qt::Vertical);
        splitter->setObjectName("ProtocolSplitter");
        // Moves each widget out of the layout into the splitter, in the same order. Only the
        // layout items are deleted; the widgets now belong to the splitter.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget())
                splitter->addWidget(w);
            delete item;
        }
        splitter->addWidget(grid);
        // The pictures get the larger share; the grid still shows a dozen lines.
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 2);
        // The starting heights are 600 for the pictures and 400 for the grid.
        splitter->setSizes({600, 400});
        layout->addWidget(splitter);
    }
    // The Protocol menu gets the grid's own actions first, then the sequence and receiver
    // commands.
    menu(MainMenu::Protocol)->addActions(grid->protocolMenuActions());
    buildSequenceActions(menu(MainMenu::Protocol));
    buildReceiverActions(menu(MainMenu::Protocol));
    buildQualityActions();
    grid->setEdition(m_edition);
    menu(MainMenu::Options)->addAction(grid->setCurrentsAction());
    menu(MainMenu::Options)->addAction(grid->combineSumAction());
    menu(MainMenu::Options)->addAction(grid->combineDifferenceAction());
    m_toolBar->addAction(grid->createProtocolAction());
    m_toolBar->addAction(grid->addArrayAction());
    connect(grid, &ProtocolGridView::currentRowChanged, c, [c, grid](int row) { c->setCurrentRow(row, grid); });
    // Panel 2 says why an edit was refused, and is cleared by the next accepted one.
    connect(grid, &ProtocolGridView::editStatus, m_statusPanels[2], &QLabel::setText);
    connect(grid, &ProtocolGridView::sourcePairEditing, this, [this](int row) {
        if (m_display)
            m_display->setEditedSourcePair(row);
    });
    // A double click on "ha,%" shows the decay when the data carry IP windows.
    connect(grid, &ProtocolGridView::decayRequested, this, [this](int row) {
        if (m_display && m_display->ipSelectorEnabled())
            showDecay(row);
    });
    // Skips changes that the grid itself made, since it already shows them.
    auto refreshGrid = [grid](QObject* origin) {
        if (origin != grid)
            grid->refresh();
    };
    connect(c, &DocumentController::rowsChanged, grid, refreshGrid);
    connect(c, &DocumentController::documentReplaced, grid, &ProtocolGridView::refresh);
    connect(c, &DocumentController::currentRowChanged, grid, [grid](int row, QObject* origin) {
        if (origin != grid)
            grid->showRow(row);
    });
    // A new protocol starts a new undo history.
    connect(grid->createProtocolAction(), &QAction::triggered, this, [this] { m_workbench.undoRing.clearUndo(); });
    // These builders come after the grid exists, since the import action and others are placed in
    // menus filled above.
    installCableSidePane();
    buildEditActions();
    buildImportExportActions();
    buildMeterActions();
}

void MainWindow::buildStatusBar()
{
    // Three panels: the document summary, the cursor position, and edit status. Only the third,
    // with stretch factor 1, takes the free width.
    const int widths[3] = {230, 100, 50};
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(statusBar());
        m_statusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        m_statusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(m_statusPanels[i], i == 2 ? 1 : 0);
    }
}

void MainWindow::refreshStatusSummary()
{
    // Rebuilt from the whole document on every rows change or document replacement.
    m_statusPanels[0]->setText(QString::fromStdString(statusSummary(m_workbench.document, m_workbench.language)));
}

void MainWindow::showCursorPosition(const QString& text) { m_statusPanels[1]->setText(text); }

void MainWindow::refreshSettingsPage() { m_settingsPage->refresh(); }

// Only the Cable set and Protocol menus have a matching page; for any other page, both lose their
// bold font.
void MainWindow::onPageChanged(int index)
{
    // The menu of the page in front is the default one, drawn in bold.
    for (MainMenu m : {MainMenu::CableSet, MainMenu::Protocol}) {
        QAction* a = menu(m)->menuAction();
        QFont f = a->font();
        f.setBold((m == MainMenu::CableSet && index == static_cast<int>(MainPage::CableSet)) ||
                  (m == MainMenu::Protocol && index == static_cast<int>(MainPage::Protocol)));
        a->setFont(f);
    }
}

void MainWindow::applySwitchingType(int type)
{
    showSwitchingView(tesk::applySwitchingType(m_workbench.document, switchingTypeAt(type), m_edition));
}

void MainWindow::refreshSwitchingType() { showSwitchingView(switchingTypeView(m_workbench.document, m_edition)); }

void MainWindow::showSwitchingView(SwitchingTypeView view)
{
    m_switchingView = std::move(view);
    const SwitchingTypeView& v = m_switchingView;
    {
        // The signal is blocked so that showing the type does not come back into
        // onSwitchingTypeChosen as a new choice.
        QSignalBlocker block(m_switchingBox);
        m_switchingBox->setCurrentIndex(indexOf(v.type));
    }
    setWindowTitle(QString::fromStdString(v.caption));
    // The PLW tab shows only when the view asks for it.
    m_pages->setTabVisible(static_cast<int>(MainPage::Plw), v.plwPageVisible);
    m_settingsPage->applySwitchingView(v);
    // Pages show the rest (tables, commands, non-cable sources) from the view.
    emit switchingTypeApplied(v);
}

void MainWindow::onSwitchingTypeChosen(int index)
{
    // Ignores -1 (a cleared box) and a choice of the type already in use.
    if (index < 0 || index == indexOf(m_switchingView.type))
        return;
    // With data present, the user sees why and is asked. On No, the box goes back to the current
    // type without applying anything.
    if (auto msg = isDataPresent(m_workbench.document)) {
        showMessage(messageText(*msg));
        if (!askYesNo(messageText(MsgId::ChangeDestroysProtocol))) {
            QSignalBlocker block(m_switchingBox);
            m_switchingBox->setCurrentIndex(indexOf(m_switchingView.type));
            return;
        }
    }
    applySwitchingType(index);
}

QString MainWindow::messageText(MsgId id) const
{
    std::string_view s = message(id, m_workbench.language);
    // The string_view need not end in a null character, so its size is passed along.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void MainWindow::showMessage(const QString& text) { m_dialogs.message(text); }

bool MainWindow::askYesNo(const QString& text) { return m_dialogs.question(text); }

// Only hooks that are set replace the current ones. For example, passing only a message hook keeps
// the Qt dialogs for all the others.
void MainWindow::setDialogs(ShellDialogs dialogs)
{
    auto merge = [](auto& into, auto& from) {
        if (from)
            into = std::move(from);
    };
    merge(m_dialogs.message, dialogs.message);
    merge(m_dialogs.question, dialogs.question);
    merge(m_dialogs.openUrl, dialogs.openUrl);
    merge(m_dialogs.openFileName, dialogs.openFileName);
    merge(m_dialogs.saveFileName, dialogs.saveFileName);
    merge(m_dialogs.askText, dialogs.askText);
    merge(m_dialogs.askTitledText, dialogs.askTitledText);
    merge(m_dialogs.measurementSet, dialogs.measurementSet);
    merge(m_dialogs.choose, dialogs.choose);
    merge(m_dialogs.startProgram, dialogs.startProgram);
    merge(m_dialogs.openWithDesktop, dialogs.openWithDesktop);
}

void MainWindow::showDecay(int row)
{
    // Rows outside the measurements are ignored.
    if (row < 0 || static_cast<size_t>(row) >= m_workbench.document.measurements.size())
        return;
    // The decay window and its connections are made once, on the first valid request.
    if (!m_decay) {
        m_decay = new DecayWindow(*m_controller, m_workbench.language, this);
        DocumentController* c = m_controller;
        // Moves by delta and stays inside the rows. For example, with 10 rows and the current row
        // 9, a step of +1 gives 10, which is clamped to 9, so nothing is sent.
        connect(m_decay, &DecayWindow::stepRequested, this, [this, c](int delta) {
            const int last = static_cast<int>(m_workbench.document.measurements.size()) - 1;
            const int row = std::clamp(m_currentRow + delta, 0, std::max(0, last));
            if (row != m_currentRow)
                c->setCurrentRow(row);
        });
        connect(m_decay, &DecayWindow::toggleSelectionRequested, this, [this, c] {
            if (m_currentRow < 0 || static_cast<size_t>(m_currentRow) >= m_workbench.document.measurements.size())
                return;
            // Flips the selection flag of the current row as a Values change, through the
            // controller.
            c->run(Change::Values, [row = m_currentRow](Document& d) { toggleSelectionFlag(d, row); });
        });
        // Work over all rows runs behind the busy indicator, and an exception from it is shown
        // instead of passed on.
        m_decay->setAllRowsRunner([this](const std::function<void(Progress&)>& work) {
            try {
                runBusy(tr("Removing the decay offsets"), work);
            } catch (const std::exception& e) {
                showMessage(QString::fromUtf8(e.what()));
            }
        });
    }
    m_currentRow = row;
    m_decay->showDecay(row);
}

void MainWindow::loadSettings()
{
    // Reads into the workbench, then redraws the settings page from it.
    readSettingsFile(m_settingsFile, m_workbench);
    m_settingsPage->refresh();
}

void MainWindow::saveSettings()
{
    // Without a settings file, nothing is written.
    if (m_settingsFile.isEmpty())
        return;
    QSettings store(m_settingsFile, QSettings::IniFormat);
    writeSettings(store, m_workbench);
    // Lets the display panel add its own keys to the same store before the store is synced to
    // disk.
    emit savingSettings(store);
    store.sync();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // If the user keeps the unsaved data, the close is refused and the settings are not written.
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    saveSettings();
    QMainWindow::closeEvent(event);
}

} // namespace tesk::gui

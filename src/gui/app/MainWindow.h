// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/FileDispatch.h"
#include "core/instruments/ReceiverLink.h"
#include "core/quality/ErrorStatistics.h"
#include "core/model/Progress.h"
#include "core/model/SwitchingTypes.h"
#include "core/app/Workbench.h"
#include "core/model/ChangeStep.h"

#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QSettings;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace tesk::gui {

class CablePage;
class CableSidePane;
class CoordinatesWindow;
class DecayWindow;
class HistogramWindow;
class ElectrodeResistanceWindow;
class MeterPage;
class SoundingExportDialog;
class TableImportWindow;
class SpWindow;
class ElectrodeHealthWindow;
class ErrorWindow;
class OppositeSectionsWindow;

/// The four paired comparisons of "Display".
enum class PairedCommand { PoleDipoles, Dipoles, DataSets, OppositePoles };
class DisplayPanel;
class DocumentController;
class ProtocolGridView;
class SettingsPage;
class UpdateChecker;

/// How a main window is started.
struct ShellOptions {
    Edition edition = Edition::Standard;
    /// Settings file (INI); empty: nothing is read at start or written at close.
    QString settingsFile;
};

/// Message boxes and the shell of the main window; tests replace them.
struct ShellDialogs {
    std::function<void(const QString&)> message;  ///< modal information box
    std::function<bool(const QString&)> question; ///< modal Yes/No box; true for Yes
    std::function<void(const QUrl&)> openUrl;     ///< hands an address to the desktop
    /// Open dialog: filters, the chosen filter index (1-based, in and out); empty when cancelled.
    std::function<QString(const QStringList& filters, int& filterIndex, const QString& directory)> openFileName;
    /// Save dialog: filters, the chosen filter index (1-based, in and out), proposed name; empty when cancelled.
    std::function<QString(const QStringList& filters, int& filterIndex, const QString& proposed)> saveFileName;
    /// Text question with its own caption and a default answer; nullopt when cancelled.
    std::function<std::optional<QString>(const QString& caption, const QString& question, const QString& defaultAnswer)>
        askTitledText;
    /// Text question with a default answer; nullopt when cancelled.
    std::function<std::optional<QString>(const QString& question, const QString& defaultAnswer)> askText;
    /// "Сет измерений" of a receiver file: the user's answers, nullopt when the window was closed.
    std::function<std::optional<MeasurementSetAnswers>(const MeasurementSetWindow&)> measurementSet;
    /// Question with named buttons: the index of the button chosen, -1 when the box was closed.
    std::function<int(const QString& title, const QString& text, const QStringList& buttons)> choose;
    /// Starts a program without a shell in a working folder (empty: the current
    /// one); false when it cannot be started.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)> startProgram;
    /// Opens a file in the desktop's program for it; false when there is none.
    std::function<bool(const QString& path)> openWithDesktop;
};

/// The pages of the main window, in tab order.
enum class MainPage : int { CableSet = 0, Arrays = 1, Protocol = 2, Settings = 3, Plw = 4 };
/// The menus of the main menu.
enum class MainMenu : int { File, CableSet, Protocol, Options, Display, Help };

/// The single main window; owns the workbench for the program's lifetime.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const ShellOptions& options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The document, display state, settings and language the window works on.
    Workbench& workbench() { return m_workbench; }
    /// The edition the window was started in.
    Edition edition() const { return m_edition; }

    /// Empty container (vertical layout) of a page, for the page's own widgets.
    QWidget* pageContainer(int index) const;
    QWidget* pageContainer(MainPage page) const { return pageContainer(static_cast<int>(page)); }
    /// The page control (`PageControl1`).
    QTabWidget* pages() const { return m_pages; }
    /// The tool bar that holds the switching-type box.
    QToolBar* mainToolBar() const { return m_toolBar; }
    /// A menu of the main menu; a menu shows in the menu bar only while it has items.
    QMenu* menu(MainMenu which) const;
    /// First action of the shell's own section at the end of the "File" menu
    /// (language, "Exit"); file commands are inserted before it.
    QAction* fileMenuTail() const { return m_fileMenuTail; }
    /// The "Settings" page.
    SettingsPage* settingsPage() const { return m_settingsPage; }
    /// The settings file of this window; empty when settings are not kept.
    QString settingsFile() const { return m_settingsFile; }

    /// The view of the last applied switching type.
    const SwitchingTypeView& switchingView() const { return m_switchingView; }
    /// Applies a switching type without asking: fills the tables and shows them.
    void applySwitchingType(int type);
    /// Shows the switching type, tables and indices the document already has
    /// (after a load that applied them itself).
    void refreshSwitchingType();

    /// A message of the core table in the interface language.
    QString messageText(MsgId id) const;
    /// Shows a modal message.
    void showMessage(const QString& text);
    /// Asks a Yes/No question; true for Yes.
    bool askYesNo(const QString& text);
    /// Replaces the message boxes and the desktop hand-over (tests).
    void setDialogs(ShellDialogs dialogs);

    /// The controller every command and view goes through.
    DocumentController* controller() const { return m_controller; }

    /// Opens a file through the dispatcher with the open dialog's filter index
    /// (1-based; 0: by extension and content). A failure shows one error box and
    /// leaves the open document untouched. Returns true when the file was opened.
    bool openPath(const QString& path, int filterIndex);
    /// "Open": asks about unsaved changes, shows the open dialog and opens the file.
    void openFile();
    /// Writes the document with the save dialog's filter index (1 project, 2 column
    /// text, 3 Res2dInv), asking what those formats ask. Returns true when written.
    bool saveTo(const QString& path, int filterIndex);
    /// "Save file": the save dialog, then saveTo.
    bool saveFile();
    /// "Add to project" of a chosen project file; asks for the shift.
    bool addToProjectFile(const QString& path);
    /// "Sequence export": writes the protocol for an instrument ("abem-sequence",
    /// "kelx64", "vyr-sequence" or "volar") to the chosen path, and the "_2_n"
    /// file of a shifted cable; the ABEM file first asks for the channel count.
    /// Rows the format cannot hold are left out and the user told. True when written.
    bool exportSequenceTo(const QString& formatName, const QString& path);
    /// "Upload protocol to receiver": the protocol sent to the receiver on the
    /// settings' port (switching types 0 and 1), or for KELx64 the loader's files
    /// written and the loader started. Nothing for an empty protocol. True when done.
    bool uploadToReceiver();
    /// "Download data from receiver": the receiver's measurements written as a
    /// listing in the user's data folder and opened (merged into the protocol, or
    /// a new data set when it is empty). True when the listing was written and read.
    bool downloadFromReceiver();
    /// "Load second data set" of a chosen project file.
    bool loadSecondDataSetFile(const QString& path);
    /// "UnDo": back to the snapshot before the newest one.
    void undo();
    /// The undo timer's tick: a snapshot when the data changed.
    void takeSnapshot();
    /// The recent project files, newest first.
    const std::vector<std::string>& recentFiles() const { return m_recent; }
    /// Command-line files (program name and options left out): a project opens
    /// one timer tick later; anything else only says so in the status bar.
    void openStartFile(const QStringList& arguments);
    /// True when closing would lose changes made since the last open or save.
    bool hasUnsavedChanges() const;
    /// Asks "Save / Discard / Cancel" when there are unsaved changes; false to stop.
    bool confirmDiscard();
    /// Text of a status panel (0 ... 2).
    QString statusText(int panel) const;

    /// "Average reciprocity measurements" (false) or "Average repeats" (true): averages the
    /// pairs and shows the result's message. True when some pair was averaged.
    bool averageMeasurements(bool repeats);
    /// An error statistic of "Display" in the error window; its message when no reciprocal
    /// set exists. True when the window shows it.
    bool showErrorStatistic(ErrorStatisticMode mode, bool weights);
    /// A paired comparison in the opposite pseudo-sections window (shown over the main window).
    bool showComparison(PairedCommand command);
    /// The opposite pseudo-sections window, null before the first comparison.
    OppositeSectionsWindow* oppositeSections() const { return m_opposite; }
    /// "Electrode health": per electrode its reciprocal and repeat errors and grounding resistance.
    void showElectrodeHealth();
    ElectrodeHealthWindow* electrodeHealthWindow() const { return m_health; }
    /// The error window, null before the first statistic.
    ErrorWindow* errorWindow() const { return m_errors; }

    /// ShowDecay: the "IP decay" window for a row (created and shown the first time).
    void showDecay(int row);
    /// The "IP decay" window, null before the first ShowDecay.
    DecayWindow* decayWindow() const { return m_decay; }
    /// The display panel of the "Protocol" page.
    DisplayPanel* displayPanel() const { return m_display; }

    // Editing the rows and the cable; each command is its own undo step.
    /// "Remove selected measurements": removes the selected rows and shows how many went.
    int removeSelectedMeasurements();
    /// "Remove hidden graphics": in the graph view, removes the rows of hidden curves and of
    /// curves without points. Returns the rows removed.
    int removeHiddenCurves();
    /// "Remove selected IP": the selected rows lose chargeability and selection.
    int removeSelectedIP();
    /// "Select the measurement with the electrode …" (role 0 any, 1 current, 2 potential).
    int selectByElectrode(int electrode, int role);
    /// "Parameter histogram": false (nothing shown) when no row has a value.
    bool showParameterHistogram();
    /// "Show SP data": false (nothing shown) when no row has a self-potential.
    bool showSPData();
    /// "Reduce shifths": fits and applies the electrode factors off the interface thread.
    bool reduceShifts();
    /// "Add electrode" and "Remove electrode" at the cable grid's current electrode.
    bool addElectrodeAtCurrent();
    bool removeCurrentElectrode();
    /// "Reverse cable" and "Sort".
    bool reverseCableCommand();
    bool sortCableCommand();
    /// The elevation pop-up of the cable grid: "Interpolate value" (electrode),
    /// "Interpolate all "0"" (-1) and "Inverse Line".
    int interpolateElevationAt(int electrode);
    bool inverseLine();
    /// Runs a cable command that returns how much it changed (0: nothing).
    int cableCommand(const std::function<int(Document&)>& command);
    /// "Cable table/graph": the protocol page's left pane shows the chart (true) or the table.
    void setCableChartShown(bool shown);
    /// "Rotate subwindows": the protocol page's panes side by side or stacked.
    void rotateSubwindows();
    /// "Import topography" of a chosen file: the "Coordinates" window, shown window-modal.
    /// False when the file holds no data line (nothing shown); throws nothing.
    bool importTopographyFile(const QString& path);
    /// Ctrl+C / Ctrl+V in a control: the cable grid or the measurement grid (or a
    /// widget inside them) copies or pastes; false for any other control, which keeps
    /// its own copy and paste.
    bool copyCells(QWidget* control);
    bool pasteCells(QWidget* control);
    CoordinatesWindow* coordinatesWindow() const { return m_coordinates; }
    HistogramWindow* histogramWindow() const { return m_histogram; }
    SpWindow* spWindow() const { return m_sp; }
    CableSidePane* cableSidePane() const { return m_sidePane; }
    CablePage* cablePage() const { return m_cablePage; }
    ProtocolGridView* protocolGrid() const { return m_grid; }

    /// "Import from text/excel" of a chosen file: its cells in the "Export text data"
    /// window (window-modal) with the column settings of the last import; "OK" merges
    /// them. False (nothing shown) for a table without numbers or a spreadsheet that
    /// cannot be read (the reason shown).
    bool importTableFile(const QString& path);
    TableImportWindow* tableImportWindow() const { return m_tableImport; }
    /// "Export to TeskIP2d" to a path. True when written.
    bool exportIp2To(const QString& path);
    /// "Export to TeskIP1D": the sounding window, prepared for the data.
    void showSoundingExport();
    SoundingExportDialog* soundingExportDialog() const { return m_soundings; }
    /// Where "settab.in" lives: beside the settings file, else the user's configuration folder.
    QString columnSettingsPath() const;

    /// The "PLW-NIX" page.
    MeterPage* meterPage() const { return m_meter; }
    /// "Electrodes resistance" (PLW edition only): the grounding resistances from the
    /// rows' line resistances. False when the command does not apply or no row has one.
    bool showElectrodeResistances();
    ElectrodeResistanceWindow* electrodeResistanceWindow() const { return m_resistances; }

    /// The update checker behind "Check for updates".
    UpdateChecker* updateChecker() const { return m_updateChecker; }

signals:
    /// A switching type was applied; pages refresh their current and frequency lists.
    void switchingTypeApplied(const tesk::SwitchingTypeView& view);
    /// The settings are being written at close; components add their own sections.
    void savingSettings(QSettings& store);

public slots:
    /// Writes the document summary into status panel 0.
    void refreshStatusSummary();
    /// Writes the cursor coordinates into status panel 1.
    void showCursorPosition(const QString& text);
    /// Shows the settings values of the workbench in the settings controls.
    void refreshSettingsPage();
    /// "Russian" / "English": stores the language for the next start.
    void setInterfaceLanguage(tesk::Language lang);
    /// "Check for updates".
    void checkForUpdates();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildPages();
    void buildStatusBar();
    void installPages();
    void installProtocolGrid();
    void buildShellActions();
    void buildFileActions();
    void buildSequenceActions(QMenu* protocolMenu);
    void buildReceiverActions(QMenu* protocolMenu);
    void buildQualityActions();
    void buildEditActions();
    void buildImportExportActions();
    void buildMeterActions();
    void mergeImportedTable();
    void installCableSidePane();
    void showElevationMenu(int electrode, const QPoint& globalPos);
    void importTopography();
    bool startKelx64Loader();
    std::optional<std::string> receiverDevice();
    ReceiverLinkSettings receiverLinkSettings() const;
    void rebuildRecentMenu();
    void applyOpened(OpenedFile& opened, const QString& path);
    bool exportColumnText(const QString& path);
    bool runBusy(const QString& text, const std::function<void(Progress&)>& work);
    QString askStartCoordinate(bool& ok);
    void openInInversion();
    void editLastFile();
    void loadSettings();
    void saveSettings();
    void onSwitchingTypeChosen(int index);
    void onPageChanged(int index);
    void onUpdateFinished(bool ok, const QString& text, const QUrl& newer);
    void showSwitchingView(SwitchingTypeView view);

    Workbench m_workbench;
    DocumentController* m_controller = nullptr;
    std::vector<std::string> m_recent;
    QMenu* m_recentMenu = nullptr;
    QString m_lastChosenFile;
    QString m_dialogDirectory;
    bool m_fileLoaded = false;
    Edition m_edition;
    QString m_settingsFile;
    SwitchingTypeView m_switchingView;
    ShellDialogs m_dialogs;
    QAction* m_fileMenuTail = nullptr;

    QTabWidget* m_pages = nullptr;
    QToolBar* m_toolBar = nullptr;
    QComboBox* m_switchingBox = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    QLabel* m_statusPanels[3] = {};
    QMenu* m_menus[6] = {};
    UpdateChecker* m_updateChecker = nullptr;
    DisplayPanel* m_display = nullptr;
    DecayWindow* m_decay = nullptr;
    ErrorWindow* m_errors = nullptr;
    OppositeSectionsWindow* m_opposite = nullptr;
    ElectrodeHealthWindow* m_health = nullptr;
    CablePage* m_cablePage = nullptr;
    ProtocolGridView* m_grid = nullptr;
    CableSidePane* m_sidePane = nullptr;
    QSplitter* m_protocolSplitter = nullptr;
    CoordinatesWindow* m_coordinates = nullptr;
    HistogramWindow* m_histogram = nullptr;
    SpWindow* m_sp = nullptr;
    TableImportWindow* m_tableImport = nullptr;
    MeterPage* m_meter = nullptr;
    ElectrodeResistanceWindow* m_resistances = nullptr;
    SoundingExportDialog* m_soundings = nullptr;
    QMenu* m_elevationMenu = nullptr;
    int m_elevationElectrode = -1;
    int m_currentRow = -1;
};

} // namespace tesk::gui

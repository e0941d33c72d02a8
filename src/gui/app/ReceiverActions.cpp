// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// "Upload protocol to receiver" and "Download data from receiver" of the menu "Protocol".
#include "gui/app/MainWindow.h"
#include "gui/QtText.h"

#include "core/app/ReceiverCommands.h"
#include "core/model/SwitchingTypes.h"
#include "serial/QtReceiverPort.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>

#include <ctime>

namespace tesk::gui {

namespace {

// Runs the two receiver commands of the protocol menu: uploading the protocol, and downloading
// measured data over a serial link. For KELx64 the upload instead writes loader files and starts
// an external loader program. Both commands resolve the device through receiverDevice and read the
// link settings, then run the exchange inside runBusy with a fresh QtReceiverPort and report
// through the status bar and message boxes. The actions are shown or hidden by the switching type
// view, once when built and again on every switchingTypeApplied. A download that brings records
// opens the saved listing through openPath like any other listing.
QString joined(const std::vector<std::string>& lines)
{
    // Each line is converted and joined with newlines, so several warnings appear in one message
    // box; an empty vector gives an empty string.
    QStringList out;
    for (const std::string& l : lines)
        out << toQt(l);
    return out.join('\n');
}

// The user's data folder, where the loader files and downloaded listings go.
QString dataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath runs on every call, so callers can write into the folder at once; an existing folder
    // is left as it is.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

ReceiverLinkSettings MainWindow::receiverLinkSettings() const
{
    return tesk::receiverLinkSettings(m_workbench.settings);
}

void MainWindow::buildReceiverActions(QMenu* protocolMenu)
{
    QAction* upload = protocolMenu->addAction(tr("Upload protocol to receiver"));
    upload->setObjectName("N100");
    QAction* download = protocolMenu->addAction(tr("Download data from receiver"));
    download->setObjectName("N101");
    connect(upload, &QAction::triggered, this, [this] { uploadToReceiver(); });
    connect(download, &QAction::triggered, this, [this] { downloadFromReceiver(); });
    // The lambda holds only the two action pointers, so it can be called now for the current view
    // and again on each switchingTypeApplied.
    const auto show = [upload, download](const SwitchingTypeView& v) {
        upload->setVisible(v.uploadCommandVisible);
        download->setVisible(v.downloadCommandVisible);
    };
    show(m_switchingView);
    connect(this, &MainWindow::switchingTypeApplied, this, show);
}

std::optional<std::string> MainWindow::receiverDevice()
{
    const std::optional<std::string> device =
        receiverPortDevice(receiverPortEntry(m_workbench.settings), serial::systemSerialPorts());
    // Callers return on nullopt without a message of their own, so the port message is shown only
    // here.
    if (!device)
        showMessage(toQt(kPortParametersMessage));
    return device;
}

bool MainWindow::uploadToReceiver()
{
    const Document& doc = m_workbench.document;
    // An empty protocol uploads nothing and shows no message.
    if (doc.measurements.empty())
        return false;
    // KELx64 is tested before the receiver trait: it does not use the port here but writes files
    // for the loader program.
    if (doc.switchingType == SwitchingType::Kelx64)
        return startKelx64Loader();
    if (!switchingTraits(doc.switchingType).receiver)
        return false;
    const std::optional<std::string> device = receiverDevice();
    if (!device)
        return false;
    const ReceiverLinkSettings link = receiverLinkSettings();
    const std::string name = m_workbench.settings.protocolName;
    std::optional<ReceiverExchangeNotes> notes;
    try {
        runBusy(tr("Uploading the protocol to the receiver"), [&](Progress& progress) {
            serial::QtReceiverPort port;
            // A cancel inside the exchange is swallowed here and leaves notes empty, which is
            // reported below as a cancelled upload, not an error; other exceptions leave runBusy
            // and reach the outer catch.
            try {
                notes = uploadProtocolToReceiver(doc, port, *device, name, link, progress);
            } catch (const ReceiverCancelled&) {
            }
        });
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    if (!notes) {
        statusBar()->showMessage(tr("Upload cancelled"), 5000);
        return false;
    }
    statusBar()->showMessage(tr("Protocol \"%1\" sent to %2").arg(toQt(receiverProtocolName(name)).trimmed(),
                                                                  toQt(notes->identification).trimmed()),
                             5000);
    if (!notes->warnings.empty())
        showMessage(joined(notes->warnings));
    return true;
}

bool MainWindow::startKelx64Loader()
{
    const QString folder = dataFolder();
    Kelx64LoaderFiles files;
    try {
        files = writeKelx64LoaderFiles(m_workbench.document, folder.toStdString(),
                                       receiverPortEntry(m_workbench.settings));
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    const std::string& configured = m_workbench.settings.loaderProgram;
    // An empty loaderProgram setting means the program named loader in the executable's own
    // folder.
    const QString program =
        configured.empty() ? QCoreApplication::applicationDirPath() + "/loader" : toQt(configured);
    // The loader finds param.dat and out.swi in its working folder; no shell is involved.
    if (!m_dialogs.startProgram(program, {QStringLiteral("param.dat")}, folder)) {
        showMessage(toQt(kLoaderNotFoundMessage));
        return false;
    }
    statusBar()->showMessage(tr("Loader started with %1").arg(toQt(files.paramPath)), 5000);
    if (!files.warnings.empty())
        showMessage(joined(files.warnings));
    return true;
}

bool MainWindow::downloadFromReceiver()
{
    if (!switchingTraits(m_workbench.document.switchingType).receiver)
        return false;
    const std::optional<std::string> device = receiverDevice();
    if (!device)
        return false;
    // One local time both names the file and is handed to the download, so they agree on the
    // moment.
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    const QString path = QDir(dataFolder()).filePath(toQt(receiverDownloadFileName(when)));
    const ReceiverLinkSettings link = receiverLinkSettings();
    // The four-channel question is asked on the interface thread while the exchange waits.
    const HarmonicQuestion askHarmonic = [this]() -> std::optional<std::string> {
        std::optional<QString> answer;
        // BlockingQueuedConnection runs the dialog on the window's thread and holds the calling
        // thread until it returns, so answer is set before it is read; called from the window's
        // own thread this would deadlock.
        QMetaObject::invokeMethod(
            this, [&] { answer = m_dialogs.askText(toQt(kHarmonicQuestion), toQt(kHarmonicDefault)); },
            Qt::BlockingQueuedConnection);
        // A dismissed dialog gives nullopt, which is passed on to the exchange.
        if (!answer)
            return std::nullopt;
        return answer->toStdString();
    };
    std::optional<DownloadResult> result;
    try {
        runBusy(tr("Downloading data from the receiver"), [&](Progress& progress) {
            serial::QtReceiverPort port;
            result = DownloadMeasurements(port, *device, path.toStdString(), link, askHarmonic, when, progress);
        });
    } catch (const ReceiverCancelled& e) {
        // A cancel that kept some records says where they are.
        if (QFileInfo::exists(path))
            showMessage(QString::fromUtf8(e.what()));
        statusBar()->showMessage(tr("Download cancelled"), 5000);
        return false;
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    // A missing result without an exception ends the command without any message.
    if (!result)
        return false;
    if (!result->download.warnings.empty())
        showMessage(joined(result->download.warnings));
    showMessage(toQt(result->message));
    statusBar()->showMessage(path, 5000);
    // The message and path are shown even when no record arrived; only then is nothing opened.
    if (result->download.records.empty())
        return true;
    // The listing is read as any opened listing: a new data set, or merged into the protocol.
    const std::vector<OpenFilter> filters = openFilters(m_workbench.document.switchingType, m_workbench.language);
    // The first listing reader that merges instead of making a new data set is passed by its
    // position counted from one, e.g. vector index 2 gives 3; when none matches, 0 is passed.
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i].reader == "vyr-listing" && !filters[i].newDataSet)
            return openPath(path, static_cast<int>(i) + 1);
    return openPath(path, 0);
}

} // namespace tesk::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// "Sequence export" of the menu "Protocol": the protocol written for an instrument.
#include "gui/app/MainWindow.h"
#include "gui/QtText.h"

#include "core/app/FileDispatch.h"
#include "core/formats/AbemSequence.h"
#include "core/formats/FormatRegistry.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

namespace tesk::gui {

namespace {

// Builds the "Sequence export" submenu from a table of four instruments and writes the protocol in
// the chosen sequence format. Each action asks for a file name with one filter made from its
// format, then calls exportSequenceTo. That method looks the format up again by name, asks for an
// ABEM channel count, and saves under runBusy. Written paths go to the status bar, and warnings go
// to a message box.
struct SequenceItem {
    const char* caption; ///< menu item and filter name
    const char* format;  ///< registry name
    const char* name;    ///< object name of the action
};
// The row order is the order of the submenu items; each format field must be a name findFormat
// knows, since the action uses the result at once.
constexpr SequenceItem kSequenceItems[] = {
    {"ABEM TERRAMETR", "abem-sequence", "AbemSequenceAction"},
    {"KELx64", "kelx64", "Kelx64SequenceAction"},
    {"VYR-ORBIVANE", "vyr-sequence", "VyrSequenceAction"},
    {"VOLAR", "volar", "VolarSequenceAction"},
};

} // namespace

void MainWindow::buildSequenceActions(QMenu* protocolMenu)
{
    QMenu* sub = protocolMenu->addMenu(tr("Sequence export"));
    sub->setObjectName("SequenceExportMenu");
    for (const SequenceItem& item : kSequenceItems) {
        QAction* a = sub->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(item.name);
        // item is copied into the lambda; its fields point at string literals, so the copy stays
        // valid after the loop ends.
        connect(a, &QAction::triggered, this, [this, item] {
            const Format* format = findFormat(item.format);
            const QStringList filters{toQt(filterText(sequenceFilter(format->name)))};
            int filterIndex = 1;
            const QString path = m_dialogs.saveFileName(filters, filterIndex, m_dialogDirectory);
            if (!path.isEmpty())
                exportSequenceTo(toQt(format->name), path);
        });
    }
}

bool MainWindow::exportSequenceTo(const QString& formatName, const QString& path)
{
    const Format* format = findFormat(formatName.toStdString());
    // Unknown names and formats that cannot write a sequence fail without a message.
    if (!format || !format->sequence)
        return false;
    std::vector<std::string> warnings;
    SequenceOptions sequence;
    sequence.arrayType = m_workbench.settings.arrayType;
    if (format->name == "abem-sequence") {
        const std::optional<QString> answer = m_dialogs.askTitledText(
            toQt(kAbemChannelCaption), toQt(kAbemChannelPrompt), toQt(kAbemChannelDefault));
        // Dismissing the channel question cancels the whole export.
        if (!answer)
            return false;
        const std::optional<int> channels = abemChannelCount(answer->toStdString());
        if (!channels) {
            showMessage(tr("'%1' is not a valid integer value").arg(*answer));
            return false;
        }
        // Other formats keep the channel count that SequenceOptions starts with.
        sequence.channels = *channels;
    }
    const WriteOptions options(sequence, &warnings);
    SequenceFiles written;
    try {
        const Document& doc = m_workbench.document;
        // cleanPath removes doubled separators and dot segments before the writer sees the path;
        // exceptions from saveSequence leave runBusy into the catch below.
        runBusy(tr("Saving %1").arg(QFileInfo(path).fileName()),
                [&](Progress&) { written = saveSequence(*format, doc, QDir::cleanPath(path).toStdString(), options); });
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    if (!written.paths.empty())
        m_dialogDirectory = QFileInfo(toQt(written.paths.front())).absolutePath();
    QStringList names;
    for (const std::string& p : written.paths)
        names << toQt(p);
    // A format may write several files, so every path is listed, two spaces apart, for five
    // seconds.
    statusBar()->showMessage(names.join("  "), 5000);
    if (!written.warnings.empty()) {
        QStringList lines;
        for (const std::string& w : written.warnings)
            lines << toQt(w);
        showMessage(lines.join('\n'));
    }
    return true;
}

} // namespace tesk::gui

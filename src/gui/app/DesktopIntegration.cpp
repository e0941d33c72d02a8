// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/DesktopIntegration.h"

#include "core/app/FileTypeRegistration.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace tesk::gui {

namespace {

bool writeText(const QString& path, const std::string& text)
{
    // Creates the parent folders first. QSaveFile writes to a temporary file, and commit()
    // replaces the target only when all steps succeed, so a failed write leaves any older file
    // unchanged.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

} // namespace

QStringList registerFileTypeForUser(const QString& executablePath, const QString& caption)
{
    QStringList written;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no writable data folder, nothing is written and the returned list is empty.
    if (dataHome.isEmpty())
        return written;

    const QString entry = QStringLiteral("applications/") + DesktopEntryName;
    // locate() searches every data folder, system ones included, so an entry that exists anywhere
    // is neither overwritten nor shadowed.
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, entry).isEmpty()) {
        const QString path = QDir(dataHome).filePath(entry);
        // The executable path is written with the platform's native separators.
        if (writeText(path, desktopEntryText(QDir::toNativeSeparators(executablePath).toStdString(),
                                             caption.toStdString())))
            written << path;
    }

    const QString package = QStringLiteral("mime/packages/") + MimePackageName;
    // The same rule applies to the MIME package: it is written only when no data folder already
    // holds one.
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, package).isEmpty()) {
        const QString path = QDir(dataHome).filePath(package);
        if (writeText(path, mimePackageText())) {
            written << path;
            // The desktop reads the compiled database, not the package.
            const QString tool = QStandardPaths::findExecutable("update-mime-database");
            if (!tool.isEmpty())
                QProcess::startDetached(tool, {QDir(dataHome).filePath("mime")});
        }
    }
    // Only the paths actually written are returned; an empty list means nothing was needed or
    // nothing could be written.
    return written;
}

} // namespace tesk::gui

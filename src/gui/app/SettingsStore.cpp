// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/SettingsStore.h"

#include "core/app/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tesk::gui {

namespace {

// Finds, reads and writes the INI settings file through QSettings. settingsFilePath picks the
// file. readSettingsFile gathers the stored text of each known key into a map for readSettings,
// and writeSettings puts the pairs from settingsToWrite back under the same section. The five
// recent files live in their own section, FileOpen, and are read and written separately.
QString sectionKey(std::string_view key)
{
    return QString::fromLatin1(SettingsSection.data(), static_cast<qsizetype>(SettingsSection.size())) + '/' +
           QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

// Installed programs live in system folders that only the package manager should touch.
bool isSystemFolder(const QString& dir)
{
    const QString d = QDir::cleanPath(dir);
    // Example: /usr/local/bin is a system folder through the /usr/ prefix, while /usrx is not.
    return d == "/bin" || d == "/sbin" || d.startsWith("/usr/") || d == "/usr";
}

bool isWritableFolder(const QString& dir)
{
    QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

} // namespace

QString settingsFilePath(const QString& executablePath)
{
    QFileInfo exe(executablePath);
    // completeBaseName drops only the last suffix, so a program file a.b.exe gives a.b.in.
    const QString name = exe.completeBaseName() + ".in";
    const QString overridden = qEnvironmentVariable(SettingsDirVariable);
    if (!overridden.isEmpty())
        return QDir(overridden).filePath(name);
    const QString exeDir = exe.absolutePath();
    const QString beside = QDir(exeDir).filePath(name);
    // The file beside the executable wins when its folder is writable and either the file already
    // exists there or the folder is no system folder; an existing file under /usr is thus still
    // used.
    if (isWritableFolder(exeDir) && (QFileInfo::exists(beside) || !isSystemFolder(exeDir)))
        return beside;
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath("teskprotocol/" + name);
}

void readSettingsFile(const QString& path, Workbench& wb)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QSettings store(path, QSettings::IniFormat);
    SettingValues values;
    for (std::string_view key : settingKeys()) {
        QVariant v = store.value(sectionKey(key));
        // Absent keys are skipped, so readSettings sees only stored values and keeps the rest as
        // they were.
        if (!v.isValid())
            continue;
        // An unquoted "0,5" comes back as a list: the comma was a decimal point.
        QString text = v.userType() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString();
        values.emplace(std::string(key), text.toStdString());
    }
    readSettings(wb, values);
}

Language storedLanguage(const QString& path)
{
    Workbench probe;
    readSettingsFile(path, probe);
    // A default workbench is read, so its own language is the answer when the file holds none.
    return probe.language;
}

std::vector<std::string> readRecentFiles(const QString& path)
{
    std::vector<std::string> recent;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return recent;
    QSettings store(path, QSettings::IniFormat);
    for (int k = 1; k <= 5; ++k) {
        const QString p = store.value(QString("FileOpen/%1").arg(k)).toString();
        // Empty entries are skipped, which closes gaps: with only keys 1 and 3 set, the list has
        // two items.
        if (!p.isEmpty())
            recent.push_back(p.toStdString());
    }
    return recent;
}

void writeRecentFiles(const QString& path, const std::vector<std::string>& recent)
{
    if (path.isEmpty())
        return;
    QSettings store(path, QSettings::IniFormat);
    for (int k = 1; k <= 5; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        // All five keys are written, blank past the end of recent, so entries of a longer earlier
        // list are cleared; items past the fifth are dropped.
        store.setValue(QString("FileOpen/%1").arg(k), i < recent.size() ? QString::fromStdString(recent[i]) : QString());
    }
    store.sync();
}

void writeSettings(QSettings& store, const Workbench& wb)
{
    // There is no sync here; when the file is written depends on the caller's store.
    for (const auto& [key, value] : settingsToWrite(wb))
        store.setValue(sectionKey(key), QString::fromStdString(value));
}

} // namespace tesk::gui

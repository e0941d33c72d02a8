// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tesk::gui {

/// Asks the update server for the date of the download package (HTTP HEAD,
/// "Last-Modified") and compares it with the program file's date.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent = nullptr);

    /// Longest wait for the server, milliseconds (default 5000).
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    /// Date of the program file the package is compared with.
    void setProgramDate(const QDate& date) { m_programDate = date; }
    /// True while a request is on its way.
    bool busy() const { return !m_reply.isNull(); }

    /// Starts a check of the package at address; a check already running is dropped.
    void check(const QUrl& address, Language lang);

signals:
    /// ok false: text says why the check failed. ok true: newer is the package
    /// address when the package is newer, otherwise empty and text is the
    /// "Last version" line.
    void finished(bool ok, const QString& text, const QUrl& newer);

private:
    void onReply();

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QDate m_programDate;
    Language m_language = Language::English;
    int m_timeoutMs = 5000;
};

} // namespace tesk::gui

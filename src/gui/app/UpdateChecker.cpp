// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/UpdateChecker.h"

#include "core/app/UpdateCheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tesk::gui {

namespace {

QString text(MsgId id, Language lang)
{
    std::string_view s = message(id, lang);
    // The view carries its own size, so the text is taken by length, not up to a terminating zero.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

CalendarDate calendarDate(const QDate& d) { return {d.year(), d.month(), d.day()}; }

} // namespace

// The program date defaults to the local date the executable was last modified; setProgramDate
// replaces it.
UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)),
      m_programDate(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date())
{
}

void UpdateChecker::check(const QUrl& address, Language lang)
{
    if (m_reply) {
        // Disconnected before abort, which reports finished at once, so the dropped request does
        // not reach onReply and clear the new one.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_language = lang;
    QNetworkRequest request(address);
    // A dead or silent server must not keep the user waiting.
    request.setTransferTimeout(m_timeoutMs);
    // Redirects are followed unless they lead to a less secure scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // HEAD fetches only the headers, not the package.
    m_reply = m_network->head(request);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::onReply);
}

void UpdateChecker::onReply()
{
    QNetworkReply* reply = m_reply;
    // Cleared before any signal, so busy() is already false when finished reaches listeners.
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // The transfer timeout ends the reply as cancelled. Example: 5000 ms gives "no answer
        // within 5 s".
        QString reason = reply->error() == QNetworkReply::OperationCanceledError
                             ? QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0)
                             : reply->errorString();
        emit finished(false, text(MsgId::UpdateCheckFailed, m_language) + reason, {});
        return;
    }
    QDateTime modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    if (!modified.isValid()) {
        emit finished(false, text(MsgId::UpdateDateMissing, m_language), {});
        return;
    }
    // The server time is taken as a UTC date and compared by day with the program date.
    CalendarDate package = calendarDate(modified.toUTC().date());
    if (isPackageNewer(package, calendarDate(m_programDate)))
        emit finished(true, {}, reply->request().url());
    else
        emit finished(true, QString::fromStdString(lastVersionText(package, m_language)), {});
}

} // namespace tesk::gui

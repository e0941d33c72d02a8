// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "ShellTestSupport.h" // core headers ahead of Qt
#include "gui/app/UpdateChecker.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gui;

namespace {

// A local HTTP server that answers every request with a fixed header, or never.
class LocalServer : public QTcpServer {
public:
    // Answers a request only once the blank line that ends its header has arrived; an empty
    // m_answer keeps the server silent, which is how the timeout case is made.
    explicit LocalServer(QByteArray answer) : m_answer(std::move(answer))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Every pending connection is taken in one pass, since one newConnection signal can
            // stand for several.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n") || m_answer.isEmpty())
                        return;
                    s->write(m_answer);
                    // Closing after the answer matches "Connection: close" so the client sees the
                    // reply end.
                    s->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port; address() reads it back through serverPort.
        listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QString("http://127.0.0.1:%1/teskprotocol.tar.gz").arg(serverPort()); }

private:
    QByteArray m_answer;
};

QByteArray answerWithDate(const char* date)
{
    // Only Last-Modified carries the package date; Content-Length 0 means the answer has no body.
    return QByteArray("HTTP/1.1 200 OK\r\nLast-Modified: ") + date + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialogs.attach(m_window);
        // A fixed program date makes the results independent of the build: the March 2020 package
        // below is older and the August 2020 one newer than 15 June 2020.
        m_window.updateChecker()->setProgramDate(QDate(2020, 6, 15));
    }

    // Runs "Check for updates" and waits for its answer.
    void check(const QString& address)
    {
        m_window.workbench().settings.updateAddress = address.toStdString();
        // N72 is the "Check for updates" action; the reply comes asynchronously, so the wait ends
        // on either a recorded message or an opened URL, for up to 10000.
        m_window.findChild<QAction*>("N72")->trigger();
        ASSERT_TRUE(test::waitFor([this] { return !m_dialogs.messages.isEmpty() || !m_dialogs.opened.isEmpty(); },
                                    10000));
    }

    // Members are built in declaration order, so the application exists before MainWindow is
    // constructed.
    QApplication& m_app = test::guiApp(); // before the window
    MainWindow m_window;
    test::RecordedDialogs m_dialogs;
};

} // namespace

TEST_F(UpdateCheckerTest, NoAddressSaysSo)
{
    // A blank address counts as none: the message comes at once without a wait, and the checker is
    // not left busy.
    m_window.workbench().settings.updateAddress = "  ";
    m_window.findChild<QAction*>("N72")->trigger();
    EXPECT_EQ(m_dialogs.messages, QStringList({"No update address is set (Settings - General - Update address)."}));
    EXPECT_FALSE(m_window.updateChecker()->busy());
}

TEST_F(UpdateCheckerTest, PackageNotNewerShowsItsDate)
{
    LocalServer server(answerWithDate("Tue, 03 Mar 2020 10:00:00 GMT"));
    check(server.address());
    // The date is shown as year, month, day without zero padding: 03 Mar 2020 gives "2020 3 3".
    EXPECT_EQ(m_dialogs.messages, QStringList({"Last version : 2020 3 3"}));
    EXPECT_TRUE(m_dialogs.opened.isEmpty());
}

TEST_F(UpdateCheckerTest, NewerPackageIsHandedToTheDesktop)
{
    LocalServer server(answerWithDate("Sat, 01 Aug 2020 10:00:00 GMT"));
    check(server.address());
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
    ASSERT_EQ(m_dialogs.opened.size(), 1);
    // A newer package is not downloaded here; its own address is handed to openUrl.
    EXPECT_EQ(m_dialogs.opened.front().toString(), server.address());
}

TEST_F(UpdateCheckerTest, FailuresGiveAClearMessageQuickly)
{
    // A closed port: refused at once.
    QTcpServer probe;
    // Listening and then closing frees a port that is very likely still closed, so the connection
    // is refused at once.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.serverPort();
    probe.close();
    check(QString("http://127.0.0.1:%1/pkg.tar.gz").arg(closed));
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_TRUE(m_dialogs.messages.front().startsWith("Could not check for updates: ")) << m_dialogs.messages.front().toStdString();

    // A server that never answers: the timeout ends the wait.
    m_dialogs.messages.clear();
    LocalServer silent{QByteArray()};
    // A short timeout makes the silent server's case end well within the 5000 bound checked below.
    m_window.updateChecker()->setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    check(silent.address());
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_TRUE(m_dialogs.messages.front().startsWith("Could not check for updates: no answer"))
        << m_dialogs.messages.front().toStdString();

    // An answer without a date.
    m_dialogs.messages.clear();
    // A valid answer with no Last-Modified header, so the checker has no date to compare.
    LocalServer undated("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    check(undated.address());
    EXPECT_EQ(m_dialogs.messages, QStringList({"The update server did not report the package date."}));
}

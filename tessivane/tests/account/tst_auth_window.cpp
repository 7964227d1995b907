/*
 * Tests the browser sign-in window. It listens on the callback address, passes the provider page
 * to the URL opener, and reports each page the browser requests on that listener through
 * pageFinished. In init the opener is replaced by a recorder, so no real browser starts, and
 * m_openerWorks lets a test make the launch fail. Each test builds the callback address on a free
 * port and drives the listener with plain HTTP GETs.
 */
#include "feature/account/third/auth_window.h"
#include "util/launch_url_util.h"

// Declares tessivane::test, which every test of this folder opens.
#include <await_task.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

// Listening on port 0 lets the system pick an unused port. The probe closes when it leaves scope,
// so the window can bind that port next.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QUrl callbackAt(quint16 port)
{
    // Rows in other tests build addresses that differ from this one in a single part: host, port
    // or path.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/label/ThirdLogin").arg(port));
}

/// GETs `url` the way the browser comes back; returns status and body.
std::pair<int, QByteArray> visit(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QSignalSpy done(reply, &QNetworkReply::finished);
    // The reply may already be finished when the spy connects, and then waiting would only use up
    // the 10 second limit.
    if (!reply->isFinished()) {
        done.wait(10000);
    }
    // An invalid attribute converts to 0, so a status of 0 means no HTTP answer came, for instance
    // after a timeout.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return {status, body};
}

} // namespace

class AuthWindowTest : public QObject
{
    Q_OBJECT

    QStringList m_opened;
    // Returned by the recording opener, so a test can make the browser launch fail.
    bool m_openerWorks = true;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        m_openerWorks = true;
        // Every link the window hands to the browser lands in m_opened instead of launching one.
        LaunchUrlUtil::setOpenerForTesting([this](const QString &link) {
            m_opened.append(link);
            return m_openerWorks;
        });
    }
    // Clears the recorder so it does not outlive this test's slot run.
    void cleanup() { LaunchUrlUtil::setOpenerForTesting({}); }

    void opensThePageAndReportsTheReturn()
    {
        const quint16 port = freePort();
        BrowserAuthWindow window(callbackAt(port));
        QSignalSpy pages(&window, &AuthWindow::pageFinished);
        const QUrl page(QStringLiteral("https://open.example.com/connect/qrconnect?appid=x&state=S#w"));
        QVERIFY(window.open(page));
        // The page reaches the opener in full encoded form, fragment included.
        QCOMPARE(m_opened, QStringList{page.toString(QUrl::FullyEncoded)});

        // The %2F in the code checks that the reported address keeps the slash encoded.
        const auto [status, body] = visit(QUrl(callbackAt(port).toString() + "?code=C%2F1&state=S"));
        QCOMPARE(status, 200);
        QVERIFY(body.contains("<p>"));
        QTRY_COMPARE(pages.size(), 1);
        const QUrl reported = pages.first().first().toUrl();
        QCOMPARE(reported.toString(QUrl::FullyEncoded),
                 callbackAt(port).toString() + "?code=C%2F1&state=S");
    }

    // The listener reports what the browser asked for under its own address; the state machine
    // decides what is a callback.
    void otherPathsAreReportedButNotAnswered()
    {
        const quint16 port = freePort();
        BrowserAuthWindow window(callbackAt(port));
        QSignalSpy pages(&window, &AuthWindow::pageFinished);
        QVERIFY(window.open(QUrl("https://example.com/")));
        const QUrl other(QStringLiteral("http://127.0.0.1:%1/favicon.ico?code=1").arg(port));
        // Any path but the callback gets a 404, yet it is still reported.
        QCOMPARE(visit(other).first, 404);
        QTRY_COMPARE(pages.size(), 1);
        QCOMPARE(pages.first().first().toUrl(), other);
    }

    void closeEndsReportsAndFreesThePort()
    {
        const quint16 port = freePort();
        BrowserAuthWindow first(callbackAt(port));
        QSignalSpy pages(&first, &AuthWindow::pageFinished);
        QVERIFY(first.open(QUrl("https://example.com/")));
        // close is expected to stop listening at once, without a turn of the event loop.
        first.close();
        QVERIFY(!first.isListening());
        // The next attempt listens on the same port at once.
        BrowserAuthWindow second(callbackAt(port));
        QVERIFY(second.open(QUrl("https://example.com/")));
        QSignalSpy secondPages(&second, &AuthWindow::pageFinished);
        visit(callbackAt(port));
        QTRY_COMPARE(secondPages.size(), 1);
        // The closed window reports nothing, although a request reached its former port.
        QCOMPARE(pages.size(), 0);
    }

    void busyPortOrBrowserFailureOpensNothing()
    {
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
        // The port is held by another server, so open fails before anything reaches the browser.
        BrowserAuthWindow blocked(callbackAt(squatter.serverPort()));
        QVERIFY(!blocked.open(QUrl("https://example.com/")));
        QVERIFY(m_opened.isEmpty());

        m_openerWorks = false;
        const quint16 port = freePort();
        BrowserAuthWindow noBrowser(callbackAt(port));
        QVERIFY(!noBrowser.open(QUrl("https://example.com/")));
        // When the browser cannot be launched, the listener is shut again.
        QVERIFY(!noBrowser.isListening());
    }

    void listenerGivesUpAfterItsLifetime()
    {
        // The second argument is the listener's lifetime: after 50 ms with no callback it stops by
        // itself.
        BrowserAuthWindow window(callbackAt(freePort()), 50ms);
        QVERIFY(window.open(QUrl("https://example.com/")));
        QTRY_VERIFY(!window.isListening());
    }
};

QTEST_MAIN(AuthWindowTest)
#include "tst_auth_window.moc"

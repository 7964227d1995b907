/*
 * Tests HttpClient, its HeaderInterceptor and HttpClientHolder against the fake service, a second
 * fake service acting as another host, silent listeners and a local TLS server. It covers the
 * shared client's limits and which headers go to which origin, and when. It also covers downloads,
 * with their progress and leftover files, per-phase timeouts, error kinds and the status and body
 * they carry, and multipart uploads, including refused file types. Finally it checks that no
 * secret reaches the log. Order matters: initTestCase sets the application version compared in the
 * app-version checks, and the shared-client test must run before anything reads the holder.
 */
#include "await_task.h"
#include "fake_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <model/remote/http_client_exception.h>
#include <fake_service/silent_listener.h>
#include <model/remote/business_service.h>
#include <model/remote/http_client_holder.h>
#include <model/remote/service_settings.h>

#include <sys/stat.h>

using namespace std::chrono_literals;
using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

// Lets HttpErrorKind, and the optional that wraps it, be used in data columns.
Q_DECLARE_METATYPE(tessivane::HttpErrorKind)

namespace {

// A path outside "api/": the fake service checks no signature there.
const QString echoPath = QStringLiteral("plain/echo");

// Repeatable bytes whose pattern shifts every 251 bytes, so a misplaced piece shows up in a byte
// comparison. For example, i=1 gives 7 and i=251 gives (1757+1)&0xff = 222.
QByteArray sampleBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

// Hidden files are listed too, so a dot-named partial download would still make the comparison
// fail.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// How headersOfTheServiceOrigin prepares the header state before sending its request.
enum class HeaderCase {
    NoScreenYet,
    ReaderSaysNoScreen,
    SignedOut,
    SignedIn,
    FollowsSystem
};

} // namespace

Q_DECLARE_METATYPE(HeaderCase)

class HttpClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The app-version header is compared against this value.
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1")); }

    // Runs first: the holder makes the shared client from the settings of its first read.
    void sharedClientHasTheServiceTimeLimits()
    {
        // The service URL must be set before the first client() call, since the holder reads the
        // settings only then.
        ServiceSettings settings = ServiceSettings::current();
        settings.serviceUrl = QStringLiteral("https://service.example.com/v2");
        ServiceSettings::setCurrent(settings);
        const HttpClient &shared = HttpClientHolder::instance().client();
        // Both calls must return the same object.
        QCOMPARE(&shared, &HttpClientHolder::instance().client());
        QCOMPARE(shared.options().timeouts.connect, 10s);
        QCOMPARE(shared.options().timeouts.send, 30s);
        QCOMPARE(shared.options().timeouts.receive, 30s);
        QCOMPARE(shared.options().downloadReceiveTimeout, 900s);
        // Reply limit 32 << 20 bytes (32 MiB); download limit 2 << 30 bytes (2 GiB); overall
        // download deadline two hours.
        QCOMPARE(shared.options().maxReplyBytes, 32LL << 20);
        QCOMPARE(shared.options().maxDownloadBytes, 2LL << 30);
        QCOMPARE(shared.options().downloadDeadline, std::chrono::milliseconds(2h));
        // The interceptor keeps the service URL with a trailing slash added.
        QCOMPARE(HttpClientHolder::instance().interceptor().serviceUrl(),
                 QUrl("https://service.example.com/v2/"));
    }

    // The language is the text before the first '-' or '_'. For example, "pt-BR_x" stops at the
    // dash and gives "pt", and a bare "en" stays "en".
    void languageValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("tag") << "zh-Hans"
                             << "zh";
        QTest::newRow("locale name") << "en_US"
                                     << "en";
        QTest::newRow("system name with script") << "zh_Hans_CN"
                                                 << "zh";
        QTest::newRow("dash before underscore") << "pt-BR_x"
                                                << "pt";
        QTest::newRow("bare") << "en"
                              << "en";
    }

    void languageValue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(HeaderInterceptor::languageValue(locale), language);
    }

    // present lists the headers that must be sent. An empty list means none of the four may
    // appear.
    void headersOfTheServiceOrigin_data()
    {
        QTest::addColumn<HeaderCase>("state");
        QTest::addColumn<QByteArrayList>("present");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("token");
        const QByteArrayList three{"platform", "app-version", "language"};
        const QByteArrayList four{"platform", "app-version", "language", "token"};
        // With no screen shown, or with a reader that returns no state, none of the headers are
        // added.
        QTest::newRow("before the first screen")
            << HeaderCase::NoScreenYet << QByteArrayList{} << QByteArray() << QByteArray();
        QTest::newRow("reader reports no screen")
            << HeaderCase::ReaderSaysNoScreen << QByteArrayList{} << QByteArray() << QByteArray();
        QTest::newRow("signed out, zh-Hans")
            << HeaderCase::SignedOut << three << QByteArray("zh") << QByteArray();
        QTest::newRow("signed in, en_US")
            << HeaderCase::SignedIn << four << QByteArray("en") << QByteArray("tok-123");
        // An empty locale falls back to the system locale, reduced the same way languageValue does
        // it.
        QTest::newRow("following the system")
            << HeaderCase::FollowsSystem << three
            << HeaderInterceptor::languageValue(QLocale::system().name()).toUtf8() << QByteArray();
    }

    void headersOfTheServiceOrigin()
    {
        QFETCH(HeaderCase, state);
        QFETCH(QByteArrayList, present);
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, token);
        FakeBackend backend;
        switch (state) {
        case HeaderCase::NoScreenYet:
            break;
        case HeaderCase::ReaderSaysNoScreen:
            // A reader that exists but reports no state.
            backend.interceptor().setStateReader([] { return std::optional<RequestHeaderState>(); });
            break;
        case HeaderCase::SignedOut:
            backend.showFirstScreen(QString(), "zh-Hans");
            break;
        case HeaderCase::SignedIn:
            backend.showFirstScreen("tok-123", "en_US");
            break;
        case HeaderCase::FollowsSystem:
            backend.showFirstScreen(QString(), QString());
            break;
        }
        // echoPath lies outside "api/", so the request needs no signature.
        backend.service().queueReply(echoPath, FakeReply::envelope(200, "ok"));
        await(backend.client().postJson(backend.service().url(echoPath), "{}"));
        const fake::RecordedRequest request = backend.service().requestsTo(echoPath).value(0);
        // Checks both directions: every expected header is present and every other one is absent.
        for (const QByteArray name : {"platform", "app-version", "language", "token"}) {
            QCOMPARE(request.hasHeader(name), present.contains(name));
        }
        if (!present.isEmpty()) {
            // Values are checked only when headers were expected. The token compares against an
            // empty array in the signed-out rows.
            QCOMPARE(request.header("platform"), QByteArray("macos"));
            QCOMPARE(request.header("app-version"), QByteArray("2.5.1"));
            QCOMPARE(request.header("language"), language);
            QCOMPARE(request.header("token"), token);
        }
    }

    // On the application's client a business call made before the state is up waits for it and
    // then leaves with the headers, while a download goes at once; once the application has
    // gone, calls leave at once (without the headers) rather than wait for a state that never
    // comes again.
    void businessCallsBeforeTheStateWaitForIt()
    {
        FakeBackend backend;
        // A client and BusinessService of its own, so the state reader can change without touching
        // the shared holder.
        HttpClient::Options options;
        options.interceptor = std::make_shared<HeaderInterceptor>(backend.service().baseUrl(), true);
        HttpClient client(options);
        BusinessService service(backend.service().baseUrl(), &client);
        // One reply for the early call and one for the call made after the state is removed.
        for (int i = 0; i < 2; ++i) {
            backend.service().queueReply(echoPath, FakeReply::envelope(200, "ok"));
        }
        backend.service().addFile(QStringLiteral("files/early.bin"), sampleBytes(64), "application/octet-stream");
        // Started but not awaited: it must hold back until a state reader answers.
        QCoro::Task<QJsonValue> early = service.post(echoPath, RequestMap());
        QTemporaryDir dir;
        // The download finishes while the business call is still waiting.
        const HttpResponse file = await(client.download(backend.service().url(QStringLiteral("files/early.bin")),
                                                        dir.filePath(QStringLiteral("early.bin")), {}));
        QCOMPARE(file.statusCode, 200);
        // After 200 ms the echo path has still seen nothing, so the call really waits.
        QTest::qWait(200);
        QCOMPARE(backend.service().requestsTo(echoPath).size(), 0);

        // Installing a reader that reports a state releases the waiting call.
        client.interceptor()->setStateReader([]() -> std::optional<RequestHeaderState> {
            return RequestHeaderState{.localeTag = QStringLiteral("zh-Hans"), .token = QString()};
        });
        QVERIFY(await(std::move(early)).isObject());
        const fake::RecordedRequest sent = backend.service().requestsTo(echoPath).value(0);
        QCOMPARE(sent.header("platform"), QByteArray("macos"));
        QCOMPARE(sent.header("app-version"), QByteArray("2.5.1"));
        // The locale tag "zh-Hans" arrives as "zh".
        QCOMPARE(sent.header("language"), QByteArray("zh"));

        // An empty reader stands for the application having gone. The next call leaves at once,
        // without the headers.
        client.interceptor()->setStateReader({});
        QVERIFY(await(service.post(echoPath, RequestMap())).isObject());
        QVERIFY(!backend.service().requestsTo(echoPath).value(1).hasHeader("platform"));
    }

    // The token reaches neither a file host named by the server nor the target of a redirect
    // that leaves the service, while a download from the service itself carries it.
    void headersStayWithTheService()
    {
        FakeBackend backend;
        backend.showFirstScreen("secret-token");
        fake::FakeService elsewhere;
        // A start() result of 0 counts as failure to listen.
        QVERIFY(elsewhere.start() != 0);
        elsewhere.addFile("files/a.png", "PNG", "image/png");
        backend.service().addFile("files/own.png", "OWN", "image/png");
        // The redirect points at the other host, so only its first hop stays on the service.
        FakeReply redirect = FakeReply::statusOnly(302);
        redirect.headers = {{"Location", elsewhere.url("files/a.png").toEncoded()}};
        backend.service().queueReply("files/moved.png", redirect);

        QTemporaryDir dir;
        await(backend.client().download(backend.service().url("files/own.png"),
                                        dir.filePath("own.png"),
                                        {}));
        // A direct download from the other host, as when the server names a file host.
        await(backend.client().download(elsewhere.url("files/a.png"), dir.filePath("a.png"), {}));
        await(backend.client().download(backend.service().url("files/moved.png"),
                                        dir.filePath("moved.png"),
                                        {}));

        // The service's own file and the first hop of the redirect both carry the token.
        QCOMPARE(backend.service().requestsTo("files/own.png").value(0).header("token"),
                 QByteArray("secret-token"));
        QCOMPARE(backend.service().requestsTo("files/moved.png").value(0).header("token"),
                 QByteArray("secret-token"));
        const auto outside = elsewhere.requestsTo("files/a.png");
        // Two requests reach the other host: the direct one and the redirected one.
        QCOMPARE(outside.size(), 2);
        for (const auto &request : outside) {
            for (const QByteArray name : {"platform", "app-version", "language", "token"}) {
                QVERIFY2(!request.hasHeader(name), name.constData());
            }
        }
        QFile moved(dir.filePath("moved.png"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        // The redirect was followed, so the saved file holds the other host's content.
        QCOMPARE(moved.readAll(), QByteArray("PNG"));
    }

    // An empty failure means the download must succeed. progressExpected asks for fractional
    // progress reports.
    void downloads_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<HttpTimeouts>("timeouts");
        QTest::addColumn<bool>("progressExpected");
        QTest::addColumn<std::optional<HttpErrorKind>>("failure");

        const QByteArray body = sampleBytes(64 * 1024);
        const HttpTimeouts normal = FakeBackend::defaultTimeouts();
        // Only receive is short, so a stall while waiting for data ends in ReceiveTimeout.
        const HttpTimeouts quick{.connect = 10s, .send = 10s, .receive = 1s};

        FakeReply pieces = FakeReply::bytes(body, "application/octet-stream");
        // 64 KiB sent as four 16 KiB pieces, which gives room for at least two progress reports.
        pieces.pieceSize = 16 * 1024;
        // Long enough that a busy test machine does not read the pieces as one.
        pieces.piecePause = 250ms;
        QTest::newRow("known length, in pieces")
            << pieces << normal << true << std::optional<HttpErrorKind>();

        // Without a Content-Length no fraction can be computed, so no progress is expected.
        FakeReply noLength = FakeReply::bytes(body, "application/octet-stream");
        noLength.withoutContentLength = true;
        QTest::newRow("no length") << noLength << normal << false << std::optional<HttpErrorKind>();

        // A 404 fails as BadResponse, and its body "gone" must stay in the exception.
        QTest::newRow("not found") << FakeReply::bytes("gone", "text/plain", 404) << normal << false
                                   << std::optional(HttpErrorKind::BadResponse);

        // A reply that ends before its announced length is a bad one, not a short file.
        FakeReply cut = FakeReply::bytes(body, "application/octet-stream");
        cut.cutAfter = 1000;
        QTest::newRow("cut-off body")
            << cut << normal << false << std::optional(HttpErrorKind::BadResponse);

        // No reply at all within the one-second receive limit.
        QTest::newRow("server stalls") << FakeReply::stalled() << quick << false
                                       << std::optional(HttpErrorKind::ReceiveTimeout);

        FakeReply stalledBody = FakeReply::bytes(body, "application/octet-stream");
        // After the first 1000 bytes a five-second pause exceeds the one-second receive limit.
        stalledBody.pieceSize = 1000;
        stalledBody.piecePause = 5s;
        QTest::newRow("body stalls after a piece")
            << stalledBody << quick << false << std::optional(HttpErrorKind::ReceiveTimeout);

        // Longer in total than the receive limit, but never silent for that long.
        FakeReply steady = FakeReply::bytes(body, "application/octet-stream");
        // Pieces of 6553 bytes about 200 ms apart take roughly two seconds overall, but each gap
        // is well under one second.
        steady.pieceSize = body.size() / 10;
        steady.piecePause = 200ms;
        QTest::newRow("slow but steady")
            << steady << quick << true << std::optional<HttpErrorKind>();
    }

    void downloads()
    {
        QFETCH(FakeReply, reply);
        QFETCH(HttpTimeouts, timeouts);
        QFETCH(bool, progressExpected);
        QFETCH(std::optional<HttpErrorKind>, failure);
        FakeBackend backend(timeouts);
        backend.service().queueReply("files/f.bin", reply);
        QTemporaryDir dir;
        const QString target = dir.filePath("f.bin");
        QList<double> progress;
        // Created before the branch so each branch can await it or collect its failure.
        auto task = backend.client().download(backend.service().url("files/f.bin"),
                                              target,
                                              [&progress](double p) { progress.append(p); });
        if (!failure) {
            await(std::move(task));
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), reply.body);
            // Only the target remains: no partial or temporary file.
            QCOMPARE(filesIn(dir.path()), QStringList{"f.bin"}); // no temporary file left
        } else {
            const auto error = failureOf<HttpClientException>(std::move(task));
            QVERIFY(error);
            QCOMPARE(error->kind(), *failure);
            QCOMPARE(filesIn(dir.path()), QStringList{}); // neither the file nor a partial one
            // For the 404 row the status and body must travel with the exception.
            if (reply.status == 404) {
                QCOMPARE(error->statusCode(), std::optional(404));
                QCOMPARE(error->response()->body, QByteArray("gone"));
            }
        }
        if (progressExpected) {
            // At least two reports, never decreasing, with the last at exactly 1.0.
            QVERIFY2(progress.size() >= 2, qPrintable(QString::number(progress.size())));
            QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
            QCOMPARE(progress.last(), 1.0);
        } else if (!failure) {
            QCOMPARE(progress, QList<double>{});
        }
    }

    void timeLimits_data()
    {
        // setup picks the stuck phase: 0 never connects, 1 never reads, and 2 is the fake service
        // stalling its reply.
        QTest::addColumn<int>("setup");
        QTest::addColumn<HttpTimeouts>("timeouts");
        QTest::addColumn<HttpErrorKind>("kind");
        // Only the phase under test has a short limit: the others must not be what ends it,
        // even on a busy machine.
        QTest::newRow("connection never comes up")
            << 0 << HttpTimeouts{.connect = 500ms, .send = 10s, .receive = 10s}
            << HttpErrorKind::ConnectionTimeout;
        QTest::newRow("request never goes out")
            << 1 << HttpTimeouts{.connect = 10s, .send = 500ms, .receive = 10s}
            << HttpErrorKind::SendTimeout;
        QTest::newRow("reply never comes")
            << 2 << HttpTimeouts{.connect = 10s, .send = 10s, .receive = 500ms}
            << HttpErrorKind::ReceiveTimeout;
    }

    // Each phase has its own clock: a stuck phase fails with its own kind.
    void timeLimits()
    {
        QFETCH(int, setup);
        QFETCH(HttpTimeouts, timeouts);
        QFETCH(HttpErrorKind, kind);
        FakeBackend backend(timeouts);
        QUrl url = backend.service().url(echoPath);
        QByteArray body = "{}";
        std::unique_ptr<fake::SilentListener> silent;
        // A listener that never completes connections, so the connect phase runs out.
        if (setup == 0) {
            silent = std::make_unique<fake::SilentListener>(
                fake::SilentListener::Mode::NeverConnect);
            url = silent->url(echoPath);
        } else if (setup == 1) {
            // This listener accepts the connection but never reads, so a large enough body blocks
            // the send phase.
            silent = std::make_unique<fake::SilentListener>(fake::SilentListener::Mode::NeverRead);
            url = silent->url(echoPath);
            // More than the kernel buffers of an unread loopback connection hold.
            body = QByteArray(64 * 1024 * 1024, ' ');
        } else {
            // The service accepts the request but never answers.
            backend.service().queueReply(echoPath, FakeReply::stalled());
        }
        // A listener that failed to start would fail the test for the wrong reason.
        QVERIFY(!silent || silent->isListening());
        const auto error = failureOf<HttpClientException>(backend.client().postJson(url, body));
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
    }

    void transportErrors_data()
    {
        // "closed-port" and "service" are markers the test replaces with real URLs. The other rows
        // use their text as it stands.
        QTest::addColumn<QString>("address");
        QTest::addColumn<HttpErrorKind>("kind");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("nobody listens")
            << "closed-port" << HttpErrorKind::ConnectionError << std::optional<int>();
        QTest::newRow("server error")
            << "service" << HttpErrorKind::BadResponse << std::optional<int>(500);
        // Plain http to a host that is not local is refused as Other. Its query holds "hush" to
        // check that messages drop the query string.
        QTest::newRow("plain http to another computer")
            << "http://192.0.2.1/api/x?api_secret=hush" << HttpErrorKind::Other
            << std::optional<int>();
        // A scheme other than http or https is refused as Other.
        QTest::newRow("not a web address")
            << "ftp://127.0.0.1/x" << HttpErrorKind::Other << std::optional<int>();
    }

    void transportErrors()
    {
        QFETCH(QString, address);
        QFETCH(HttpErrorKind, kind);
        QFETCH(std::optional<int>, status);
        FakeBackend backend;
        QUrl url(address);
        if (address == "closed-port") {
            // The probe only picks a free port. It closes at the end of this block, so the
            // connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort()));
        } else if (address == "service") {
            // A 500 reply fails as BadResponse, and its status and body must reach the exception.
            backend.service().queueReply(echoPath,
                                         FakeReply::bytes("{\"e\":1}", "application/json", 500));
            url = backend.service().url(echoPath);
        }
        const auto error = failureOf<HttpClientException>(backend.client().postJson(url, "{}"));
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QCOMPARE(error->statusCode(), status);
        QVERIFY(!error->message().contains("hush")); // no query string in messages
        // Only errors with a status carry the reply body.
        if (status) {
            QCOMPARE(error->response()->body, QByteArray("{\"e\":1}"));
        }
    }

    // TLS verification is on: a server whose certificate nobody vouches for is refused.
    void selfSignedCertificateIsRefused()
    {
        // Without a TLS backend there is nothing to test.
        if (!QSslSocket::supportsSsl()) {
            QSKIP("no TLS backend");
        }
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start("openssl",
                      {"req",
                       "-x509",
                       "-newkey",
                       "rsa:2048",
                       "-nodes",
                       "-days",
                       "1",
                       "-subj",
                       "/CN=127.0.0.1",
                       "-keyout",
                       dir.filePath("key.pem"),
                       "-out",
                       dir.filePath("cert.pem")});
        // Fails the test if openssl is missing, takes longer than 60 s or exits with an error.
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile certFile(dir.filePath("cert.pem"));
        QFile keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(tls);
        // Listens on a free local port, which the URL below uses.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        FakeBackend backend;
        const QUrl url(QStringLiteral("https://127.0.0.1:%1/api/x").arg(server.serverPort()));
        const auto error = failureOf<HttpClientException>(backend.client().postJson(url, "{}"));
        QVERIFY(error);
        // The failure must be BadCertificate, not a general connection error.
        QCOMPARE(error->kind(), HttpErrorKind::BadCertificate);
    }

    void multipartFormAndProgress()
    {
        FakeBackend backend;
        backend.showFirstScreen("tok");
        QTemporaryDir dir;
        // A 300 KiB file whose name contains a space, which must reach the server unchanged.
        const QByteArray content = sampleBytes(300 * 1024);
        QFile file(dir.filePath("report 1.docx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QString path = "api/tem.app_public/fileToPdf";
        backend.service().queueReply(path, FakeReply::json(QJsonObject{{"code", 200}}));
        QList<std::pair<qint64, qint64>> progress;
        // The non-text field 7 must arrive as the text "7", and all fields must keep their given
        // order.
        const RequestMap fields{{"appid", "x"}, {"is_overseas", "1"}, {"time_stamp", "5"}, {"n", 7}};
        const HttpResponse response = await(
            backend.client().postMultipart(backend.service().url(path),
                                           fields,
                                           "file",
                                           file.fileName(),
                                           [&progress](qint64 sent, qint64 total) {
                                               progress.append({sent, total});
                                           }));
        QCOMPARE(response.statusCode, 200);

        const auto request = backend.service().requestsTo(path).value(0);
        // Four form fields in order and one file part, matched by field name, file name and
        // content.
        QCOMPARE(request.formFields.size(), 4);
        QCOMPARE(request.formFields[0], (std::pair<QString, QByteArray>{"appid", "x"}));
        QCOMPARE(request.formFields[3], (std::pair<QString, QByteArray>{"n", "7"}));
        QCOMPARE(request.files.size(), 1);
        QCOMPARE(request.files[0].field, QStringLiteral("file"));
        QCOMPARE(request.files[0].fileName, QStringLiteral("report 1.docx"));
        QCOMPARE(request.files[0].content, content);
        QVERIFY(!progress.isEmpty());
        // The total counts the whole multipart body, so it exceeds the file size alone.
        QVERIFY2(progress.last().second > content.size(),
                 qPrintable(QStringLiteral("%1 of %2")
                                .arg(progress.last().first)
                                .arg(progress.last().second)));
        // The last report shows everything sent.
        QCOMPARE(progress.last().first, progress.last().second);
    }

    // A file that is missing, or no ordinary file (a pipe would hold the sender until a writer
    // came, a device would never end), fails at once and sends nothing.
    void unreadableUploadFailsBeforeSending_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void unreadableUploadFailsBeforeSending()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString file = dir.filePath("file.docx");
        // Builds the bad path: a missing folder, a FIFO, a symbolic link to /dev/zero, or a folder
        // in the file's place.
        if (kind == u"missing") {
            file = "/nonexistent/file.docx";
        } else if (kind == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == u"zero") {
            QVERIFY(QFile::link("/dev/zero", file));
        } else {
            QVERIFY(QDir().mkdir(file));
        }
        FakeBackend backend;
        const auto error = failureOf<HttpClientException>(
            backend.client().postMultipart(backend.service().url("api/tem.app_public/fileToPdf"),
                                           {},
                                           "file",
                                           file,
                                           {}));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Other);
        // The fake service recorded no request, so the check happened before connecting.
        QCOMPARE(backend.service().requests().size(), 0);
    }

    // Bodies carry passwords and codes, headers the token: none of it may reach a log line.
    void nothingSecretIsLogged()
    {
        // Static because a lambda without captures is needed to convert to QtMessageHandler.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &line) { lines.append(line); });
        // The filter enables debug output for every other category, so the client's own debug
        // lines are captured too.
        const QLoggingCategory::CategoryFilter filter = QLoggingCategory::installFilter(
            [](QLoggingCategory *category) {
                // Everything but the fake service's own server, which lists what it receives.
                category
                    ->setEnabled(QtDebugMsg,
                                 !QByteArray(category->categoryName()).startsWith("qt.httpserver"));
            });
        {
            // The backend lives in its own scope, so any lines logged while it is torn down are
            // also captured.
            FakeBackend backend;
            backend.showFirstScreen("tok-SECRET-1");
            backend.service().queueReply(echoPath, FakeReply::bytes("no", "text/plain", 500));
            // The failure itself is not checked here; only what was logged matters.
            failureOf<HttpClientException>(
                backend.client().postJson(backend.service().url(echoPath),
                                          R"({"password":"pw-SECRET-2"})"));
        }
        // The previous filter and handler are restored before the checks, so a failing QVERIFY2
        // reports normally.
        QLoggingCategory::installFilter(filter);
        qInstallMessageHandler(previous);
        for (const QString &line : lines) {
            QVERIFY2(!line.contains("SECRET"), qPrintable(line));
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"

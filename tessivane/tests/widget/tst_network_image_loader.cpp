/*
 * Tests the shared NetworkImageLoader against a local fake HTTP service. The service serves fixed
 * PNG bodies and scripted replies: stalls, 404s, redirects and delayed bodies. initTestCase must
 * run first: it points the loader's cache into a temporary directory, starts the service and sets
 * the global network limits that the rows depend on. Each test then asks the loader for a picture
 * and records the single asynchronous callback in an Outcome. It checks the delivered size or the
 * null placeholder, the service's recorded requests, and the loader's pending count.
 * cleanupTestCase resets the limits to their defaults.
 */
#include "widget_test_util.h"
#include "widget/network_image_loader.h"

#include <zuno_editor/public/image_utils.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

#include <fake_service/fake_service.h>
#include <png_bytes.h>

using namespace tessivane;
using namespace widget_test;
using fake::FakeReply;
using fake::FakeService;
using zuno::editor::ImageUtils;

namespace {

// Fills an image of the given size with one colour and encodes it as PNG, so every served picture
// decodes to exactly that size.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return testsupport::pngBytes(image);
}

// Holds whether the callback ran and what it delivered; the default null image is the placeholder
// a failed load reports.
struct Outcome
{
    bool called = false;
    QImage image;
};

} // namespace

class NetworkImageLoaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The routes registered on it map a path to a reply, and its recorded requests let a test see
    // which loads reached the network at all.
    FakeService m_service;

    // The loads that wait for a picture have a limit no busy machine reaches; the one that
    // waits for a silent server has a short one, and it is what ends that load.
    static constexpr int kPatientMs = 120000;
    static constexpr int kSilentMs = 400;
    // big.png is a valid 40 x 20 PNG followed by 2 * 20000 = 40000 padding bytes, so its body
    // exceeds the cap even though it begins with a decodable picture.
    static constexpr qint64 kMaxBytes = 20000;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before any load so that cached pictures live, and die, with m_dir.
        NetworkImageLoader::instance().setCacheDirectory(m_dir.filePath(QStringLiteral("cache")));
        // A zero return fails the run here, before any url() or route is used.
        QVERIFY(m_service.start() != 0);
        m_service.addFile(QStringLiteral("files/wide.png"), png(QSize(400, 200)), "image/png");
        m_service.addFile(QStringLiteral("files/small.png"), png(QSize(40, 20)), "image/png");
        // The bytes declare 60000 x 60000; the row for it expects the placeholder without the
        // decoder's allocation-limit warning.
        m_service.addFile(QStringLiteral("files/huge.png"), testsupport::pngClaiming(QSize(60000, 60000)), "image/png");
        m_service.addFile(QStringLiteral("files/big.png"),
                          png(QSize(40, 20)) + QByteArray(kMaxBytes * 2, 'x'),
                          "image/png");
        // A stalled reply never answers, so only the loader's time-out can end a load of this
        // path.
        m_service.route(QStringLiteral("files/never.png"),
                        [](const fake::RecordedRequest &) { return FakeReply::stalled(); });
        m_service.route(QStringLiteral("files/missing.png"),
                        [](const fake::RecordedRequest &) { return FakeReply::statusOnly(404); });
        // A redirect from http to a file: address, which the loader has to refuse to follow.
        m_service.route(QStringLiteral("files/to_file.png"), [](const fake::RecordedRequest &) {
            FakeReply reply = FakeReply::statusOnly(302);
            reply.headers.append({QByteArray("Location"), QByteArray("file:///etc/hostname")});
            return reply;
        });
        // Captures this so the Location is built from the running service's own address at request
        // time.
        m_service.route(QStringLiteral("files/to_picture.png"),
                        [this](const fake::RecordedRequest &) {
                            FakeReply reply = FakeReply::statusOnly(302);
                            reply.headers.append(
                                {QByteArray("Location"),
                                 m_service.url(QStringLiteral("files/wide.png")).toEncoded()});
                            return reply;
                        });
        // The limits belong to ImageUtils::loader(), not to this test object, so they are reset in
        // cleanupTestCase.
        ImageUtils::loader().setNetworkLimits({.timeoutMs = kPatientMs, .maxBytes = kMaxBytes});
    }
    void cleanupTestCase() { ImageUtils::loader().setNetworkLimits({}); }

    // Worked sizes: wide.png is 400 x 200; fitted into 100 x 100 it becomes 100 x 50, and covering
    // the box it becomes 200 x 100. small.png (40 x 20) stays 40 x 20 in either box.
    void loads_data()
    {
        QTest::addColumn<QString>("address"); // a path of the service, or a whole address
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QSize>("expected"); // invalid: the placeholder (a null image)
        QTest::addColumn<bool>("refused");   // refused before any connection is tried

        const QSize box(100, 100);
        QTest::newRow("fitted to the drawn size")
            << "files/wide.png" << box << false << QSize(100, 50) << false;
        QTest::newRow("covering the drawn size")
            << "files/wide.png" << box << true << QSize(200, 100) << false;
        QTest::newRow("smaller than drawn: never enlarged")
            << "files/small.png" << box << false << QSize(40, 20) << false;
        QTest::newRow("no drawn size: own size")
            << "files/small.png" << QSize() << false << QSize(40, 20) << false;
        QTest::newRow("redirect to a loopback picture")
            << "files/to_picture.png" << box << false << QSize(100, 50) << false;
        QTest::newRow("not found") << "files/missing.png" << box << false << QSize() << false;
        QTest::newRow("server never answers")
            << "files/never.png" << box << false << QSize() << false;
        QTest::newRow("redirect to a file address")
            << "files/to_file.png" << box << false << QSize() << false;
        QTest::newRow("body over the cap") << "files/big.png" << box << false << QSize() << false;
        QTest::newRow("declared 60000 x 60000")
            << "files/huge.png" << box << false << QSize() << false;
        QTest::newRow("file address") << "file:///etc/hostname" << box << false << QSize() << true;
        QTest::newRow("plain http from another computer")
            << "http://192.0.2.1:9/p.png" << box << false << QSize() << true;
        QTest::newRow("ftp address") << "ftp://127.0.0.1/p.png" << box << false << QSize() << true;
    }
    void loads()
    {
        QFETCH(QString, address);
        QFETCH(QSize, drawn);
        QFETCH(bool, cover);
        QFETCH(QSize, expected);
        QFETCH(bool, refused);
        // A refused picture is never decoded: the decoder would warn about its allocation limit.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("allocation limit")));
        // An address with a colon is used whole; otherwise it is a path on the fake service.
        const QUrl url = address.contains(u':') ? QUrl(address) : m_service.url(address);
        // Cleared so the checks below see only this row's requests.
        m_service.clearRequests();
        const bool silent = address == QLatin1String("files/never.png");
        ImageUtils::loader().setNetworkLimits({.timeoutMs = silent ? kSilentMs : kPatientMs, .maxBytes = kMaxBytes});

        Outcome outcome;
        QObject context;
        const NetworkImageLoader::Ticket ticket = NetworkImageLoader::instance().load(
            url,
            drawn,
            &context,
            [&](const QImage &image) {
                // The callback must run exactly once per load.
                QVERIFY(!outcome.called);
                outcome = {true, image};
            },
            cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // Even refused addresses get a nonzero ticket; refusal is reported only through the
        // callback.
        QVERIFY(ticket != 0);
        QVERIFY2(!outcome.called, "never called back from inside load");
        // Well before the patient limit: only the silent server's short one ends a load unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(outcome.called, kPatientMs / 2);
        // Restored before the checks below, so that a check that ends the row early cannot leave
        // the short limit for later rows.
        ImageUtils::loader().setNetworkLimits({.timeoutMs = kPatientMs, .maxBytes = kMaxBytes});
        if (refused) {
            // Only loopback addresses may use plain http: no connection is tried, so the
            // refusal comes without waiting for any time-out.
            QVERIFY(m_service.requests().isEmpty());
        }
        // A null image is expected exactly when the row's expected size is invalid.
        QCOMPARE(outcome.image.isNull(), !expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(outcome.image.size(), expected);
        }
        // Once the callback has run, the loader must hold nothing for this row.
        QCOMPARE(NetworkImageLoader::instance().pendingCount(), 0);
        // Pictures are fetched without the sign-in token, whatever the address.
        for (const fake::RecordedRequest &request : m_service.requests()) {
            QVERIFY2(!request.hasHeader("token"), qPrintable(request.path));
        }
    }

    // Each slow.png reply is delayed 200 ms, which leaves time to cancel a load whose request is
    // already at the server.
    void cancelledBeforeTheReply()
    {
        m_service.route(QStringLiteral("files/slow.png"), [](const fake::RecordedRequest &) {
            FakeReply reply = FakeReply::bytes(png(QSize(10, 10)), "image/png");
            reply.delay = std::chrono::milliseconds(200);
            return reply;
        });
        Outcome outcome;
        QObject context;
        NetworkImageLoader &loader = NetworkImageLoader::instance();
        const auto ticket = loader.load(m_service.url(QStringLiteral("files/slow.png")),
                                        {},
                                        &context,
                                        [&](const QImage &image) {
                                            outcome = {true, image};
                                        });
        // Waits until the request has arrived, so the cancel hits a load in flight rather than one
        // still queued.
        QTRY_COMPARE(m_service.requestsTo(QStringLiteral("files/slow.png")).size(), 1);
        loader.cancel(ticket);
        QCOMPARE(loader.pendingCount(), 0);
        // Twice the 200 ms delay, so a reply that was not dropped would have called back by now.
        QTest::qWait(400);
        QVERIFY(!outcome.called);

        // A context that goes away cancels too; and the loader still serves the next caller.
        {
            // Destroyed at the end of the block; the load tied to it must leave no pending entry.
            QObject gone;
            loader.load(m_service.url(QStringLiteral("files/slow.png")),
                        {},
                        &gone,
                        [&](const QImage &image) {
                            outcome = {true, image};
                        });
        }
        QCOMPARE(loader.pendingCount(), 0);
        // A fresh load after both cancellations proves the loader was not left stuck.
        loader.load(m_service.url(QStringLiteral("files/small.png")),
                    {},
                    &context,
                    [&](const QImage &image) {
                        outcome = {true, image};
                    });
        QTRY_VERIFY(outcome.called);
        QCOMPARE(outcome.image.size(), QSize(40, 20));
    }

    // Each reply waits 150 ms, so the first batch of kParallel loads is still running while the
    // rest wait. Asking for 2 * kParallel + 1 loads gives two full batches and one more.
    void waitingLoadsStartInOrderAFewAtATime()
    {
        m_service.route(QStringLiteral("files/queued.png"), [](const fake::RecordedRequest &) {
            FakeReply reply = FakeReply::bytes(png(QSize(8, 8)), "image/png");
            reply.delay = std::chrono::milliseconds(150);
            return reply;
        });
        NetworkImageLoader &loader = NetworkImageLoader::instance();
        QObject context;
        QList<int> finished;
        const int count = NetworkImageLoader::kParallel * 2 + 1;
        for (int i = 0; i < count; ++i) {
            QUrl url = m_service.url(QStringLiteral("files/queued.png"));
            // A distinct query per load makes each one a separate address, and lets the service
            // tell the loads apart by n.
            url.setQuery(QStringLiteral("n=%1").arg(i));
            loader.load(url, {}, &context, [&finished, i](const QImage &image) {
                QVERIFY(!image.isNull());
                finished.append(i);
            });
        }
        QTRY_COMPARE(m_service.requestsTo(QStringLiteral("files/queued.png")).size(),
                     NetworkImageLoader::kParallel);
        // 50 ms is well inside the 150 ms delay: no load has finished, so no further load may have
        // started.
        QTest::qWait(50);
        QCOMPARE(m_service.requestsTo(QStringLiteral("files/queued.png")).size(),
                 NetworkImageLoader::kParallel);
        // The first few started are the first few asked for (they reach the server over
        // connections of their own, so in any order among themselves).
        QSet<QString> started;
        for (const fake::RecordedRequest &request : m_service.requestsTo(QStringLiteral("files/queued.png"))) {
            started.insert(request.query.queryItemValue("n"));
        }
        QSet<QString> firstAsked;
        for (int i = 0; i < NetworkImageLoader::kParallel; ++i) {
            firstAsked.insert(QString::number(i));
        }
        QCOMPARE(started, firstAsked);
        // All loads, waiting ones included, must finish and deliver a non-null image.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), count, 10000);
    }

    // A 300 x 600 file fitted into 50 x 50 keeps its aspect ratio: 25 x 50. A missing file still
    // calls back, with the null placeholder.
    void localFileAtDrawnSize()
    {
        const QString path = m_dir.filePath(QStringLiteral("preview.png"));
        QImage picture(300, 600, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        Outcome outcome;
        QObject context;
        NetworkImageLoader::instance().loadFile(path,
                                                QSize(50, 50),
                                                &context,
                                                [&](const QImage &image) {
                                                    outcome = {true, image};
                                                });
        QTRY_VERIFY(outcome.called);
        QCOMPARE(outcome.image.size(), QSize(25, 50));
        outcome = {};
        NetworkImageLoader::instance().loadFile(m_dir.filePath(QStringLiteral("none.png")),
                                                QSize(50, 50),
                                                &context,
                                                [&](const QImage &image) {
                                                    outcome = {true, image};
                                                });
        QTRY_VERIFY(outcome.called);
        QVERIFY(outcome.image.isNull());
    }
};

QTEST_MAIN(NetworkImageLoaderTest)
#include "tst_network_image_loader.moc"

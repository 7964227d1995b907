// The HTTP client against servers on 127.0.0.1 that write broken or hostile replies byte by byte:
// a reply counts only when it is whole, everything else fails with its kind and stores no file
// (an older file at the target stays as it was), and endless bodies end at their caps. Memory
// is measured from outside (a fresh process per endless body, its peak resident memory through
// getrusage); times are printed, never asserted.
#include "await_task.h"
#include "probe_process.h"
#include "raw_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <model/remote/http_client_exception.h>
#include <model/remote/http_client.h>

using namespace std::chrono_literals;
using namespace tessivane;
using namespace tessivane::test;

// Registers HttpErrorKind with Qt's type system so it can be a QTest data column, as "kind" is in
// endlessBodies_data.
Q_DECLARE_METATYPE(tessivane::HttpErrorKind)

namespace {

// Picks the client call: get, which returns the body in memory, or download, which writes it to a
// file.
enum class Way {
    Memory,
    Download
};

// Written to the target before each download, so a failed download can be checked to have left it
// as it was.
const QByteArray oldFile = "the file as it was before";

// Ten seconds for connecting, sending and receiving is far longer than any reply here takes, so a
// failure comes from the reply and not from a slow machine.
HttpClientOptions steadyOptions()
{
    HttpClientOptions options;
    options.timeouts = HttpTimeouts{.connect = 10s, .send = 10s, .receive = 10s};
    return options;
}

QStringList filesIn(const QString &dir)
{
    // Hidden files are listed too, so a dot-named leftover beside the target also fails the check
    // that only f.bin remains.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable target reads as "<no file>", which matches no expected content, so
    // it cannot pass as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

/// What a request for the server's reply ends in: the body read, or the failure.
struct Ending
{
    std::optional<HttpErrorKind> failure;
    QString message;
    // Set from the response on success and from the exception on failure, so a refused reply can
    // still report the status it named, as the 600 row does.
    std::optional<int> status;
    QByteArray body;
    /// The files in the download's folder, and the target's content.
    QStringList files;
    QByteArray target;
};

// Runs one request the chosen way and turns its end into an Ending, whether it is a response or an
// HttpClientException; any other exception escapes. For a download it first writes oldFile to the
// target, then lists the folder and reads the target after the request, whether it succeeded or
// failed.
Ending request(HttpClient &client, const QUrl &url, Way way)
{
    Ending ending;
    // Each call gets its own folder, so the listing shows only what this request left. The folder
    // is removed when the function returns, which is why it is read before then.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("f.bin"));
    try {
        if (way == Way::Memory) {
            const HttpResponse response = await(client.get(url));
            ending.status = response.statusCode;
            ending.body = response.body;
        } else {
            QFile old(target);
            if (old.open(QIODevice::WriteOnly)) {
                old.write(oldFile);
            }
            old.close();
            const HttpResponse response = await(client.download(url, target, {}));
            ending.status = response.statusCode;
        }
    } catch (const HttpClientException &e) {
        ending.failure = e.kind();
        ending.message = e.message();
        ending.status = e.statusCode();
    }
    // Runs after the try block so the folder is checked on success and failure alike.
    if (way == Way::Download) {
        ending.files = filesIn(dir.path());
        ending.target = contentOf(target);
    }
    return ending;
}

/// Runs one endless body in this process and prints what it took.
int probe(const QStringList &arguments)
{
    const bool download = arguments.value(0) == u"download";
    // A head followed by 64 KB of 'x' repeated without end, so only the client's caps stop the
    // transfer.
    RawHttpServer server(download ? QByteArray(
                             "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")
                                  : QByteArray(
                                      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n"),
                         QByteArray(64 * 1024, 'x'));
    HttpClientOptions options = steadyOptions();
    // 128LL << 20 is 128 MB, twice the 64 MB budget endlessBodiesStayBounded gives a download, so
    // a download that kept its bytes in memory would exceed it.
    options.maxDownloadBytes = 128LL << 20;
    HttpClient client(options);
    // Taken after the server and client exist, so growthKb is the peak minus this baseline and
    // counts only what the request added.
    const qint64 before = residentKb();
    QElapsedTimer clock;
    clock.start();
    const Ending ending = request(client, server.url(), download ? Way::Download : Way::Memory);
    printProbeValue("ms", QByteArray::number(clock.elapsed()));
    printProbeValue("growthKb", QByteArray::number(peakResidentKb() - before));
    printProbeValue("served", QByteArray::number(server.endlessBytes()));
    printProbeValue("kind", ending.failure ? httpErrorKindName(*ending.failure).toUtf8() : "none");
    printProbeValue("message", ending.message.toUtf8());
    printProbeValue("target", ending.target.left(64));
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Way)

class HttpHostileServerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row holds the raw reply, the way it is read, the expected failure kind (empty for
    // success), the expected status and the body expected on success.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Way>("way");
        QTest::addColumn<std::optional<HttpErrorKind>>("failure");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n";
        const QByteArray text = QByteArray("label data, label data, label data; ").repeated(200);
        const QByteArray zipped = gzipped(text);
        QByteArray damaged = zipped;
        // Flipping bits in the middle byte keeps the length but spoils the compressed data, so
        // only decompression can catch it.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
        // Splits the gzip stream at its midpoint into two chunks with hex sizes: a 101-byte stream
        // becomes a 50-byte chunk ("32") and a 51-byte chunk ("33"), then the closing zero-size
        // chunk.
        const QByteArray zippedChunks = QByteArray::number(zipped.size() / 2, 16) + "\r\n"
                                        + zipped.left(zipped.size() / 2) + "\r\n"
                                        + QByteArray::number(zipped.size() - zipped.size() / 2, 16)
                                        + "\r\n" + zipped.mid(zipped.size() / 2) + "\r\n0\r\n\r\n";
        const auto length = [](const QByteArray &body) {
            return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        const std::optional<HttpErrorKind> ok;
        const auto bad = std::optional(HttpErrorKind::BadResponse);
        const std::optional<int> none;

        for (const Way way : {Way::Memory, Way::Download}) {
            const char *in = way == Way::Memory ? "in memory" : "to a file";
            QTest::addRow("whole chunked body, %s", in)
                << chunked + "\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"
                << way << ok << std::optional(200) << QByteArray("hello world");
            QTest::addRow("gzip in chunks, %s", in)
                << chunked + "Content-Encoding: gzip\r\n\r\n" + zippedChunks << way << ok
                << std::optional(200) << text;
            // "1000" is hex for 4096 bytes, but only 100 arrive before the connection closes.
            QTest::addRow("chunked body cut inside a chunk, %s", in)
                << chunked + "\r\n1000\r\n" + text.left(100) << way << bad << none << QByteArray();
            QTest::addRow("last chunk missing, %s", in) << chunked + "\r\n5\r\nhello\r\n"
                                                        << way << bad << none << QByteArray();
            QTest::addRow("bad chunk size, %s", in) << chunked + "\r\nzz\r\nhello\r\n0\r\n\r\n"
                                                    << way << bad << none << QByteArray();
            QTest::addRow("damaged gzip, %s", in)
                << "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n" + length(damaged) << way << bad
                << none << QByteArray();
            QTest::addRow("gzip cut short, %s", in)
                << "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                       + length(zipped.left(zipped.size() / 2))
                << way << bad << none << QByteArray();
            QTest::addRow("shorter than its length, %s", in)
                << "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + text.left(1000) << way << bad
                << none << QByteArray();
            QTest::addRow("negative status, %s", in)
                << "HTTP/1.1 -200 OK\r\n" + length("{}") << way << bad << none << QByteArray();
            QTest::addRow("status 600, %s", in) << "HTTP/1.1 600 Beyond\r\n" + length("{}") << way
                                                << bad << std::optional(600) << QByteArray();
            // An empty reply means the server closes without writing, which is expected to be a
            // connection error, not a bad response.
            QTest::addRow("closed without a reply, %s", in)
                << QByteArray() << way << std::optional(HttpErrorKind::ConnectionError) << none
                << QByteArray();
        }
        // These rows run one way only. The 100 Continue reply must be skipped and the 200 reply
        // after it taken as the answer.
        QTest::newRow("interim reply first")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + length("ok") << Way::Memory
            << ok << std::optional(200) << QByteArray("ok");
        // HTTP/1.0 with neither length nor chunks: the body runs until the connection closes, and
        // that close makes the reply whole.
        QTest::newRow("body to the end of the connection")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\nuntil closed") << Way::Download << ok
            << std::optional(200) << QByteArray("until closed");
        QTest::newRow("length and chunks")
            << chunked + "Content-Length: 5\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
            << Way::Memory << bad << none << QByteArray();
    }

    // Each reply is read ten times over new connections: whether a cut reply is caught must
    // not depend on how its bytes happen to arrive.
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Way, way);
        QFETCH(std::optional<HttpErrorKind>, failure);
        QFETCH(std::optional<int>, status);
        QFETCH(QByteArray, body);
        RawHttpServer server(reply);
        QVERIFY(server.isListening());
        HttpClient client(steadyOptions());
        // One client serves all ten rounds, so a failed round must not spoil the next.
        for (int round = 0; round < 10; ++round) {
            const Ending ending = request(client, server.url(), way);
            QVERIFY2(ending.failure == failure,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(ending.message)));
            QCOMPARE(ending.status, status);
            if (way == Way::Download) {
                QCOMPARE(ending.files, QStringList{QStringLiteral("f.bin")});
                // A failed download must leave oldFile untouched, and a successful one must
                // replace it with the body.
                QCOMPARE(ending.target, failure ? oldFile : body);
            } else if (!failure) {
                QCOMPARE(ending.body, body);
            }
        }
    }

    void endlessBodies_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<HttpErrorKind>("kind");
        QTest::addColumn<QString>("message");
        // The message names a 32 MB cap for in-memory replies, which these options do not set;
        // only the 8 MB download cap is set.
        QTest::newRow("held in memory") << Way::Memory << 0 << HttpErrorKind::BadResponse
                                        << "The reply from 127.0.0.1 is larger than 32 MB";
        QTest::newRow("written to a file") << Way::Download << 0 << HttpErrorKind::BadResponse
                                           << "The download from 127.0.0.1 is larger than 8 MB";
        // Never silent for as long as the receive limit, yet never done.
        QTest::newRow("trickling past the deadline")
            << Way::Download << 50 << HttpErrorKind::ReceiveTimeout
            << "The transfer did not end within 2 s";
    }

    // A body without end stops at the cap of its kind of transfer, or at the download deadline.
    void endlessBodies()
    {
        QFETCH(Way, way);
        QFETCH(int, pauseMs);
        QFETCH(HttpErrorKind, kind);
        QFETCH(QString, message);
        // The server repeats 16 KB of 'x' without end and is given pauseMs. If it pauses that long
        // after each piece, the trickling row gets about 16 KB per 50 ms, roughly 640 KB in 2 s.
        // That is far below 8 MB, so the deadline ends the transfer first.
        RawHttpServer server("HTTP/1.1 200 OK\r\n\r\n",
                             QByteArray(16 * 1024, 'x'),
                             std::chrono::milliseconds(pauseMs));
        HttpClientOptions options = steadyOptions();
        // 8 << 20 is the 8 MB download cap named in the expected message; the 2 s deadline bounds
        // the whole download, apart from the 10 s receive timeout.
        options.maxDownloadBytes = 8 << 20;
        options.downloadDeadline = 2s;
        HttpClient client(options);
        const Ending ending = request(client, server.url(), way);
        QCOMPARE(ending.failure, std::optional(kind));
        QCOMPARE(ending.message, message);
        if (way == Way::Download) {
            QCOMPARE(ending.files, QStringList{QStringLiteral("f.bin")});
            QCOMPARE(ending.target, oldFile);
        }
    }

    // Peak memory of a fresh process while it takes an endless body: the in-memory reply holds
    // about its cap, a download streams and holds far less than the 128 MB it writes.
    void endlessBodiesStayBounded_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<qint64>("budgetKb");
        QTest::newRow("held in memory") << "memory" << qint64(160 * 1024);
        QTest::newRow("written to a file") << "download" << qint64(64 * 1024);
    }
    void endlessBodiesStayBounded()
    {
        QFETCH(QString, way);
        QFETCH(qint64, budgetKb);
        // Starts a fresh process with the way as its argument, so its peak memory reflects this
        // one transfer and not earlier tests.
        const ProbeRun run = runProbe({way});
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        QCOMPARE(run.value("kind"), QByteArray("badResponse"));
        QCOMPARE(run.value("target"), way == u"download" ? oldFile : QByteArray());
        const qint64 growthKb = run.value("growthKb").toLongLong();
        qInfo("%s: %s ms, peak memory +%lld KB, %s bytes served",
              QTest::currentDataTag(),
              run.value("ms").constData(),
              growthKb,
              run.value("served").constData());
        // The in-memory budget of 160 MB leaves room above its 32 MB cap; the download's 64 MB is
        // half the 128 MB it writes.
        QVERIFY2(growthKb < budgetKb, qPrintable(QString::number(growthKb)));
    }
};

int main(int argc, char **argv)
{
    // Hands the test class and probe to testOrProbe, which decides from the arguments which one
    // this run performs.
    return testOrProbe<HttpHostileServerTest>(argc, argv, probe);
}

#include "tst_http_hostile_server.moc"

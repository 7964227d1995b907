/*
 * Tests HttpReplyReader on its own, with no network. outcome feeds a raw reply to feed in pieces
 * of chosen sizes and collects the body through a sink. It then calls close as the connection's
 * end and reports the body or the reader's error. replies runs each row under four piece patterns
 * and expects the same result each time, plus the same status for replies that read whole. The
 * last two tests check that a sink returning false ends reading for good and that an inflated body
 * reaches the sink in pieces.
 */
#include <QTest>

#include <model/remote/http_reply_reader.h>
#include <raw_http_server.h>

using namespace tessivane;
using namespace tessivane::test;
using tessivane::test::gzipped;

namespace {

// Each header in headers must end in "\r\n"; the Content-Length follows them and always matches
// the body.
QByteArray lengthReply(const QByteArray &body, const QByteArray &headers = {})
{
    return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

/// How one reply reads when its bytes come in pieces of the given sizes (0: all at once), then
/// the connection closes: "complete: <body>" or "refused: <error>".
QString outcome(const QByteArray &reply, const QList<int> &pieces, int *status = nullptr)
{
    HttpReplyReader reader;
    QByteArray body;
    // Appends every piece and never stops the reader, so body is exactly what the reader passed
    // on.
    const HttpReplyReader::Sink sink = [&body](QByteArrayView bytes) {
        body.append(bytes);
        return true;
    };
    qsizetype at = 0;
    // An empty reply skips the loop, leaving close alone to decide, as the "nothing" row needs.
    for (int i = 0; at < reply.size(); ++i) {
        // The sizes repeat in turn and 0 means the whole reply. With {2, 3, 5, 7}, a 20-byte reply
        // goes in as 2, 3, 5, 7 and 2 bytes, then its last byte.
        const int size = pieces.isEmpty() || pieces.at(i % pieces.size()) == 0
                             ? int(reply.size())
                             : pieces.at(i % pieces.size());
        // The last piece is cut to the bytes left; a false from feed ends feeding, since the
        // reader has refused or been stopped.
        if (!reader.feed(QByteArrayView(reply).sliced(at,
                                                      std::min<qsizetype>(size, reply.size() - at)),
                         sink)) {
            break;
        }
        // at may pass the reply's size after a cut last piece, which only ends the loop.
        at += size;
    }
    // close stands for the connection closing: it ends bodies read to the end of the connection
    // and refuses replies cut short. It is not called once the reader has failed.
    const bool complete = !reader.hasFailed() && reader.close();
    if (status) {
        *status = reader.status();
    }
    return complete ? QStringLiteral("complete: ") + QString::fromLatin1(body)
                    : QStringLiteral("refused: ") + reader.error();
}

} // namespace

class HttpReplyReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every reply reads the same whether its bytes come at once, one by one or in odd pieces:
    // a line end, a chunk size or a gzip stream split anywhere is still read whole.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        // This head already ends with its blank line; "gzip in chunks" chops those two bytes to
        // add another header.
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray text = "a body that is long enough to be worth compressing, twice: "
                                "a body that is long enough to be worth compressing";
        const QByteArray zipped = gzipped(text);
        QByteArray damaged = zipped;
        damaged[zipped.size() / 2] = char(damaged[zipped.size() / 2] ^ 0x5a);

        QTest::newRow("length") << lengthReply("hello") << 200 << "complete: hello";
        QTest::newRow("empty length") << lengthReply("") << 200 << "complete: ";
        // A 204 reply has no body, so its Content-Length of 9 is not waited for.
        QTest::newRow("no body for 204")
            << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n") << 204
            << "complete: ";
        // "5;x=1" carries a chunk extension, "A" is hex for the 10 bytes of ", chunked!", and
        // X-Sum is a trailer after the last chunk. Neither the extension nor the trailer reaches
        // the body.
        QTest::newRow("chunks, extension, trailer")
            << chunked + "5;x=1\r\nhello\r\nA\r\n, chunked!\r\n0\r\nX-Sum: 1\r\n\r\n"
            << 200 << "complete: hello, chunked!";
        QTest::newRow("bare line feeds")
            << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << 200 << "complete: ok";
        QTest::newRow("to the end of the connection")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\nuntil closed") << 200 << "complete: until closed";
        QTest::newRow("interim replies skipped")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n"
                   + lengthReply("ok")
            << 200 << "complete: ok";
        QTest::newRow("gzip") << lengthReply(zipped, "Content-Encoding: gzip\r\n") << 200
                              << "complete: " + QString::fromLatin1(text);
        QTest::newRow("gzip in chunks")
            << chunked.chopped(2) + "Content-Encoding: gzip\r\n\r\n"
                   + QByteArray::number(zipped.size(), 16) + "\r\n" + zipped + "\r\n0\r\n\r\n"
            << 200 << "complete: " + QString::fromLatin1(text);
        // A three-digit status outside the usual range still reads; four digits are refused below.
        QTest::newRow("status outside success still reads")
            << QByteArray("HTTP/1.1 600 Odd\r\nContent-Length: 1\r\n\r\nx") << 600 << "complete: x";
        // Reading ends at the announced length, so the start of another reply after it is ignored.
        QTest::newRow("bytes after a complete reply are ignored")
            << lengthReply("ok") + "HTTP/1.1 200 OK\r\n"
            << 200 << "complete: ok";

        // Every row from here is refused. Status 0 marks replies whose status line never parsed,
        // though statuses are compared only for complete replies.
        QTest::newRow("negative status")
            << QByteArray("HTTP/1.1 -200 OK\r\nContent-Length: 2\r\n\r\nok") << 0
            << "refused: the status line \"HTTP/1.1 -200 OK\" is malformed";
        QTest::newRow("four-digit status")
            << QByteArray("HTTP/1.1 2000 OK\r\n\r\n") << 0
            << "refused: the status line \"HTTP/1.1 2000 OK\" is malformed";
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << 0
                                  << "refused: the status line \"SSH-2.0-OpenSSH\" is malformed";
        QTest::newRow("nothing") << QByteArray() << 0
                                 << "refused: the connection closed before a reply came";
        QTest::newRow("cut in the head")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Len") << 200
            << "refused: the connection closed in the head of the reply";
        QTest::newRow("shorter than its length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello") << 200
            << "refused: the reply broke off after 5 bytes of its body";
        QTest::newRow("cut inside a chunk")
            << chunked + "a\r\nhello" << 200
            << "refused: the reply broke off after 5 bytes of its body";
        QTest::newRow("last chunk missing")
            << chunked + "5\r\nhello\r\n"
            << 200 << "refused: the reply broke off after 5 bytes of its body";
        QTest::newRow("trailer section cut")
            << chunked + "5\r\nhello\r\n0\r\n"
            << 200 << "refused: the reply broke off after 5 bytes of its body";
        QTest::newRow("bad chunk size") << chunked + "zz\r\nhello\r\n0\r\n\r\n"
                                        << 200 << "refused: the chunk size \"zz\" is malformed";
        // Sixteen hex digits go past the largest signed 64-bit size, so the size is refused rather
        // than wrapped.
        QTest::newRow("chunk size past any length")
            << chunked + "ffffffffffffffff\r\nhello" << 200
            << "refused: the chunk size \"ffffffffffffffff\" is malformed";
        // The chunk announces 3 bytes, but its data runs to 5 before the line end.
        QTest::newRow("chunk longer than its size")
            << chunked + "3\r\nhello\r\n0\r\n\r\n"
            << 200 << "refused: a chunk runs past the size it announced";
        QTest::newRow("length and chunks")
            << QByteArray(
                   "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n")
            << 200 << "refused: the reply announces both a length and chunks";
        QTest::newRow("two lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello")
            << 200 << "refused: the reply announces two different lengths";
        QTest::newRow("negative length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n") << 200
            << "refused: the length \"-5\" is not a number of bytes";
        // Twenty decimal digits go past the largest signed 64-bit value.
        QTest::newRow("length past any file")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n") << 200
            << "refused: the length \"99999999999999999999\" is not a number of bytes";
        QTest::newRow("unknown transfer coding")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n") << 200
            << "refused: the transfer coding \"gzip, chunked\" is not read";
        QTest::newRow("unknown content coding")
            << lengthReply("x", "Content-Encoding: br\r\n") << 200
            << "refused: the body is encoded as \"br\", which is not read";
        QTest::newRow("folded header")
            << QByteArray("HTTP/1.1 200 OK\r\nX-A: 1\r\n 2\r\nContent-Length: 0\r\n\r\n") << 200
            << "refused: a header is folded over lines";
        QTest::newRow("header without a name")
            << QByteArray("HTTP/1.1 200 OK\r\n: 1\r\n\r\n") << 200
            << "refused: the header line \": 1\" is malformed";
        // A single 70 KB header pushes the head past the 64 KB limit.
        QTest::newRow("head longer than 64 KB")
            << "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n"
            << 200 << "refused: the head of the reply is longer than 64 KB";
        // Nine 100 Continue replies, one more than the 8 allowed, with no final reply after them.
        QTest::newRow("endless interim replies")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(9) << 0
            << "refused: more than 8 interim replies";
        QTest::newRow("damaged gzip") << lengthReply(damaged, "Content-Encoding: gzip\r\n") << 200
                                      << "refused: the compressed body is damaged";
        QTest::newRow("gzip cut short")
            << lengthReply(zipped.left(zipped.size() / 2), "Content-Encoding: gzip\r\n") << 200
            << "refused: the compressed body ends early";
        // A finished gzip stream must end the body; the four bytes after it, still inside the
        // length, are refused.
        QTest::newRow("bytes after the gzip stream")
            << lengthReply(zipped + "junk", "Content-Encoding: gzip\r\n") << 200
            << "refused: bytes follow the end of the compressed body";
        // Keeps only the gzip header's ten bytes, so no compressed data follows.
        QTest::newRow("gzip header only")
            << lengthReply(zipped.left(10), "Content-Encoding: gzip\r\n") << 200
            << "refused: the compressed body ends early";
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, result);
        // All at once, byte by byte, in repeating odd sizes, and in 4096-byte pieces.
        const QList<QList<int>> ways = {{0}, {1}, {2, 3, 5, 7}, {4096}};
        for (const QList<int> &pieces : ways) {
            // Starts at -1 so a status left unset fails the comparison.
            int read = -1;
            const QString got = outcome(reply, pieces, &read);
            QCOMPARE(got, result);
            if (result.startsWith(u"complete")) {
                QCOMPARE(read, status);
            }
        }
    }

    // The sink may stop the reading at any point, and nothing after that reaches it.
    void sinkStops()
    {
        HttpReplyReader reader;
        int calls = 0;
        const bool read = reader.feed(lengthReply(QByteArray(100, 'x')), [&calls](QByteArrayView) {
            ++calls;
            return false;
        });
        QVERIFY(!read);
        QCOMPARE(calls, 1);
        QCOMPARE(reader.error(), QStringLiteral("the reader was stopped"));
        // This sink would accept, but the stopped reader refuses more bytes without calling it, so
        // calls stays at 1.
        QVERIFY(!reader.feed("more", [&calls](QByteArrayView) { return ++calls > 0; }));
        QCOMPARE(calls, 1);
    }

    // A small compressed body that inflates to much more is handed out in pieces, so a sink
    // with a cap stops it early.
    void inflatedBodyComesInPieces()
    {
        // 64 << 20 is 64 MB of zero bytes, which must compress to under 128 KB.
        const QByteArray bomb = gzipped(QByteArray(64 << 20, '\0'));
        QVERIFY(bomb.size() < 128 * 1024);
        HttpReplyReader reader;
        qsizetype largest = 0;
        qsizetype total = 0;
        QVERIFY(
            reader.feed(lengthReply(bomb, "Content-Encoding: gzip\r\n"), [&](QByteArrayView bytes) {
                largest = std::max(largest, bytes.size());
                total += bytes.size();
                return true;
            }));
        // The Content-Length was met, so the reply counts as complete without close.
        QVERIFY(reader.isComplete());
        QCOMPARE(total, qsizetype(64 << 20));
        // Pieces of at most 64 KB mean the 64 MB body comes in at least 1024 calls, so a capped
        // sink can stop it long before the end.
        QVERIFY(largest <= 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(HttpReplyReaderTest)
#include "tst_http_reply_reader.moc"

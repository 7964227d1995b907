/*
 * Tests the general requests, the handshake and the model-name query, on three levels. It checks
 * the exact frames they build, what their resolvers make of a received buffer and what they leave
 * behind in it, and how they behave inside a ZUNOProtocolHandler fed by a FakeCommunicator. After
 * an acknowledged handshake, the handler XORs later writes with the link key, which is the sum of
 * the handshake's two numbers. ack() and notAck() supply the answer bytes. describe() reduces a
 * resolver's result to a string that data rows can name.
 */
#include "fake_communicator.h"
// Declares zuno::protocol::testing, which every test of this folder opens.
#include "print_job_decoder.h"

#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/exception/zuno_timeout_exception.h>
#include <zuno_protocol_handler/protocol/general/handshake/general_handshake_request.h>
#include <zuno_protocol_handler/protocol/general/handshake/handshake_acknowledgement.h>
#include <zuno_protocol_handler/protocol/general/name/general_model_request.h>

#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using namespace zuno::protocol;
using namespace zuno::protocol::testing;

namespace {

QByteArray ack()
{
    return handshakeAcknowledgement();
}

QByteArray notAck()
{
    // Flipping bit 0x20 of the first byte gives an answer of the same length that no longer
    // matches the acknowledgement.
    QByteArray other = ack();
    other[0] = static_cast<char>(other[0] ^ 0x20);
    return other;
}

// "enable:<key>", "disable" or "none" for what a resolver made of a buffer.
QString describe(const ResponsePtr &response)
{
    if (!response) {
        return QStringLiteral("none");
    }
    const auto handshake = std::dynamic_pointer_cast<const GeneralHandshakeResponse>(response);
    if (!handshake) {
        return QStringLiteral("other");
    }
    // Only an acknowledged handshake carries a GeneralEncryptEnable. In the rows below, nm() gives
    // back the 77 the resolver was built with.
    if (auto enable = std::dynamic_pointer_cast<const GeneralEncryptEnable>(handshake->encrypt())) {
        return QStringLiteral("enable:%1").arg(enable->nm());
    }
    return QStringLiteral("disable");
}

} // namespace

class GeneralRequestsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handshakeFrame()
    {
        GeneralHandshakeRequest request(0x11, 0x64);
        const QByteArray bytes = waitForTask(request.toProtocolData());
        // The frame is a fixed prefix followed by the two numbers as single bytes. The resolver's
        // link key is their sum, here 0x11 + 0x64 = 0x75 (117).
        QCOMPARE(bytes, QByteArray::fromHex("1b1c 736574206d6d 11 64"));
        QCOMPARE(std::dynamic_pointer_cast<GeneralHandshakeResolver>(request.protocolResolver())
                     ->linkKey(),
                 0x11 + 0x64);
    }

    void modelQueryFrame()
    {
        GeneralModelRequest request;
        const QByteArray bytes = waitForTask(request.toProtocolData());
        // The model query has no numbers of its own, so the whole 30-byte frame can be compared
        // literally.
        QCOMPARE(bytes.size(), 30);
        QCOMPARE(bytes,
                 QByteArray::fromHex("1b1c2620 56312067657476616c20227072696e7465725f6e616d6522"
                                     " 0d0a"));
    }

    void handshakeNumbersStayWithinOneToHundred()
    {
        // The numbers are drawn at random on construction, so many samples are checked against the
        // 1 to 100 range.
        for (int i = 0; i < 2000; ++i) {
            GeneralHandshakeRequest request;
            QVERIFY(request.firstRandom() >= 1 && request.firstRandom() <= 100);
            QVERIFY(request.secondRandom() >= 1 && request.secondRandom() <= 100);
        }
    }

    void handshakeResolver_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QByteArray>("left");
        // The acknowledgement is two bytes long. With fewer, nothing is decided and the bytes stay
        // buffered. A full acknowledgement is consumed and only what follows it is left. A
        // mismatch in either byte yields disable and consumes both bytes.
        QTest::newRow("nothing yet") << QByteArray() << "none" << QByteArray();
        QTest::newRow("one byte of two") << ack().left(1) << "none" << ack().left(1);
        QTest::newRow("acknowledged") << ack() << "enable:77" << QByteArray();
        QTest::newRow("acknowledged, more behind") << ack() + "ZP"
                                                   << "enable:77" << QByteArray("ZP");
        QTest::newRow("first byte differs") << notAck() << "disable" << QByteArray();
        QTest::newRow("second byte differs")
            << ack().left(1) + char(ack()[1] ^ 0x20) << "disable" << QByteArray();
    }

    void handshakeResolver()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QString, result);
        QFETCH(QByteArray, left);
        ReceivedDataHolder holder;
        holder.appendData(buffer);
        GeneralHandshakeResolver resolver(77);
        QCOMPARE(describe(resolver.process(holder)), result);
        QCOMPARE(holder.data(), left);
    }

    void modelResolver_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QString>("name"); // null: not yet
        // Every NUL is dropped, wherever it sits, and the rest is read as UTF-8. An incomplete
        // sequence and invalid bytes both give no response and leave the buffer as it was.
        QTest::newRow("plain") << QByteArray("ZP-300") << QStringLiteral("ZP-300");
        QTest::newRow("trailing NULs") << QByteArray("ZP-300\0\0", 8) << QStringLiteral("ZP-300");
        QTest::newRow("NUL inside") << QByteArray("ZP\0-300", 7) << QStringLiteral("ZP-300");
        QTest::newRow("UTF-8") << QByteArray("\xe4\xb8\xad\xe6\x96\x87") << QStringLiteral("中文");
        QTest::newRow("character cut short") << QByteArray("Z\xe4\xb8") << QString();
        QTest::newRow("not UTF-8") << QByteArray("Z\xff") << QString();
    }

    void modelResolver()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QString, name);
        ReceivedDataHolder holder;
        holder.appendData(buffer);
        const auto response = std::dynamic_pointer_cast<const GeneralModelResponse>(
            GeneralModelResolver().process(holder));
        if (name.isNull()) {
            QVERIFY(!response);
            QCOMPARE(holder.data(), buffer); // kept for the next pass
        } else {
            QVERIFY(response);
            QCOMPARE(response->name(), name);
            QVERIFY(holder.isEmpty());
        }
    }

    // What follows a handshake goes out XORed with the key only when the printer acknowledged.
    void scramblingAfterHandshake_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<QByteArray>("expected");
        // Each row writes 00 ff after the handshake, with key = first + second. Key 2 gives 02 fd,
        // key 200 (0xc8) gives c8 37 and key 128 (0x80) gives 80 7f. A refused handshake leaves
        // the bytes as they were.
        QTest::newRow("key 2") << 1 << 1 << true << QByteArray::fromHex("02fd");
        QTest::newRow("key 200") << 100 << 100 << true << QByteArray::fromHex("c837");
        QTest::newRow("key 0x80") << 28 << 100 << true << QByteArray::fromHex("807f");
        QTest::newRow("refused") << 50 << 50 << false << QByteArray::fromHex("00ff");
    }

    void scramblingAfterHandshake()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, acknowledged);
        QFETCH(QByteArray, expected);
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        // The fake printer answers only the handshake frame, which it recognises by its prefix,
        // and stays silent for the raw write.
        link.onWrite = [&](const QByteArray &bytes) {
            if (bytes.startsWith("\x1b\x1cset mm")) {
                link.receive(acknowledged ? ack() : notAck());
            }
        };
        auto handshake = std::make_shared<GeneralHandshakeRequest>(first, second);
        const auto answer = waitForFuture(handler.enqueue(handshake));
        // The response text shows only enable or disable, never the key.
        QCOMPARE(answer->toString(),
                 acknowledged
                     ? QStringLiteral("GeneralHandshakeResponse{encrypt: GeneralEncryptEnable{}}")
                     : QStringLiteral(
                         "GeneralHandshakeResponse{encrypt: GeneralEncryptDisable{}}"));
        waitForFuture(handler.enqueue(std::make_shared<RawRequest>(QByteArray::fromHex("00ff"))));

        QCOMPARE(link.writes.size(), 2);
        QCOMPARE(link.writes[0].bytes,
                 GeneralHandshakeRequest::frame(first, second)); // never scrambled
        QCOMPARE(link.writes[1].bytes, expected);
        handler.dispose();
    }

    void acknowledgementAndModelNameInOneNotification()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        link.onWrite = [&](const QByteArray &bytes) {
            if (bytes.startsWith("\x1b\x1cset mm")) {
                // Both answers arrive in one notification. The handshake resolver consumes the
                // acknowledgement and leaves the name buffered, where the model request's resolver
                // finds it.
                link.receive(ack() + "ZP-300");
            }
        };
        waitForFuture(handler.enqueue(std::make_shared<GeneralHandshakeRequest>(3, 4)));
        const auto model = waitForFuture(handler.enqueue(std::make_shared<GeneralModelRequest>()));
        QCOMPARE(model->name(), QStringLiteral("ZP-300"));
        QCOMPARE(model->toString(), QStringLiteral("GeneralModelResponse{name: ZP-300}"));
        // The query still went out, scrambled with key 7.
        QCOMPARE(link.writes.size(), 2);
        // The key is 3 + 4 = 7, and the query frame begins with 0x1b, so undoing the XOR on the
        // first written byte must give that byte back.
        QCOMPARE(char(link.writes[1].bytes[0] ^ 7), '\x1b');
        handler.dispose();
    }

    void modelNameCutInsideACharacterIsRetried()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        link.onWrite = [&link](const QByteArray &) {
            // The last character is cut after two of its three UTF-8 bytes, and the third follows
            // 150 ms later. The handler must retry the resolver rather than fail or return a
            // shortened name.
            link.receive("ZP\xe4\xb8");
            QTimer::singleShot(150, &link, [&link] { link.receive("\xad"); });
        };
        const auto model = waitForFuture(handler.enqueue(std::make_shared<GeneralModelRequest>()));
        QCOMPARE(model->name(), QStringLiteral("ZP中"));
        handler.dispose();
    }

    void unansweredHandshakeTimesOut_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("silent") << QByteArray();
        // A lone first byte of the acknowledgement counts for no more than silence: the resolver
        // keeps waiting and the request ends in ZUNOTimeoutException.
        QTest::newRow("one byte") << ack().left(1);
    }

    void unansweredHandshakeTimesOut()
    {
        QFETCH(QByteArray, answer);
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link, {50ms, 300ms});
        link.onWrite = [&](const QByteArray &) {
            if (!answer.isEmpty()) {
                link.receive(answer);
            }
        };
        bool timedOut = false;
        try {
            waitForFuture(handler.enqueue(std::make_shared<GeneralHandshakeRequest>()));
        } catch (const ZUNOTimeoutException &) {
            timedOut = true;
        }
        QVERIFY(timedOut);
        handler.dispose();
    }

    void handshakeTraceHidesTheNumbers()
    {
        GeneralHandshakeRequest request(0x11, 0x64);
        const QString text = request.describeBytes(GeneralHandshakeRequest::frame(0x11, 0x64));
        // The trace prints the prefix as a hex dump but masks both random numbers, which together
        // make up the link key.
        QCOMPARE(text, QStringLiteral("1b 1c 73 65 74 20 6d 6d ** **"));
    }
};

QTEST_GUILESS_MAIN(GeneralRequestsTest)
#include "tst_general_requests.moc"

/*
 * Runs the protocol handler over a BleCommunicator connected to a PrinterEmulator and checks the
 * request path against what the emulator records. One test connects with a given chunk size and
 * credit count, shakes hands, queries the model and sends a large random job. It then compares the
 * payload byte for byte and checks the largest chunk. Another lets the emulator accept, refuse,
 * half-answer or ignore the handshake and checks whether later jobs go out scrambled. The last has
 * the emulator drop the link mid-job and expects both the cut job and the one queued behind it to
 * fail.
 */
#include "fake_communicator.h"
// Declares zuno::protocol::testing, which every test of this folder opens.
#include "print_job_decoder.h"
#include "printer_emulator.h"

#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/exception/zuno_timeout_exception.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>
#include <zuno_protocol_handler/protocol/general/handshake/general_handshake_request.h>
#include <zuno_protocol_handler/protocol/general/name/general_model_request.h>

#include <QRandomGenerator>
#include <QTest>

using namespace std::chrono_literals;
using namespace zuno::protocol;
using namespace zuno::protocol::testing;
using zuno::ble::BleCommunicator;
using Reply = PrinterEmulator::HandshakeReply;

namespace {

// The same seed always gives the same bytes, so a failing row repeats exactly.
QByteArray randomPayload(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        c = char(random.bounded(256));
    }
    return bytes;
}

// Gives the text of an E thrown by the future. The '<' that starts the other two results marks
// another exception or none, which callers test with startsWith.
template<typename E, typename T>
QString failureText(QFuture<T> future)
{
    try {
        waitForFuture(future);
    } catch (const E &e) {
        return QString::fromStdString(e.what());
    } catch (const std::exception &e) {
        return QStringLiteral("<other: %1>").arg(QString::fromUtf8(e.what()));
    }
    return QStringLiteral("<no exception>");
}

} // namespace

// Registers the enum with the meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(PrinterEmulator::HandshakeReply)

class PrinterLinkTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectHandshakeModelAndLargeJob_data()
    {
        QTest::addColumn<int>("chunkSize");
        QTest::addColumn<int>("credits");
        QTest::addColumn<int>("jobSize");
        QTest::newRow("100 KB, chunk 180, 8 credits") << 180 << 8 << 100 * 1024;
        // Every 5 ms wait for a credit shows at these sizes: smaller jobs keep the test short.
        QTest::newRow("chunk 20: handshake and query span writes") << 20 << 3 << 3000;
        // One credit: every chunk has to wait for the next credit.
        QTest::newRow("chunk 512, 1 credit") << 512 << 1 << 20000;
    }

    void connectHandshakeModelAndLargeJob()
    {
        QFETCH(int, chunkSize);
        QFETCH(int, credits);
        QFETCH(int, jobSize);
        PrinterEmulator::Config config;
        config.chunkSize = chunkSize;
        config.initialCredits = credits;
        PrinterEmulator printer(config);
        BleCommunicator link(printer.createTransport(), 2);
        waitForTask(link.connect());
        QCOMPARE(link.connectionStatus(), ConnectionStatus::Connected);
        // The chunk size the link settles on is the one the emulator was configured with.
        QCOMPARE(link.mtu(), chunkSize);

        ZUNOProtocolHandler handler(&link);
        auto handshake = std::make_shared<GeneralHandshakeRequest>();
        const auto answer = waitForFuture(handler.enqueue(handshake));
        // An accepted handshake answers with GeneralEncryptEnable.
        QVERIFY(std::dynamic_pointer_cast<const GeneralEncryptEnable>(answer->encrypt()));
        // The emulator's link key must equal the sum of the two random values the request sent.
        QCOMPARE(int(*printer.linkKey()), handshake->firstRandom() + handshake->secondRandom());

        const auto model = waitForFuture(handler.enqueue(std::make_shared<GeneralModelRequest>()));
        // The emulator answers the model query with its fixed name and counts each query.
        QCOMPARE(model->name(), QStringLiteral("ZP-EMU 300"));
        QCOMPARE(printer.modelQueries(), 1);

        const QByteArray job = randomPayload(jobSize, 7);
        waitForFuture(handler.enqueue(std::make_shared<RawRequest>(job)));
        QCOMPARE(printer.receivedPayload().size(), job.size());
        QVERIFY(printer.receivedPayload() == job);
        QCOMPARE(printer.violations(), QStringList());
        // No write may exceed the agreed chunk size.
        QVERIFY(printer.largestChunk() <= chunkSize);
        handler.dispose();
    }

    void handshakeReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        // Refused still succeeds but leaves the data plain; a one-byte answer and silence make the
        // handshake fail.
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("scrambled");
        QTest::newRow("accepted") << Reply::Accept << true << true;
        QTest::newRow("refused") << Reply::Refuse << true << false;
        QTest::newRow("one byte") << Reply::OneByte << false << false;
        QTest::newRow("silent") << Reply::Silent << false << false;
    }

    void handshakeReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, succeeds);
        QFETCH(bool, scrambled);
        PrinterEmulator::Config config;
        config.handshake = reply;
        PrinterEmulator printer(config);
        BleCommunicator link(printer.createTransport(), 2);
        waitForTask(link.connect());
        ZUNOProtocolHandler handler(&link, {50ms, 400ms});

        auto handshake = handler.enqueue(std::make_shared<GeneralHandshakeRequest>());
        if (!succeeds) {
            // The handshake must fail with ZUNOTimeoutException; any other exception, or none,
            // gives text starting with '<'.
            QVERIFY(!failureText<ZUNOTimeoutException>(handshake).startsWith(u'<'));
            handler.dispose();
            return;
        }
        waitForFuture(handshake);
        const QByteArray job("\x00\xff label job", 12);
        waitForFuture(handler.enqueue(std::make_shared<RawRequest>(job)));
        QCOMPARE(printer.receivedPayload(), job);
        // The last write on the wire equals the job only when the link was not scrambled.
        const QByteArray onWire = printer.transport()->writes.last();
        QCOMPARE(onWire == job, !scrambled);
        handler.dispose();
    }

    // A dropped link must fail the job it cut off and the jobs queued behind it, never report
    // them as printed.
    void droppedLinkFailsTheJobAndTheQueue()
    {
        PrinterEmulator::Config config;
        // The emulator drops the link once 5000 payload bytes have arrived, which falls inside the
        // 20000-byte job.
        config.dropAfterPayloadBytes = 5000;
        PrinterEmulator printer(config);
        BleCommunicator link(printer.createTransport(), 2);
        waitForTask(link.connect());
        ZUNOProtocolHandler handler(&link);
        waitForFuture(handler.enqueue(std::make_shared<GeneralHandshakeRequest>()));

        auto cut = handler.enqueue(std::make_shared<RawRequest>(randomPayload(20000, 1)));
        // Queued behind the cut job, so the link goes down before it is sent.
        auto behind = handler.enqueue(std::make_shared<RawRequest>(randomPayload(500, 2)));
        const QString text = QStringLiteral(
            "ZUNOUnConnectedException{connectionStatus:ConnectionStatus.disconnected}");
        QCOMPARE(failureText<ZUNOUnConnectedException>(cut), text);
        QCOMPARE(failureText<ZUNOUnConnectedException>(behind), text);
        // The cut job never arrived whole.
        QVERIFY(printer.receivedPayload().size() < 20000);
        QCOMPARE(link.connectionStatus(), ConnectionStatus::Disconnected);
        handler.dispose();
    }
};

QTEST_GUILESS_MAIN(PrinterLinkTest)
#include "tst_printer_link.moc"

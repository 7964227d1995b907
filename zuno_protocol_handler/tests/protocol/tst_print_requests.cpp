/*
 * Runs each of the five print requests through a ZUNOProtocolHandler over a FakeCommunicator, then
 * decodes the written bytes back into a bitmap to check them. stripes builds the input, print
 * wraps it in the request for a language and enqueues it, and decodeJob parses the joined writes.
 * The data function gives one row per language, and refusedJobSendsNothing reuses it. Each test
 * disposes its handler before returning.
 */
#include "fake_communicator.h"
#include "print_job_decoder.h"

#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/model/print_input_exception.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_request.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_request.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_request.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_request.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_request.h>

#include <QTest>

using namespace zuno::protocol;
using namespace zuno::protocol::testing;

namespace {

// Builds a 20 × 12 image with four bytes per pixel, all 255. It then zeroes the first byte of
// every pixel on rows 0, 2, …, 10, which gives six striped rows. The test later expects a dot on
// row 0 and none on row 1.
PrintInput stripes(int copies)
{
    PrintInput input;
    input.width = 20;
    input.height = 12;
    input.data = QByteArray(20 * 12 * 4, char(255));
    for (int y = 0; y < 12; y += 2) {
        for (int x = 0; x < 20; ++x) {
            input.data[(y * 20 + x) * 4] = 0;
        }
    }
    input.compressMode = CompressMode::LzoSlice;
    input.printAlign = PrintAlign::Right;
    input.printHeadWidth = 384;
    input.dpi = 203;
    input.copies = copies;
    return input;
}

// Enqueues the request of the command set and returns its future.
QFuture<std::shared_ptr<const EmptyResponse>> print(ZUNOProtocolHandler &handler,
                                                   JobLanguage language,
                                                   PrintInput input)
{
    // Only the TSPL input is changed. Its invertedColor is cleared and the request is built
    // without TSPL compression, which matches decodeTspl reading a raw bitmap of bytesPerRow ×
    // height bytes.
    switch (language) {
    case JobLanguage::Tspl:
        input.invertedColor = false;
        return handler.enqueue(std::make_shared<TSPLPrintRequest>(TSPLCompressMode::No, input));
    case JobLanguage::Zpl:
        return handler.enqueue(std::make_shared<ZPLPrintRequest>(input));
    case JobLanguage::Cpcl:
        return handler.enqueue(std::make_shared<CPCLPrintRequest>(input));
    case JobLanguage::Esc:
        return handler.enqueue(std::make_shared<ESCPrintRequest>(input));
    case JobLanguage::Poli:
        return handler.enqueue(std::make_shared<PoliPrintRequest>(input));
    }
    // Reached only for a value outside the five cases; it returns a default-constructed future.
    return {};
}

} // namespace

class PrintRequestsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsWithoutWaitingForAnAnswer_data()
    {
        QTest::addColumn<JobLanguage>("language");
        for (auto language : {JobLanguage::Tspl, JobLanguage::Zpl, JobLanguage::Cpcl,
                              JobLanguage::Esc, JobLanguage::Poli}) {
            // Each row is named by toString, e.g. "ESC/POS".
            QTest::newRow(qPrintable(toString(language))) << language;
        }
    }
    void printsWithoutWaitingForAnAnswer()
    {
        QFETCH(JobLanguage, language);
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        // The fake link never delivers received bytes, so a finished future shows that the request
        // resolves to an EmptyResponse without any answer from the printer. waitForFuture rethrows
        // the request's error if it failed.
        const auto response = waitForFuture(print(handler, language, stripes(2)));
        QCOMPARE(response->toString(), QStringLiteral("EmptyResponse{}"));
        QByteArray sent;
        // A job may be written in several sendData calls, so the blocks are joined in write order
        // before decoding. decodeJob throws if any byte is left over.
        for (const auto &write : link.writes) {
            sent += write.bytes;
        }
        const DecodedJob job = decodeJob(language, sent);
        // For ESC/POS and POLI the count comes from two repeated pages; for the other languages it
        // comes from a copies field in the job.
        QCOMPARE(job.copies, 2);
        QCOMPARE(job.height, 12);
        // x = 19 is the last column of the 20-dot image. Row 1 is a blank stripe, and x = 20 lies
        // past the image width, so a shifted offset or a swapped row shows up here.
        QVERIFY(job.isDot(19, 0) && !job.isDot(19, 1) && !job.isDot(20, 0));
        handler.dispose();
    }

    // A job that cannot be built fails its request; nothing reaches the printer.
    void refusedJobSendsNothing_data() { printsWithoutWaitingForAnAnswer_data(); }
    void refusedJobSendsNothing()
    {
        QFETCH(JobLanguage, language);
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        // Zero copies must make the request fail with PrintInputException, which waitForFuture
        // rethrows.
        QVERIFY_THROWS_EXCEPTION(PrintInputException,
                                 waitForFuture(print(handler, language, stripes(0))));
        // With the link connected and failWrites off, any sendData call would raise writesStarted,
        // so 0 means no bytes were sent.
        QCOMPARE(link.writesStarted, 0);
        handler.dispose();
    }

    // Pins className of two requests and the text form of three enums.
    void requestNames()
    {
        QCOMPARE(TSPLPrintRequest(TSPLCompressMode::No, {}).className(),
                 QStringLiteral("TSPLPrintRequest"));
        QCOMPARE(PoliPrintRequest({}).className(), QStringLiteral("PoliPrintRequest"));
        QCOMPARE(toString(CompressMode::LzoSlice), QStringLiteral("CompressMode.lzoSlice"));
        QCOMPARE(toString(PrintAlign::Center), QStringLiteral("PrintAlign.center"));
        QCOMPARE(toString(TSPLCompressMode::No), QStringLiteral("TSPLCompressMode.no"));
    }
};

// Creates a QCoreApplication, so the event loop that waitForFuture runs needs no GUI.
QTEST_GUILESS_MAIN(PrintRequestsTest)
#include "tst_print_requests.moc"

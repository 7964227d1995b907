/*
 * Prints a drawn label through the whole stack and checks that the decoded job burns exactly the
 * dots of the thresholded image. Each row of addJobMatrixData picks a job language, a compression
 * mode and whether the page is turned. The page is made binary and wrapped in a PrintInput for a
 * 384-dot head at 203 dpi. After a handshake, it goes as a print request through a
 * ZUNOProtocolHandler, over a BleCommunicator connected to a PrinterEmulator. The emulator's
 * received payload is decoded back into a job whose size, alignment and dots are compared with the
 * input.
 */
#include "fake_communicator.h"
#include "print_job_decoder.h"
#include "printer_emulator.h"

#include <zuno_image_processor/zuno_image_processor.h>
#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_request.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_request.h>
#include <zuno_protocol_handler/protocol/general/handshake/general_handshake_request.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_request.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_request.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_request.h>

#include <QPainter>
#include <QTest>

using namespace zuno::protocol;
using namespace zuno::protocol::testing;
using zuno::ble::BleCommunicator;
namespace Image = zuno::image::ZUNOImageProcessor;

namespace {

// A label page as the editor would render it: transparent ground (prints white), a frame,
// a filled disc in colour, thin bars and a grey gradient that the threshold cuts.
QImage labelImage(int width, int height)
{
    // Premultiplied ARGB with a transparent fill, so every spot not painted stays empty.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The strip runs from near white (250) to dark grey (60), so part of it falls on each side of
    // the threshold of 128.
    QLinearGradient ramp(0, 0, width, 0);
    ramp.setColorAt(0, QColor(250, 250, 250));
    ramp.setColorAt(1, QColor(60, 60, 60));
    painter.fillRect(QRect(4, height - 14, width - 8, 10), ramp);
    painter.setPen(QPen(QColor(10, 10, 120), 2));
    painter.drawRect(QRect(2, 2, width - 5, height - 20));
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QPoint(width / 4, height / 3), height / 6, height / 6);
    // Bars every 3 dots over the right half, 1 dot wide on even x and 2 on odd x.
    for (int x = width / 2; x < width - 8; x += 3) {
        painter.fillRect(QRect(x, 8, 1 + x % 2, height / 2), Qt::black);
    }
    return image;
}

std::shared_ptr<BaseRequestWithoutResponse> printRequest(JobLanguage language, PrintInput input)
{
    // TSPL is sent uncompressed; the other requests take the input alone. An empty pointer comes
    // back only for a value outside the five cases.
    switch (language) {
    case JobLanguage::Tspl:
        return std::make_shared<TSPLPrintRequest>(TSPLCompressMode::No, input);
    case JobLanguage::Zpl:
        return std::make_shared<ZPLPrintRequest>(input);
    case JobLanguage::Cpcl:
        return std::make_shared<CPCLPrintRequest>(input);
    case JobLanguage::Esc:
        return std::make_shared<ESCPrintRequest>(input);
    case JobLanguage::Poli:
        return std::make_shared<PoliPrintRequest>(input);
    }
    return {};
}

} // namespace

// A page goes the whole way: image processor, packer, encoder, request engine, scrambling, the
// BLE link with its chunks and credits, the printer emulator, and the job decoded back.
class PrintOverLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagePrintsAsDrawn_data()
    {
        addJobMatrixData();
    }
    void pagePrintsAsDrawn()
    {
        QFETCH(JobLanguage, language);
        QFETCH(CompressMode, mode);
        QFETCH(bool, turned);

        // Centred: a 203-dot page on a 384-dot head. Turned: a 240 x 120 page printed a quarter
        // turn round, 120 dots across and 240 down (several slices in the sliced mode).
        const QImage page = turned ? Image::rotateImage(labelImage(240, 120),
                                                        zuno::image::RotateType::Rotate90)
                                   : labelImage(203, 64);
        PrintInput input;
        input.width = page.width();
        input.height = page.height();
        // Four bytes a pixel. The check below reads the first byte of each pixel and takes 0 as a
        // dark dot after binarisation.
        input.data = Image::getRawBytesFromImage(page);
        Image::convertToGrayscale(input.data);
        Image::convertGrayToBinary(input.data, input.width, input.height, 128);
        input.compressMode = mode;
        input.printAlign = PrintAlign::Center;
        input.printHeadWidth = 384;
        input.dpi = 203;
        input.invertedColor = language != JobLanguage::Tspl;
        input.isLabelOrBlackMark = true;

        PrinterEmulator::Config config;
        // Chunks of up to 512 bytes.
        config.chunkSize = 512;
        PrinterEmulator printer(config);
        BleCommunicator link(printer.createTransport(), 2);
        waitForTask(link.connect());
        ZUNOProtocolHandler handler(&link);
        waitForFuture(handler.enqueue(std::make_shared<GeneralHandshakeRequest>()));
        QVERIFY(printer.linkKey().has_value()); // the job travels scrambled

        const auto done = waitForFuture(handler.enqueue(printRequest(language, input)));
        // A print request has no answer of its own: success is an EmptyResponse.
        QCOMPARE(done->toString(), QStringLiteral("EmptyResponse{}"));
        QCOMPARE(printer.violations(), QStringList());

        const DecodedJob job = decodeJob(language, printer.receivedPayload());
        QCOMPARE(job.height, input.height);
        // Rows are whole bytes: 203 dots take (203 + 7) / 8 = 26 bytes, and 120 dots take 15.
        QCOMPARE(job.bytesPerRow, (input.width + 7) / 8);
        QCOMPARE(job.copies, 1);
        const QImage burnt = job.toImage();
        int dots = 0;
        // The decoded image may be wider than the page, e.g. 208 dots for 26 bytes; dots past
        // input.width count as not dark and must be white.
        for (int y = 0; y < input.height; ++y) {
            for (int x = 0; x < burnt.width(); ++x) {
                const bool dark = x < input.width
                                  && uchar(input.data[(qsizetype(y) * input.width + x) * 4]) == 0;
                if ((qGray(burnt.pixel(x, y)) == 0) != dark) {
                    QFAIL(qPrintable(QStringLiteral("dot (%1, %2) differs").arg(x).arg(y)));
                }
                dots += dark;
            }
        }
        // Stops a job that burns nothing, or nearly nothing, from passing the comparison; dark is
        // 0 or 1 and adds to the count.
        QVERIFY(dots > 200);
        QVERIFY(qGray(burnt.pixel(0, 0)) == 255); // transparent corner: no dot
        // A job that carries an alignment value must give 1 for the centred page. Otherwise it
        // must shift the page by half the spare head width: (384 - 203) / 2 = 90 dots, or (384 -
        // 120) / 2 = 132 for the turned page.
        if (job.align >= 0) {
            QCOMPARE(job.align, 1);
        } else {
            QCOMPARE(job.xOffset, (384 - input.width) / 2);
        }
        handler.dispose();
    }
};

QTEST_GUILESS_MAIN(PrintOverLinkTest)
#include "tst_print_over_link.moc"

/*
 * Builds print jobs in every command language from a drawn colour label, then decodes them back
 * with decodeJob. It checks that each dot survives, along with the offsets, copies, compression
 * and slicing the job announces. addJobMatrixData fills the language, compression mode and turned
 * columns. A second test cuts bytes off finished jobs to show that the decoder refuses incomplete
 * input, which is what makes the round trip a real check.
 */
#include "print_job_decoder.h"

#include <zuno_image_processor/zuno_image_processor.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_job.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_job.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_job.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_job.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_job.h>

#include <QPainter>
#include <QTest>

using namespace zuno::protocol;
using namespace zuno::protocol::testing;
namespace Image = zuno::image::ZUNOImageProcessor;

namespace {

// A label with a frame, a filled disc, thin lines and a transparent margin (which must print
// white), in colour so that the grey conversion matters.
QImage labelImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(3, 3, width - 6, height - 6), QColor(250, 240, 230));
    painter.setPen(QPen(QColor(20, 20, 160), 2));
    painter.drawRect(QRect(5, 5, width - 11, height - 11));
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(QPoint(width / 3, height / 2), height / 4, height / 4);
    for (int x = width / 2; x < width - 10; x += 3) {
        painter.fillRect(QRect(x, 10, 1 + x % 2, height - 20), QColor(40, 120, 40));
    }
    return image;
}

// Maps a language from the test matrix to its job builder. A value outside the switch yields an
// empty job.
QByteArray buildLanguageJob(JobLanguage language, const PrintInput &input)
{
    switch (language) {
    case JobLanguage::Tspl:
        return tsplPrintJob(input);
    case JobLanguage::Zpl:
        return zplPrintJob(input);
    case JobLanguage::Cpcl:
        return cpclPrintJob(input);
    case JobLanguage::Esc:
        return escPrintJob(input);
    case JobLanguage::Poli:
        return poliPrintJob(input);
    }
    return {};
}

} // namespace

class PrintJobRoundTripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        addJobMatrixData();
    }
    void roundTrip()
    {
        QFETCH(JobLanguage, language);
        QFETCH(CompressMode, mode);
        QFETCH(bool, turned);
        // A 101-dot label centred on a 384-dot head, or a 320 x 150 label turned a quarter so
        // that it runs 150 dots across and 320 down, enough rows for several slices.
        QImage image = turned ? zuno::image::ZUNOImageProcessor::rotateImage(
                                    labelImage(320, 150), zuno::image::RotateType::Rotate90)
                              : labelImage(101, 61);
        PrintInput input;
        input.width = image.width();
        input.height = image.height();
        // Pixels are turned grey and then thresholded at 128 before the builders see them. The dot
        // check below reads the first byte of each four-byte pixel.
        input.data = Image::getRawBytesFromImage(image);
        Image::convertToGrayscale(input.data);
        Image::convertGrayToBinary(input.data, input.width, input.height, 128);
        input.compressMode = mode;
        input.printAlign = PrintAlign::Center;
        input.printHeadWidth = 384;
        input.dpi = 203;
        // TSPL is built without invertedColor and the other languages with it, and the decoded
        // dots must match the image either way.
        input.invertedColor = language != JobLanguage::Tspl;
        input.copies = 2;
        input.isLabelOrBlackMark = true;

        const DecodedJob job = decodeJob(language, buildLanguageJob(language, input));
        QCOMPARE(job.height, input.height);
        // Rows are padded to whole bytes: 101 dots need 13 bytes, and the turned label's 150 dots
        // need 19.
        QCOMPARE(job.bytesPerRow, (input.width + 7) / 8);
        QCOMPARE(job.copies, 2);
        int dots = 0;
        for (int y = 0; y < input.height; ++y) {
            for (int x = 0; x < job.bytesPerRow * 8; ++x) {
                // Because x runs over bytesPerRow * 8 dots, the padding bits past the image width
                // must also decode as white.
                const bool dark = x < input.width && uchar(input.data[(y * input.width + x) * 4]) < 128;
                if (job.isDot(x, y) != dark) {
                    QFAIL(qPrintable(QStringLiteral("dot (%1, %2) differs").arg(x).arg(y)));
                }
                dots += dark;
            }
        }
        QVERIFY(dots > 100);
        // The transparent margin prints white.
        QVERIFY(!job.isDot(0, 0) && !job.isDot(input.width - 1, input.height - 1));
        if (language == JobLanguage::Esc || language == JobLanguage::Poli) {
            QCOMPARE(job.align, 1);
            QCOMPARE(job.compressed, mode != CompressMode::No);
            // A sliced job holds 1024 / bytesPerRow rows per block. At 19 bytes per row that is 53
            // rows, so 320 rows need 7 blocks. The 101-dot label's 13 bytes give 78 rows per
            // block, so its 61 rows fit in 1.
            const int expectedBlocks = mode == CompressMode::LzoSlice
                                           ? (input.height + 1024 / job.bytesPerRow - 1)
                                                 / (1024 / job.bytesPerRow)
                                           : 1;
            QCOMPARE(job.blocks, expectedBlocks);
        } else {
            // Page languages carry a centring offset instead: (384 - 101) / 2 = 141 and (384 -
            // 150) / 2 = 117 dots. TSPL is never compressed.
            QCOMPARE(job.xOffset, (384 - input.width) / 2);
            QCOMPARE(job.compressed, language != JobLanguage::Tspl && mode != CompressMode::No);
        }
        // Only CPCL, ESC/POS and POLI mark label paper.
        QCOMPARE(job.labelPaper, language != JobLanguage::Tspl && language != JobLanguage::Zpl);
    }

    // The decoder is only a check if it rejects what a printer would reject.
    void decoderRejectsDamagedJobs_data()
    {
        QTest::addColumn<JobLanguage>("language");
        QTest::addColumn<CompressMode>("mode");
        QTest::addColumn<int>("cut");
        QTest::newRow("ZPL lzo, last byte gone") << JobLanguage::Zpl << CompressMode::Lzo << 1;
        QTest::newRow("CPCL plain, PRINT cut") << JobLanguage::Cpcl << CompressMode::No << 3;
        QTest::newRow("ESC/POS sliced, slice cut") << JobLanguage::Esc << CompressMode::LzoSlice << 2;
        QTest::newRow("POLI, feed cut") << JobLanguage::Poli << CompressMode::No << 1;
    }
    void decoderRejectsDamagedJobs()
    {
        QFETCH(JobLanguage, language);
        QFETCH(CompressMode, mode);
        QFETCH(int, cut);
        PrintInput input;
        input.width = 64;
        input.height = 40;
        input.data = Image::getRawBytesFromImage(labelImage(64, 40));
        Image::convertGrayToBinary(input.data, 64, 40, 128);
        input.compressMode = mode;
        input.printHeadWidth = 384;
        input.dpi = 203;
        QByteArray job = buildLanguageJob(language, input);
        // Cutting even one byte must make decodeJob throw JobDecodeError rather than return a
        // shorter image.
        job.chop(cut);
        QVERIFY_THROWS_EXCEPTION(JobDecodeError, decodeJob(language, job));
    }
};

QTEST_GUILESS_MAIN(PrintJobRoundTripTest)
#include "tst_print_job_round_trip.moc"

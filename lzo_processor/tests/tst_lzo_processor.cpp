/*
 * Tests LzoProcessor by compressing inputs and decoding them with liblzo2's checked decoder. The
 * inputs are empty, one byte, uniform, seeded random and label-like. Each round trip must stay
 * within compressBound and give back the input, and the same stream cut by one byte must be
 * rejected. Further slots check that repetitive data shrinks, the bound formula at a few sizes,
 * and the exception message.
 */
#include <lzo_processor/lzo_processor.h>

#include <QRandomGenerator>
#include <QTest>

#include <lzo/lzo1x.h>

using namespace zuno::lzo;

namespace {

// Decompresses with liblzo2's bounds-checked decoder, which rejects anything that is not a
// well-formed LZO1X stream of exactly `expectedSize` bytes.
QByteArray decompressSafe(const QByteArray &compressed, qsizetype expectedSize, int *result)
{
    // One spare byte, so a stream decoding to too many bytes gives a longer result or an overrun
    // error, never a false exact match.
    QByteArray out(expectedSize + 1, '\0');
    lzo_uint outSize = lzo_uint(out.size());
    *result = lzo1x_decompress_safe(reinterpret_cast<const unsigned char *>(compressed.constData()),
                                    lzo_uint(compressed.size()),
                                    reinterpret_cast<unsigned char *>(out.data()),
                                    &outSize,
                                    nullptr);
    // The decoder overwrites outSize with the number of bytes it actually wrote.
    out.truncate(qsizetype(outSize));
    return out;
}

QByteArray labelRaster()
{
    // 50 x 30 mm at 203 dpi: 400 x 240 dots, 50 bytes per row; a frame, text-like runs, a bar code.
    const int bytesPerRow = 50;
    const int rows = 240;
    QByteArray raster(bytesPerRow * rows, '\0');
    for (int y = 0; y < rows; ++y) {
        for (int k = 0; k < bytesPerRow; ++k) {
            char &b = raster[y * bytesPerRow + k];
            if (y < 4 || y >= rows - 4 || k == 0 || k == bytesPerRow - 1) {
                b = char(0xFF);
            } else if (y >= 40 && y < 70 && k > 5 && k < 40) {
                b = char((y * 7 + k * 13) % 5 == 0 ? 0x3C : 0x00);
            } else if (y >= 120 && y < 200 && k > 8 && k < 42) {
                b = char(k % 3 == 0 ? 0xF0 : (k % 2 ? 0x0F : 0xCC));
            }
        }
    }
    return raster;
}

} // namespace

class LzoProcessorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("input");
        QByteArray random(10000, '\0');
        // Fixed seed 7 makes the random row the same on every run, so a failure reproduces.
        QRandomGenerator generator(7);
        for (char &c : random) {
            c = char(generator.bounded(256));
        }
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray(1, 'x');
        QTest::newRow("zeros") << QByteArray(4096, '\0');
        QTest::newRow("all ones") << QByteArray(4096, char(0xFF));
        QTest::newRow("random") << random;
        QTest::newRow("label raster") << labelRaster();
    }
    void roundTrip()
    {
        QFETCH(QByteArray, input);
        const QByteArray compressed = LzoProcessor::compress(input);
        QVERIFY(compressed.size() <= LzoProcessor::compressBound(input.size()));
        QVERIFY(!compressed.isEmpty()); // even an empty input carries the end marker
        int result = -1;
        const QByteArray back = decompressSafe(compressed, input.size(), &result);
        QCOMPARE(result, LZO_E_OK);
        QCOMPARE(back, input);
        // A stream cut short is detected, not read past its end.
        if (compressed.size() > 1) {
            // Asked for the full size from a stream one byte short, the decoder must report an
            // error instead of succeeding.
            decompressSafe(compressed.left(compressed.size() - 1), input.size(), &result);
            QVERIFY(result != LZO_E_OK);
        }
    }

    void compressesRepetition()
    {
        // 4096 zero bytes must fall under 64 bytes, and the 12000-byte raster under a quarter of
        // that, 3000.
        QVERIFY(LzoProcessor::compress(QByteArray(4096, '\0')).size() < 64);
        QVERIFY(LzoProcessor::compress(labelRaster()).size() < labelRaster().size() / 4);
    }

    void bound_data()
    {
        QTest::addColumn<qsizetype>("n");
        QTest::addColumn<qsizetype>("bound");
        // Worked values of n + n/16 + 67 with integer division: 15 gives 15+0+67=82, 16 gives
        // 16+1+67=84, 1024 gives 1024+64+67=1155.
        QTest::newRow("0") << qsizetype(0) << qsizetype(67);
        QTest::newRow("15") << qsizetype(15) << qsizetype(82);
        QTest::newRow("16") << qsizetype(16) << qsizetype(84);
        QTest::newRow("1024") << qsizetype(1024) << qsizetype(1155);
    }
    void bound()
    {
        QFETCH(qsizetype, n);
        QFETCH(qsizetype, bound);
        QCOMPARE(LzoProcessor::compressBound(n), bound);
    }

    void failureMessage()
    {
        try {
            // A negative size is refused before liblzo2 is called, so the message is checked
            // without a real compression failure.
            LzoProcessor::compress("", -1);
            QFAIL("no error");
        } catch (const LzoCompressException &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("lzo compress error"));
        }
    }
};

QTEST_GUILESS_MAIN(LzoProcessorTest)
#include "tst_lzo_processor.moc"

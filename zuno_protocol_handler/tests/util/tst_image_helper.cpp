#include <zuno_protocol_handler/util/image_helper.h>

#include <QTest>

#include <stdexcept>

using namespace zuno::protocol;

namespace {

// One RGBA pixel per red value; green, blue and alpha are set against the red so that reading
// any of them instead of red gives a different raster.
QByteArray rgbaFromReds(const QList<int> &reds)
{
    QByteArray bytes;
    for (int r : reds) {
        const char other = char(r < 128 ? 255 : 0);
        bytes.append(char(r)).append(other).append(other).append(other);
    }
    return bytes;
}

// The red values of rows whose dark pixels are the set bits of `rows` (first pixel in the highest
// bit), `width` pixels a row: 127 for dark and 128 for light, either side of the threshold.
QList<int> redsOfBits(const QByteArray &rows, int width)
{
    const int rowBytes = (width + 7) / 8;
    QList<int> reds;
    for (int y = 0; y < rows.size() / rowBytes; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto byte = uchar(rows.at(y * rowBytes + x / 8));
            reds.append((byte >> (7 - x % 8)) & 1 ? 127 : 128);
        }
    }
    return reds;
}

} // namespace

class ImageHelperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("reds");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QByteArray>("raster");
        QTest::newRow("width 1, dark, inverted") << 1 << 1 << QList<int>{0} << true
                                                << QByteArray::fromHex("80");
        QTest::newRow("width 1, light, inverted") << 1 << 1 << QList<int>{255} << true
                                                 << QByteArray::fromHex("00");
        QTest::newRow("width 1, dark, plain") << 1 << 1 << QList<int>{0} << false
                                             << QByteArray::fromHex("7f");
        QTest::newRow("width 1, light, plain") << 1 << 1 << QList<int>{255} << false
                                              << QByteArray::fromHex("ff");
        QTest::newRow("127 dark, 128 light") << 2 << 1 << QList<int>{127, 128} << true
                                             << QByteArray::fromHex("80");
        QTest::newRow("width 8, no padding")
            << 8 << 2 << QList<int>{0, 255, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255}
            << true << QByteArray::fromHex("a100");
        QTest::newRow("width 9, padding inverted")
            << 9 << 1 << QList<int>{255, 255, 255, 255, 255, 255, 255, 255, 0} << true
            << QByteArray::fromHex("0080");
        QTest::newRow("width 9, padding plain")
            << 9 << 1 << QList<int>{0, 255, 255, 255, 255, 255, 255, 255, 0} << false
            << QByteArray::fromHex("7f7f");
        QTest::newRow("width 9, two rows")
            << 9 << 2
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0}
            << true << QByteArray::fromHex("ff80" "0080");
        QTest::newRow("height 0") << 9 << 0 << QList<int>{} << true << QByteArray();
        // Rows of sixteen pixels and more are packed sixteen at a time, then by eight.
        const QByteArray three = QByteArray::fromHex("a53c81");
        QTest::newRow("width 24") << 24 << 1 << redsOfBits(three, 24) << true << three;
        QTest::newRow("width 24, plain")
            << 24 << 1 << redsOfBits(three, 24) << false << QByteArray::fromHex("5ac37e");
        const QByteArray five = QByteArray::fromHex("a53c817ea0" "0102040880");
        QTest::newRow("width 35, two rows") << 35 << 2 << redsOfBits(five, 35) << true << five;
    }
    void pack()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<int>, reds);
        QFETCH(bool, inverted);
        QFETCH(QByteArray, raster);
        QCOMPARE(ImageHelper::convertPrinterBinary(rgbaFromReds(reds), height, inverted, width)
                     .toHex(),
                 raster.toHex());
    }

    void shortPixelsAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ImageHelper::convertPrinterBinary(QByteArray(12, '\0'), 2, true, 2));
    }
};

QTEST_GUILESS_MAIN(ImageHelperTest)
#include "tst_image_helper.moc"

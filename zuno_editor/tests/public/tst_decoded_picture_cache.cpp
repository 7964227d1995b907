#include <zuno_editor/public/decoded_picture_cache.h>
#include <zuno_editor/public/image_utils.h>

#include <coroutine_wait.h>
#include <picture_fixture.h>

#include <QPainter>
#include <QTest>

using namespace zuno::editor;
using PictureFixture::pngBase64;
using PictureFixture::solid;

namespace {

// A picture with detail at every scale, so that decodes at different sizes differ.
QString stripes()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int x = 0; x < image.width(); x += 4) {
        painter.fillRect(QRect(x, 0, 2, image.height()), QColor::fromHsv(x * 5 % 360, 255, 255));
        painter.fillRect(QRect(x + 2, 0, 2, image.height()), QColor(0, 0, 0, x * 4));
    }
    painter.end();
    return pngBase64(image);
}

qint64 bytesOf(QSize size)
{
    return qint64(size.width()) * size.height() * 4;
}

} // namespace

class DecodedPictureCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pictures past the budget go least recently used first; one asked for again is decoded
    // again, with the same pixels as the first time.
    void evictsLeastRecentlyUsedAndDecodesAgain()
    {
        const QString data = stripes();
        // Four sizes of one picture, of equal bytes; the budget holds three.
        const QSize a(30, 40), b(40, 30), c(20, 60), d(60, 20);
        DecodedPictureCache cache(3 * bytesOf(a));
        const QImage first = cache.picture(data, a);
        const QImage second = cache.picture(data, b);
        cache.picture(data, c);
        QCOMPARE(cache.decodeCount(), 3);
        QCOMPARE(cache.heldBytes(), 3 * bytesOf(a));
        QVERIFY(cache.find(data, a)); // a is now used more recently than b

        cache.picture(data, d);
        QVERIFY(!cache.find(data, b));
        QCOMPARE(cache.count(), 3);

        const QImage again = cache.picture(data, b); // c goes now
        QCOMPARE(cache.decodeCount(), 5);
        QCOMPARE(again, second);
        QCOMPARE(again, ImageUtils::decodeBase64WithSize(data, b));
        QVERIFY(!cache.find(data, c));
        QCOMPARE(cache.picture(data, a), first);
        QCOMPARE(cache.decodeCount(), 5);
        QCOMPARE(cache.heldBytes(), 3 * bytesOf(a));
    }

    // The picture last put in stays even when it alone passes the budget; lowering the budget
    // lets the others go at once.
    void largePictureStaysAlone()
    {
        const QString data = stripes();
        DecodedPictureCache cache(bytesOf(QSize(40, 30)));
        cache.picture(data, QSize(30, 20));
        cache.picture(data, QSize(200, 100));
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.find(data, QSize(200, 100)));
        cache.setByteBudget(qint64(1) << 30);
        cache.picture(data, QSize(30, 20));
        QCOMPARE(cache.count(), 2);
        cache.setByteBudget(0);
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.find(data, QSize(30, 20)));
    }

    // Entries are told apart by the whole text and the size: texts of one length that share
    // their beginning and end are different pictures, and an equal text in another buffer is
    // the same one.
    void textsAreComparedWhole()
    {
        DecodedPictureCache cache;
        const QString head(5000, QLatin1Char('A'));
        const QString one = head + QLatin1Char('1') + head;
        const QString two = head + QLatin1Char('2') + head;
        cache.insert(one, solid(QSize(4, 4), Qt::red));
        cache.insert(two, solid(QSize(4, 4), Qt::blue));
        QCOMPARE(cache.find(one, QSize(4, 4))->pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(cache.find(two, QSize(4, 4))->pixelColor(0, 0), QColor(Qt::blue));
        const QString copy(one.constData(), one.size());
        QVERIFY(copy.constData() != one.constData());
        QCOMPARE(cache.find(copy, QSize(4, 4))->pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(!cache.find(one, QSize(4, 5)));
        QCOMPARE(DecodedPicture(one, QSize(4, 4)), DecodedPicture(copy, QSize(4, 4)));
        QVERIFY(!(DecodedPicture(one, QSize(4, 4)) == DecodedPicture(two, QSize(4, 4))));
    }

    // Text that does not decode gives no picture and keeps nothing.
    void undecodableTextGivesNothing()
    {
        DecodedPictureCache cache;
        QVERIFY(cache.picture(QStringLiteral("not a picture"), QSize(10, 10)).isNull());
        QVERIFY(cache.picture(QString::fromLatin1(QByteArray("plain bytes").toBase64()), QSize(10, 10)).isNull());
        QVERIFY(cache.picture(stripes(), QSize(0, 10)).isNull());
        QCOMPARE(cache.count(), 0);
    }

    // A new picture is stored as PNG text at the rounded size, and what is drawn from it is
    // what that text decodes to, also once the cache has let it go.
    void newPictureKeepsWhatItsTextDecodesTo()
    {
        QImage source(30, 30, QImage::Format_ARGB32);
        source.fill(QColor(200, 10, 10, 128));
        const DecodedPicture picture = testsupport::await(DecodedPicture::fromImage(source, QSizeF(20.5, 9.4)));
        QCOMPARE(picture.size(), QSize(21, 9));
        const QImage shown = picture.image();
        QCOMPARE(shown, ImageUtils::decodeBase64WithSize(picture.data(), QSize(21, 9)));
        DecodedPictureCache::shared().clear();
        QCOMPARE(picture.image(), shown);
        // Half transparent: what is kept went through the PNG text, not the resized picture.
        QVERIFY(qAbs(shown.pixelColor(10, 4).red() - 200) <= 1);
        QCOMPARE(shown.pixelColor(10, 4).alpha(), 128);
    }
};

QTEST_MAIN(DecodedPictureCacheTest)
#include "tst_decoded_picture_cache.moc"

/*
 * Tests for thumbnail images rendered from a template's size and ground. A template's millimetre
 * size becomes pixels at 10 per mm. renderCanvasImage draws a background picture or one entry of
 * the canvas address lists, fetched through a supplied callable, stretched over the image. The
 * save and upload helpers return the image path on success; on failure they return an empty path
 * and fill the error text.
 */
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

#include <picture_fixture.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace zuno::editor;

namespace {

QImage filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

LoadedTemplate label(double w, double h)
{
    LoadedTemplate l;
    l.width = w;
    l.height = h;
    return l;
}

} // namespace

class CanvasImageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void thumbnailSize_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("40 x 30 mm") << QByteArray("<Height>30</Height><Width>40</Width>") << QSize(400, 300);
        // 40.55 mm at 10 px per mm is 405.5, truncated to 405.
        QTest::newRow("40.55 mm truncated") << QByteArray("<Height>30</Height><Width>40.55</Width>") << QSize(405, 300);
    }
    void thumbnailSize()
    {
        QFETCH(QByteArray, size);
        QFETCH(QSize, pixels);
        QTemporaryDir dir;
        const QString templatePath = dir.filePath(QStringLiteral("t.tkvqs")); // plain text under the container name
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The template holds only the size in FileInfo and an empty object list, so nothing is
        // drawn over the white ground.
        f.write("<KvqLable><FileInfo>" + size + "</FileInfo><ObjectList/></KvqLable>");
        f.close();
        const QString imagePath = dir.filePath(QStringLiteral("t.png"));
        // QCoro::waitFor blocks until the coroutine finishes; on success it returns the image path
        // it was given.
        QCOMPARE(QCoro::waitFor(FileReadWriteUtils::uploadTemplateGenerateCanvasImage(imagePath, templatePath)), imagePath);
        const QImage image(imagePath);
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    }

    void badTemplateGivesNoThumbnail()
    {
        QTemporaryDir dir;
        QString error;
        // A missing template gives an empty path, a filled error and no image file on disk.
        QCOMPARE(QCoro::waitFor(FileReadWriteUtils::uploadTemplateGenerateCanvasImage(dir.filePath(QStringLiteral("t.png")),
                                                                  dir.filePath(QStringLiteral("none.tkvq")),
                                                                  &error)),
                 QString());
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("t.png"))));
    }

    void ground_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QStringList>("canvas");
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<QStringList>("fetched");
        const QStringList two{QStringLiteral("https://x/red"), QStringLiteral("https://x/blue")};
        QTest::newRow("nothing: white") << QString() << QStringList() << QStringList() << 0 << QColor(Qt::white)
                                         << QStringList();
        // The background string here is not drawn: the image stays transparent and nothing is
        // fetched.
        QTest::newRow("short background: transparent, not drawn")
            << QString(100, QLatin1Char('A')) << QStringList() << QStringList() << 0 << QColor(Qt::transparent)
            << QStringList();
        QTest::newRow("first canvas address stretched") << QString() << two << QStringList() << 0
                                                         << QColor(Qt::red) << QStringList{two[0]};
        QTest::newRow("second address") << QString() << two << QStringList() << 1 << QColor(Qt::blue)
                                         << QStringList{two[1]};
        // recordCanvasImageList is used when canvasImageUrlList is empty, indexed the same way.
        QTest::newRow("recorded list when the other is empty")
            << QString() << QStringList() << two << 1 << QColor(Qt::blue) << QStringList{two[1]};
        // An index past the list shows no picture instead of reading outside it.
        QTest::newRow("index out of range") << QString() << two << QStringList() << 2 << QColor(Qt::transparent)
                                             << QStringList();
        QTest::newRow("negative index") << QString() << two << QStringList() << -1 << QColor(Qt::transparent)
                                         << QStringList();
        // A background picture takes precedence over the canvas addresses: the image is green and
        // fetch is never called.
        QTest::newRow("background picture")
            << PictureFixture::pngBase64(filled(QSize(60, 30), Qt::green)) << two << QStringList() << 0 << QColor(Qt::green)
            << QStringList();
    }
    void ground()
    {
        QFETCH(QString, background);
        QFETCH(QStringList, canvas);
        QFETCH(QStringList, recorded);
        QFETCH(int, index);
        QFETCH(QColor, pixel);
        QFETCH(QStringList, fetched);
        LoadedTemplate l = label(40, 30);
        l.background = background;
        l.canvasImageUrlList = canvas;
        l.recordCanvasImageList = recorded;
        l.canvasImageIndex = index;
        QStringList calls;
        // Records each requested address and returns a 4x2 image, red for addresses ending in
        // "red" and blue otherwise. Stretching it to 400x300 is why both corners show the same
        // colour.
        const auto fetch = [&calls](const QString &address) {
            calls << address;
            return filled(QSize(4, 2), address.endsWith(QLatin1String("red")) ? Qt::red : Qt::blue);
        };
        // offscreenImageSize gives 40 x 30 mm times 10 = 400 x 300 px.
        const QImage image = FileReadWriteUtils::renderCanvasImage(l, FileReadWriteUtils::offscreenImageSize(l, 10), fetch);
        QCOMPARE(image.size(), QSize(400, 300));
        QCOMPARE(image.pixelColor(399, 299), pixel);
        QCOMPARE(image.pixelColor(0, 0), pixel);
        QCOMPARE(calls, fetched);
    }

    void failuresGiveTheEmptyPath()
    {
        QTemporaryDir dir;
        LoadedTemplate l = label(40, 30);
        QString error;
        // Saving into a directory that does not exist fails with an empty path and an error.
        QCOMPARE(FileReadWriteUtils::saveCanvasImage(l, QSizeF(400, 300), dir.filePath(QStringLiteral("no/dir/a.png")), &error), QString());
        QVERIFY(!error.isEmpty());
        l.canvasImageUrlList = {QStringLiteral("https://x/a")};
        const auto failing = [](const QString &) -> QImage { throw std::runtime_error("offline"); };
        // An exception thrown by the fetch callable is turned into an empty path, and its message
        // is carried into the error text.
        QCOMPARE(FileReadWriteUtils::saveCanvasImage(l, QSizeF(400, 300), dir.filePath(QStringLiteral("a.png")), &error, failing), QString());
        QVERIFY(error.contains(QLatin1String("offline")));
        l.canvasImageUrlList.clear();
        l.background = QString(200, QLatin1Char('@'));
        // renderCanvasImage does not catch its own errors: this background and an oversized 100000
        // x 100000 target both throw TemplateReadError.
        QVERIFY_THROWS_EXCEPTION(TemplateReadError, FileReadWriteUtils::renderCanvasImage(l, QSizeF(400, 300)));
        QVERIFY_THROWS_EXCEPTION(TemplateReadError, FileReadWriteUtils::renderCanvasImage(label(40, 30), QSizeF(100000, 100000)));
        // A plain template with the default fetch saves successfully and returns the requested
        // path.
        QCOMPARE(FileReadWriteUtils::saveCanvasImage(label(40, 30), QSizeF(400, 300), dir.filePath(QStringLiteral("b.png"))),
                 dir.filePath(QStringLiteral("b.png")));
    }
};

QTEST_MAIN(CanvasImageTest)
#include "tst_canvas_image.moc"

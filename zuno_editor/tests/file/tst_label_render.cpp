/*
 * Runs the label render command-line tool as a separate process and checks what it produces. A
 * template, plain or enciphered and under either file name, renders to a PNG whose pixel size is
 * the label size in millimetres times the pixels per millimetre. With --resave it also writes a
 * copy that renders again. A file the reader rejects gives exit code 1, an error naming the
 * problem and no picture, while a bad option value gives exit code 2. The last test reads the
 * three symbols back from the picture with the linked decoder and, when installed, with zbarimg.
 */
#include <test_files.h>
#include <zuno_editor/file/encrypt_utils.h>

#include <barcode_decode.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zuno::editor;

namespace {

// A 50 x 30 mm label with a CODE 128, an EAN-13 and a QR code.
const QByteArray symbolsTemplate =
    "<KvqLable><FileInfo><Height>30.0</Height><Width>50.0</Width></FileInfo><ObjectList>"
    "<DrawObject><Type>Barcode</Type><ID>1</ID><StartX>2</StartX><StartY>1</StartY><Width>30</Width>"
    "<Height>10</Height><BarCodeType>1</BarCodeType><Data>TESSI-128</Data><BarcodeTextAlign>0</BarcodeTextAlign>"
    "<BarcodeNumPosition>1</BarcodeNumPosition><Font FontSize=\"2.5\" FontFamily=\"DejaVu Sans\"/></DrawObject>"
    "<DrawObject><Type>Barcode</Type><ID>2</ID><StartX>2</StartX><StartY>15</StartY><Width>32</Width>"
    "<Height>12</Height><BarCodeType>7</BarCodeType><Data>6901234567892</Data><BarcodeTextAlign>0</BarcodeTextAlign>"
    "<BarcodeNumPosition>1</BarcodeNumPosition><Font FontSize=\"2.5\" FontFamily=\"DejaVu Sans\"/></DrawObject>"
    "<DrawObject><Type>QRcode</Type><ID>3</ID><StartX>36</StartX><StartY>2</StartY><Width>13</Width>"
    "<Height>13</Height><QrCodeType>1</QrCodeType><Data>https://tessivane.example/q</Data></DrawObject>"
    "</ObjectList></KvqLable>";

// Result of one tool run; the stderr text is kept so failing checks can print it.
struct Run
{
    int exitCode = -1;
    QString errors;
};

Run runTool(const QStringList &args)
{
    QProcess p;
    p.start(labelRenderTool, args);
    p.waitForFinished(60000);
    // A crashed process maps to -1, so only a normal exit can pass the zero checks.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any pixel darker than mid-grey counts as ink, so one dark pixel is enough. An empty
            // image, for example from an unreadable file, has no pixels and gives false.
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class LabelRenderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fails the whole run at once, printing the expected path, if the tool is not there.
    void initTestCase() { QVERIFY2(QFile::exists(labelRenderTool), qPrintable(labelRenderTool)); }

    // The file name never decides whether a file is enciphered.
    void readsPlainAndEnciphered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << symbolsTemplate << "a.tkvq";
        // The plain XML is saved under the enciphered extension, and the third row does the
        // reverse.
        QTest::newRow("plain under the container name") << symbolsTemplate << "a.tkvqs";
        QTest::newRow("enciphered under the plain name")
            << EncryptUtils::encipher(symbolsTemplate, EncryptUtils::seedForTime(1)) << "a.tkvq";
    }
    void readsPlainAndEnciphered()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(name), bytes));
        const QString png = dir.filePath(QStringLiteral("out.png"));
        const QString resaved = dir.filePath(QStringLiteral("again.tkvq"));
        // Worked: 50 x 30 mm at 8 px/mm is 400 x 240 px.
        const Run run = runTool({QStringLiteral("--px-per-mm"), QStringLiteral("8"), QStringLiteral("--resave"), resaved,
                                 dir.filePath(name), png});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(QImage(png).size(), QSize(400, 240));
        // The resaved file is a template again, of the same size and elements.
        const Run again = runTool({resaved, dir.filePath(QStringLiteral("again.png"))});
        QVERIFY2(again.exitCode == 0, qPrintable(again.errors));
        QCOMPARE(QImage(dir.filePath(QStringLiteral("again.png"))).size(), QSize(500, 300));
        QFile f(resaved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The symbols template holds three DrawObject elements, and the resaved copy must keep all
        // three.
        QCOMPARE(f.readAll().count("<DrawObject>"), 3);
    }

    void badFilesPrintTheReaderError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("no FileInfo") << QByteArray("<KvqLable/>") << "FileInfo";
        // Removing the Font tag from both barcodes leaves elements the reader refuses, and its
        // message names Font.
        QTest::newRow("bad element") << QByteArray(symbolsTemplate).replace("<Font FontSize=\"2.5\" FontFamily=\"DejaVu Sans\"/>", "")
                                     << "Font";
        // Parses as a container with a 2-byte seed and one 16-byte block, but that block does not
        // decipher, so the error mentions decipher.
        QTest::newRow("neither xml nor container") << QByteArray("\x1a\x02xy0123456789abcdef") << "decipher";
    }
    void badFilesPrintTheReaderError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("bad.tkvq")), bytes));
        const Run run = runTool({dir.filePath(QStringLiteral("bad.tkvq")), dir.filePath(QStringLiteral("out.png"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        // A failed read must leave no partial picture behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.png"))));
        // A non-numeric --px-per-mm is a usage error. Its exit code 2 is kept apart from the
        // reader's code 1.
        QCOMPARE(runTool({QStringLiteral("--px-per-mm"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")}).exitCode, 2);
    }

    void symbolsDecodeFromThePicture()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.tkvq")), symbolsTemplate));
        const QString png = dir.filePath(QStringLiteral("s.png"));
        // 12 px/mm gives 600 x 360 px, a finer grid than the other tests use, for the decoders.
        const Run run = runTool({QStringLiteral("--px-per-mm"), QStringLiteral("12"), dir.filePath(QStringLiteral("s.tkvq")), png});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QImage image(png);
        QVERIFY(hasInk(image));
        const struct
        {
            ZXing::BarcodeFormat format;
            const char *text;
        } expected[] = {{ZXing::BarcodeFormat::Code128, "TESSI-128"},
                        {ZXing::BarcodeFormat::EAN13, "6901234567892"},
                        {ZXing::BarcodeFormat::QRCode, "https://tessivane.example/q"}};
        for (const auto &e : expected) {
            // Each symbol is looked up by its format, so the order of elements in the template
            // does not matter.
            const auto decoded = testsupport::decodeSymbol(image, e.format);
            QVERIFY2(decoded.found, e.text);
            QCOMPARE(decoded.text, QString::fromLatin1(e.text));
        }
        // zbarimg is optional. Its quiet output has one type:text line per symbol, and the check
        // matches each line as a substring.
        if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
            QProcess zbar;
            zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
            QVERIFY(zbar.waitForFinished(30000));
            const QString out = QString::fromUtf8(zbar.readAllStandardOutput());
            QVERIFY2(out.contains(QLatin1String("CODE-128:TESSI-128")) && out.contains(QLatin1String("EAN-13:6901234567892"))
                         && out.contains(QLatin1String("QR-Code:https://tessivane.example/q")),
                     qPrintable(out));
        }
    }
};

QTEST_GUILESS_MAIN(LabelRenderTest)
#include "tst_label_render.moc"

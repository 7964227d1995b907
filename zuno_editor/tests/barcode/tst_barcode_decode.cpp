// Renders every symbol that a reader here knows at label printer resolutions, straight and
// turned, and reads it back.
#include "barcode_test_types.h"

#include <barcode_decode.h>
#include <zuno_editor/element/barcode/barcode_painter.h>
#include <zuno_editor/element/qrcode/qrcode_painter.h>
#include <zuno_editor/public/barcode_symbol.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numeric>
#include <optional>

using namespace zuno::editor;
using zuno::editor::testsupport::decodeSymbol;
using Format = ZXing::BarcodeFormat;

// Registers the enum types with Qt's meta-type system so they can be held in QTest data columns
// and read back with QFETCH.
Q_DECLARE_METATYPE(QRCodeType)
Q_DECLARE_METATYPE(QRCodeErrorLevel)
Q_DECLARE_METATYPE(ZXing::BarcodeFormat)

namespace {

// Element geometry is in canvas pixels, so render() scales by pxPerMm / CanvasRatio: 8 px/mm gives
// a factor of 0.8, and 10 px/mm gives 1, where a canvas pixel is exactly one device pixel.
constexpr double CanvasRatio = 10; // canvas pixels per millimetre when rendering off screen
// At 8 px/mm the element's origin lands at (50.64, 33.36) device pixels. Bars come out pure black
// and white only if the painter snaps modules to device pixels itself, instead of inheriting an
// aligned origin.
const QPointF Margin(63.3, 41.7);  // deliberately off the pixel grid

// One rendered image together with where the element sits in it, so scans can find the symbol
// without searching for it.
struct Render
{
    QImage image;
    QRect box; // the element's painted box, in image pixels
};

// Draws like an element view: the painter scaled from canvas pixels to the target resolution,
// moved to the element and, for a turned element, rotated by 90 degrees.
template<typename Draw>
Render render(const QSizeF &box, double pxPerMm, bool turned, Draw draw)
{
    // Device pixels per canvas pixel.
    const double k = pxPerMm / CanvasRatio;
    // A quarter turn swaps the sides of the area the element covers: a 520 by 170 box paints a 170
    // by 520 area.
    const QSizeF painted = turned ? box.transposed() : box;
    Render r;
    // The image holds the painted area plus the margin on every side, rounded up so no edge is
    // cut. At 8 px/mm unturned, 520 by 170 gives ceil(517.28) by ceil(202.72), that is 518 by 203
    // pixels.
    r.image = QImage(static_cast<int>(std::ceil((painted.width() + 2 * Margin.x()) * k)),
                     static_cast<int>(std::ceil((painted.height() + 2 * Margin.y()) * k)),
                     QImage::Format_RGB32);
    r.image.fill(Qt::white);
    // toAlignedRect takes the smallest whole-pixel rectangle covering the fractional box, so scans
    // start and end on pixels the element may only partly cover.
    r.box = QRectF(Margin * k, painted * k).toAlignedRect();
    QPainter painter(&r.image);
    // Antialiasing stays on so that any bar edge off the pixel grid would show as grey, which the
    // purity checks then catch.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling comes first, so the following translations and the drawing itself are all in canvas
    // pixels.
    painter.scale(k, k);
    painter.translate(Margin);
    if (turned) {
        // Rotating 90 degrees clockwise about the origin would put the element to the left of it.
        // Shifting first by the painted width, which is the box's height, brings it back, with the
        // element's top edge at the right of the painted area.
        painter.translate(painted.width(), 0);
        painter.rotate(90);
    }
    // The callback draws in the element's own coordinates, with its box starting at (0, 0).
    draw(painter);
    // Ending the painter finishes all drawing before the image is handed back in the result.
    painter.end();
    return r;
}

// Grey levels along a line across the bars, a quarter of the way into the symbol's height.
std::vector<int> scanAcross(const Render &r, bool turned)
{
    // Values run along the symbol's own left to right in both cases, since after the turn its x
    // axis points down the image.
    std::vector<int> out;
    if (!turned) {
        // A quarter of the height down keeps the line inside the bars and clear of the text set
        // beneath them, in the boxes used here.
        const int y = r.box.top() + r.box.height() / 4;
        // right() is left() + width() - 1, so the inclusive bound visits every column of the box.
        for (int x = r.box.left(); x <= r.box.right(); ++x) {
            out.push_back(qGray(r.image.pixel(x, y)));
        }
    } else {
        // Turned clockwise: the symbol's top is at the right of the painted box.
        const int x = r.box.right() - r.box.width() / 4;
        for (int y = r.box.top(); y <= r.box.bottom(); ++y) {
            out.push_back(qGray(r.image.pixel(x, y)));
        }
    }
    return out;
}

// Lengths of runs of equal grey along a scan, skipping leading white and dropping the final run
// that reaches the end: 255 255 0 0 255 0 255 255 gives 2 1 1. Exact comparisons suit only lines
// already checked to be pure black and white.
std::vector<int> runLengths(const std::vector<int> &line)
{
    std::vector<int> runs;
    std::size_t i = 0;
    while (i < line.size() && line[i] == 255) {
        ++i;
    }
    while (i < line.size()) {
        std::size_t j = i;
        while (j < line.size() && line[j] == line[i]) {
            ++j;
        }
        if (j < line.size()) { // the trailing white is quiet zone, not a space
            runs.push_back(static_cast<int>(j - i));
        }
        i = j;
    }
    return runs;
}

// Builds the path of a PNG named after the row, in the gallery folder under the build tree. The
// folder is created first so the save can succeed; mkpath also succeeds when the folder already
// exists.
QString galleryPath(const QString &name)
{
    const QString dir = QStringLiteral(TEST_BUILD_ROOT "/gallery");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

} // namespace

// QTest runs each slot once per row that its same-named *_data slot adds.
class BarcodeDecodeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linear_data();
    void linear();
    void matrix_data();
    void matrix();
    void matrixOneAfterAnother();
};

void BarcodeDecodeTest::linear_data()
{
    // The row lambda below streams its values in this column order, so the two must change
    // together.
    QTest::addColumn<BarCodeEnumType>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("codabarStartEnd");
    // The reader gives EAN and UPC with their check digit, Codabar without its start and stop
    // characters unless asked, and GS1 data without the brackets around the identifiers.

    auto row = [](const char *name, BarCodeEnumType type, const QString &content,
                  const QString &expected, Format format, bool startEnd = false) {
        QTest::newRow(name) << type << content << expected << format << startEnd;
    };
    using T = BarCodeEnumType;
    // Mixed case, digits and a hyphen must go through CODE 128 unchanged.
    const QString text = QStringLiteral("Tessivane-128");
    row("code128", T::Code128, text, text, Format::Code128);
    row("code128 digits", T::Code128, QStringLiteral("AB123456789"), QStringLiteral("AB123456789"),
        Format::Code128);
    row("code128a", T::Code128A, QStringLiteral("LABEL-A 42"), QStringLiteral("LABEL-A 42"),
        Format::Code128);
    row("code128b", T::Code128B, QStringLiteral("label-b 42"), QStringLiteral("label-b 42"),
        Format::Code128);
    row("code128c", T::Code128C, QStringLiteral("12345678"), QStringLiteral("12345678"),
        Format::Code128);
    row("code39", T::Code39, QStringLiteral("CODE-39 $1"), QStringLiteral("CODE-39 $1"),
        Format::Code39);
    row("code39Mod43", T::Code39Mod43, QStringLiteral("MOD43"), QStringLiteral("MOD43"),
        Format::Code39);
    row("code39Extended", T::Code39Extended, QStringLiteral("EXT 39"), QStringLiteral("EXT 39"),
        Format::Code39);
    row("code93", T::Code93, QStringLiteral("Code93 mixed"), QStringLiteral("Code93 mixed"),
        Format::Code93);
    row("codaBar plain", T::CodaBar, QStringLiteral("40156-2"), QStringLiteral("40156-2"),
        Format::Codabar);
    row("codaBar framed", T::CodaBar, QStringLiteral("C12345D"), QStringLiteral("C12345D"),
        Format::Codabar, true);
    row("itf", T::Itf, QStringLiteral("12345678"), QStringLiteral("12345678"), Format::ITF);
    // Seven digits are accepted and the check digit is added. For 9638507, the weights
    // 3,1,3,1,3,1,3 give 86, so the check is 4 and the reader sees 96385074.
    row("ean8 no check", T::Ean8, QStringLiteral("9638507"), QStringLiteral("96385074"),
        Format::EAN8);
    row("ean8", T::Ean8, QStringLiteral("96385074"), QStringLiteral("96385074"), Format::EAN8);
    // Likewise, 590123412345 weighs to 83 with weights 1,3,1,3 and so on, which gives check 7.
    row("ean13 no check", T::Ean13, QStringLiteral("590123412345"),
        QStringLiteral("5901234123457"), Format::EAN13);
    row("ean13", T::Ean13, QStringLiteral("4006381333931"), QStringLiteral("4006381333931"),
        Format::EAN13);
    // Odd positions times three give 42 and even positions give 16, a total of 58, so the check
    // digit is 2.
    row("upcA no check", T::UpcA, QStringLiteral("03600029145"), QStringLiteral("036000291452"),
        Format::UPCA);
    // Six digits are taken as a number system 0 symbol, and the reader returns all eight digits,
    // including check 5.
    row("upcE six digits", T::UpcE, QStringLiteral("123456"), QStringLiteral("01234565"),
        Format::UPCE);
    row("upcE", T::UpcE, QStringLiteral("01234565"), QStringLiteral("01234565"), Format::UPCE);
    // The brackets around identifiers 01 and 10 are markup only; the reader returns the bare
    // digits.
    row("gs1128", T::Gs1128, QStringLiteral("[01]09501101530003[10]AB12"),
        QStringLiteral("010950110153000310AB12"), Format::Code128);
    // Parentheses are accepted in place of brackets.
    row("gs1128 parens", T::Gs1128, QStringLiteral("(01)09501101530003"),
        QStringLiteral("0109501101530003"), Format::Code128);
    // Kinds drawn as CODE 128.
    row("jan13", T::Jan13, QStringLiteral("490123456789"), QStringLiteral("490123456789"),
        Format::Code128);
    row("bookLand", T::BookLand, QStringLiteral("978316148410"), QStringLiteral("978316148410"),
        Format::Code128);
    // Each of these kinds gets the same mixed text and must still read back unchanged as CODE 128.
    for (auto [name, type] : {std::pair{"upcSupplemental2digit", T::UpcSupplemental2digit},
                              std::pair{"upcSupplemental5digit", T::UpcSupplemental5digit},
                              std::pair{"postNet", T::PostNet},
                              std::pair{"code11", T::Code11},
                              std::pair{"logMars", T::LogMars},
                              std::pair{"msiMod10", T::MsiMod10},
                              std::pair{"standard2of5", T::Standard2of5},
                              std::pair{"fim", T::Fim},
                              std::pair{"pharmaCode", T::PharmaCode}}) {
        row(name, type, QStringLiteral("Kind 1234"), QStringLiteral("Kind 1234"), Format::Code128);
    }
}

void BarcodeDecodeTest::linear()
{
    QFETCH(BarCodeEnumType, type);
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QFETCH(Format, format);
    QFETCH(bool, codabarStartEnd);

    // Refused content would be drawn as a substitute symbol, and the row would then be testing the
    // substitute instead of its own content.
    QVERIFY(BarcodeUtils::barcodeEncodingEnabledWithContent(content, type));
    BarcodePaintParams params;
    params.type = type;
    params.content = content;
    params.fontSize = 24;
    // 52 by 17 millimetres at CanvasRatio.
    const QSizeF box(520, 170);
    // getBarcode gives the symbology actually drawn, so kinds drawn as CODE 128, such as Jan13,
    // also get the module check.
    const bool code128Drawn = BarcodeUtils::getBarcode(type) == BarcodeSymbology::Code128
        || BarcodeUtils::getBarcode(type) == BarcodeSymbology::Code128A
        || BarcodeUtils::getBarcode(type) == BarcodeSymbology::Code128B
        || BarcodeUtils::getBarcode(type) == BarcodeSymbology::Code128C;

    // 8 and 10 px/mm are about 203 and 254 dpi.
    for (double pxPerMm : {8.0, 10.0}) {
        for (bool turned : {false, true}) {
            const Render r = render(box, pxPerMm, turned, [&](QPainter &p) {
                // A fresh, empty fallback for every drawing, so nothing drawn earlier can stand in
                // for this content.
                std::optional<BarcodePaintParams> fallback;
                BarcodePainter::drawBarcodeContent(p, params, box, fallback);
            });
            const QByteArray where = QByteArray::number(pxPerMm) + " px/mm" + (turned ? ", turned" : "");
            // One gallery image per row is enough; the other three drawings only feed the checks.
            if (pxPerMm == 8.0 && !turned) {
                QVERIFY(r.image.save(galleryPath(QStringLiteral("barcode_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
            }
            // codabarStartEnd asks the reader to keep Codabar's start and stop characters, which
            // the framed row expects in its text.
            const auto decoded = decodeSymbol(r.image, format, codabarStartEnd);
            QVERIFY2(decoded.found, where.constData());
            QCOMPARE(decoded.text, expected);

            // Bars sit on whole pixels: pure black and white across the symbol, and (for
            // CODE 128, whose elements are 1 to 4 modules) every run a multiple of one module.
            const auto line = scanAcross(r, turned);
            for (int grey : line) {
                QVERIFY2(grey == 0 || grey == 255, where.constData());
            }
            if (code128Drawn) {
                const auto runs = runLengths(line);
                QVERIFY(!runs.empty());
                // The narrowest run is taken as one module. With a 2-pixel module, runs of 2, 4, 6
                // and 8 pass, while 3 or 10 fail.
                const int module = *std::min_element(runs.begin(), runs.end());
                for (int run : runs) {
                    QVERIFY2(run % module == 0 && run <= 4 * module, where.constData());
                }
            }
        }
    }
}

void BarcodeDecodeTest::matrix_data()
{
    QTest::addColumn<QRCodeType>("type");
    QTest::addColumn<QRCodeErrorLevel>("level");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<Format>("format");

    // Left empty for the other kinds, which then skip the comparison.
    QTest::addColumn<QString>("ecLevel"); // checked for QR Code only

    const QString url = QStringLiteral("https://tessivane.example/label?id=4711");
    // Chinese characters mixed with Latin text, so the content needs more than Latin-1 to survive.
    const QString cjk = QStringLiteral("标签打印 Tessivane 123");
    const QSizeF square(300, 300);
    auto row = [](const char *name, QRCodeType type, QRCodeErrorLevel level, const QString &content,
                  const QSizeF &box, Format format, const char *ecLevel = "") {
        QTest::newRow(name) << type << level << content << box << format
                            << QString::fromLatin1(ecLevel);
    };
    using T = QRCodeType;
    using L = QRCodeErrorLevel;
    // The error levels map as Low to L, Medium to M, MediumHigh to Q and High to H.
    row("qr L", T::QrCode, L::Low, url, square, Format::QRCode, "L");
    row("qr M", T::QrCode, L::Medium, url, square, Format::QRCode, "M");
    row("qr Q", T::QrCode, L::MediumHigh, url, square, Format::QRCode, "Q");
    row("qr H cjk", T::QrCode, L::High, cjk, square, Format::QRCode, "H");
    // A box twice as wide as it is high, in which the code must still fit and read.
    row("qr in a flat box", T::QrCode, L::Low, url, QSizeF(400, 200), Format::QRCode, "L");
    row("pdf417", T::Pfd417, L::Low, url, QSizeF(600, 80), Format::PDF417);
    // Three strings joined in the same low box, so the symbol needs far more codewords in the same
    // 80 canvas pixels of height.
    row("pdf417 long", T::Pfd417, L::Low, url + url + cjk, QSizeF(600, 80), Format::PDF417);
    row("dataMatrix", T::DataMatrix, L::Low, url, square, Format::DataMatrix);
    row("aztec", T::Aztec, L::Low, cjk, square, Format::Aztec);
    row("aztec small box", T::Aztec, L::Low, url, QSizeF(150, 150), Format::Aztec);
}

void BarcodeDecodeTest::matrix()
{
    QFETCH(QRCodeType, type);
    QFETCH(QRCodeErrorLevel, level);
    QFETCH(QString, content);
    QFETCH(QSizeF, box);
    QFETCH(Format, format);
    QFETCH(QString, ecLevel);

    for (double pxPerMm : {8.0, 10.0}) {
        for (bool turned : {false, true}) {
            // The code is laid out in its stored box whether turned or not; the turn applies to
            // the whole drawing.
            const Render r = render(box, pxPerMm, turned, [&](QPainter &p) {
                QrCodePainter::drawQrCode(p, type, level, content, box);
            });
            const QByteArray where = QByteArray::number(pxPerMm) + " px/mm" + (turned ? ", turned" : "");
            if (pxPerMm == 8.0 && !turned) {
                QVERIFY(r.image.save(galleryPath(QStringLiteral("code2d_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
            }
            const auto decoded = decodeSymbol(r.image, format);
            QVERIFY2(decoded.found, where.constData());
            QCOMPARE(decoded.text, content);
            // Only QR rows carry a level to compare.
            if (!ecLevel.isEmpty()) {
                QCOMPARE(decoded.ecLevel, ecLevel);
            }
            // The straight scan is used even for turned drawings, since a line across a
            // two-dimensional code crosses modules in either direction. Only purity is checked
            // here, not widths.
            const auto line = scanAcross(r, false);
            for (int grey : line) {
                QVERIFY2(grey == 0 || grey == 255, where.constData());
            }
        }
    }
}

void BarcodeDecodeTest::matrixOneAfterAnother()
{
    // A batch draws codes one after the other, most of them as the one before; each change of
    // content, error level, kind or room must show in the next drawing, and a code drawn again
    // after five others reads as the first time.
    struct Step
    {
        QRCodeType type;
        QRCodeErrorLevel level;
        QString content;
        Format format;
        QString ecLevel;
    };
    using T = QRCodeType;
    using L = QRCodeErrorLevel;
    // The steps repeat a code, then change one thing at a time: content, error level, kind twice,
    // then level with content. Finally they return to the first code after five others.
    const QList<Step> steps{
        {T::QrCode, L::Low, QStringLiteral("000001"), Format::QRCode, QStringLiteral("L")},
        {T::QrCode, L::Low, QStringLiteral("000001"), Format::QRCode, QStringLiteral("L")},
        {T::QrCode, L::Low, QStringLiteral("000002"), Format::QRCode, QStringLiteral("L")},
        {T::QrCode, L::High, QStringLiteral("000002"), Format::QRCode, QStringLiteral("H")},
        {T::DataMatrix, L::High, QStringLiteral("000002"), Format::DataMatrix, QString()},
        {T::Aztec, L::High, QStringLiteral("000002"), Format::Aztec, QString()},
        {T::QrCode, L::Medium, QStringLiteral("000003"), Format::QRCode, QStringLiteral("M")},
        {T::QrCode, L::Low, QStringLiteral("000001"), Format::QRCode, QStringLiteral("L")},
    };
    // 20 millimetres square at CanvasRatio.
    const QSizeF box(200, 200);
    for (const Step &step : steps) {
        // One resolution and no turn, since this test is about what carries over between drawings,
        // not about placement.
        const Render r = render(box, 8.0, false, [&](QPainter &p) {
            QrCodePainter::drawQrCode(p, step.type, step.level, step.content, box);
        });
        const auto decoded = decodeSymbol(r.image, step.format);
        QVERIFY2(decoded.found, qPrintable(step.content));
        QCOMPARE(decoded.text, step.content);
        if (!step.ecLevel.isEmpty()) {
            QCOMPARE(decoded.ecLevel, step.ecLevel);
        }
    }
    // PDF417 picks its columns for the room it is given: a wide room and a tall one differ.
    const QString text = QStringLiteral("https://tessivane.example/label?id=4711");
    // PDF417 at the lowest level, encoded directly rather than through the painter, so the chosen
    // column counts can be compared.
    const MatrixGenerator pdf417{MatrixSymbology::Pdf417, QrLevel::L};
    const auto wide = BarcodeSymbols::encodeMatrix(pdf417, text, QSizeF(600, 80), true);
    const auto tall = BarcodeSymbols::encodeMatrix(pdf417, text, QSizeF(120, 400), true);
    QVERIFY(wide && tall);
    // More columns in the wide, low room than in the narrow, tall one.
    QCOMPARE_GT(wide->columns, tall->columns);
    // Encoding the wide room again after the tall one gives the same column count, so the tall
    // encoding left nothing behind.
    QCOMPARE(BarcodeSymbols::encodeMatrix(pdf417, text, QSizeF(600, 80), true)->columns,
             wide->columns);
}

// QTEST_MAIN supplies main(), which runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(BarcodeDecodeTest)
#include "tst_barcode_decode.moc"

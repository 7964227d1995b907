// Content checks, the CODE 128 and Telepen module patterns, the layout of symbols in their box and
// the substitute drawn for refused content.
#include "barcode_test_types.h"

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/barcode/barcode_painter.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/public/barcode_code128.h>
#include <zuno_editor/public/barcode_utils.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace zuno::editor;

// Lets the code set serve as a QTest column type.
Q_DECLARE_METATYPE(Code128::CodeSet)

namespace {

// Writes '1' for a dark module and '0' for a light one, matching the strings telepenReference
// builds.
QString moduleString(const std::vector<bool> &modules)
{
    QString s;
    for (bool m : modules) {
        s.append(m ? u'1' : u'0');
    }
    return s;
}

// Telepen from its definition: 7-bit ASCII with even parity, least significant bit first,
// between the start character "_" and the check and stop characters. The bit stream splits
// into single 1 bits and blocks 0 1* 0: "1" is a narrow bar and narrow space, "00" a wide bar
// and narrow space, "010" a wide bar and wide space, and in longer blocks the leading "01" and
// trailing "10" are each a narrow bar and wide space. Wide is three modules.
QString telepenReference(const QByteArray &data)
{
    // Gives the bits of one character, least significant first, with bit 7 set when needed to make
    // the count of ones even. 'A' (0x41) already has two ones, so its bits are 10000010.
    auto bits = [](int c) {
        const int parity = __builtin_popcount(static_cast<unsigned>(c)) % 2;
        const int byte = c | (parity << 7);
        QString s;
        for (int i = 0; i < 8; ++i) {
            s.append(((byte >> i) & 1) ? u'1' : u'0');
        }
        return s;
    };
    // Byte values are read as unsigned, so bytes above 127 add to the sum instead of subtracting
    // from it.
    int sum = 0;
    for (char c : data) {
        sum += static_cast<unsigned char>(c);
    }
    // For "AB" the sum is 131, and 131 mod 127 is 4, so the check is 123.
    int check = 127 - sum % 127;
    // A sum that is a multiple of 127 would give 127, which is folded to 0.
    if (check == 127) {
        check = 0;
    }
    QString stream = bits('_');
    for (char c : data) {
        stream += bits(static_cast<unsigned char>(c));
    }
    stream += bits(check) + bits('z');

    QString out;
    qsizetype i = 0;
    // Every byte has an even number of ones, and hence an even number of zeros. Each block opened
    // by a 0 therefore finds its closing 0, and indexOf never runs off the stream.
    while (i < stream.size()) {
        if (stream.at(i) == u'1') {
            out += QStringLiteral("10");
            ++i;
            continue;
        }
        const qsizetype j = stream.indexOf(u'0', i + 1);
        // "00" is a wide bar and a narrow space.
        if (j == i + 1) {
            out += QStringLiteral("1110");
        } else if (j == i + 2) {
            out += QStringLiteral("111000");
        } else {
            // In longer blocks, "0110" gives 1000 1000, with no inner ones left between the
            // leading "01" and the trailing "10". "01110" adds one "10" between them.
            out += QStringLiteral("1000");
            for (qsizetype k = i + 2; k < j - 1; ++k) {
                out += QStringLiteral("10");
            }
            out += QStringLiteral("1000");
        }
        // Continues after the closing 0, which belongs to this block.
        i = j + 1;
    }
    return out;
}

// Draws into an image the size of the box, one image pixel per canvas pixel, with no scaling.
// Passing the same fallback to successive calls carries what the painter keeps between drawings,
// which refusedContentKeepsLastSymbol relies on.
QImage renderContent(const BarcodePaintParams &params, const QSizeF &box,
                     std::optional<BarcodePaintParams> &fallback)
{
    QImage image(box.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BarcodePainter::drawBarcodeContent(painter, params, box, fallback);
    return image;
}

// Loose thresholds let the antialiased edges of the cross count as red, while white, grey and
// black stay out.
bool isCrossRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120;
}

int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += isCrossRed(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Grey below 64 counts as dark. Pure red has a qGray of 87, so the cross itself is not counted.
int darkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
        }
    }
    return n;
}

// Bars only, kept in element order.
std::vector<BarcodeElement> bars(const BarcodeElements &elements)
{
    std::vector<BarcodeElement> out;
    for (const auto &e : elements) {
        if (e.kind == BarcodeElement::Kind::Bar) {
            out.push_back(e);
        }
    }
    return out;
}

// Text elements in element order, for comparing the digit groups.
QStringList texts(const BarcodeElements &elements)
{
    QStringList out;
    for (const auto &e : elements) {
        if (e.kind == BarcodeElement::Kind::Text) {
            out << e.text;
        }
    }
    return out;
}

} // namespace

class BarcodeUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void code128Codewords_data();
    void code128Codewords();
    void code128Refused_data();
    void code128Refused();
    void telepenModules_data();
    void telepenModules();
    void contentCheck_data();
    void contentCheck();
    void refusedContentIsCrossedOut_data();
    void refusedContentIsCrossedOut();
    void refusedContentKeepsLastSymbol();
    void eanDigitGroupsAndGuards_data();
    void eanDigitGroupsAndGuards();
    void eanLikeTextOnCode128();
    void hiddenTextGivesBarsTheWholeHeight();
    void modulesAreWholeDevicePixels_data();
    void modulesAreWholeDevicePixels();
    void turnedModelsUseTheirBox();
};

void BarcodeUtilsTest::code128Codewords_data()
{
    QTest::addColumn<Code128::CodeSet>("set");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("expected"); // start, data, check, stop
    using S = Code128::CodeSet;
    // Check = (start + sum of position × value) mod 103.
    QTest::newRow("B") << S::B << QByteArray("Hi") << QList<int>{104, 40, 73, 84, 106};
    // The pairs 12, 34 and 56 are the values themselves: 105 + 12 + 2×34 + 3×56 = 353, and 353 mod
    // 103 = 44.
    QTest::newRow("C") << S::C << QByteArray("123456") << QList<int>{105, 12, 34, 56, 44, 106};
    // Tab is 9, which set A places at 73. The check is 103 + 33 + 2×34 + 3×73 = 423, and 423 mod
    // 103 = 11.
    QTest::newRow("A with control") << S::A << QByteArray("AB\t") << QList<int>{103, 33, 34, 73, 11, 106};
    // Letters start in B, and 99 switches to C for the digit pairs. The weighted sum is 720, and
    // 720 mod 103 = 102.
    QTest::newRow("auto letters then digits")
        << S::Automatic << QByteArray("AB1234") << QList<int>{104, 33, 34, 99, 12, 34, 102, 106};
    // An even run of digits from the start begins directly in set C.
    QTest::newRow("auto digits") << S::Automatic << QByteArray("1234") << QList<int>{105, 12, 34, 82, 106};
    // After the pairs 12 and 34, 100 switches to B for the lone 5, whose value there is 21.
    QTest::newRow("auto odd digits")
        << S::Automatic << QByteArray("12345") << QList<int>{105, 12, 34, 100, 21, 54, 106};
    // The tab forces set A at the start, and 100 switches to B for the lower-case b at 66.
    QTest::newRow("auto control then lower case")
        << S::Automatic << QByteArray("\tb") << QList<int>{103, 73, 100, 66, 59, 106};
    // The odd digit run keeps its first digit, 1, in B so the remaining four pair up as 23 and 45
    // in C, before 100 returns to B for Y.
    QTest::newRow("auto odd run inside")
        << S::Automatic << QByteArray("X12345Y")
        << QList<int>{104, 56, 17, 99, 23, 45, 100, 57, 56, 106};
}

void BarcodeUtilsTest::code128Codewords()
{
    QFETCH(Code128::CodeSet, set);
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, expected);
    const auto cw = Code128::codewords(data, set);
    QVERIFY(cw);
    QCOMPARE(QList<int>(cw->begin(), cw->end()), expected);
    // 11 modules per character, 13 for the stop character.
    QCOMPARE(static_cast<int>(Code128::modules(*cw).size()), 11 * (expected.size() - 1) + 13);
}

void BarcodeUtilsTest::code128Refused_data()
{
    QTest::addColumn<Code128::CodeSet>("set");
    QTest::addColumn<QByteArray>("data");
    using S = Code128::CodeSet;
    // Three digits cannot all be paired in set C.
    QTest::newRow("C odd") << S::C << QByteArray("123");
    QTest::newRow("C letter") << S::C << QByteArray("12a4");
    // Set A has no lower-case letters, and set B has no control characters.
    QTest::newRow("A lower case") << S::A << QByteArray("abc");
    QTest::newRow("B control") << S::B << QByteArray("a\tb");
    // A byte outside ASCII is refused even with the set left to automatic choice.
    QTest::newRow("auto beyond ASCII") << S::Automatic << QByteArray("\xe9");
    // Empty data is refused rather than encoded as start, check and stop alone.
    QTest::newRow("empty") << S::Automatic << QByteArray();
}

void BarcodeUtilsTest::code128Refused()
{
    QFETCH(Code128::CodeSet, set);
    QFETCH(QByteArray, data);
    QVERIFY(!Code128::codewords(data, set));
}

void BarcodeUtilsTest::telepenModules_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("letters") << QStringLiteral("AB");
    QTest::newRow("mixed") << QStringLiteral("Tessivane 27");
    QTest::newRow("digits") << QStringLiteral("1234567890");
    QTest::newRow("punctuation") << QStringLiteral("~!@#");
}

void BarcodeUtilsTest::telepenModules()
{
    QFETCH(QString, content);
    // The content check must accept every row before the modules are compared.
    QVERIFY(BarcodeUtils::barcodeEncodingEnabledWithContent(content, BarCodeEnumType::Telepen));
    const auto symbol = BarcodeSymbols::encodeLinear(BarcodeSymbology::Telepen, content);
    QVERIFY(symbol);
    QCOMPARE(moduleString(symbol->modules), telepenReference(content.toLatin1()));
    // Each character takes 16 modules, and start, check and stop add three more characters: "AB"
    // gives 80.
    QCOMPARE(static_cast<int>(symbol->modules.size()), 16 * (content.size() + 3));
}

void BarcodeUtilsTest::contentCheck_data()
{
    QTest::addColumn<BarCodeEnumType>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("accepted");
    using T = BarCodeEnumType;
    auto row = [](const char *name, T type, const char *content, bool accepted) {
        QTest::newRow(name) << type << QString::fromUtf8(content) << accepted;
    };
    row("ean13 five digits (an add-on to zint)", T::Ean13, "12345", false);
    row("ean13 two digits", T::Ean13, "12", false);
    // Twelve digits are accepted, with the check digit computed.
    row("ean13 twelve", T::Ean13, "590123412345", true);
    row("ean13 thirteen, right check", T::Ean13, "5901234123457", true);
    row("ean13 thirteen, wrong check", T::Ean13, "5901234123458", false);
    row("ean13 letters", T::Ean13, "59012341234A", false);
    row("ean8 seven", T::Ean8, "9638507", true);
    row("ean8 five", T::Ean8, "96385", false);
    row("ean8 wrong check", T::Ean8, "96385070", false);
    row("upcA eleven", T::UpcA, "03600029145", true);
    row("upcA wrong check", T::UpcA, "036000291453", false);
    // UPC-E takes only number systems 0 and 1.
    row("upcE number system 2", T::UpcE, "2123456", false);
    row("upcE right check", T::UpcE, "01234565", true);
    row("upcE wrong check", T::UpcE, "01234566", false);
    row("itf letters", T::Itf, "12A4", false);
    row("itf odd count", T::Itf, "123", false);
    row("itf even", T::Itf, "1234", true);
    row("code128c odd count", T::Code128C, "12345", false);
    row("code128a lower case", T::Code128A, "abc", false);
    row("code128 beyond ASCII", T::Code128, "标签", false);
    row("code128 empty", T::Code128, "", false);
    row("jan13 as CODE 128", T::Jan13, "490123456789", true);
    row("code39 lower case", T::Code39, "abc", false);
    // Extended is checked as plain CODE 39 here, so lower case is refused as well.
    row("code39Extended as CODE 39", T::Code39Extended, "abc", false);
    row("codabar letter inside", T::CodaBar, "12A34", false);
    // Codabar letters are accepted only as start and stop characters at the ends.
    row("codabar framed", T::CodaBar, "A1234B", true);
    row("gs1128 without identifier", T::Gs1128, "0109501101530003", false);
    // GS1-128 content must mark its application identifiers, as the unbracketed row above is
    // refused.
    row("gs1128 bracketed", T::Gs1128, "[01]09501101530003", true);
    row("telepen beyond ASCII", T::Telepen, "é", false);
}

void BarcodeUtilsTest::contentCheck()
{
    QFETCH(BarCodeEnumType, type);
    QFETCH(QString, content);
    QFETCH(bool, accepted);
    // The content check and the layout builder must agree on every row.
    QCOMPARE(BarcodeUtils::barcodeEncodingEnabledWithContent(content, type), accepted);
    QCOMPARE(BarcodeUtils::buildBarcode(type, content, QSizeF(400, 100), true, 20).has_value(),
             accepted);
}

void BarcodeUtilsTest::refusedContentIsCrossedOut_data()
{
    QTest::addColumn<BarCodeEnumType>("type");
    QTest::addColumn<QString>("content");
    QTest::newRow("ean13 five digits") << BarCodeEnumType::Ean13 << QStringLiteral("12345");
    QTest::newRow("itf letters") << BarCodeEnumType::Itf << QStringLiteral("12A4");
    QTest::newRow("itf odd count") << BarCodeEnumType::Itf << QStringLiteral("12345");
    QTest::newRow("code128c odd count") << BarCodeEnumType::Code128C << QStringLiteral("123");
    // Content outside ASCII, which CODE 128 cannot carry.
    QTest::newRow("nothing usable") << BarCodeEnumType::Code128 << QStringLiteral("标签");
}

void BarcodeUtilsTest::refusedContentIsCrossedOut()
{
    QFETCH(BarCodeEnumType, type);
    QFETCH(QString, content);
    BarcodePaintParams params;
    params.type = type;
    params.content = content;
    params.fontSize = 16;
    std::optional<BarcodePaintParams> fallback;
    // A 300 by 90 box, so its centre is at pixel (150, 45).
    const QImage image = renderContent(params, QSizeF(300, 90), fallback);
    QDir().mkpath(QStringLiteral(TEST_BUILD_ROOT "/gallery"));
    image.save(QStringLiteral(TEST_BUILD_ROOT "/gallery/barcode_refused_")
               + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')
               + QStringLiteral(".png"));
    // The cross: red at the centre of the box.
    QVERIFY(isCrossRed(image.pixel(150, 45)));
    // Points four pixels up and to either side of the centre lie on both diagonals, so the mark is
    // an X through the centre.
    QVERIFY(isCrossRed(image.pixel(146, 41)));
    QVERIFY(isCrossRed(image.pixel(154, 41)));
    // Fewer than 80 red pixels, so the mark stays small and leaves most of the substitute
    // uncovered.
    QVERIFY(redPixels(image) < 80);
    // Under it, a symbol of the substitute.
    QVERIFY(darkPixels(image) > 1000);
    // With no earlier accepted content, the fallback comes back holding the substitute that was
    // drawn.
    QVERIFY(fallback);
    QCOMPARE(fallback->content, BarcodePainter::substituteContent(content));

    // Valid content: no cross.
    params.type = BarCodeEnumType::Code128;
    // 12345 is valid CODE 128, so this drawing must contain no red at all.
    params.content = QStringLiteral("12345");
    // A separate empty fallback keeps this check apart from the refused drawing above.
    std::optional<BarcodePaintParams> none;
    QCOMPARE(redPixels(renderContent(params, QSizeF(300, 90), none)), 0);
}

void BarcodeUtilsTest::refusedContentKeepsLastSymbol()
{
    BarcodePaintParams params;
    params.type = BarCodeEnumType::Ean13;
    params.content = QStringLiteral("590123412345");
    params.fontSize = 16;
    std::optional<BarcodePaintParams> fallback;
    // The accepted drawing comes first, so the fallback holds its parameters.
    const QImage valid = renderContent(params, QSizeF(300, 90), fallback);
    params.content = QStringLiteral("5901");
    // Refused content drawn with the same fallback reuses the last accepted symbol.
    const QImage refused = renderContent(params, QSizeF(300, 90), fallback);
    QCOMPARE(fallback->content, QStringLiteral("590123412345"));
    // Same picture but for the cross.
    for (int y = 0; y < valid.height(); ++y) {
        for (int x = 0; x < valid.width(); ++x) {
            // Skips the 17 by 17 square around the centre, where the cross sits.
            if (std::abs(x - 150) <= 8 && std::abs(y - 45) <= 8) {
                continue;
            }
            QCOMPARE(refused.pixel(x, y), valid.pixel(x, y));
        }
    }
    QVERIFY(redPixels(refused) > 0);
}

void BarcodeUtilsTest::eanDigitGroupsAndGuards_data()
{
    QTest::addColumn<BarCodeEnumType>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("guardBars");
    using T = BarCodeEnumType;
    // For EAN-13, the leading digit sits outside the bars, followed by two groups of six, with the
    // check digit 7 closing the second. Start, centre and end guards give 2 + 2 + 2 tall bars.
    QTest::newRow("ean13") << T::Ean13 << QStringLiteral("590123412345")
                           << QStringList{"5", "901234", "123457"} << 6;
    // EAN-8 has no outside digit: two groups of four, ending with the check digit 4.
    QTest::newRow("ean8") << T::Ean8 << QStringLiteral("9638507") << QStringList{"9638", "5074"} << 6;
    // UPC-A's outer digits have tall bars too: 2 guard bars and 2 digit bars on each side.
    QTest::newRow("upcA") << T::UpcA << QStringLiteral("03600029145")
                          << QStringList{"0", "36000", "29145", "2"} << 10;
    // For UPC-E: number system 0, six digits and check 5. Its tall bars are the two of the start
    // guard and the three of the end guard.
    QTest::newRow("upcE") << T::UpcE << QStringLiteral("0123456")
                          << QStringList{"0", "123456", "5"} << 5;
}

void BarcodeUtilsTest::eanDigitGroupsAndGuards()
{
    QFETCH(BarCodeEnumType, type);
    QFETCH(QString, content);
    QFETCH(QStringList, groups);
    QFETCH(int, guardBars);
    const QSizeF box(400, 100);
    // Text band height, so bars get 100 − 20 = 80.
    const double th = 20;
    const auto elements = BarcodeUtils::buildBarcode(type, content, box, true, th);
    QVERIFY(elements);
    QCOMPARE(texts(*elements), groups);
    const auto b = bars(*elements);
    const double dataHeight = box.height() - th;
    int tall = 0;
    for (const auto &bar : b) {
        // Every bar reaches at least the top of the text band. Guards reach down into it, and that
        // extra height is what counts them.
        QVERIFY(bar.rect.height() >= dataHeight);
        tall += bar.rect.height() > dataHeight ? 1 : 0;
        // The 1e-9 tolerance absorbs rounding in the layout arithmetic.
        QVERIFY(bar.rect.left() >= 0 && bar.rect.right() <= box.width() + 1e-9);
    }
    QCOMPARE(tall, guardBars);
    // Texts sit under the bars, inside the box.
    for (const auto &e : *elements) {
        if (e.kind == BarcodeElement::Kind::Text) {
            // Texts start exactly where the band begins, at 80.
            QCOMPARE(e.rect.top(), dataHeight);
            QVERIFY(e.rect.left() >= 0 && e.rect.right() <= box.width() + 1e-9);
        }
    }
    // Without text there is no room to leave and no guard is taller.
    const auto plain = BarcodeUtils::buildBarcode(type, content, box, false, th);
    // With text off, the same content lays out with no text at all.
    QVERIFY(texts(*plain).isEmpty());
    for (const auto &bar : bars(*plain)) {
        QCOMPARE(bar.rect.height(), box.height());
    }
}

// Jan13 is drawn as CODE 128, so it gets a single text line and no guard bars.
void BarcodeUtilsTest::eanLikeTextOnCode128()
{
    const auto elements =
        BarcodeUtils::buildBarcode(BarCodeEnumType::Jan13, QStringLiteral("490123456789"),
                                   QSizeF(400, 100), true, 20);
    QVERIFY(elements);
    QCOMPARE(texts(*elements), QStringList{QStringLiteral("490123456789")});
    const auto b = bars(*elements);
    const auto text = std::find_if(elements->begin(), elements->end(), [](const auto &e) {
        return e.kind == BarcodeElement::Kind::Text;
    });
    // Under the symbol, from its first bar to its last.
    QCOMPARE(text->rect.left(), b.front().rect.left());
    QCOMPARE(text->rect.right(), b.back().rect.right());
    for (const auto &bar : b) {
        // Every bar stops at 100 − 20 = 80.
        QCOMPARE(bar.rect.height(), 80.0);
    }
}

void BarcodeUtilsTest::hiddenTextGivesBarsTheWholeHeight()
{
    BarCodeElementConfig model;
    model.content = QStringLiteral("Hidden 1");
    model.width = 300;
    model.height = 60;
    // Disappear hides the text, so the 20 passed as text height below leaves no band.
    model.textPositionType = BarcodeTextPositionType::Disappear;
    const auto elements = BarcodeUtils::buildBarcode(model, 20);
    QVERIFY(elements);
    QVERIFY(texts(*elements).isEmpty());
    // The shortest and tallest bars both take the full 60.
    QCOMPARE(BarcodePainter::getBarcodeMinHeight(*elements), 60.0);
    QCOMPARE(BarcodePainter::getBarcodeMaxHeight(*elements), 60.0);
}

void BarcodeUtilsTest::modulesAreWholeDevicePixels_data()
{
    QTest::addColumn<double>("scale");
    // Scale is device pixels per canvas pixel, that is px/mm divided by 10.
    QTest::newRow("8 px/mm") << 0.8;
    QTest::newRow("10 px/mm") << 1.0;
    QTest::newRow("11.81 px/mm (300 dpi)") << 1.181;
    QTest::newRow("15 px/mm") << 1.5;
}

void BarcodeUtilsTest::modulesAreWholeDevicePixels()
{
    QFETCH(double, scale);
    // 333.3 is not a whole number of device pixels at any of these scales (266.64 at 0.8, 499.95
    // at 1.5), so the fit has to round down.
    const QSizeF box(333.3, 100);
    const auto elements = BarcodeUtils::buildBarcode(BarCodeEnumType::Code128,
                                                     QStringLiteral("Grid 0815"), box, true, 20,
                                                     PixelGrid{scale, scale});
    QVERIFY(elements);
    const auto b = bars(*elements);
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    double narrowest = 1e9;
    for (const auto &bar : b) {
        // Every left edge and every width must land on whole device pixels.
        QVERIFY(whole(bar.rect.left() * scale));
        QVERIFY(whole(bar.rect.width() * scale));
        narrowest = std::min(narrowest, bar.rect.width() * scale);
    }
    // As large as the box allows: one more pixel per module would not fit.
    const double modules = (b.back().rect.right() - b.front().rect.left()) * scale / narrowest;
    // For example, 120 modules of 2 pixels fill 240 of 333.3 pixels at scale 1. The check passes
    // because 3-pixel modules would need 360.
    QVERIFY((narrowest + 1) * modules > box.width() * scale);

    // Two-dimensional modules must follow the same grid in both directions, here in a 201.7 square
    // box.
    const auto qr = BarcodeUtils::buildQRCode(QRCodeType::QrCode, QRCodeErrorLevel::Low,
                                              QStringLiteral("grid"), QSizeF(201.7, 201.7),
                                              PixelGrid{scale, scale});
    QVERIFY(qr);
    for (const auto &m : *qr) {
        QVERIFY(whole(m.rect.left() * scale) && whole(m.rect.top() * scale));
        QVERIFY(whole(m.rect.width() * scale) && whole(m.rect.height() * scale));
    }
}

void BarcodeUtilsTest::turnedModelsUseTheirBox()
{
    // A turned barcode is laid out across its height: bars spread over 400, not 100.
    BarCodeElementConfig barcode;
    barcode.content = QStringLiteral("Turned 42");
    barcode.width = 100;
    barcode.height = 400;
    barcode.rotate = 90;
    // The bars run along the 400-long height and are 80 tall, the 100 width less the 20 of text.
    const auto b = bars(*BarcodeUtils::buildBarcode(barcode, 20));
    QVERIFY(b.back().rect.right() > 300);
    QCOMPARE(b.front().rect.height(), 80.0);

    // A two-dimensional code keeps its stored box, turned or not.
    QRCodeElementConfig code;
    code.content = QStringLiteral("PDF417 turned");
    code.qrCodeType = QRCodeType::Pfd417;
    code.width = 300;
    code.height = 40;
    code.rotate = 90;
    const auto modules = BarcodeUtils::buildQRCode(code);
    QVERIFY(modules);
    double right = 0;
    double bottom = 0;
    for (const auto &m : *modules) {
        right = std::max(right, m.rect.right());
        bottom = std::max(bottom, m.rect.bottom());
    }
    // PDF417 spans most of the stored 300 width and stays within the stored 40 height, so its
    // sides were not swapped for the turn.
    QVERIFY(right > 250 && right <= 300 + 1e-9);
    QVERIFY(bottom <= 40 + 1e-9);
    // getQRCode maps the element's type to the PDF417 symbology.
    QCOMPARE(BarcodeUtils::getQRCode(code).symbology, MatrixSymbology::Pdf417);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(BarcodeUtilsTest)
#include "tst_barcode_utils.moc"

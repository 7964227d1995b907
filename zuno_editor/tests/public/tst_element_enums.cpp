/*
 * Tests how element enums convert to and from their stored integer or string codes and their text
 * forms. Stored codes are not the enum's own index, unknown codes fall back to a fixed default
 * value, and each bar code value survives a round trip through its code.
 */
#include <zuno_editor/public/element_enums.h>

#include <QTest>

using namespace zuno::editor;

class ElementEnumsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void barcodeCodes()
    {
        // Index 25 is Gs1128 while its stored code is 26, so `enumAt` and `barCodeTypeFromCode`
        // must not be mixed up.
        QCOMPARE(enumAt<BarCodeEnumType>(25), BarCodeEnumType::Gs1128);
        QCOMPARE(toCode(BarCodeEnumType::Gs1128), 26);
        QCOMPARE(toCode(BarCodeEnumType::Telepen), 27);
        QCOMPARE(barCodeTypeFromCode(27), BarCodeEnumType::Telepen);
        // Each of these codes gives Code128, the value an unrecognised or out-of-range code falls
        // back to.
        for (int code : {1, 28, 0, -3}) {
            QCOMPARE(barCodeTypeFromCode(code), BarCodeEnumType::Code128);
        }
        // Round trip over every index up to `enumCount`: turning a value into its code and back
        // gives the same value.
        for (int i = 0; i < enumCount<BarCodeEnumType>(); ++i) {
            const auto v = static_cast<BarCodeEnumType>(i);
            QCOMPARE(barCodeTypeFromCode(toCode(v)), v);
        }
    }
    void fallbacks()
    {
        // Codes 0 and 5 both give QrCode; only 2 picks Pfd417.
        QCOMPARE(qrCodeTypeFromCode(0), QRCodeType::QrCode);
        QCOMPARE(qrCodeTypeFromCode(5), QRCodeType::QrCode);
        QCOMPARE(qrCodeTypeFromCode(2), QRCodeType::Pfd417);
        QCOMPARE(qrErrorLevelFromCode(toCode(QRCodeErrorLevel::Low)), QRCodeErrorLevel::Low);
        QCOMPARE(qrErrorLevelFromCode(4), QRCodeErrorLevel::High);
        // A string code "4" and an empty string both give Base10; "3" gives Base36.
        QCOMPARE(sequenceTypeFromCode(QStringLiteral("4")), SequenceType::Base10);
        QCOMPARE(sequenceTypeFromCode(QString()), SequenceType::Base10);
        QCOMPARE(sequenceTypeFromCode(QStringLiteral("3")), SequenceType::Base36);
        QCOMPARE(textAlignFromCode(5), TextAlignType::Center);
        QCOMPARE(textAlignFromCode(4), TextAlignType::Stretch);
        QCOMPARE(textArrangeFromCode(2), TextArrangeType::Arc);
        QCOMPARE(barcodeTextPositionFromCode(3), BarcodeTextPositionType::Disappear);
        // Index 4 holds no value of `TextDataSourceType`, so `enumAt` gives an empty result.
        QVERIFY(!enumAt<TextDataSourceType>(4));
    }
    void textForms()
    {
        // Text forms are the type name, a dot, then the value's name with a lower-case first
        // letter.
        QCOMPARE(toText(QRCodeType::Pfd417), QStringLiteral("QRCodeType.pfd417"));
        QCOMPARE(toText(BarCodeEnumType::CodaBar), QStringLiteral("BarCodeEnumType.codaBar"));
        QCOMPARE(toText(ChoiceMode::Single), QStringLiteral("ChoiceMode.single"));
        // `shapeTypeWord` gives a display word that can differ from the value's name, as FillRect
        // gives "Rectangle".
        QCOMPARE(shapeTypeWord(ShapeType::FillRect), QStringLiteral("Rectangle"));
        QCOMPARE(shapeTypeWord(ShapeType::Rhombus), QStringLiteral("Diamond"));
    }
};

QTEST_GUILESS_MAIN(ElementEnumsTest)
#include "tst_element_enums.moc"

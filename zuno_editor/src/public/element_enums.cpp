/*
 * Converts the editor's enums to text and numeric codes, and back again. toText gives
 * "TypeName.name" from a table indexed by enumIndex. toCode gives integer codes, some of them
 * offset by one, and the FromCode functions read those codes back with range checks, so anything
 * out of range falls back to a default enumerator. shapeTypeWord maps shape types to shape words,
 * with two types sharing one word.
 */
#include "zuno_editor/public/element_enums.h"

namespace zuno::editor {

namespace {

template<typename E, std::size_t N>
QString textForm(const char *typeName, const char *const (&names)[N], E value)
{
    // A table whose size differs from the enumerator count fails to compile, so adding an
    // enumerator without adding its name is caught at build time.
    static_assert(N == static_cast<std::size_t>(enumCount<E>()));
    // Names are matched by position. If Oval's index is 3, toText(ShapeType::Oval) yields
    // "ShapeType.oval".
    return QString::fromLatin1(typeName) + u'.' + QString::fromLatin1(names[enumIndex(value)]);
}

} // namespace

QString toText(ChoiceMode v)
{
    static const char *const n[] = {"single", "multiple"};
    return textForm("ChoiceMode", n, v);
}
QString toText(OpePointType v)
{
    static const char *const n[] = {"topLeft", "topRight", "bottomLeft"};
    return textForm("OpePointType", n, v);
}
QString toText(LineDirection v)
{
    static const char *const n[] = {"horizontal", "vertical", "leanInLeft", "leanInRight"};
    return textForm("LineDirection", n, v);
}
QString toText(ShapeType v)
{
    static const char *const n[] = {"rect", "roundRect", "rhombus", "oval", "triangle", "fillRect"};
    return textForm("ShapeType", n, v);
}
QString toText(BarcodeTextPositionType v)
{
    static const char *const n[] = {"disappear", "bottom", "top"};
    return textForm("BarcodeTextPositionType", n, v);
}
QString toText(TextAlignType v)
{
    static const char *const n[] = {"center", "left", "right", "tile", "stretch"};
    return textForm("TextAlignType", n, v);
}
QString toText(TextArrangeType v)
{
    static const char *const n[] = {"horizontal", "vertical", "arc"};
    return textForm("TextArrangeType", n, v);
}
QString toText(BarCodeEnumType v)
{
    static const char *const n[] = {"code128",
                                    "code39",
                                    "code93",
                                    "codaBar",
                                    "itf",
                                    "ean8",
                                    "ean13",
                                    "upcA",
                                    "upcE",
                                    "code128a",
                                    "code128b",
                                    "code128c",
                                    "code39Mod43",
                                    "code39Extended",
                                    "jan13",
                                    "upcSupplemental2digit",
                                    "upcSupplemental5digit",
                                    "postNet",
                                    "bookLand",
                                    "code11",
                                    "logMars",
                                    "msiMod10",
                                    "standard2of5",
                                    "fim",
                                    "pharmaCode",
                                    "gs1128",
                                    "telepen"};
    return textForm("BarCodeEnumType", n, v);
}
QString toText(QRCodeType v)
{
    static const char *const n[] = {"qrCode", "pfd417", "dataMatrix", "aztec"};
    return textForm("QRCodeType", n, v);
}
QString toText(QRCodeErrorLevel v)
{
    static const char *const n[] = {"low", "medium", "mediumHigh", "high"};
    return textForm("QRCodeErrorLevel", n, v);
}
QString toText(TextDataSourceType v)
{
    static const char *const n[] = {"normal", "sql", "serialNumber", "elementValue"};
    return textForm("TextDataSourceType", n, v);
}
QString toText(SequenceType v)
{
    static const char *const n[] = {"base10", "base16", "base26", "base36"};
    return textForm("SequenceType", n, v);
}

// These codes are zero-based: the first enumerator is 0.
int toCode(BarcodeTextPositionType v) { return enumIndex(v); }
int toCode(TextAlignType v) { return enumIndex(v); }
int toCode(TextArrangeType v) { return enumIndex(v); }
// Barcode codes are one-based, so the first enumerator gives 1 and the 27th gives 27.
int toCode(BarCodeEnumType v) { return enumIndex(v) + 1; }
int toCode(QRCodeType v) { return enumIndex(v) + 1; }
// `low` only has to differ from 2, 3 and 4; 1 keeps the codes in step with the QR levels.
int toCode(QRCodeErrorLevel v) { return enumIndex(v) + 1; }
int toCode(TextDataSourceType v) { return enumIndex(v); }
// The sequence code is the index written as a string, from "0" to "3".
QString toCode(SequenceType v) { return QString::number(enumIndex(v)); }

QString shapeTypeWord(ShapeType v)
{
    switch (v) {
    case ShapeType::Rect:
    // Plain and filled rectangles share one word.
    case ShapeType::FillRect:
        return QStringLiteral("Rectangle");
    case ShapeType::RoundRect:
        return QStringLiteral("RoundRectangle");
    case ShapeType::Rhombus:
        return QStringLiteral("Diamond");
    case ShapeType::Oval:
        return QStringLiteral("Ellipse");
    case ShapeType::Triangle:
        return QStringLiteral("Triangle");
    }
    // This is reached only for a value outside the named enumerators, which then reads as a
    // rectangle.
    return QStringLiteral("Rectangle");
}

BarcodeTextPositionType barcodeTextPositionFromCode(int code)
{
    // Codes 1 and 2 are cast straight to the enum, which inverts toCode only while enumerator
    // values equal their indexes; 0 and every other code give Disappear.
    return (code == 1 || code == 2) ? static_cast<BarcodeTextPositionType>(code)
                                    : BarcodeTextPositionType::Disappear;
}
TextAlignType textAlignFromCode(int code)
{
    // Codes 1 to 4 are taken as they are; 0, negatives and anything above 4 give Center.
    return (code >= 1 && code <= 4) ? static_cast<TextAlignType>(code) : TextAlignType::Center;
}
TextArrangeType textArrangeFromCode(int code)
{
    return (code == 1 || code == 2) ? static_cast<TextArrangeType>(code)
                                    : TextArrangeType::Horizontal;
}
BarCodeEnumType barCodeTypeFromCode(int code)
{
    // Code 7 becomes enumerator 6, the seventh name. Code 1 falls to the default, which is also
    // the enumerator toCode maps to 1, so every code from 1 to 27 reads back to what produced it.
    return (code >= 2 && code <= 27) ? static_cast<BarCodeEnumType>(code - 1)
                                     : BarCodeEnumType::Code128;
}
QRCodeType qrCodeTypeFromCode(int code)
{
    // Code 1 and anything outside 2 to 4 give QrCode, the enumerator that toCode maps to 1.
    return (code >= 2 && code <= 4) ? static_cast<QRCodeType>(code - 1) : QRCodeType::QrCode;
}
QRCodeErrorLevel qrErrorLevelFromCode(int code)
{
    // Codes 2 to 4 give the three higher levels; 1, 0 and anything else give Low.
    return (code >= 2 && code <= 4) ? static_cast<QRCodeErrorLevel>(code - 1)
                                    : QRCodeErrorLevel::Low;
}
SequenceType sequenceTypeFromCode(const QString &code)
{
    // Only the exact strings "1", "2" and "3" select another base; "0", an empty string, "01" or "
    // 1" all give Base10.
    if (code == u"1") {
        return SequenceType::Base16;
    }
    if (code == u"2") {
        return SequenceType::Base26;
    }
    if (code == u"3") {
        return SequenceType::Base36;
    }
    return SequenceType::Base10;
}

} // namespace zuno::editor

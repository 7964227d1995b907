#pragma once

#include <QString>

#include <optional>

/// The closed value sets of the element model and the data source. Where the template file keeps
/// a value under a code of its own, `toCode` / `xFromCode` convert; a code the file may hold but
/// that names no value falls back as the format says (to the first value, mostly).
namespace zuno::editor {

enum class ChoiceMode { Single, Multiple };
enum class OpePointType { TopLeft, TopRight, BottomLeft };
enum class LineDirection { Horizontal, Vertical, LeanInLeft, LeanInRight };
enum class ShapeType { Rect, RoundRect, Rhombus, Oval, Triangle, FillRect };
enum class BarcodeTextPositionType { Disappear, Bottom, Top };
enum class TextAlignType { Center, Left, Right, Tile, Stretch };
enum class TextArrangeType { Horizontal, Vertical, Arc };
enum class BarCodeEnumType {
    Code128,
    Code39,
    Code93,
    CodaBar,
    Itf,
    Ean8,
    Ean13,
    UpcA,
    UpcE,
    Code128A,
    Code128B,
    Code128C,
    Code39Mod43,
    Code39Extended,
    Jan13,
    UpcSupplemental2digit,
    UpcSupplemental5digit,
    PostNet,
    BookLand,
    Code11,
    LogMars,
    MsiMod10,
    Standard2of5,
    Fim,
    PharmaCode,
    Gs1128,
    Telepen,
};
enum class QRCodeType { QrCode, Pfd417, DataMatrix, Aztec };
enum class QRCodeErrorLevel { Low, Medium, MediumHigh, High };
enum class TextDataSourceType { Normal, Sql, SerialNumber, ElementValue };
enum class SequenceType { Base10, Base16, Base26, Base36 };

/// Number of values of an enumeration, in declaration order.
template<typename E>
constexpr int enumCount();
template<> constexpr int enumCount<ChoiceMode>() { return 2; }
template<> constexpr int enumCount<OpePointType>() { return 3; }
template<> constexpr int enumCount<LineDirection>() { return 4; }
template<> constexpr int enumCount<ShapeType>() { return 6; }
template<> constexpr int enumCount<BarcodeTextPositionType>() { return 3; }
template<> constexpr int enumCount<TextAlignType>() { return 5; }
template<> constexpr int enumCount<TextArrangeType>() { return 3; }
template<> constexpr int enumCount<BarCodeEnumType>() { return 27; }
template<> constexpr int enumCount<QRCodeType>() { return 4; }
template<> constexpr int enumCount<QRCodeErrorLevel>() { return 4; }
template<> constexpr int enumCount<TextDataSourceType>() { return 4; }
template<> constexpr int enumCount<SequenceType>() { return 4; }

/// Index (position in declaration order) of a value.
template<typename E>
constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

/// The value at an index, or nothing when the index is outside the enumeration.
template<typename E>
constexpr std::optional<E> enumAt(long long index)
{
    if (index < 0 || index >= enumCount<E>()) {
        return std::nullopt;
    }
    return static_cast<E>(index);
}

/// Diagnostic text form: the enumeration's name, a point and the value's name
/// ("BarCodeEnumType.code128", "ChoiceMode.single").
QString toText(ChoiceMode v);
QString toText(OpePointType v);
QString toText(LineDirection v);
QString toText(ShapeType v);
QString toText(BarcodeTextPositionType v);
QString toText(TextAlignType v);
QString toText(TextArrangeType v);
QString toText(BarCodeEnumType v);
QString toText(QRCodeType v);
QString toText(QRCodeErrorLevel v);
QString toText(TextDataSourceType v);
QString toText(SequenceType v);

// File codes.
int toCode(BarcodeTextPositionType v);
int toCode(TextAlignType v);
int toCode(TextArrangeType v);
int toCode(BarCodeEnumType v);
int toCode(QRCodeType v);
int toCode(QRCodeErrorLevel v);
int toCode(TextDataSourceType v);
QString toCode(SequenceType v);
/// Type word of a shape in the template file ("Rectangle", "RoundRectangle", ...).
QString shapeTypeWord(ShapeType v);

BarcodeTextPositionType barcodeTextPositionFromCode(int code); // 1, 2; else disappear
TextAlignType textAlignFromCode(int code);                     // 1..4; else center
TextArrangeType textArrangeFromCode(int code);                 // 1, 2; else horizontal
BarCodeEnumType barCodeTypeFromCode(int code);                 // 2..27; else code128
QRCodeType qrCodeTypeFromCode(int code);                       // 2..4; else qrCode
QRCodeErrorLevel qrErrorLevelFromCode(int code);               // 2..4; else low
SequenceType sequenceTypeFromCode(const QString &code);        // "1".."3"; else base10

} // namespace zuno::editor

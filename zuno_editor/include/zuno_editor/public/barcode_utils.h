#pragma once

#include "zuno_editor/public/barcode_symbol.h"
#include "zuno_editor/public/element_enums.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace zuno::editor {

class BarCodeElementConfig;
class QRCodeElementConfig;

/// One piece of a laid-out symbol: a bar (dark or light) or a piece of human-readable text, in
/// the coordinates of the layout box.
struct BarcodeElement
{
    enum class Kind { Bar, Text };
    Kind kind = Kind::Bar;
    QRectF rect;
    bool dark = true;
    QString text;
    friend bool operator==(const BarcodeElement &, const BarcodeElement &) = default;
};

using BarcodeElements = std::vector<BarcodeElement>;

/// Device pixels per layout unit along each axis of the layout box. When given, module widths
/// are whole numbers of device pixels, so every bar edge can land on the device's pixel grid.
/// Zero means no grid: modules simply share out the box.
struct PixelGrid
{
    double x = 0;
    double y = 0;
};

/// The printer resolution symbols are laid out for when no printer says otherwise: the common
/// thermal print head of 203 dots per inch.
inline constexpr double defaultSymbolDpi = 203;

/// While one lives (on its thread), symbols are laid out on a grid of `dotsPerUnit` printer dots
/// per layout unit instead of the painter's device pixels: every module is a whole number of
/// printer dots. The canvas and the preview lay symbols out this way, so they show a symbol at
/// the width it prints at; a print drawn at the printer's dots has both grids the same. The
/// innermost one counts; zero or less means the painter's device pixels.
class SymbolDotGrid
{
public:
    explicit SymbolDotGrid(double dotsPerUnit);
    ~SymbolDotGrid();
    SymbolDotGrid(const SymbolDotGrid &) = delete;
    SymbolDotGrid &operator=(const SymbolDotGrid &) = delete;

    /// Dots per layout unit of the innermost grid, or 0 without one.
    static double current();

private:
    double m_previous = 0;
};

/// The symbology choices and content checks of the barcode and two-dimensional code elements,
/// and the layout of their symbols into a box.
namespace BarcodeUtils {

/// The generator that draws a barcode kind (several kinds are drawn as CODE 128 or CODE 39).
BarcodeSymbology getBarcode(BarCodeEnumType type);

/// Whether the kind's generator can encode `content`.
bool barcodeEncodingEnabledWithContent(const QString &content, BarCodeEnumType type);

/// Kinds whose human-readable text is laid out in digit groups by the generator: EAN-8,
/// EAN-13, UPC-A, UPC-E, JAN-13 and Bookland.
bool isSpecialCoding(BarCodeEnumType type);

/// The symbol of `content` laid out in a box of `box` (the unturned box): bars from the top,
/// leaving `fontHeight` at the bottom for the text when `withText` holds. EAN and UPC guard bars
/// reach a quarter text line lower than the data bars. Nothing when the content is refused.
std::optional<BarcodeElements> buildBarcode(BarCodeEnumType type, const QString &content,
                                            const QSizeF &box, bool withText, double fontHeight,
                                            PixelGrid grid = {});

/// Two-dimensional generator of a code type and error level (types and levels by their codes).
MatrixGenerator getQRCode(QRCodeType type, QRCodeErrorLevel level);

/// The dark modules of the two-dimensional symbol of `content` in a box of `box`, square
/// modules centred in the box (PDF417 fills the box). Nothing when the content is refused.
std::optional<BarcodeElements> buildQRCode(QRCodeType type, QRCodeErrorLevel level,
                                           const QString &content, const QSizeF &box,
                                           PixelGrid grid = {});

// The same for element models: the text is the element content, the box the model's (unturned
// for a barcode: `height` × `width` when the model is turned).
bool barcodeEncodingEnabled(const BarCodeElementConfig &model);
bool isSpecialCoding(const BarCodeElementConfig &model);
/// Text is requested unless the model hides it.
std::optional<BarcodeElements> buildBarcode(const BarCodeElementConfig &model, double fontHeight,
                                            PixelGrid grid = {});
MatrixGenerator getQRCode(const QRCodeElementConfig &model);

/// Printer dots a symbol needs across so that each of its modules gets at least one (quiet room
/// of EAN and UPC included); nothing when the content is refused.
std::optional<int> symbolDotsAcross(BarCodeEnumType type, const QString &content);

/// The width in millimetres, rounded up to a tenth, that the barcode's box must have for one
/// printer dot per module at `dpi`, when its box (`unitsPerMm` layout units per millimetre) is
/// narrower than that; nothing when it is wide enough or its content is refused. Such a symbol
/// still prints, squeezed below one dot a module, and no reader can scan it.
std::optional<double> tooNarrowToScan(const BarCodeElementConfig &model, double unitsPerMm,
                                      double dpi);
std::optional<BarcodeElements> buildQRCode(const QRCodeElementConfig &model, PixelGrid grid = {});

} // namespace BarcodeUtils

} // namespace zuno::editor

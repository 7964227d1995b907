#pragma once

#include "zuno_editor/public/barcode_utils.h"
#include "zuno_editor/public/element_enums.h"

#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace zuno::editor {

class BarCodeElementConfig;

/// What a barcode looks like, independent of where it stands: the values of a barcode element
/// that its painting reads. `content` is the element content (data sources already filled in).
struct BarcodePaintParams
{
    BarCodeEnumType type = BarCodeEnumType::Code128;
    QString content;
    QString fontFamily;
    double fontSize = 0;
    BarcodeTextPositionType textPosition = BarcodeTextPositionType::Bottom;
    TextAlignType alignType = TextAlignType::Center;
    friend bool operator==(const BarcodePaintParams &, const BarcodePaintParams &) = default;
};

/// Painting of barcode symbols and their human-readable text. The painter is expected in the
/// element's turned frame; `box` is the unturned box (width and height swapped back for an
/// element turned by 90 or 270 degrees). Bars land on whole device pixels of the painter.
namespace BarcodePainter {

/// Height of the human-readable text of `text` in the given family and size (canvas pixels).
double textHeight(const QString &text, const QString &fontFamily, double fontSize);

/// The symbol of `params` with its text; draws nothing when the content is refused.
void drawBarcode(QPainter &painter, const BarcodePaintParams &params, const QSizeF &box);

/// The content of a barcode element: its symbol, or, for refused content, the substitute crossed
/// out in red. `fallback` is the element view's memory of the last symbol drawn; it is updated.
void drawBarcodeContent(QPainter &painter, const BarcodePaintParams &params, const QSizeF &box,
                        std::optional<BarcodePaintParams> &fallback);

/// The substitute text of refused content: its ASCII letters and digits, or "1234567890".
QString substituteContent(const QString &content);

/// The 12 × 12 red cross at the centre of the box that marks refused content.
void drawRefusedCross(QPainter &painter, const QSizeF &box);

/// The painting values of a barcode model, with its element content (data sources filled in).
BarcodePaintParams paramsOf(const BarCodeElementConfig &model);

/// The content of a barcode element as its view paints it: turned about the box of `size` (the
/// box as drawn) by the model's rotation, then `drawBarcodeContent` in the unturned box.
void drawElementContent(QPainter &painter, const BarCodeElementConfig &model, const QSizeF &size,
                        std::optional<BarcodePaintParams> &fallback);

/// Tallest and shortest bar of a layout (0 when it has no bars).
double getBarcodeMaxHeight(const BarcodeElements &elements);
double getBarcodeMinHeight(const BarcodeElements &elements);

} // namespace BarcodePainter

} // namespace zuno::editor

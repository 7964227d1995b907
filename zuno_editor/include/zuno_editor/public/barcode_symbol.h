#pragma once

#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace zuno::editor {

/// The symbol generators that the barcode kinds are drawn with. Several kinds share one.
enum class BarcodeSymbology {
    Code128,
    Code128A,
    Code128B,
    Code128C,
    Code39,
    Code93,
    Codabar,
    Itf,
    Ean8,
    Ean13,
    UpcA,
    UpcE,
    Gs1128,
    Telepen,
};

/// The two-dimensional generators; `QrCode` comes with one of four error correction levels.
enum class MatrixSymbology { QrCode, Pdf417, DataMatrix, Aztec };
enum class QrLevel { L, M, Q, H };

struct MatrixGenerator
{
    MatrixSymbology symbology = MatrixSymbology::QrCode;
    QrLevel level = QrLevel::L;
    friend bool operator==(const MatrixGenerator &, const MatrixGenerator &) = default;
};

/// One row of modules of a linear symbol, in module units. For EAN and UPC, `tall` marks the
/// modules of the guard patterns (and of UPC-A's outer digits), and `groups` place the digit
/// groups of the human-readable text; positions may be negative or beyond `modules.size()` for
/// the digits printed in the quiet zones, which `leftRoom` and `rightRoom` leave space for.
struct LinearSymbol
{
    struct TextGroup
    {
        double left = 0;
        double right = 0;
        QString text;
    };
    std::vector<bool> modules;
    std::vector<bool> tall;
    std::vector<TextGroup> groups;
    double leftRoom = 0;
    double rightRoom = 0;
    /// What the symbol carries, as a reader shows it (check digits of EAN and UPC included).
    QString text;
};

/// A two-dimensional symbol: rows of `columns` modules, each row `rowHeights[r]` modules tall.
/// `stretch` symbols (PDF417) may be scaled differently across and along.
struct MatrixSymbol
{
    int columns = 0;
    std::vector<double> rowHeights;
    std::vector<std::vector<bool>> cells;
    bool stretch = false;
};

namespace BarcodeSymbols {

/// The symbol of `content` for a generator, or nothing when the generator refuses the content.
std::optional<LinearSymbol> encodeLinear(BarcodeSymbology symbology, const QString &content);

/// The two-dimensional symbol of `content` (UTF-8 text). For PDF417 the column count is chosen to
/// give the largest modules in `room` (whole modules when `wholePixels`, the room then being in
/// device pixels); without a room, for a shape 7.5 times as wide as tall.
std::optional<MatrixSymbol> encodeMatrix(MatrixGenerator generator, const QString &content,
                                         const QSizeF &room = {}, bool wholePixels = false);

} // namespace BarcodeSymbols

} // namespace zuno::editor

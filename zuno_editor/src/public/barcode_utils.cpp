/*
 * Turns barcode and 2D code elements into rectangles and text boxes to draw, in the element's own
 * units. Linear content is encoded by BarcodeSymbols::encodeLinear, fitted across the box by
 * fitModules and merged into one bar per run of equal modules. Matrix content goes through
 * encodeMatrix and is fitted with square or separately stretched modules. When a PixelGrid is
 * present, module sizes become whole device pixels. SymbolDotGrid holds a thread-local printer dot
 * density that a scope sets and its destructor restores. tooNarrowToScan repeats the layout's
 * whole-dot test to report the width a symbol needs.
 */
#include "zuno_editor/public/barcode_utils.h"

#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <algorithm>
#include <cmath>

namespace zuno::editor {

namespace {
// Zero means no printer dot grid is active on this thread.
thread_local double symbolDotsPerUnit = 0;
} // namespace

// Saves the density in force, so nested grids restore one another as they unwind; each object must
// be destroyed on its own thread, in reverse order of creation. A non-positive density switches
// the grid off for the scope.
SymbolDotGrid::SymbolDotGrid(double dotsPerUnit)
    : m_previous(symbolDotsPerUnit)
{
    symbolDotsPerUnit = dotsPerUnit > 0 ? dotsPerUnit : 0;
}

SymbolDotGrid::~SymbolDotGrid()
{
    symbolDotsPerUnit = m_previous;
}

double SymbolDotGrid::current()
{
    return symbolDotsPerUnit;
}

} // namespace zuno::editor

namespace zuno::editor::BarcodeUtils {

namespace {

// Module size and leading offset for `count` modules in `length` layout units. On a pixel grid
// both are whole device pixels (unless the box is too small for one pixel per module).
struct ModuleFit
{
    double module = 0;
    double offset = 0;
};

ModuleFit fitModules(double length, double count, double gridScale)
{
    if (count <= 0 || length <= 0) {
        return {};
    }
    if (gridScale > 0) {
        // The small epsilon keeps a quotient such as 2.9999999 from flooring to 2.
        const double devicePixels = std::floor(length * gridScale / count + 1e-9);
        if (devicePixels >= 1) {
            const double spare = std::floor((length * gridScale - devicePixels * count) / 2);
            return {devicePixels / gridScale, spare / gridScale};
        }
    }
    return {length / count, 0};
}

// The square-module variant: one module size that fits both directions.
double squareModulePixels(const QSizeF &box, double columns, double rows, PixelGrid grid)
{
    // Gives the largest whole pixel count that fits the columns across and the rows down.
    return std::floor(std::min(box.width() * grid.x / columns, box.height() * grid.y / rows) + 1e-9);
}

} // namespace

BarcodeSymbology getBarcode(BarCodeEnumType type)
{
    switch (type) {
    case BarCodeEnumType::Code39:
    case BarCodeEnumType::Code39Mod43:
    case BarCodeEnumType::Code39Extended:
        return BarcodeSymbology::Code39;
    case BarCodeEnumType::Code93:
        return BarcodeSymbology::Code93;
    case BarCodeEnumType::CodaBar:
        return BarcodeSymbology::Codabar;
    case BarCodeEnumType::Itf:
        return BarcodeSymbology::Itf;
    case BarCodeEnumType::Ean8:
        return BarcodeSymbology::Ean8;
    case BarCodeEnumType::Ean13:
        return BarcodeSymbology::Ean13;
    case BarCodeEnumType::UpcA:
        return BarcodeSymbology::UpcA;
    case BarCodeEnumType::UpcE:
        return BarcodeSymbology::UpcE;
    case BarCodeEnumType::Code128A:
        return BarcodeSymbology::Code128A;
    case BarCodeEnumType::Code128B:
        return BarcodeSymbology::Code128B;
    case BarCodeEnumType::Code128C:
        return BarcodeSymbology::Code128C;
    case BarCodeEnumType::Gs1128:
        return BarcodeSymbology::Gs1128;
    case BarCodeEnumType::Telepen:
        return BarcodeSymbology::Telepen;
    // Types without an encoder of their own, and plain Code128, use automatic Code 128.
    case BarCodeEnumType::Code128:
    case BarCodeEnumType::Jan13:
    case BarCodeEnumType::UpcSupplemental2digit:
    case BarCodeEnumType::UpcSupplemental5digit:
    case BarCodeEnumType::PostNet:
    case BarCodeEnumType::BookLand:
    case BarCodeEnumType::Code11:
    case BarCodeEnumType::LogMars:
    case BarCodeEnumType::MsiMod10:
    case BarCodeEnumType::Standard2of5:
    case BarCodeEnumType::Fim:
    case BarCodeEnumType::PharmaCode:
        return BarcodeSymbology::Code128;
    }
    // Covers values outside the listed enumerators.
    return BarcodeSymbology::Code128;
}

bool barcodeEncodingEnabledWithContent(const QString &content, BarCodeEnumType type)
{
    // Runs the full encoding, so content is accepted exactly when buildBarcode could draw it.
    return BarcodeSymbols::encodeLinear(getBarcode(type), content).has_value();
}

bool isSpecialCoding(BarCodeEnumType type)
{
    switch (type) {
    case BarCodeEnumType::Ean8:
    case BarCodeEnumType::Ean13:
    case BarCodeEnumType::UpcA:
    case BarCodeEnumType::UpcE:
    // Jan13 and BookLand are encoded as Code 128, which has no digit groups, so buildBarcode
    // centres their text under the symbol.
    case BarCodeEnumType::Jan13:
    case BarCodeEnumType::BookLand:
        return true;
    default:
        return false;
    }
}

std::optional<BarcodeElements> buildBarcode(BarCodeEnumType type, const QString &content,
                                            const QSizeF &box, bool withText, double fontHeight,
                                            PixelGrid grid)
{
    const auto symbol = BarcodeSymbols::encodeLinear(getBarcode(type), content);
    if (!symbol) {
        return std::nullopt;
    }
    const double width = std::max(0.0, box.width());
    const double height = std::max(0.0, box.height());
    // The text band is clamped into the box. Guard bars reach a quarter of it below the other
    // bars.
    const double th = withText ? std::clamp(fontHeight, 0.0, height) : 0.0;
    const double barHeight = height - th;
    const double guardHeight = barHeight + th / 4;

    const auto moduleCount = static_cast<double>(symbol->modules.size());
    const ModuleFit fit =
        fitModules(width, symbol->leftRoom + moduleCount + symbol->rightRoom, grid.x);
    const double symbolLeft = fit.offset + symbol->leftRoom * fit.module;

    BarcodeElements out;
    const std::size_t n = symbol->modules.size();
    std::size_t i = 0;
    while (i < n) {
        const bool dark = symbol->modules[i];
        const bool tall = !symbol->tall.empty() && symbol->tall[i];
        std::size_t j = i + 1;
        // Consecutive modules with the same darkness and tallness merge into one run. Example:
        // modules 1,1,0,1 give bars over modules 0 to 2 and 3 to 4. Light runs are not drawn.
        while (j < n && symbol->modules[j] == dark
               && (symbol->tall.empty() ? false : symbol->tall[j]) == tall) {
            ++j;
        }
        if (dark) {
            BarcodeElement bar;
            bar.rect = QRectF(symbolLeft + static_cast<double>(i) * fit.module, 0,
                              static_cast<double>(j - i) * fit.module, tall ? guardHeight : barHeight);
            out.push_back(bar);
        }
        i = j;
    }

    if (withText) {
        auto addText = [&out](const QRectF &rect, const QString &text) {
            BarcodeElement e;
            e.kind = BarcodeElement::Kind::Text;
            e.rect = rect;
            e.dark = true;
            e.text = text;
            out.push_back(e);
        };
        // Other types get the content across the whole box. Special types with groups get one box
        // per group, and negative group positions land in leftRoom.
        if (!isSpecialCoding(type)) {
            addText(QRectF(0, barHeight, width, th), content);
        } else if (symbol->groups.empty()) {
            addText(QRectF(symbolLeft, barHeight, moduleCount * fit.module, th), content);
        } else {
            for (const auto &g : symbol->groups) {
                addText(QRectF(symbolLeft + g.left * fit.module, barHeight,
                               (g.right - g.left) * fit.module, th),
                        g.text);
            }
        }
    }
    return out;
}

MatrixGenerator getQRCode(QRCodeType type, QRCodeErrorLevel level)
{
    MatrixGenerator g;
    // toCode values 2, 3 and 4 pick PDF417, Data Matrix and Aztec; anything else gives QR.
    switch (toCode(type)) {
    case 2:
        g.symbology = MatrixSymbology::Pdf417;
        break;
    case 3:
        g.symbology = MatrixSymbology::DataMatrix;
        break;
    case 4:
        g.symbology = MatrixSymbology::Aztec;
        break;
    default:
        g.symbology = MatrixSymbology::QrCode;
        break;
    }
    if (g.symbology == MatrixSymbology::QrCode) {
        // The level only applies to QR; other symbologies keep the default.
        switch (toCode(level)) {
        case 2:
            g.level = QrLevel::M;
            break;
        case 3:
            g.level = QrLevel::Q;
            break;
        case 4:
            g.level = QrLevel::H;
            break;
        default:
            g.level = QrLevel::L;
            break;
        }
    }
    return g;
}

std::optional<BarcodeElements> buildQRCode(QRCodeType type, QRCodeErrorLevel level,
                                           const QString &content, const QSizeF &box,
                                           PixelGrid grid)
{
    const double width = std::max(0.0, box.width());
    const double height = std::max(0.0, box.height());
    const bool onGrid = grid.x > 0 && grid.y > 0;
    // On a grid the room is given in device pixels, so PDF417 picks its column count in the units
    // it will be drawn in.
    const QSizeF room = onGrid ? QSizeF(width * grid.x, height * grid.y) : QSizeF(width, height);
    const auto symbol =
        BarcodeSymbols::encodeMatrix(getQRCode(type, level), content, room, onGrid);
    if (!symbol || symbol->columns < 1 || symbol->cells.empty()) {
        return std::nullopt;
    }
    const double columns = symbol->columns;
    double rows = 0;
    // rows counts module heights, so each PDF417 row adds three.
    for (double h : symbol->rowHeights) {
        rows += h;
    }

    ModuleFit fx;
    ModuleFit fy;
    // Stretched symbols fit each axis on its own. Others get square modules, in whole pixels when
    // at least one pixel fits, or else at an exact size centred in the box.
    if (symbol->stretch) {
        fx = fitModules(width, columns, grid.x);
        fy = fitModules(height, rows, grid.y);
    } else {
        const double pixels = grid.x > 0 && grid.y > 0
            ? squareModulePixels(box, columns, rows, grid)
            : 0;
        if (pixels >= 1) {
            fx.module = pixels / grid.x;
            fy.module = pixels / grid.y;
            // The offsets centre the symbol and are floored to whole pixels, so every module edge
            // stays on the grid.
            fx.offset = std::floor((width * grid.x - pixels * columns) / 2) / grid.x;
            fy.offset = std::floor((height * grid.y - pixels * rows) / 2) / grid.y;
        } else {
            const double m = std::min(width / columns, height / rows);
            fx = {m, (width - m * columns) / 2};
            fy = {m, (height - m * rows) / 2};
        }
    }

    BarcodeElements out;
    double top = fy.offset;
    for (std::size_t r = 0; r < symbol->cells.size(); ++r) {
        const auto &row = symbol->cells[r];
        const double rowHeight = symbol->rowHeights[r] * fy.module;
        std::size_t c = 0;
        while (c < row.size()) {
            if (!row[c]) {
                ++c;
                continue;
            }
            std::size_t end = c + 1;
            // Each run of dark cells in a row becomes one rectangle.
            while (end < row.size() && row[end]) {
                ++end;
            }
            BarcodeElement e;
            e.rect = QRectF(fx.offset + static_cast<double>(c) * fx.module, top,
                            static_cast<double>(end - c) * fx.module, rowHeight);
            out.push_back(e);
            c = end;
        }
        top += rowHeight;
    }
    return out;
}

bool barcodeEncodingEnabled(const BarCodeElementConfig &model)
{
    return barcodeEncodingEnabledWithContent(TextContentUtils::getElementContent(model),
                                             model.barCodeType);
}

bool isSpecialCoding(const BarCodeElementConfig &model)
{
    return isSpecialCoding(model.barCodeType);
}

std::optional<BarcodeElements> buildBarcode(const BarCodeElementConfig &model, double fontHeight,
                                            PixelGrid grid)
{
    // A turned element swaps width and height, so the symbol is laid out along its own length.
    const QSizeF box = model.isTurned() ? QSizeF(model.height, model.width)
                                        : QSizeF(model.width, model.height);
    return buildBarcode(model.barCodeType, TextContentUtils::getElementContent(model), box,
                        model.textPositionType != BarcodeTextPositionType::Disappear, fontHeight,
                        grid);
}

MatrixGenerator getQRCode(const QRCodeElementConfig &model)
{
    return getQRCode(model.qrCodeType, model.errorCorrectLevel);
}

std::optional<int> symbolDotsAcross(BarCodeEnumType type, const QString &content)
{
    const auto symbol = BarcodeSymbols::encodeLinear(getBarcode(type), content);
    if (!symbol) {
        return std::nullopt;
    }
    // Gives the fewest dots that let each module, and each room for outside digits, take one dot.
    return int(std::ceil(symbol->leftRoom + double(symbol->modules.size()) + symbol->rightRoom));
}

std::optional<double> tooNarrowToScan(const BarCodeElementConfig &model, double unitsPerMm,
                                      double dpi)
{
    if (!(unitsPerMm > 0) || !(dpi > 0)) {
        return std::nullopt;
    }
    const auto needed = symbolDotsAcross(model.barCodeType,
                                         TextContentUtils::getElementContent(model));
    if (!needed) {
        return std::nullopt;
    }
    const double across = model.isTurned() ? model.height : model.width;
    // Units become millimetres, then inches, then dots. Example: 20 mm at one unit per mm and 203
    // dpi is about 159.8 dots, which fails when 200 dots are needed.
    const double dots = across / unitsPerMm * dpi / 25.4;
    // The same test the layout makes when it gives modules their dots.
    if (std::floor(dots / *needed + 1e-9) >= 1) {
        return std::nullopt;
    }
    // Returns the narrowest width in millimetres, rounded up to 0.1 mm. Example: 200 dots at 203
    // dpi need 25.02 mm, which is reported as 25.1.
    return std::ceil(*needed * 25.4 / dpi * 10 - 1e-9) / 10;
}

std::optional<BarcodeElements> buildQRCode(const QRCodeElementConfig &model, PixelGrid grid)
{
    return buildQRCode(model.qrCodeType, model.errorCorrectLevel,
                       TextContentUtils::getElementContent(model),
                       QSizeF(model.width, model.height), grid);
}

} // namespace zuno::editor::BarcodeUtils

#include "zuno_editor/element/qrcode/qrcode_painter.h"

#include "public/barcode_pixel_grid_p.h"
#include "zuno_editor/public/barcode_utils.h"

#include <QPainter>

namespace zuno::editor::QrCodePainter {

void drawQrCode(QPainter &painter, QRCodeType type, QRCodeErrorLevel level, const QString &content,
                const QSizeF &box)
{
    const auto elements =
        BarcodeUtils::buildQRCode(type, level, content, box, detail::pixelGridOf(painter));
    if (!elements) {
        return;
    }
    std::vector<QRectF> modules;
    modules.reserve(elements->size());
    for (const auto &e : *elements) {
        if (e.kind == BarcodeElement::Kind::Bar && e.dark) {
            modules.push_back(e.rect);
        }
    }
    detail::fillOnPixelGrid(painter, modules, Qt::black);
}

} // namespace zuno::editor::QrCodePainter

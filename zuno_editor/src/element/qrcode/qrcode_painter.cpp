/*
 * Draws QR codes. drawQrCode asks BarcodeUtils to lay out the symbol for the painter's pixel grid
 * and fills the dark modules. drawElementContent wraps it with the element's rotation.
 */
#include "zuno_editor/element/qrcode/qrcode_painter.h"

#include "public/barcode_pixel_grid_p.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/public/barcode_utils.h"
#include "zuno_editor/public/rotate_translate.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <QPainter>

namespace zuno::editor::QrCodePainter {

void drawQrCode(QPainter &painter, QRCodeType type, QRCodeErrorLevel level, const QString &content,
                const QSizeF &box)
{
    // The grid read from the painter is passed to the layout. An empty result from buildQRCode
    // draws nothing.
    const auto elements =
        BarcodeUtils::buildQRCode(type, level, content, box, detail::symbolGridOf(painter));
    if (!elements) {
        return;
    }
    std::vector<QRectF> modules;
    modules.reserve(elements->size());
    for (const auto &e : *elements) {
        // Only dark bars are kept, so light modules leave the background showing, and all the dark
        // ones are filled in a single call.
        if (e.kind == BarcodeElement::Kind::Bar && e.dark) {
            modules.push_back(e.rect);
        }
    }
    detail::fillSymbolModules(painter, modules, Qt::black);
}

void drawElementContent(QPainter &painter, const QRCodeElementConfig &model, const QSizeF &size)
{
    painter.save();
    // The rotation offset uses the size passed in, while the code is laid out in the model's own
    // width and height.
    painter.translate(RotateTranslate::translateOffset(model.rotate, size.width(), size.height()));
    painter.rotate(model.rotate);
    drawQrCode(painter, model.qrCodeType, model.errorCorrectLevel,
               TextContentUtils::getElementContent(model), QSizeF(model.width, model.height));
    painter.restore();
}

} // namespace zuno::editor::QrCodePainter

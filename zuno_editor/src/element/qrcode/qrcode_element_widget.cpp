/*
 * Paints a QR code element by turning the painter to the element's rotation and handing its code
 * type, error level, resolved content and stored box to QrCodePainter. shouldRepaint decides
 * whether a config change needs a redraw.
 */
#include "zuno_editor/element/qrcode/qrcode_element_widget.h"

#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/element/qrcode/qrcode_painter.h"
#include "zuno_editor/public/rotate_translate.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <QPainter>

namespace zuno::editor {

void QRCodeElementWidget::drawContent(QPainter &painter, const QSizeF &)
{
    const auto model = controller().valueAs<QRCodeElementConfig>();
    if (!model) {
        return;
    }
    // A two-dimensional code is laid out in its stored box, turned or not.
    painter.save();
    // The offset and the drawing box both come from the stored width and height, so the size
    // argument plays no part.
    painter.translate(RotateTranslate::translateOffset(model->rotate, model->width, model->height));
    painter.rotate(model->rotate);
    QrCodePainter::drawQrCode(painter, model->qrCodeType, model->errorCorrectLevel,
                              TextContentUtils::getElementContent(*model),
                              QSizeF(model->width, model->height));
    painter.restore();
}

bool QRCodeElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const QRCodeElementConfig>(oldModel);
    const auto n = controller().valueAs<QRCodeElementConfig>();
    if (!o || !n) {
        return true;
    }
    // The data sources are compared by identity with isSharedWith, not by value, so an equal list
    // that was rebuilt still repaints. Width and height are not compared here.
    return o->content != n->content || o->errorCorrectLevel != n->errorCorrectLevel
           || o->qrCodeType != n->qrCodeType || o->rotate != n->rotate
           || !o->dataSourceList.isSharedWith(n->dataSourceList);
}

} // namespace zuno::editor

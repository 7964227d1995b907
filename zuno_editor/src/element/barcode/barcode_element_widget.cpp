/*
 * Paints a barcode element from its controller's current config and decides when it needs
 * repainting. The config is turned into paint parameters and drawn by BarcodePainter inside a
 * rotated frame. The widget keeps the last encodable parameters in m_fallbackConfig, and the
 * painter draws those instead when the current content is refused.
 */
#include "zuno_editor/element/barcode/barcode_element_widget.h"

#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/public/barcode_utils.h"
#include "zuno_editor/public/rotate_translate.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <QPainter>

namespace zuno::editor {

namespace {

BarcodePaintParams paintParams(const BarCodeElementConfig &model)
{
    BarcodePaintParams params;
    params.type = model.barCodeType;
    params.content = TextContentUtils::getElementContent(model);
    params.fontFamily = model.fontFamily;
    params.fontSize = model.fontSize;
    params.textPosition = model.textPositionType;
    params.alignType = model.alignType;
    return params;
}

} // namespace

void BarCodeElementWidget::drawContent(QPainter &painter, const QSizeF &)
{
    // A controller holding any other config kind paints nothing.
    const auto model = controller().valueAs<BarCodeElementConfig>();
    if (!model) {
        return;
    }
    // Laid out in the unturned box, then turned into the element's box.
    const QSizeF box = model->isTurned() ? QSizeF(model->height, model->width)
                                         : QSizeF(model->width, model->height);
    painter.save();
    // The offset translation comes before the rotation, and both are undone by the restore below.
    painter.translate(RotateTranslate::translateOffset(model->rotate, model->width, model->height));
    painter.rotate(model->rotate);
    BarcodePainter::drawBarcodeContent(painter, paintParams(*model), box, m_fallbackConfig);
    painter.restore();
}

bool BarCodeElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto n = controller().valueAs<BarCodeElementConfig>();
    if (!n) {
        return true;
    }
    const BarcodePaintParams current = paintParams(*n);
    // Only content the type accepts is remembered, so the fallback always holds drawable
    // parameters. It is updated here even when no repaint follows.
    if (BarcodeUtils::barcodeEncodingEnabledWithContent(current.content, n->barCodeType)) {
        m_fallbackConfig = current;
    }
    const auto o = std::dynamic_pointer_cast<const BarCodeElementConfig>(oldModel);
    if (!o) {
        return true;
    }
    // Lists are compared by shared storage, not by value, so a detached or rebuilt list counts as
    // changed even when its entries are equal.
    return o->content != n->content || o->width != n->width || o->height != n->height
           || o->fontSize != n->fontSize || o->textPositionType != n->textPositionType
           || o->alignType != n->alignType || o->barCodeType != n->barCodeType
           || o->rotate != n->rotate || o->fontFamily != n->fontFamily
           || !o->dataSourceList.isSharedWith(n->dataSourceList);
}

} // namespace zuno::editor

#include "zuno_editor/element/image/image_element_widget.h"

#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/public/rotate_translate.h"

#include <QPainter>

namespace zuno::editor {

void ImageElementWidget::drawContent(QPainter &painter, const QSizeF &)
{
    const auto model = controller().valueAs<ImageElementConfig>();
    if (!model || model->uiImage.isNull()) {
        return;
    }
    painter.save();
    painter.translate(RotateTranslate::translateOffset(model->rotate, model->width, model->height));
    painter.rotate(model->rotate);
    // Already decoded at the box size: drawn pixel for pixel.
    painter.drawImage(QPointF(0, 0), model->uiImage);
    painter.restore();
}

bool ImageElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const ImageElementConfig>(oldModel);
    const auto n = controller().valueAs<ImageElementConfig>();
    if (!o || !n) {
        return true;
    }
    return o->imageData != n->imageData || o->uiImage.cacheKey() != n->uiImage.cacheKey()
           || o->rotate != n->rotate;
}

} // namespace zuno::editor

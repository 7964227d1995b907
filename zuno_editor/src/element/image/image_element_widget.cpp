#include "zuno_editor/element/image/image_element_widget.h"

#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/public/rotate_translate.h"
#include "zuno_editor/utils/angle_utils.h"

#include <QPainter>

namespace zuno::editor {

void ImageElementWidget::drawContent(QPainter &painter, const QSizeF &)
{
    const auto model = controller().valueAs<ImageElementConfig>();
    if (!model || model->uiImage.isNull()) {
        return;
    }
    const QImage picture = model->uiImage.image();
    if (picture.isNull()) {
        return;
    }
    painter.save();
    painter.translate(RotateTranslate::translateOffset(model->rotate, model->width, model->height));
    painter.rotate(model->rotate);
    // Decoded at the box size it is drawn pixel for pixel; a picture still on its way to a new
    // size (or restored by undo) is stretched over the upright box meanwhile.
    const bool turned = AngleUtils::isTurned(model->rotate);
    const QSizeF own = turned ? QSizeF(model->height, model->width) : QSizeF(model->width, model->height);
    if (picture.size() == QSize(int(own.width()), int(own.height()))) {
        painter.drawImage(QPointF(0, 0), picture);
    } else {
        painter.drawImage(QRectF(QPointF(0, 0), own), picture);
    }
    painter.restore();
}

bool ImageElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const ImageElementConfig>(oldModel);
    const auto n = controller().valueAs<ImageElementConfig>();
    if (!o || !n) {
        return true;
    }
    return o->imageData != n->imageData || o->uiImage != n->uiImage || o->rotate != n->rotate;
}

} // namespace zuno::editor

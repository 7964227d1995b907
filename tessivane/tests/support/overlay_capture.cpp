#include "overlay_capture.h"

#include <widget/overlay_dialog.h>

#include <QPainter>
#include <QWidget>

namespace tessivane::test {

QImage captureWithOverlays(QWidget *host)
{
    QImage image = host->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    QList<QWidget *> layers;
    for (const QString &tag : OverlayDialog::openTags()) {
        if (QWidget *view = OverlayDialog::view(tag)) {
            layers.append(view->window());
        }
    }
    layers.append(OverlayDialog::floatingWindows());
    for (QWidget *layer : layers) {
        painter.drawPixmap(layer->mapToGlobal(QPoint(0, 0)) - origin, layer->grab());
    }
    return image;
}

} // namespace tessivane::test

#include "overlay_capture.h"

#include <widget/overlay_dialog.h>

#include <QDir>
#include <QPainter>
#include <QWidget>

namespace tessivane::test {

QImage captureWithOverlays(QWidget *host)
{
    // Dialogs, pop-ups and notices lie inside the window; only those opened while no window
    // was there are windows of their own.
    QImage image = host->grab().toImage();
    QPainter painter(&image);
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    for (const QString &tag : OverlayDialog::openTags()) {
        QWidget *view = OverlayDialog::view(tag);
        if (view != nullptr && view->window() != host->window()) {
            painter.drawPixmap(view->window()->mapToGlobal(QPoint(0, 0)) - origin, view->window()->grab());
        }
    }
    for (QWidget *floating : OverlayDialog::floatingWindows()) {
        if (floating->isWindow()) {
            painter.drawPixmap(floating->mapToGlobal(QPoint(0, 0)) - origin, floating->grab());
        }
    }
    return image;
}

bool saveGalleryScene(QWidget *host, const QString &dir, const QString &scene, const QString &language)
{
    QDir().mkpath(dir);
    return captureWithOverlays(host).save(dir + QStringLiteral("/%1_%2.png").arg(scene, language));
}

} // namespace tessivane::test

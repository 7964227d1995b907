/*
 * Paints the bundled header image into a rectangle at the rectangle's height, centred. When the
 * rectangle is wider than the scaled image, the image's outer columns are stretched to the edges;
 * when narrower, the sides are clipped. The widget's own `paintEvent` and the banner's placeholder
 * pages share the static `paint`. The image is read once, on first use.
 */
#include "feature/home/header_picture.h"

#include "util/file_assets.h"

#include <QPainter>

namespace tessivane {

namespace {

const QImage &picture()
{
    // Loaded on the first call and kept for the rest of the program; a missing or unreadable
    // resource leaves it null, and `paint` then only fills with colour.
    static const QImage image(FileAssets::resource(QStringLiteral("portal_header.png")));
    return image;
}

} // namespace

HeaderPicture::HeaderPicture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("headerPicture"));
}

void HeaderPicture::paint(QPainter &painter, const QRectF &page)
{
    const QImage &image = picture();
    // The null check also guards the division by `image.height()` below.
    if (image.isNull() || page.isEmpty()) {
        painter.fillRect(page, QColor(0xFFE1E7F2u));
        return;
    }
    painter.save();
    painter.setClipRect(page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scale comes from the height alone: a 1000x150 image into a 1200x150 page keeps width 1000,
    // so `middle` runs from 100 to 1100.
    const qreal scale = page.height() / image.height();
    const qreal width = image.width() * scale;
    const QRectF middle(page.center().x() - width / 2, page.top(), width, page.height());
    // Continuing that example, the two strips cover 0 to 101 and 1099 to 1200. The extra pixel on
    // each overlaps the middle so no seam shows between them.
    if (middle.left() > page.left()) {
        // Wider than the picture: its edge columns, drawn out to the sides, carry it on.
        painter.drawImage(QRectF(page.left(), page.top(), middle.left() - page.left() + 1, page.height()),
                          image, QRectF(0, 0, 1, image.height()));
        painter.drawImage(QRectF(middle.right() - 1, page.top(), page.right() - middle.right() + 1, page.height()),
                          image, QRectF(image.width() - 1, 0, 1, image.height()));
    }
    painter.drawImage(middle, image);
    painter.restore();
}

void HeaderPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

} // namespace tessivane

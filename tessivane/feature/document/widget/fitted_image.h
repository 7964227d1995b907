#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace tessivane::document {

/// A page shown smaller than it is: scaled once per shown size with area averaging, so thin
/// text and bars stay legible, and drawn from that copy until the size changes.
class FittedImage
{
public:
    void setImage(QImage image)
    {
        m_image = std::move(image);
        m_scaled = QImage();
    }
    const QImage &image() const { return m_image; }
    bool isNull() const { return m_image.isNull(); }

    /// Draws the page into `target` (logical coordinates of `painter`).
    void draw(QPainter &painter, const QRectF &target)
    {
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QSize pixels = (target.size() * ratio).toSize();
        if (pixels.isEmpty() || m_image.isNull()) {
            return;
        }
        if (pixels.width() >= m_image.width() || pixels.height() >= m_image.height()) {
            painter.drawImage(target, m_image);
            return;
        }
        if (m_scaled.size() != pixels) {
            m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage(target, m_scaled);
    }

private:
    QImage m_image;
    QImage m_scaled;
};

} // namespace tessivane::document

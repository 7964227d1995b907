/*
 * Lays a page image on a paper by the print arrangement. place() decides which part of the image
 * is drawn and into which rect of the paper it goes. drawContent() paints white paper and draws
 * that part there with smooth scaling, and paint() does the same into a new RGB32 image.
 */
#include "feature/document/editor/document_editor_image_custom_painter.h"

#include <QPainter>

namespace tessivane::document {

DocumentEditorImageCustomPainter::DocumentEditorImageCustomPainter(QImage image, PrintArrangeType type)
    : m_image(std::move(image))
    , m_type(type)
{}

DocumentEditorImageCustomPainter::Placement DocumentEditorImageCustomPainter::place(QSizeF image,
                                                                                   QSizeF paper,
                                                                                   PrintArrangeType type)
{
    Placement placement{QRectF(QPointF(0, 0), image), QRectF(QPointF(0, 0), paper)};
    // An empty image or paper keeps the whole-on-whole default, which also keeps the ratios below
    // from dividing by zero.
    if (image.isEmpty() || paper.isEmpty() || type == PrintArrangeType::Stretch) {
        return placement;
    }
    const bool paperWider = paper.width() / paper.height() > image.width() / image.height();
    if (type == PrintArrangeType::Fill) {
        const double scale = paper.width() / image.width();
        if (paperWider) {
            // This is the image height that the paper height covers at this scale: an image 100 by
            // 200 on a paper 100 by 100 gives scale 1 and a band of 100 taken from y 50.
            const double band = paper.height() / scale;
            placement.source = QRectF(0, (image.height() - band) / 2, image.width(), band);
        } else {
            const double height = image.height() * scale;
            placement.target = QRectF(0, (paper.height() - height) / 2, paper.width(), height);
        }
    } else {
        const double scale = paper.height() / image.height();
        if (paperWider) {
            const double width = image.width() * scale;
            placement.target = QRectF((paper.width() - width) / 2, 0, width, paper.height());
        } else {
            // An image 200 by 100 on a paper 100 by 100 is not narrower than the paper, so it
            // gives scale 1 and a band 100 wide taken from x 50.
            const double band = paper.width() / scale;
            placement.source = QRectF((image.width() - band) / 2, 0, band, image.height());
        }
    }
    return placement;
}

void DocumentEditorImageCustomPainter::drawContent(QPainter &canvas, QSizeF size) const
{
    canvas.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    const Placement placement = place(QSizeF(m_image.size()), size, m_type);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(placement.target, m_image, placement.source);
}

QImage DocumentEditorImageCustomPainter::paint(QSize size) const
{
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter canvas(&paper);
    drawContent(canvas, QSizeF(size));
    // Ends the painter before the image is handed out.
    canvas.end();
    return paper;
}

} // namespace tessivane::document

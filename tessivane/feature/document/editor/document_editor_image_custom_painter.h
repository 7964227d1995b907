#pragma once

#include "feature/document/editor/document_editor_state.h"
#include "tessivane_export.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace tessivane::document {

/// Lays a page on the paper by the arrangement, for the preview and for the Bluetooth pages:
/// `Stretch` draws the whole page onto the whole paper; `Fill` fits the page's width (a page
/// taller than the paper's proportions loses a centred band at top and bottom, a wider one gets
/// white above and below); `AspectRatio` fits its height (a taller page gets white side bands, a
/// wider one loses a centred band at left and right). The paper is white.
class TESSIVANE_EXPORT DocumentEditorImageCustomPainter
{
public:
    DocumentEditorImageCustomPainter(QImage image, PrintArrangeType type);

    /// The part of the page drawn and where it lands on a paper of `paper`.
    struct Placement
    {
        QRectF source;
        QRectF target;
    };
    static Placement place(QSizeF image, QSizeF paper, PrintArrangeType type);

    /// Paints the paper of `size` onto `canvas`.
    void drawContent(QPainter &canvas, QSizeF size) const;

    /// The paper of `size` whole pixels, painted.
    QImage paint(QSize size) const;

private:
    QImage m_image;
    PrintArrangeType m_type;
};

} // namespace tessivane::document

#include "zuno_editor/element/text/text_element_widget.h"

#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/element/text/text_horizontal_class.h"

#include <QPainter>

namespace zuno::editor {

void TextElementWidget::drawContent(QPainter &painter, const QSizeF &size)
{
    const auto model = controller().valueAs<TextElementConfig>();
    if (!model) {
        return;
    }
    // Reversed printing: white letters on the black box (unturned: it is the whole box).
    if (model->isAntiMirror) {
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
    }
    // Vertical and arc texts differ only in how their box is sized and turned; their lines are
    // painted like a horizontal text's.
    TextHorizontalClass::createHorizontalTextPainter(painter, textLayoutModelOf(*model));
}

bool TextElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const TextElementConfig>(oldModel);
    const auto n = controller().valueAs<TextElementConfig>();
    if (!o || !n) {
        return true;
    }
    return o->content != n->content || !o->dataSourceList.isSharedWith(n->dataSourceList)
           || o->fontSize != n->fontSize || o->isBold != n->isBold
           || o->isUnderline != n->isUnderline || o->isStrikethrough != n->isStrikethrough
           || o->isItalic != n->isItalic || o->isMirror != n->isMirror
           || o->isAntiMirror != n->isAntiMirror || o->wordSpace != n->wordSpace
           || o->lineSpace != n->lineSpace || o->rotate != n->rotate
           || o->alignType != n->alignType || o->radian != n->radian
           || o->textArrangeType != n->textArrangeType || o->prefixContent != n->prefixContent
           || o->suffixContent != n->suffixContent || o->fontFamily != n->fontFamily
           || o->isWordWrap != n->isWordWrap || o->width != n->width || o->height != n->height;
}

} // namespace zuno::editor

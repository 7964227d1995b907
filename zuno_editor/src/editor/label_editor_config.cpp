/*
 * Builds patched copies of a label document's settings and a text form of them for logs. copyWith
 * copies the whole configuration, overwrites the fields the patch sets, and then resets the canvas
 * look to fixed values.
 */
#include "zuno_editor/editor/label_editor_config.h"

#include "element/base/element_patch_p.h"

#include <QStringList>

namespace zuno::editor {

LabelEditorConfigPtr LabelEditorConfig::copyWith(const LabelEditorConfigPatch &p) const
{
    // Each call makes a new shared object and leaves the original as it is; the element list holds
    // shared pointers, so the copy shares its element models with the original.
    auto c = std::make_shared<LabelEditorConfig>(*this);
    detail::assign(c->background, p.background);
    detail::assign(c->canvasImageIndex, p.canvasImageIndex);
    detail::assign(c->canvasImageUrlList, p.canvasImageUrlList);
    detail::assign(c->column, p.column);
    detail::assign(c->columnSpace, p.columnSpace);
    detail::assign(c->elementConfigList, p.elementConfigList);
    detail::assign(c->height, p.height);
    detail::assign(c->isPrintBackground, p.isPrintBackground);
    detail::assign(c->row, p.row);
    detail::assign(c->rowSpace, p.rowSpace);
    detail::assign(c->scale, p.scale);
    detail::assign(c->width, p.width);
    // The same in every document.
    c->minScale = 0.1;
    c->maxScale = 1;
    c->padding = QMarginsF(20, 20, 20, 20);
    c->backgroundColor = 0xFFEDF2F7;
    c->borderSelectedColor = 0xFF003591;
    c->borderColor = 0x00000000;
    c->borderLockedColor = 0xFF9E9E9E;
    c->borderWidth = 1;
    return c;
}

QString LabelEditorConfig::toString() const
{
    QStringList elements;
    for (const ElementConfigPtr &e : elementConfigList) {
        elements << e->toString();
    }
    // Numbers go through doubleText, colours through colorText, and padding is shown with one
    // decimal; each element's own toString fills the list.
    return QStringLiteral("LabelEditorConfig{width: ") + doubleText(width)
           + QStringLiteral(", height: ") + doubleText(height)
           + QStringLiteral(", padding: EdgeInsets(%1, %2, %3, %4)")
                 .arg(padding.left(), 0, 'f', 1)
                 .arg(padding.top(), 0, 'f', 1)
                 .arg(padding.right(), 0, 'f', 1)
                 .arg(padding.bottom(), 0, 'f', 1)
           + QStringLiteral(", backgroundColor: ") + colorText(backgroundColor)
           + QStringLiteral(", elementConfigList: [") + elements.join(QStringLiteral(", "))
           + QStringLiteral("],}");
}

} // namespace zuno::editor

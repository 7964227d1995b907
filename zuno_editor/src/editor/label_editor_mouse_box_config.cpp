/*
 * Value of the mouse box, changed by copying it with a patch and read as an upright rectangle
 * whichever way its corners lie.
 */
#include "zuno_editor/editor/label_editor_mouse_box_config.h"

#include <algorithm>

namespace zuno::editor {

LabelEditorMouseBoxConfig LabelEditorMouseBoxConfig::copyWith(const Patch &patch) const
{
    // Each patch field left empty keeps the current value.
    LabelEditorMouseBoxConfig copy = *this;
    copy.startX = patch.startX.value_or(startX);
    copy.startY = patch.startY.value_or(startY);
    copy.endX = patch.endX.value_or(endX);
    copy.endY = patch.endY.value_or(endY);
    copy.isShowBox = patch.isShowBox.value_or(isShowBox);
    return copy;
}

QRectF LabelEditorMouseBoxConfig::normalizedRect() const
{
    // Start may lie right of or below end: start (30,40) and end (10,10) give left 10, top 10,
    // width 20, height 30.
    const double left = std::min(startX, endX);
    const double top = std::min(startY, endY);
    return QRectF(left, top, std::max(startX, endX) - left, std::max(startY, endY) - top);
}

} // namespace zuno::editor

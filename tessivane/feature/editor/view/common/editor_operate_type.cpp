/*
 * Builds the operation bar's item list: fifteen entries, each pairing a label in the current
 * language with an icon file name and the operation it triggers, in the order the bar shows them.
 */
#include "feature/editor/view/common/editor_operate_type.h"

#include "generated/l10n.h"

namespace tessivane::editor {

QList<EditorOperateTypeModel> editorOperateList()
{
    // Labels are looked up at each call, so a list kept from an earlier call keeps the language it
    // was built in.
    const S &s = S::current();
    using T = EditorOperateType;
    // Braced entries fill name, icon and type in field order; since name and icon are both
    // strings, swapping them compiles without complaint.
    return {
        {s.editor_lock(), QStringLiteral("edit_lock_nor.svg"), T::Lock},
        {s.editor_undo(), QStringLiteral("edit_undo_nor.svg"), T::Undo},
        {s.editor_redo(), QStringLiteral("edit_recover_nor.svg"), T::Redo},
        {s.editor_align_left(), QStringLiteral("edit_left_align_nor.svg"), T::LeftAlign},
        {s.editor_align_middle(), QStringLiteral("edit_center_nor.svg"), T::VerticalCenterAlign},
        {s.editor_align_right(), QStringLiteral("edit_right_align_nor.svg"), T::RightAlign},
        {s.editor_align_top(), QStringLiteral("edit_top_align_nor.svg"), T::TopAlign},
        {s.editor_align_center(), QStringLiteral("edit_hor_center_nor.svg"), T::HorizontalCenterAlign},
        {s.editor_align_bottom(), QStringLiteral("edit_bottom_align_nor.svg"), T::BottomAlign},
        {s.editor_align_horizontal(), QStringLiteral("edit_hor_nor.svg"), T::HorizontalDistribution},
        {s.editor_align_vertical(), QStringLiteral("edit_vertical_nor.svg"), T::VerticalDistribution},
        {s.editor_element_top(), QStringLiteral("edit_layer_up_nor.svg"), T::LayerUp},
        {s.editor_element_bottom(), QStringLiteral("edit_layer_bottom_nor.svg"), T::LayerBottom},
        {s.editor_copy(), QStringLiteral("edit_copy_nor.svg"), T::CopyElement},
        {s.delete_(), QStringLiteral("edit_delete_nor.svg"), T::RemoveElement},
    };
}

} // namespace tessivane::editor

#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

#include <QPointF>

namespace zuno::editor {

class LabelEditorConfigController;

/// One raw pointer event of the canvas: its position in the canvas area (where the selection box
/// is drawn), its position in the window (where every hit test happens) and the buttons held. The
/// document controller's mouse operations take it.
struct EditorPointerEvent
{
    QPointF position;
    QPointF windowPosition;
    Qt::MouseButtons buttons = Qt::NoButton;
};

namespace LabelEditorControllerTableExt {

/// Cell selection on a left press on a table: the cell under the pointer is selected (or toggled
/// when the table allows several), every other table loses its cell selection. A press within
/// reach of one of the table's handles leaves its cells as they are.
void changeTableTextState(LabelEditorConfigController &controller,
                          const EditorPointerEvent &event, const ElementWidgetPtr &table);

} // namespace LabelEditorControllerTableExt

} // namespace zuno::editor

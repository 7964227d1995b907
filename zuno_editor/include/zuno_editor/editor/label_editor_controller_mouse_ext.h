#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

#include <QPointF>

namespace zuno::editor {

class LabelEditorConfigController;

/// One raw pointer event of the canvas: its position in the canvas area (where the selection box
/// is drawn), its position in the window (where every hit test happens) and the buttons held.
struct EditorPointerEvent
{
    QPointF position;
    QPointF windowPosition;
    Qt::MouseButtons buttons = Qt::NoButton;
};

/// Mouse selection on the desktop: a left press on an element selects it, a left press on empty
/// canvas starts the rubber-band box, which on release selects every element it overlaps, and a
/// press with ctrl held toggles one element in a multiple selection. Selection takes no undo
/// record.
namespace LabelEditorControllerMouseExt {

/// Left press on an element.
void mouseChickElementBoxPointerStart(LabelEditorConfigController &controller,
                                      const EditorPointerEvent &event, const ElementWidgetPtr &view);
/// Left press on empty canvas: starts the box.
void mouseChickCanvasBoxPointerStart(LabelEditorConfigController &controller,
                                     const EditorPointerEvent &event);
/// The box's end follows the pointer.
void updateMouseBoxPointerMove(LabelEditorConfigController &controller,
                               const EditorPointerEvent &event);
/// Ends the box and selects what it overlaps with a positive area at the canvas zoom `zoom`.
void updateMouseBoxPointerUp(LabelEditorConfigController &controller,
                             const EditorPointerEvent &event, double zoom);
/// Ctrl press on an element: takes it into or out of a multiple selection.
void hotKeySelectElement(LabelEditorConfigController &controller, const ElementWidgetPtr &view);
void updateHotKeyIsCtrl(LabelEditorConfigController &controller, bool isCtrl);
bool isPressCtrl(const LabelEditorConfigController &controller);

} // namespace LabelEditorControllerMouseExt

namespace LabelEditorControllerTableExt {

/// Cell selection on a left press on a table: the cell under the pointer is selected (or toggled
/// when the table allows several), every other table loses its cell selection. A press within
/// reach of one of the table's handles leaves its cells as they are.
void changeTableTextState(LabelEditorConfigController &controller,
                          const EditorPointerEvent &event, const ElementWidgetPtr &table);

} // namespace LabelEditorControllerTableExt

} // namespace zuno::editor

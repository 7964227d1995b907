#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

class LabelEditorConfigController;

/// Selection by touch: what a press that starts a drag does to the selection, and what the end
/// of a tap does. Deselecting an element that is pressed again waits for the tap's end, so that a
/// drag of a multiple selection keeps it. None of these takes an undo record.
namespace LabelEditorControllerGestureExt {

/// A press on `view` (null: on no element).
void gestureTapDown(LabelEditorConfigController &controller, const ElementWidgetPtr &view);
/// The end of a tap: the deselections waiting since the press are applied.
void gestureTapUp(LabelEditorConfigController &controller);

} // namespace LabelEditorControllerGestureExt

/// Two views show the same element when their models' keys are equal.
bool isSameElement(const BaseElementWidget *a, const BaseElementWidget *b);

} // namespace zuno::editor

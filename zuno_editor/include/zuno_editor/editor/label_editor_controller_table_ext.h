#pragma once

namespace zuno::editor {

class LabelEditorConfigController;

namespace LabelEditorControllerTableExt {

/// Shows or hides the highlight of the selected cells of every table of the document, in
/// document order; the selection itself stays. Rendering a design to a picture hides it first
/// and shows it again afterwards. Takes no undo record.
void changeTableTextShowBackground(LabelEditorConfigController &controller, bool isShow);

} // namespace LabelEditorControllerTableExt
} // namespace zuno::editor

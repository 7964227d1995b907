#pragma once

#include "zuno_editor/editor/editor_canvas_geometry.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace zuno::editor {

class BaseElementWidget;
class CanvasKey;
class LabelEditorConfigController;

/// Hit tests of the resize handles of an element on the canvas attached to the controller. Positions are window
/// pixels. The element's box is taken at the canvas zoom, the zoom the handles are drawn at;
/// each handle square reaches 8 × zoom to each side of the handle's centre and is grown by the
/// document's `opeTolerance`.
/// Handle flags and the selection are not consulted. No canvas attached: nothing is hit.
namespace LabelEditorControllerOpeExt {

/// Any of the eight, tried in the order B, R, L, T, TL, TR, BL, BR.
bool isCheckElementAnyOpeRect(const LabelEditorConfigController &controller,
                              const BaseElementWidget &view, const QPointF &position);

/// One handle by name.
bool isCheckElementOpeRect(const LabelEditorConfigController &controller,
                           const BaseElementWidget &view, EditorHandle handle,
                           const QPointF &position);

} // namespace LabelEditorControllerOpeExt

namespace EditorCanvasGeometry {

/// Whether the view's element is being typed into in place (its box is then 1.3 times as high).
bool isTextElementInput(const BaseElementWidget &view);

/// The view's box on `canvas` in window pixels, its laid-out size scaled by `zoom`; none
/// without a canvas.
std::optional<QRectF> elementWindowBox(const CanvasKey *canvas, const BaseElementWidget &view, double zoom);

/// Whether a window position hits the element on `canvas`: its box at `zoom`, grown by 10 on
/// every side.
bool elementRectContains(const CanvasKey *canvas,
                         const BaseElementWidget &view,
                         double zoom,
                         const QPointF &position);

} // namespace EditorCanvasGeometry

} // namespace zuno::editor

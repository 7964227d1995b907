/*
 * Window-space hit tests for elements and their resize handles. elementWindowBox maps an element's
 * model to a window box at a given zoom, and both the element test and the handle test build on
 * that box. Each test answers false when there is no canvas or no model.
 */
#include "zuno_editor/editor/label_editor_controller_ope_ext.h"

#include "zuno_editor/editor/canvas_key.h"
#include "zuno_editor/editor/label_editor_config_controller.h"
#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

namespace EditorCanvasGeometry {

bool isTextElementInput(const BaseElementWidget &view)
{
    return BaseElementWidget::isTextElementInput(view.controller());
}

std::optional<QRectF> elementWindowBox(const CanvasKey *canvas, const BaseElementWidget &view, double zoom)
{
    const ElementConfigPtr &model = view.controller().value();
    if (!canvas || !model) {
        return std::nullopt;
    }
    // A text element being typed into is 1.3 times its height, like the input field laid over it:
    // a height of 20 gives 26.
    const double height = isTextElementInput(view) ? model->height * 1.3 : model->height;
    return scaledBox(canvas->canvasToWindow(QPointF(model->x, model->y)),
                     QSizeF(model->width, height), zoom);
}

bool elementRectContains(const CanvasKey *canvas,
                         const BaseElementWidget &view,
                         double zoom,
                         const QPointF &position)
{
    const auto box = elementWindowBox(canvas, view, zoom);
    // No box (no canvas or no model) counts as a miss.
    return box && containsPoint(elementRect(*box), position);
}

} // namespace EditorCanvasGeometry

namespace LabelEditorControllerOpeExt {

bool isCheckElementOpeRect(const LabelEditorConfigController &controller,
                           const BaseElementWidget &view, EditorHandle handle,
                           const QPointF &position)
{
    // The handles are drawn at the canvas zoom (a pinch changes it, the document's scale stays):
    // they are hit where they are drawn.
    const CanvasKey *canvas = controller.canvas();
    if (!canvas) {
        return false;
    }
    const double zoom = canvas->canvasZoom();
    const auto box = EditorCanvasGeometry::elementWindowBox(canvas, view, zoom);
    if (!box) {
        return false;
    }
    const QRectF square = EditorCanvasGeometry::handleSquare(*box, handle, zoom,
                                                             controller.value()->opeTolerance);
    return EditorCanvasGeometry::containsPoint(square, position);
}

bool isCheckElementAnyOpeRect(const LabelEditorConfigController &controller,
                              const BaseElementWidget &view, const QPointF &position)
{
    // Stops at the first handle hit, in anyHandleOrder. The show flags of the handles are not read
    // here, so the square of a hidden handle still counts.
    for (EditorHandle handle : EditorCanvasGeometry::anyHandleOrder) {
        if (isCheckElementOpeRect(controller, view, handle, position)) {
            return true;
        }
    }
    return false;
}

} // namespace LabelEditorControllerOpeExt

} // namespace zuno::editor

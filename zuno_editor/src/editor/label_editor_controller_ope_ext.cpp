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

std::optional<QRectF> elementWindowBox(const BaseElementWidget &view, double zoom)
{
    const CanvasKey *canvas = CanvasKey::mounted();
    const ElementConfigPtr &model = view.controller().value();
    if (!canvas || !model) {
        return std::nullopt;
    }
    const double height = isTextElementInput(view) ? model->height * 1.3 : model->height;
    return scaledBox(canvas->canvasToWindow(QPointF(model->x, model->y)),
                     QSizeF(model->width, height), zoom);
}

bool elementRectContains(const BaseElementWidget &view, double zoom, const QPointF &position)
{
    const auto box = elementWindowBox(view, zoom);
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
    const CanvasKey *canvas = CanvasKey::mounted();
    if (!canvas) {
        return false;
    }
    const double zoom = canvas->canvasZoom();
    const auto box = EditorCanvasGeometry::elementWindowBox(view, zoom);
    if (!box) {
        return false;
    }
    const QRectF square = EditorCanvasGeometry::handleSquare(*box, handle, zoom,
                                                             controller.value()->opeTolerance);
    return EditorCanvasGeometry::containsPoint(square, position);
}

bool isCheckElementTOpeRect(const LabelEditorConfigController &controller,
                            const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::T, position);
}

bool isCheckElementLOpeRect(const LabelEditorConfigController &controller,
                            const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::L, position);
}

bool isCheckElementROpeRect(const LabelEditorConfigController &controller,
                            const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::R, position);
}

bool isCheckElementBOpeRect(const LabelEditorConfigController &controller,
                            const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::B, position);
}

bool isCheckElementTLOpeRect(const LabelEditorConfigController &controller,
                             const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::TL, position);
}

bool isCheckElementTROpeRect(const LabelEditorConfigController &controller,
                             const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::TR, position);
}

bool isCheckElementBLOpeRect(const LabelEditorConfigController &controller,
                             const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::BL, position);
}

bool isCheckElementBROpeRect(const LabelEditorConfigController &controller,
                             const BaseElementWidget &view, const QPointF &position)
{
    return isCheckElementOpeRect(controller, view, EditorHandle::BR, position);
}

bool isCheckElementAnyOpeRect(const LabelEditorConfigController &controller,
                              const BaseElementWidget &view, const QPointF &position)
{
    for (EditorHandle handle : EditorCanvasGeometry::anyHandleOrder) {
        if (isCheckElementOpeRect(controller, view, handle, position)) {
            return true;
        }
    }
    return false;
}

} // namespace LabelEditorControllerOpeExt

} // namespace zuno::editor

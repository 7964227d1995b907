#pragma once

#include "zuno_editor/element/base/base_element_controller.h"

#include <QSizeF>

#include <memory>

class QPainter;

namespace zuno::editor {

/// The painter view of one element: used alike by the editor canvas, the print preview and
/// off-screen rendering. It owns the element's controller and reads the current model from it at
/// paint time. Kinds implement `drawContent` (the content in a box whose top-left is the painter
/// origin); the frame, guide lines and handles are drawn by `paintFrame`.
class BaseElementWidget
{
public:
    BaseElementWidget(std::unique_ptr<BaseElementController> controller, bool isSelectedCache);
    virtual ~BaseElementWidget();
    BaseElementWidget(const BaseElementWidget &) = delete;
    BaseElementWidget &operator=(const BaseElementWidget &) = delete;

    BaseElementController &controller() const { return *m_controller; }
    /// The model's selection flag when the view was made; undo and redo rebuild the selection
    /// from it.
    bool isSelectedCache() const { return m_isSelectedCache; }

    /// Paints the element's content into a box of `size` at the painter origin.
    virtual void drawContent(QPainter &painter, const QSizeF &size) = 0;
    /// Whether the content must be painted again after the model changed from `oldModel`.
    virtual bool shouldRepaint(const ElementConfigPtr &oldModel) { return oldModel != controller().value(); }

    /// Content at the model's (x, y), no frame: what design-to-image rendering draws.
    void drawContentWithOffSet(QPainter &painter, const QSizeF &size);

private:
    std::unique_ptr<BaseElementController> m_controller;
    bool m_isSelectedCache = false;
};

using ElementWidgetPtr = std::shared_ptr<BaseElementWidget>;

} // namespace zuno::editor

#pragma once

#include "zuno_editor/element/base/base_element_controller.h"

#include <QSizeF>

#include <memory>
#include <optional>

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
    /// Whether the content must be painted again after the model changed from `oldModel` to the
    /// controller's current model (the kind's own fields; the box size is checked by
    /// `shouldRepaintContent`).
    virtual bool shouldRepaint(const ElementConfigPtr &oldModel) { return oldModel != controller().value(); }

    /// The whole element for the canvas, with the painter origin at the element's top-left
    /// corner: the content layer, then the frame layer; an arc text turns both about the box
    /// centre. A text being typed into paints neither (the in-place input stands there). Guide
    /// lines reach across `labelBoxSize`, the label box of the canvas painting it (none without).
    void paint(QPainter &painter, const QSizeF &size, std::optional<QSizeF> labelBoxSize = std::nullopt);
    /// The content layer alone (no frame).
    void paintContent(QPainter &painter, const QSizeF &size);
    /// The frame layer alone: frame line outside the box, guide lines while dragged, handles.
    /// Without a label box no guide lines are drawn.
    void paintFrame(QPainter &painter, const QSizeF &size);
    /// As `paintFrame`, with the label box given (or none).
    void paintFrame(QPainter &painter, const QSizeF &size, std::optional<QSizeF> labelBoxSize);

    /// Content at the model's (x, y), no frame: what design-to-image rendering draws.
    void drawContentWithOffSet(QPainter &painter, const QSizeF &size);

    /// Repaint decision of the content layer after a change from `oldModel`.
    bool shouldRepaintContent(const ElementConfigPtr &oldModel);
    /// Repaint decision of the frame layer after a change from `oldModel` to `newModel`.
    static bool shouldRepaintFrame(const BaseElementConfig &oldModel,
                                   const BaseElementConfig &newModel);

    /// True for a text (not date) controller whose model is being typed into.
    static bool isTextElementInput(const BaseElementController &controller);

private:
    std::unique_ptr<BaseElementController> m_controller;
    bool m_isSelectedCache = false;
};

using ElementWidgetPtr = std::shared_ptr<BaseElementWidget>;

} // namespace zuno::editor

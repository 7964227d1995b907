#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

/// The view of a shape: its outline inset so the stroke stays inside the box, or filled.
class ShapeElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;
};

} // namespace zuno::editor

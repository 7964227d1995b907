#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

/// The view of a text element: its lines on a black box when anti-mirrored, turned with the element.
class TextElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;
};

} // namespace zuno::editor

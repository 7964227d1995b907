#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

/// The view of a line: a solid or dashed stroke through the box along the line's direction.
class LineElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;
};

} // namespace zuno::editor

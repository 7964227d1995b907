#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

/// The view of a two-dimensional code, drawn module by module in the element's turned frame.
class QRCodeElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;
};

} // namespace zuno::editor

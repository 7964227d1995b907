#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

namespace zuno::editor {

/// The view of a picture: the decoded picture at its own pixel size, turned with the element. The
/// pixels come from the shared decoded-picture cache (decoded again there when it let them go).
class ImageElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;
};

} // namespace zuno::editor

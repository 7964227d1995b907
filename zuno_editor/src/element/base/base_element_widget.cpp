#include "zuno_editor/element/base/base_element_widget.h"

#include "zuno_editor/element/base/base_element_config.h"

#include <QPainter>

namespace zuno::editor {

BaseElementWidget::BaseElementWidget(std::unique_ptr<BaseElementController> controller,
                                     bool isSelectedCache)
    : m_controller(std::move(controller))
    , m_isSelectedCache(isSelectedCache)
{}

BaseElementWidget::~BaseElementWidget() = default;

void BaseElementWidget::drawContentWithOffSet(QPainter &painter, const QSizeF &size)
{
    const ElementConfigPtr model = controller().value();
    painter.save();
    painter.translate(model->x, model->y);
    drawContent(painter, size);
    painter.restore();
}

} // namespace zuno::editor

/*
 * Draws a line element as one segment across the size it is given, placed by its direction and
 * stroked black at the stored width, with dashes chosen by the line type. shouldRepaint asks for a
 * redraw when either the type or the width changes.
 */
#include "zuno_editor/element/line/line_element_widget.h"

#include "zuno_editor/element/line/line_element_config.h"
#include "zuno_editor/public/dotted_line_path.h"

#include <QPainter>
#include <QPainterPath>

namespace zuno::editor {

void LineElementWidget::drawContent(QPainter &painter, const QSizeF &size)
{
    const auto model = controller().valueAs<LineElementConfig>();
    if (!model) {
        return;
    }
    const double w = size.width();
    const double h = size.height();
    // Never turned: the direction alone places the line in its box.
    QPainterPath path;
    // Horizontal and vertical lines run through the middle of the box. LeanInLeft runs from
    // bottom-left to top-right, and LeanInRight runs from top-left to bottom-right.
    switch (model->lineDirection) {
    case LineDirection::Horizontal:
        path.moveTo(0, h / 2);
        path.lineTo(w, h / 2);
        break;
    case LineDirection::Vertical:
        path.moveTo(w / 2, 0);
        path.lineTo(w / 2, h);
        break;
    case LineDirection::LeanInLeft:
        path.moveTo(0, h);
        path.lineTo(w, 0);
        break;
    case LineDirection::LeanInRight:
        path.moveTo(0, 0);
        path.lineTo(w, h);
        break;
    }
    QPen pen(Qt::black, model->lineWidth);
    // With flat caps the stroke ends exactly at the path's end points and does not run past the
    // box edges.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(DottedLinePath::getDottedLinePath(path, model->lineType));
    painter.restore();
}

bool LineElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const LineElementConfig>(oldModel);
    const auto n = controller().valueAs<LineElementConfig>();
    // If either config is missing or is not a line, a repaint is forced.
    if (!o || !n) {
        return true;
    }
    return o->lineType != n->lineType || o->lineWidth != n->lineWidth;
}

} // namespace zuno::editor

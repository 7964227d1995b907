/*
 * Draws a shape element inside the size it is given. It builds a path for the shape type, inset so
 * the stroke stays in the box, then fills it black or strokes it at the line width with dashes
 * chosen by the line type. shouldRepaint compares the styling fields to decide on a redraw.
 */
#include "zuno_editor/element/shape/shape_element_widget.h"

#include "zuno_editor/element/shape/shape_element_config.h"
#include "zuno_editor/public/dotted_line_path.h"

#include <QPainter>
#include <QPainterPath>

namespace zuno::editor {

void ShapeElementWidget::drawContent(QPainter &painter, const QSizeF &size)
{
    const auto model = controller().valueAs<ShapeElementConfig>();
    if (!model) {
        return;
    }
    const double w = size.width();
    const double h = size.height();
    const double lw = model->lineWidth;
    // For example, with w 100, h 50 and lw 4, c is 2. The inset rectangle then runs from (2,2) to
    // (98,48), and the rhombus corners are (50,4), (96,25), (50,46) and (4,25).
    const double c = lw / 2;
    // Rectangles and the ellipse are inset by half the line width, the rhombus and the triangle
    // by the whole of it, so a stroke stays inside the box.
    const QRectF inset(QPointF(c, c), QPointF(w - c, h - c));
    QPainterPath path;
    switch (model->shapeType) {
    case ShapeType::Rect:
    case ShapeType::FillRect:
        path.addRect(inset);
        break;
    case ShapeType::RoundRect:
        // The same radius is used on both axes, measured in the units of the inset rectangle.
        path.addRoundedRect(inset, model->radius, model->radius);
        break;
    case ShapeType::Rhombus:
        path.addPolygon(QPolygonF{{w / 2, lw}, {w - lw, h / 2}, {w / 2, h - lw}, {lw, h / 2}});
        path.closeSubpath();
        break;
    case ShapeType::Oval:
        // The centre is in the middle of the box, and the radii lose half the line width each.
        // With the numbers above they are 48 and 23.
        path.addEllipse(QPointF(w / 2, h / 2), (w - lw) / 2, (h - lw) / 2);
        break;
    case ShapeType::Triangle:
        path.addPolygon(QPolygonF{{w / 2, lw}, {w - lw, h - lw}, {lw, h - lw}});
        path.closeSubpath();
        break;
    }
    // FillRect is always filled, whatever isFill says, while every other type is filled only when
    // isFill is set.
    const bool filled = model->isFill || model->shapeType == ShapeType::FillRect;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        // A filled shape is never dashed (dashes of an outline enclose nothing to fill).
        painter.fillPath(path, Qt::black);
    } else {
        QPen pen(Qt::black, lw);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(DottedLinePath::getDottedLinePath(path, model->lineType));
    }
    painter.restore();
}

bool ShapeElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const ShapeElementConfig>(oldModel);
    const auto n = controller().valueAs<ShapeElementConfig>();
    if (!o || !n) {
        return true;
    }
    // Neither shapeType nor size is compared here. Only the line type, line width, fill flag and
    // radius decide.
    return o->lineType != n->lineType || o->lineWidth != n->lineWidth || o->isFill != n->isFill
           || o->radius != n->radius;
}

} // namespace zuno::editor

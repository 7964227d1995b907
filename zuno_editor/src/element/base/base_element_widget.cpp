/*
 * Paints an element's content and its selection frame, and decides which of the two needs
 * repainting. paint runs paintContent, which wraps the subclass's drawContent in saved antialiased
 * painter state, then paintFrame, which draws the border, dotted guidelines and resize handles
 * from the controller's current config. Arc text is rotated around the box centre for both steps;
 * no rotation is applied here for other kinds. shouldRepaintContent and shouldRepaintFrame compare
 * an old config with the current one so unchanged parts are not redrawn.
 */
#include "zuno_editor/element/base/base_element_widget.h"

#include "zuno_editor/editor/canvas_key.h"
#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/date/date_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/public/dotted_line_path.h"

#include <log_util/log_util.h>

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

namespace zuno::editor {

namespace {

void paintDebugLine(const char *painterName, const BaseElementConfig &model)
{
    // The check comes first so toString and the timestamp are built only when debug logging is on.
    if (LogUtil::enabled(lcEditor())) {
        LogUtil::d(lcEditor(),
                   QStringLiteral("-------%1 paint----%2---%3---")
                       .arg(QLatin1String(painterName), model.toString(),
                            QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    }
}

bool isArcText(const BaseElementConfig &model)
{
    const auto *text = dynamic_cast<const TextElementConfig *>(&model);
    return text && text->textArrangeType == TextArrangeType::Arc;
}

QPen strokePen(QColor color, double width)
{
    QPen pen(color, width);
    // Flat caps and miter joins keep the frame corners square and each line exactly as long as
    // drawn.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

BaseElementWidget::BaseElementWidget(std::unique_ptr<BaseElementController> controller,
                                     bool isSelectedCache)
    : m_controller(std::move(controller))
    , m_isSelectedCache(isSelectedCache)
{}

BaseElementWidget::~BaseElementWidget() = default;

bool BaseElementWidget::isTextElementInput(const BaseElementController &controller)
{
    const auto text = controller.valueAs<TextElementConfig>();
    // Date models derive from text models but are never typed into.
    return text && !std::dynamic_pointer_cast<const DateElementConfig>(text) && text->isInput;
}

void BaseElementWidget::paint(QPainter &painter, const QSizeF &size, std::optional<QSizeF> labelBoxSize)
{
    const ElementConfigPtr model = controller().value();
    // Arc text rotates about the middle of the box here, and its frame rotates with it.
    if (isArcText(*model)) {
        painter.save();
        painter.translate(size.width() / 2, size.height() / 2);
        painter.rotate(model->rotate);
        painter.translate(-size.width() / 2, -size.height() / 2);
        paintContent(painter, size);
        paintFrame(painter, size, labelBoxSize);
        painter.restore();
        return;
    }
    // A text element being typed into is not painted at all, neither content nor frame; arc text
    // has already returned above, so it is painted even then.
    if (isTextElementInput(controller())) {
        return;
    }
    paintContent(painter, size);
    paintFrame(painter, size, labelBoxSize);
}

void BaseElementWidget::paintContent(QPainter &painter, const QSizeF &size)
{
    paintDebugLine("_ElementContentCustomPainter", *controller().value());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawContent(painter, size);
    painter.restore();
}

void BaseElementWidget::paintFrame(QPainter &painter, const QSizeF &size)
{
    paintFrame(painter, size, std::nullopt);
}

void BaseElementWidget::paintFrame(QPainter &painter, const QSizeF &size,
                                   std::optional<QSizeF> labelBoxSize)
{
    const ElementConfigPtr model = controller().value();
    paintDebugLine("_ElementBorderCustomPainter", *model);
    const double w = size.width();
    const double h = size.height();
    const double bw = model->borderWidth;
    QRgb color = model->borderColor;
    // A selected element uses the locked or selected colour; an unselected one uses borderColor.
    if (model->isSelected) {
        color = model->isLock ? model->borderLockedColor : model->borderSelectedColor;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on a rectangle half a frame width outside the box, so the frame
    // lies wholly outside and touches it.
    painter.setPen(strokePen(QColor::fromRgba(color), bw));
    // With a width of 2 the rectangle runs from -1 to w+1, so the stroke covers -2 to 0 and w to
    // w+2.
    painter.drawRect(QRectF(QPointF(-bw / 2, -bw / 2), QPointF(w + bw / 2, h + bw / 2)));

    // Guidelines need a label box size; without one none are drawn.
    if (model->isSelected && model->showGuideline && !model->isLock && labelBoxSize) {
        const double l = -bw / 2;
        const double t = -bw / 2;
        const double r = w + bw / 2;
        const double b = h + bw / 2;
        const double lw = 2 * labelBoxSize->width();
        const double lh = 2 * labelBoxSize->height();
        // Eight lines, two per corner, leave the outer frame corners outward: the horizontal ones
        // are twice the label width long and the vertical ones twice its height.
        const QLineF lines[] = {{l, t, l - lw, t}, {l, t, l, t - lh}, {r, t, r, t - lh},
                                {r, t, r + lw, t}, {r, b, r + lw, b}, {r, b, r, b + lh},
                                {l, b, l, b + lh}, {l, b, l - lw, b}};
        painter.setPen(strokePen(QColor::fromRgba(model->borderSelectedColor), 1));
        for (const QLineF &line : lines) {
            QPainterPath path(line.p1());
            path.lineTo(line.p2());
            painter.drawPath(DottedLinePath::getDottedLinePath(path, 2, 2));
        }
    }

    // Handles appear only for a single-choice selection of an unlocked element, and each show flag
    // enables one handle.
    if (model->isSelected && !model->isLock && model->choiceMode == ChoiceMode::Single) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(model->borderSelectedColor));
        const double radius = model->handleRadius;
        // The centres sit on the box edges, not on the outer frame, at the edge midpoints and the
        // corners.
        const std::pair<bool, QPointF> handles[] = {
            {model->showTOpe, {w / 2, 0}}, {model->showBOpe, {w / 2, h}},
            {model->showLOpe, {0, h / 2}}, {model->showROpe, {w, h / 2}},
            {model->showTLOpe, {0, 0}},    {model->showTROpe, {w, 0}},
            {model->showBLOpe, {0, h}},    {model->showBROpe, {w, h}},
        };
        for (const auto &[shown, centre] : handles) {
            if (shown) {
                painter.drawEllipse(centre, radius, radius);
            }
        }
    }
    painter.restore();
}

void BaseElementWidget::drawContentWithOffSet(QPainter &painter, const QSizeF &size)
{
    const ElementConfigPtr model = controller().value();
    painter.save();
    // Shifts by the element's position so the content lands in canvas coordinates rather than the
    // element's own box.
    painter.translate(model->x, model->y);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawContent(painter, size);
    painter.restore();
}

bool BaseElementWidget::shouldRepaintContent(const ElementConfigPtr &oldModel)
{
    const ElementConfigPtr now = controller().value();
    // A missing old config or a size change always repaints; otherwise the subclass decides.
    if (!oldModel || oldModel->width != now->width || oldModel->height != now->height) {
        return true;
    }
    return shouldRepaint(oldModel);
}

bool BaseElementWidget::shouldRepaintFrame(const BaseElementConfig &o, const BaseElementConfig &n)
{
    if (o.isSelected != n.isSelected || o.width != n.width || o.height != n.height) {
        return true;
    }
    // While the element is unselected, changes to handles, lock, guideline and choice mode draw
    // nothing new, so they are ignored.
    if (!n.isSelected) {
        return false;
    }
    return o.isLock != n.isLock || o.showTOpe != n.showTOpe || o.showLOpe != n.showLOpe
           || o.showROpe != n.showROpe || o.showBOpe != n.showBOpe || o.showTLOpe != n.showTLOpe
           || o.showTROpe != n.showTROpe || o.showBLOpe != n.showBLOpe
           || o.showBROpe != n.showBROpe || o.showGuideline != n.showGuideline
           || o.choiceMode != n.choiceMode;
}

} // namespace zuno::editor

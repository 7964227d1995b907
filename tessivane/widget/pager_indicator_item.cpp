/*
 * Draws one box of the page-number bar and turns a left-button press followed by a left-button
 * release inside the box into one call of the tap action it was given. The item's `isCurrent`,
 * `type` and `target` choose the label colour and whether a border is drawn. The press only sets a
 * flag, and the release consumes it, so a release counts only after a press on this same box.
 */
#include "widget/pager_indicator_item.h"

#include "common/text_style_builder.h"
#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace tessivane {

PagerIndicatorItem::PagerIndicatorItem(PagerItem item, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_onTap(std::move(onTap))
{
    setFixedSize(kBox, kBox);
    setCursor(m_item.target ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFont(TextStyleBuilder::instance().build(14).font(font()));
    setAccessibleName(m_item.label());
}

void PagerIndicatorItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor label(0, 0, 0);
    // Labels are black at different alphas, except the current page, which takes the primary
    // colour. The ellipsis is tested before `target`, so an ellipsis without a target gets 0.4,
    // not the 0.1 of a disabled arrow.
    if (m_item.isCurrent) {
        label = WidgetColors::primary();
    } else if (m_item.type == PagerItemTypes::Ellipsis) {
        label.setAlphaF(0.4f);
    } else if (!m_item.target) {
        label.setAlphaF(0.1f);
    } else {
        label.setAlphaF(0.6f);
    }
    if (m_item.type != PagerItemTypes::Ellipsis) {
        painter.setPen(QPen(m_item.isCurrent ? WidgetColors::primary() : WidgetColors::border(), 1));
        painter.setBrush(Qt::white);
        // The half-pixel inset keeps the 1-pixel pen inside the 30 × 30 widget, so the border is
        // not cut off at its edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    painter.setPen(label);
    painter.drawText(rect(), Qt::AlignCenter, m_item.label());
}

void PagerIndicatorItem::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PagerIndicatorItem::mouseReleaseEvent(QMouseEvent *event)
{
    // `std::exchange` clears the flag on every release, so a second release without a new press
    // does nothing.
    if (std::exchange(m_pressed, false) && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()) && m_onTap) {
        // The action is copied before the call, so it stays alive even if running it destroys this
        // box and its `m_onTap`.
        const std::function<void()> onTap = m_onTap;
        onTap();
    }
}

} // namespace tessivane

/*
 * Paints a filled rounded button in the caller's colours and fixed size, with the caption elided
 * within 4-pixel margins through ButtonBase. The enabled flag is independent of the callback. A
 * disabled button drops the fill to 40 % alpha and ignores presses; an enabled one with an empty
 * callback does nothing when pressed.
 */
#include "widget/button_primary_widget.h"

#include "common/text_style_builder.h"

#include <QPainter>

namespace tessivane {

ButtonPrimaryWidget::ButtonPrimaryWidget(const QString &text,
                                         std::function<void()> onPressed,
                                         int width,
                                         int height,
                                         double fontSize,
                                         bool enabled,
                                         QColor backgroundColor,
                                         QColor textColor,
                                         QWidget *parent)
    : ButtonBase(std::move(onPressed), parent)
    , m_background(backgroundColor)
    , m_textColor(textColor)
{
    setText(text);
    setFixedSize(width, height);
    setEnabled(enabled);
    setFont(TextStyleBuilder::instance().build(fontSize).font(font()));
}

void ButtonPrimaryWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_background;
    if (!isEnabled()) {
        // Alpha is set to 0.4 outright, so a background that was already translucent also ends up
        // at 0.4.
        fill.setAlphaF(0.4f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(m_textColor);
    drawElidedText(painter, QRectF(rect()).adjusted(4, 0, -4, 0), text());
}

} // namespace tessivane

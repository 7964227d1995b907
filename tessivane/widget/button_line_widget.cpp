/*
 * Paints an outlined button whose border and caption share one colour, with the caption elided
 * within 4-pixel side margins. Its fixed size comes from the caller, not from the caption.
 */
#include "widget/button_line_widget.h"

#include "common/text_style_builder.h"

#include <QPainter>

namespace tessivane {

ButtonLineWidget::ButtonLineWidget(const QString &text,
                                   std::function<void()> onPressed,
                                   int width,
                                   int height,
                                   double fontSize,
                                   QColor color,
                                   QWidget *parent)
    : ButtonBase(onPressed, parent)
    , m_color(color)
{
    setText(text);
    setFixedSize(width, height);
    // onPressed is copied into the base rather than moved, so it can still be tested here; an
    // empty callback disables the button.
    setEnabled(static_cast<bool>(onPressed));
    setFont(TextStyleBuilder::instance().build(fontSize, {.fontWeight = QFont::Medium}).font(font()));
}

void ButtonLineWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.setPen(m_color);
    drawElidedText(painter, QRectF(rect()).adjusted(4, 0, -4, 0), text());
}

} // namespace tessivane

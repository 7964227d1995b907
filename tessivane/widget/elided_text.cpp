/*
 * Paints one line of text, cut with an ellipsis at the widget's current width, in a stored colour
 * and alignment. setText also makes the full text the tool tip and accessible name, and asks the
 * layout to recompute the size hints.
 */
#include "widget/elided_text.h"

#include "widget/widget_colors.h"

#include <QPainter>

namespace tessivane {

ElidedText::ElidedText(const QString &text, const TextStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_color(style.color.value_or(WidgetColors::text()))
{
    setFont(style.font(font()));
    // Ignored horizontally so layouts may shrink it below its text width; its height stays fixed
    // at one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setText(text);
}

void ElidedText::setText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedText::shownText() const
{
    // Computed from the width on every call, so the result changes when the widget is resized.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

void ElidedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ElidedText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ElidedText::sizeHint() const
{
    // The preferred width is the whole text unelided, while minimumSizeHint allows a width of
    // zero.
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedText::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.drawText(rect(), int(m_alignment), shownText());
}

} // namespace tessivane

/*
 * Draws a filled variant of the icon button. It reuses ButtonIconTextWidget's static sizing and
 * content painting, with an icon size and a font size chosen by the caller. The size is fixed
 * once, at construction, from the font and the caption, so later changes to the text or font do
 * not resize it.
 */
#include "widget/button_icon_text_primary_widget.h"

#include "common/text_style_builder.h"
#include "widget/button_icon_text_widget.h"
#include "widget/widget_colors.h"

#include <QPainter>

namespace tessivane {

ButtonIconTextPrimaryWidget::ButtonIconTextPrimaryWidget(const QString &icon,
                                                         const QString &text,
                                                         QSize iconSize,
                                                         double fontSize,
                                                         std::function<void()> onTap,
                                                         QWidget *parent)
    : ButtonBase(std::move(onTap), parent)
    , m_icon(icon)
    , m_iconSize(iconSize)
{
    setText(text);
    // The font must be set before setFixedSize, because sizeHint measures the caption with it.
    setFont(TextStyleBuilder::instance().build(fontSize).font(font()));
    setFixedSize(sizeHint());
}

QSize ButtonIconTextPrimaryWidget::sizeHint() const
{
    return ButtonIconTextWidget::contentSize(font(), m_iconSize, text());
}

void ButtonIconTextPrimaryWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = WidgetColors::primary();
    fill.setAlphaF(isHovered() ? 1.0f : 0.9f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    // The icon and the white caption are centred as one group over the fill.
    ButtonIconTextWidget::paintContent(painter, rect(), m_icon, m_iconSize, text(), Qt::white);
}

} // namespace tessivane

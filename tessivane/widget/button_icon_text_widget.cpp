/*
 * Sizes and paints the bordered icon buttons. contentSize and paintContent are static so that the
 * filled variant uses the same padding, gap and centring. Width is the horizontal padding on both
 * sides plus icon, gap and caption advance. Height is the taller of icon and text line plus the
 * vertical padding.
 */
#include "widget/button_icon_text_widget.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QPainter>

namespace tessivane {

namespace {
constexpr QSize kIconSize(14, 14);
constexpr int kGap = 3;
constexpr int kPadH = 10;
constexpr int kPadV = 4;
} // namespace

ButtonIconTextWidget::ButtonIconTextWidget(const QString &icon,
                                           const QString &text,
                                           QColor backgroundColor,
                                           std::function<void()> onTap,
                                           QWidget *parent)
    : ButtonBase(std::move(onTap), parent)
    , m_icon(icon)
    , m_background(backgroundColor)
{
    setText(text);
    setFont(TextStyleBuilder::instance().build(9).font(font()));
    setFixedSize(sizeHint());
}

QSize ButtonIconTextWidget::contentSize(const QFont &font, QSize iconSize, const QString &text)
{
    const QFontMetrics metrics(font);
    // With a 14-pixel icon and a caption 40 pixels wide: 10 + 14 + 3 + 40 + 10 = 77.
    const int width = kPadH + iconSize.width() + kGap + metrics.horizontalAdvance(text) + kPadH;
    // With a 16-pixel text line: 4 + max(14, 16) + 4 = 24.
    const int height = kPadV + std::max(iconSize.height(), metrics.height()) + kPadV;
    return {width, height};
}

QSize ButtonIconTextWidget::sizeHint() const
{
    return contentSize(font(), kIconSize, text());
}

void ButtonIconTextWidget::paintContent(QPainter &painter,
                                        const QRect &rect,
                                        const QString &icon,
                                        QSize iconSize,
                                        const QString &text,
                                        const QColor &textColor)
{
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    const int total = iconSize.width() + kGap + textWidth;
    // Integer halving centres icon, gap and caption as one group; a rect narrower than the group
    // puts the left edge before the rect's start.
    const int left = rect.left() + (rect.width() - total) / 2;
    const QRect iconRect(QPoint(left, rect.top() + (rect.height() - iconSize.height()) / 2), iconSize);
    // The icon is rendered at the device's pixel ratio. An icon that fails to load leaves its
    // space empty, and the caption is still drawn after it.
    const QPixmap picture = SvgIcon::pixmap(icon, iconSize, painter.device()->devicePixelRatioF());
    if (!picture.isNull()) {
        painter.drawPixmap(iconRect.topLeft(), picture);
    }
    painter.setPen(textColor);
    // The text box starts after the icon and the gap and is one pixel wider than the measured
    // advance.
    painter.drawText(QRect(iconRect.right() + 1 + kGap, rect.top(), textWidth + 1, rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     text);
}

void ButtonIconTextWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(WidgetColors::primary(), 1));
    painter.setBrush(isHovered() ? WidgetColors::iconButtonHover() : m_background);
    // The half-pixel inset keeps the 1-pixel border on whole pixels, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    paintContent(painter, rect(), m_icon, kIconSize, text(), WidgetColors::primary());
}

} // namespace tessivane

/*
 * Draws one clickable row of the data-source lists and gives their scroll areas a white ground.
 * Each setter stores its value in a field and asks for a repaint. paintEvent lays out the icon,
 * the trailing text and the main text from those fields, enter and leave events keep the hover
 * flag, and a left press runs the callback.
 */
#include "feature/sql/sql_row_widget.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace tessivane {

void whiteScrollGround(QScrollArea *area)
{
    // The rules are appended, so any rules already on the area stay; the second rule reaches the
    // content widget inside the viewport.
    area->setStyleSheet(area->styleSheet()
                        + QStringLiteral("QScrollArea { background: white; } "
                                         "QScrollArea > QWidget > QWidget { background: white; }"));
    // The viewport and the content widget are also set to fill their background with white; a null
    // one, as when no content widget is set, is skipped.
    for (QWidget *ground : {area->viewport(), area->widget()}) {
        if (ground == nullptr) {
            continue;
        }
        ground->setAutoFillBackground(true);
        WidgetColors::fillBackground(*ground, Qt::white);
    }
}

SqlRowWidget::SqlRowWidget(QString text, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    setFont(TextStyleBuilder::instance().build(12).font(font()));
    setAccessibleName(m_text);
}

void SqlRowWidget::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    update();
}

void SqlRowWidget::setIcon(const QString &assetName)
{
    m_icon = assetName;
    update();
}

void SqlRowWidget::setTrailingText(const QString &text)
{
    m_trailing = text;
    update();
}

void SqlRowWidget::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void SqlRowWidget::setAccentWhenSelected(bool accent)
{
    m_accent = accent;
    update();
}

void SqlRowWidget::setCentred(bool centred)
{
    m_centred = centred;
    update();
}

void SqlRowWidget::setFontSize(double size)
{
    setFont(TextStyleBuilder::instance().build(size).font(font()));
    update();
}

void SqlRowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The chosen background takes precedence over the hover shade.
    if (m_selected) {
        painter.fillRect(rect(), WidgetColors::selected());
    } else if (m_hovered) {
        painter.fillRect(rect(), WidgetColors::hover());
    }
    int left = 12;
    int right = width() - 12;
    if (!m_icon.isEmpty()) {
        const QSize iconSize(20, 20);
        painter.drawPixmap(QRect(QPoint(left, (height() - iconSize.height()) / 2), iconSize),
                           SvgIcon::pixmap(m_icon, iconSize, devicePixelRatioF()));
        left += iconSize.width() + 8;
    }
    const QFontMetrics metrics(font());
    if (!m_trailing.isEmpty()) {
        // Example: a 300-pixel row with no icon and a 40-pixel trailing text draws that text at
        // 248..288 and moves right from 288 to 232, so the main text gets 12..232.
        const int trailingWidth = metrics.horizontalAdvance(m_trailing);
        painter.setPen(WidgetColors::hint());
        painter.drawText(QRect(right - trailingWidth, 0, trailingWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                         m_trailing);
        right -= trailingWidth + 16;
    }
    painter.setPen(m_selected && m_accent ? WidgetColors::primary() : WidgetColors::text());
    // std::max keeps the width from going negative when the icon and trailing text fill a narrow
    // row.
    const QRect textRect(left, 0, std::max(0, right - left), height());
    painter.drawText(textRect, Qt::AlignVCenter | (m_centred ? Qt::AlignHCenter : Qt::AlignLeft),
                     metrics.elidedText(m_text, Qt::ElideRight, textRect.width()));
}

void SqlRowWidget::mousePressEvent(QMouseEvent *event)
{
    // Only a left press with a callback is consumed; anything else goes to QWidget so the parent
    // can see it.
    if (event->button() == Qt::LeftButton && m_onTap) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SqlRowWidget::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SqlRowWidget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tessivane

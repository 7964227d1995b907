/*
 * Gives every derived button its callback, hover state and elision flag. Clicks call the stored
 * callback, and enter and leave events set the hover flag and repaint. drawElidedText records
 * whether the last paint had to cut the caption.
 */
#include "widget/button_base.h"

#include <QPainter>

namespace tessivane {

ButtonBase::ButtonBase(std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed) {
            // The callback may close the dialog that holds this button.
            const std::function<void()> callback = m_onPressed;
            callback();
        }
    });
}

void ButtonBase::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ButtonBase::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ButtonBase::drawElidedText(QPainter &painter, const QRectF &rect, const QString &text)
{
    // The width is truncated to whole pixels. A caption that fits is drawn unchanged and clears
    // the flag.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(rect.width()));
    m_textElided = shown != text;
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace tessivane

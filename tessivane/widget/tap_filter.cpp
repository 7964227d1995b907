/*
 * Makes a widget a tap target by filtering its mouse events: a left press is consumed and
 * remembered, and the matching left release inside the widget's rect runs the callback. onTap
 * attaches one filter, parented to the widget, and sets a hand cursor.
 */
#include "widget/tap_filter.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace tessivane {

TapFilter::TapFilter(QWidget *widget, std::function<void()> onTap, TapRepeat repeat)
    : QObject(widget)
    , m_widget(widget)
    , m_onTap(std::move(onTap))
    , m_repeat(repeat)
{
    widget->installEventFilter(this);
}

bool TapFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // In FirstOfPair mode a double click passes through untouched, so the second click of a
        // pair starts no press and gives no tap.
        if (m_repeat != TapRepeat::EveryClick) {
            break;
        }
        Q_FALLTHROUGH();
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_pressed = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            // A release outside the rect cancels the tap, but the release is still consumed.
            if (m_widget->rect().contains(mouse->position().toPoint()) && m_onTap) {
                // The callback may close the view that holds this widget.
                const std::function<void()> callback = m_onTap;
                callback();
            }
            return true;
        }
        break;
    }
    case QEvent::Hide:
        // Hiding drops a pending press, so a later release does not tap.
        m_pressed = false;
        break;
    default:
        break;
    }
    return false;
}

void onTap(QWidget *widget, std::function<void()> callback, TapRepeat repeat)
{
    widget->setCursor(Qt::PointingHandCursor);
    new TapFilter(widget, std::move(callback), repeat);
}

} // namespace tessivane

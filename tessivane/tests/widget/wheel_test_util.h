#pragma once

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace widget_test {

/// One notch of a mouse wheel (`delta` eighths of a degree; negative turns it towards the
/// user, scrolling down) with the pointer over the middle of `widget`. The event goes where the
/// window system would send it, to the widget under the pointer, and passes on to its parents
/// as long as nobody accepts it, as a real wheel does.
inline void wheel(QWidget *widget, int delta = -120)
{
    QVERIFY(widget != nullptr);
    QWidget *window = widget->window();
    const QPoint inWindow = widget->mapTo(window, widget->rect().center());
    QWidget *under = window->childAt(inWindow);
    QWidget *receiver = under != nullptr ? under : window;
    const QPointF at = receiver->mapFrom(window, inWindow);
    QWheelEvent event(at, receiver->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(receiver, &event);
}

} // namespace widget_test

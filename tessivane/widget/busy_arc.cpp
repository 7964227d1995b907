/*
 * Paints a faint ring with a 100-degree arc over it. A 16 ms timer turns the arc 6 degrees per
 * tick, so a full turn takes 60 ticks, about one second. The timer runs only between show and hide
 * events.
 */
#include "widget/busy_arc.h"

#include <QPainter>

namespace tessivane {

BusyArc::BusyArc(int size, QColor arc, QColor ring, qreal penWidth, QWidget *parent)
    : QWidget(parent)
    , m_arc(arc)
    , m_ring(ring)
    , m_penWidth(penWidth)
{
    setFixedSize(size, size);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusyArc::showEvent(QShowEvent *)
{
    m_timer.start();
}

void BusyArc::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void BusyArc::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_penWidth / 2 + 1;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_ring, m_penWidth));
    painter.drawEllipse(ring);
    QPen arc(m_arc, m_penWidth);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt measures angles in sixteenths of a degree; negating the growing start angle makes the arc
    // move clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

} // namespace tessivane

/*
 * Draws a vertical list of strings around a centre band and turns the chosen row by mouse wheel,
 * drag, click or arrow keys. Every user input ends in turnTo, which clamps the index through
 * setCurrentIndex and emits currentIndexChanged only when the row really changed; setCurrentIndex
 * on its own stays silent. While dragging, m_dragOffset shifts every painted row, and the release
 * rounds it to whole rows before clearing it. Wheel deltas are collected in m_wheelRest so small
 * touchpad steps add up to whole notches.
 */
#include "feature/editor/view/common/editor_wheel_picker.h"

#include "common/text_style_builder.h"
#include "widget/widget_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace tessivane {

namespace {
/// A press that moves less than this is a click, not a drag.
constexpr double kWheelClickSlop = 4;
} // namespace

// The row height is forced to at least 1 because painting, dragging and clicking all divide by it.
EditorWheelPicker::EditorWheelPicker(QStringList items, int rowHeight, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_rowHeight(std::max(1, rowHeight))
{
    setObjectName(QStringLiteral("wheelPicker"));
    setFocusPolicy(Qt::WheelFocus);
    setCursor(Qt::PointingHandCursor);
}

void EditorWheelPicker::setCurrentIndex(int index)
{
    // An empty list keeps index 0, so the paint loop draws nothing instead of clamping to -1. Any
    // drag offset is dropped so the row sits exactly in the band.
    m_index = m_items.isEmpty() ? 0 : std::clamp(index, 0, int(m_items.size()) - 1);
    m_dragOffset = 0;
    update();
}

void EditorWheelPicker::turnTo(int index)
{
    // Comparing before and after means a turn past either end, clamped back to the same row, emits
    // nothing.
    const int before = m_index;
    setCurrentIndex(index);
    if (m_index != before) {
        Q_EMIT currentIndexChanged(m_index);
    }
}

void EditorWheelPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Top of the centre band; for example a 200-pixel widget with 40-pixel rows puts it at 80.
    const double centreTop = (height() - m_rowHeight) / 2.0;
    painter.fillRect(QRectF(0, centreTop, width(), m_rowHeight), WidgetColors::hover());
    painter.setPen(QPen(WidgetColors::border(), 1));
    painter.drawLine(QPointF(4, centreTop + 0.5), QPointF(width() - 4, centreTop + 0.5));
    painter.drawLine(QPointF(4, centreTop + m_rowHeight - 0.5), QPointF(width() - 4, centreTop + m_rowHeight - 0.5));
    const QFont font = TextStyleBuilder::instance().build(10).font(this->font());
    painter.setFont(font);
    // Rows drawn on each side of the current one: for 200/40 that is 2 + 2 = 4, the extra two
    // covering rows that a drag shifts into view.
    const int reach = height() / m_rowHeight / 2 + 2;
    for (int i = m_index - reach; i <= m_index + reach; ++i) {
        if (i < 0 || i >= m_items.size()) {
            continue;
        }
        const double top = centreTop + (i - m_index) * m_rowHeight + m_dragOffset;
        // Distance from the band in rows. Rows within half a row are black and the others grey,
        // fading by 0.3 alpha per row beyond that but never below 0.25; a row 2 rows away gets 1 -
        // 0.3 * 1.5 = 0.55.
        const double distance = std::abs(top - centreTop) / m_rowHeight;
        QColor colour = distance < 0.5 ? QColor(Qt::black) : WidgetColors::grey();
        colour.setAlphaF(std::clamp(1.0 - 0.3 * std::max(0.0, distance - 0.5), 0.25, 1.0));
        painter.setPen(colour);
        painter.drawText(QRectF(2, top, width() - 4, m_rowHeight), Qt::AlignCenter, m_items.at(i));
    }
}

void EditorWheelPicker::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units of angle delta and the remainder carries over. Scrolling up
    // (positive) gives positive steps and moves to lower indexes, so 240 turns two rows up.
    m_wheelRest += event->angleDelta().y();
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    if (steps != 0) {
        turnTo(m_index - steps);
    }
    event->accept();
}

void EditorWheelPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the press position is kept here; whether the gesture is a click or a drag is
        // settled by the movement that follows.
        m_pressY = event->position().y();
        m_dragging = false;
    }
}

void EditorWheelPicker::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const double moved = event->position().y() - m_pressY;
    // Until the pointer has moved 4 pixels from the press, the gesture stays a click.
    if (!m_dragging && std::abs(moved) < kWheelClickSlop) {
        return;
    }
    m_dragging = true;
    // Rows cannot be dragged past the first or the last one.
    const double most = m_index * double(m_rowHeight);
    const double least = -(double(m_items.size()) - 1 - m_index) * m_rowHeight;
    // Dragging down (a positive offset) brings earlier rows into the band, so the offset is
    // bounded by the rows above the current one and, below zero, by the rows after it. With index
    // 2 of 5 and 40-pixel rows it stays within -80..80.
    m_dragOffset = std::clamp(moved, least, most);
    update();
}

void EditorWheelPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        // The offset is rounded to whole rows: a downward drag of 90 pixels with 40-pixel rows
        // gives 2 and moves the index two rows up. The offset is cleared before turnTo so the
        // repaint shows the settled row.
        const int rows = int(std::lround(m_dragOffset / m_rowHeight));
        m_dragOffset = 0;
        turnTo(m_index - rows);
        update();
        return;
    }
    // A click without a drag picks the row under the pointer by the floor of its distance from the
    // band's top in rows. A click inside the band gives 0 and changes nothing; one 50 pixels above
    // it with 40-pixel rows gives -2.
    const double centreTop = (height() - m_rowHeight) / 2.0;
    const int rows = int(std::floor((event->position().y() - centreTop) / m_rowHeight));
    turnTo(m_index + rows);
}

void EditorWheelPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        turnTo(m_index - 1);
    } else if (event->key() == Qt::Key_Down) {
        turnTo(m_index + 1);
    } else {
        // Other keys go to the base class so they can propagate.
        QWidget::keyPressEvent(event);
    }
}

} // namespace tessivane

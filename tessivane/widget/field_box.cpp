#include "widget/field_box.h"

#include "widget/widget_colors.h"

#include <QApplication>
#include <QPainter>

namespace tessivane {

FieldBox::FieldBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The border follows the focus moving into or out of the field inside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if ((old != nullptr && isAncestorOf(old)) || (now != nullptr && isAncestorOf(now))) {
            update();
        }
    });
}

void FieldBox::setReadOnlyLook(bool readOnly)
{
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        update();
    }
}

void FieldBox::paintFrame(QPainter &painter, const QRectF &rect, bool readOnly, bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused ? WidgetColors::primary() : WidgetColors::border(), 1));
    painter.setBrush(readOnly ? WidgetColors::readOnlyFill() : QColor(Qt::white));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.restore();
}

void FieldBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QWidget *focus = QApplication::focusWidget();
    paintFrame(painter, rect(), m_readOnly, focus != nullptr && isAncestorOf(focus));
}

} // namespace tessivane

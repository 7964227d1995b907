#pragma once

#include "widget/widget_colors.h"

#include <QPainter>
#include <QWidget>

namespace tessivane {

/// The frame of the panels' boxes (fields, drop-downs, picker rows): a 1-pixel border with
/// corner radius 3 around `fill`.
inline void paintEditorFieldFrame(QPainter &painter, const QRect &rect, const QColor &fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(WidgetColors::border(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

/// The bordered white row that the rotation and alignment pickers put their options in.
class EditorPickerRow final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintEditorFieldFrame(painter, rect(), Qt::white);
    }
};

} // namespace tessivane

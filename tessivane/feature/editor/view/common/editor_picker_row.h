#pragma once

#include "widget/widget_colors.h"

#include <QPainter>
#include <QWidget>

namespace tessivane {

/// The bordered white row that the rotation and alignment pickers put their options in.
class EditorPickerRow final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(WidgetColors::border(), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
};

} // namespace tessivane

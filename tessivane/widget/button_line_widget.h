#pragma once

#include "widget/button_base.h"

#include <QColor>

namespace tessivane {

/// The outlined button: exactly the given size, transparent, corner radius 2, a 1-pixel outline
/// and a medium-weight label in one colour. Without a callback it ignores presses.
class TESSIVANE_EXPORT ButtonLineWidget : public ButtonBase
{
    Q_OBJECT

public:
    ButtonLineWidget(const QString &text,
                     std::function<void()> onPressed,
                     int width,
                     int height,
                     double fontSize = 10,
                     QColor color = QColor(0xFF535D6Cu),
                     QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace tessivane
